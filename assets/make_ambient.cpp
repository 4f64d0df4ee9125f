// Synthesises the focus page's 26 ambient loops as 16-bit mono WAV files of six seconds:
//   make_ambient <out-dir>     writes <out-dir>/<id>.wav for every sound
// Everything is computed here from seeded noise, filters and sine waves, so a build always
// makes the same bytes. Each loop is made a little longer than six seconds and its tail is
// cross-faded into its head, so that it repeats without a click.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// At 16000 samples a second only frequencies below 8000 Hz can be stored, so every pitch and
// filter centre used here has to stay under that.
constexpr int kRate = 16000;
constexpr double kSeconds = 6.0;
constexpr double kTail = 0.5;
constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kLength = std::size_t(kRate * kSeconds);
// kLength is 96000 samples and kMade is 104000. The 8000 extra samples are the half second that
// loop() fades into the head, and place() relies on the same difference.
constexpr std::size_t kMade = std::size_t(kRate * (kSeconds + kTail));

using Signal = std::vector<double>;

// A xorshift generator with its whole state in one 32-bit word. Changing the shifts, a seed or the
// order in which a caller draws numbers changes the bytes of the finished files.
class Random {
public:
    // Zero must not become the state: shifting and xoring zero gives zero again, so the generator
    // would stay there. Seeds 0 and 1 therefore give the same sequence.
    explicit Random(std::uint32_t seed) : m_state(seed ? seed : 1) {}
    double uniform() // [0, 1)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return double(m_state) / 4294967296.0;
    }
    double bipolar() { return uniform() * 2 - 1; }

private:
    std::uint32_t m_state;
};

// Has kMade samples, not kLength, because place() also writes into the tail and loop() reads it.
Signal silence()
{
    return Signal(kMade, 0.0);
}

Signal white(std::uint32_t seed)
{
    Random random(seed);
    Signal out(kMade);
    for (double& s : out)
        s = random.bipolar();
    return out;
}

// Paul Kellet's economy filter: about −3 dB per octave.
Signal pink(std::uint32_t seed)
{
    Signal out = white(seed);
    double b0 = 0, b1 = 0, b2 = 0;
    for (double& s : out) {
        b0 = 0.99765 * b0 + s * 0.0990460;
        b1 = 0.96300 * b1 + s * 0.2965164;
        b2 = 0.57000 * b2 + s * 1.0526913;
        s = (b0 + b1 + b2 + s * 0.1848) * 0.25;
    }
    return out;
}

// A leaky integrator: each step adds a little noise, and dividing by 1.02 pulls the level back, so
// it can't drift away. As a weighted mean of the old level and the new sample it stays within ±1,
// and the factor 3.5 makes up for how quiet that leaves it.
Signal brown(std::uint32_t seed)
{
    Signal out = white(seed);
    double level = 0;
    for (double& s : out) {
        level = (level + 0.02 * s) / 1.02;
        s = level * 3.5;
    }
    return out;
}

// A state-variable filter; `centre` may change with time.
Signal bandPass(const Signal& in, const std::function<double(double)>& centre, double q)
{
    // The centre is asked for at every sample, in seconds from the start. At the centre frequency
    // the gain equals q, so a narrower band is also louder there, and callers balance that with
    // their mix gains. q must not be zero.
    Signal out(in.size());
    double low = 0, band = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const double t = double(i) / kRate;
        // The cap at 6400 Hz keeps f at 1.90 or less. The feedback settles only while f * f + 2 *
        // f / q is below 4, so a high centre needs a high q. A centre of 2500 with q 0.7 gives f =
        // 0.94 and a sum of about 3.58, which is already close.
        const double f = 2 * std::sin(kPi * std::min(centre(t), kRate / 2.5) / kRate);
        low += f * band;
        const double high = in[i] - low - band / q;
        band += f * high;
        out[i] = band;
    }
    return out;
}

Signal lowPass(const Signal& in, double cutoff)
{
    Signal out(in.size());
    // The exact step of a one-pole filter, between 0 and 1 for any positive cutoff, so y moves
    // towards the input and can't overshoot it. A cutoff of 400 Hz gives a = 0.145.
    const double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
    double y = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        y += a * (in[i] - y);
        out[i] = y;
    }
    return out;
}

Signal highPass(const Signal& in, double cutoff)
{
    // What the low-pass leaves out is the high part, so the two add up to the input again. The low
    // signal's buffer is reused for the result.
    Signal low = lowPass(in, cutoff);
    for (std::size_t i = 0; i < in.size(); ++i)
        low[i] = in[i] - low[i];
    return low;
}

// Stops at the shorter signal, and `into` keeps its length.
void mix(Signal& into, const Signal& add, double gain)
{
    for (std::size_t i = 0; i < into.size() && i < add.size(); ++i)
        into[i] += add[i] * gain;
}

// Multiplies by an envelope of time in seconds. The time runs on to 6.5, so an envelope should
// repeat after six seconds; otherwise the tail and the head it is faded into would be at different
// levels.
void shape(Signal& signal, const std::function<double(double)>& envelope)
{
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] *= envelope(double(i) / kRate);
}

// Times spread over the loop: `count` events, seeded.
std::vector<double> moments(int count, std::uint32_t seed)
{
    // Each event gets its own equal slot and falls between 15% and 85% of it, so times come out in
    // ascending order and never bunch up. With count 5 a slot is 1.2 s, the first event lies
    // between 0.18 and 1.02 s, and neighbours are at least 0.36 s apart.
    Random random(seed);
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back((i + 0.15 + 0.7 * random.uniform()) * kSeconds / count);
    return out;
}

// Adds `event(t since start)` for `length` seconds at `start`, wrapping past the loop's end.
void place(Signal& into, double start, double length, const std::function<double(double)>& event)
{
    // `into` must have kMade samples and `start` must not be negative, since it is cast to an
    // unsigned type.
    const auto first = std::size_t(start * kRate);
    const auto count = std::size_t(length * kRate);
    for (std::size_t k = 0; k < count; ++k) {
        // An event at 5.9 s reaches index 96000 after 1600 samples and goes on from index 0, which
        // is where the loop's repeat will play it.
        const std::size_t i = (first + k) % kLength;
        into[i] += event(double(k) / kRate);
        // A sample in the first half second is written to the tail as well. loop() blends those
        // two places with weights that sum to 1, so the event keeps its full level there. This
        // calls `event` twice for one time, so it has to depend on t alone and not on a running
        // generator.
        if (i < kMade - kLength)
            into[i + kLength] += event(double(k) / kRate);
    }
}

double tone(double f, double t)
{
    return std::sin(2 * kPi * f * t);
}

Signal rain(std::uint32_t seed, double density)
{
    // The seeds seed, seed + 1 and seed + 2 keep the hiss, the brighter band and the drops on
    // separate noise sequences.
    Signal out = highPass(pink(seed), 400);
    mix(out, bandPass(white(seed + 1), [](double) { return 3000.0; }, 1.5), 0.25);
    // Drops: tiny bright ticks.
    Random random(seed + 2);
    // Density is in drops a second: 60 makes 360 drops over the loop. By the end of its 0.03 s a
    // drop has decayed to under 1%, so cutting it off there isn't heard.
    const int drops = int(density * kSeconds);
    for (int d = 0; d < drops; ++d) {
        const double at = random.uniform() * kSeconds;
        const double pitch = 1800 + 2500 * random.uniform();
        const double gain = 0.08 + 0.15 * random.uniform();
        place(out, at, 0.03, [pitch, gain](double t) {
            return gain * tone(pitch, t) * std::exp(-t * 180);
        });
    }
    return out;
}

Signal birds(std::uint32_t seed, int count, double gain)
{
    Signal out = silence();
    Random random(seed);
    for (double at : moments(count, seed)) {
        const double base = 2200 + 1800 * random.uniform();
        // Between -640 and +960 Hz, so a call rises more often than it falls.
        const double sweep = (random.uniform() - 0.4) * 1600;
        // Two to five notes. They start 0.11 s apart and last 0.09 s, which leaves a gap of 0.02 s
        // between them.
        const int notes = 2 + int(random.uniform() * 4);
        for (int n = 0; n < notes; ++n) {
            const double start = at + n * 0.11;
            place(out, start, 0.09, [base, sweep, gain](double t) {
                // tone() uses f * t as the phase, so the heard pitch moves twice as far as f does:
                // with a sweep of 500 the note ends about 1000 Hz above base. The squared sine
                // envelope is zero at both ends, so no note clicks.
                const double f = base + sweep * t / 0.09;
                const double env = std::sin(kPi * t / 0.09);
                return gain * env * env * (tone(f, t) + 0.2 * tone(2 * f, t));
            });
        }
    }
    return out;
}

Signal water(std::uint32_t seed, double centre, double wobble, double bubbles)
{
    // Both wobble sines fit the six seconds a whole number of times, so the filter is at the same
    // centre in the tail as in the head.
    Signal out = bandPass(pink(seed), [centre, wobble](double t) {
        return centre * (1 + wobble * std::sin(2 * kPi * t / 3.0) * std::sin(2 * kPi * t / 1.5));
    }, 1.2);
    // The scaling comes before the bubbles are placed, so it raises the stream but not them.
    for (double& s : out)
        s *= 2.2;
    Random random(seed + 7);
    const int count = int(bubbles * kSeconds);
    for (int b = 0; b < count; ++b) {
        const double at = random.uniform() * kSeconds;
        const double f0 = 500 + 900 * random.uniform();
        place(out, at, 0.06, [f0](double t) {
            // The bubble's pitch rises as it dies away, f0 being multiplied by up to 1.24 in 0.06
            // s.
            const double f = f0 * (1 + 4 * t);
            return 0.12 * std::sin(2 * kPi * f * t) * std::exp(-t * 45);
        });
    }
    return out;
}

Signal wind(std::uint32_t seed, double gain)
{
    // The two sines partly cancel at their peaks, so the centre moves between about 144 and 856
    // Hz. Their periods of 6 and 2 seconds both fit the loop.
    Signal out = bandPass(pink(seed), [](double t) {
        return 500 + 350 * std::sin(2 * kPi * t / 6.0) + 150 * std::sin(2 * kPi * t / 2.0);
    }, 2.5);
    shape(out, [gain](double t) { return gain * (0.7 + 0.3 * std::sin(2 * kPi * t / 3.0)); });
    return out;
}

Signal crackles(std::uint32_t seed, int count, double gain)
{
    Signal out = silence();
    Random random(seed);
    for (int c = 0; c < count; ++c) {
        const double at = random.uniform() * kSeconds;
        const double g = gain * (0.3 + 0.7 * random.uniform());
        std::uint32_t noiseSeed = seed * 31 + std::uint32_t(c);
        place(out, at, 0.012, [g, noiseSeed](double t) {
            // A new generator for each sample, seeded from the crackle and the time, makes the
            // noise a function of t, as place() needs when it writes a sample twice.
            Random r(noiseSeed + std::uint32_t(t * kRate));
            return g * r.bipolar() * std::exp(-t * 400);
        });
    }
    return out;
}

Signal thunderRolls(std::uint32_t seed, double gain)
{
    Signal rumble = lowPass(brown(seed), 180);
    // The strike falls between 1.2 and 3.7 s, clear of the cross-faded head.
    const double strike = 1.2 + 2.5 * Random(seed).uniform();
    shape(rumble, [strike, gain](double t) {
        // Time before the strike counts as the end of the previous roll. With a strike at 2 s, t =
        // 0.5 gives 4.5 s since the strike, the same as t = 6.5 does, so the roll carries on
        // across the seam.
        double since = t - strike;
        if (since < 0)
            since += kSeconds;
        // A 0.15 s rise, then a decay that is down to about 0.5% after six seconds, so the
        // envelope hardly jumps when the next strike begins.
        const double env = since < 0.15 ? since / 0.15 : std::exp(-(since - 0.15) * 0.9);
        return gain * (0.15 + 1.6 * env * (0.7 + 0.3 * std::sin(2 * kPi * 3 * since)));
    });
    return rumble;
}

// A soft pad: detuned sines of a chord, each with a slow swell.
Signal pad(const std::vector<double>& notes, double gain, double swell)
{
    Signal out = silence();
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        double s = 0;
        // The copy 0.3% sharp beats slowly against its note: 220 Hz against 220.66 Hz gives one
        // beat in about 1.5 s. Dividing by the number of notes keeps chords of different sizes
        // level, and means `notes` must not be empty.
        for (double f : notes)
            s += tone(f, t) + 0.5 * tone(f * 1.003, t) + 0.2 * tone(f * 2, t);
        out[i] = gain * s / double(notes.size()) *
                 (1 - swell + swell * (0.5 + 0.5 * std::sin(2 * kPi * t / kSeconds)));
    }
    return out;
}

Signal isochronic(double carrier, double pulse, double gain)
{
    Signal out = silence();
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        // Squaring am narrows the pulses. The carrier drops to 0.35 between them and not to
        // silence, over a steady tone an octave lower. With whole numbers for pulse and half the
        // carrier, everything repeats exactly after six seconds.
        const double am = 0.5 + 0.5 * std::sin(2 * kPi * pulse * t);
        out[i] = gain * (tone(carrier, t) * (0.35 + 0.65 * am * am) + 0.3 * tone(carrier / 2, t));
    }
    return out;
}

Signal beats(double bpm, double gain, std::uint32_t seed)
{
    Signal out = silence();
    const double beat = 60.0 / bpm;
    // The rhythm runs on over the seam only if six seconds hold a whole number of beats: at 80 a
    // minute a beat is 0.75 s and 8 of them fit.
    const int count = int(std::round(kSeconds / beat));
    for (int b = 0; b < count; ++b) {
        const double at = b * beat;
        if (b % 2 == 0)
            place(out, at, 0.35, [gain](double t) {
                // The kick's pitch factor falls from 2.5 to 1, that is from 137.5 Hz towards 55
                // Hz, which gives the thump its knock.
                return gain * tone(55 * (1 + 1.5 * std::exp(-t * 30)), t) * std::exp(-t * 9);
            });
        else
            place(out, at, 0.2, [gain, seed, b](double t) {
                Random r(seed + std::uint32_t(b) * 977 + std::uint32_t(t * kRate));
                return 0.5 * gain * r.bipolar() * std::exp(-t * 25);
            });
        place(out, at + beat / 2, 0.05, [gain, seed, b](double t) {
            Random r(seed + 5 + std::uint32_t(b) * 131 + std::uint32_t(t * kRate));
            return 0.18 * gain * r.bipolar() * std::exp(-t * 90);
        });
    }
    return out;
}

// The gains only balance the layers inside one sound, because loop() sets the final peak; for a
// sound with a single layer the gain has no effect on the file. An id that matches no branch
// returns silence, without an error, so a new id needs both a branch here and an entry in kIds.
Signal make(const std::string& id)
{
    Signal out = silence();
    if (id == "white_noise") {
        mix(out, white(11), 0.22);
    } else if (id == "pink_noise") {
        mix(out, pink(12), 0.5);
    } else if (id == "brown_noise") {
        mix(out, brown(13), 0.6);
    } else if (id == "grey_noise") {
        // Pink with the middle a little lower and both ends a little higher.
        Signal g = pink(14);
        // The negative gain takes the middle band out of g. The filtered copy is complete before
        // mix() starts to change g.
        mix(g, bandPass(g, [](double) { return 2500.0; }, 0.7), -0.4);
        mix(g, lowPass(brown(15), 200), 0.5);
        mix(out, g, 0.5);
    } else if (id == "calming_rain") {
        mix(out, rain(21, 60), 0.35);
    } else if (id == "thunder_rain") {
        mix(out, rain(22, 110), 0.45);
        mix(out, thunderRolls(23, 0.6), 1);
    } else if (id == "thunder") {
        mix(out, thunderRolls(24, 0.8), 1);
        mix(out, rain(25, 15), 0.08);
    } else if (id == "rain_and_birds") {
        mix(out, rain(26, 50), 0.3);
        mix(out, birds(27, 5, 0.12), 1);
    } else if (id == "babbling_brook") {
        mix(out, water(31, 900, 0.35, 14), 0.6);
    } else if (id == "river") {
        mix(out, water(32, 500, 0.15, 4), 0.7);
        mix(out, lowPass(brown(33), 300), 0.3);
    } else if (id == "water_runoff") {
        mix(out, water(34, 1500, 0.5, 25), 0.45);
    } else if (id == "ocean_waves") {
        Signal surf = lowPass(pink(35), 1200);
        shape(surf, [](double t) {
            // One swell in each loop: w is 0 at the seam and 1 at 3 s, so the level goes from 0.15
            // up to 1.35 and the seam lies in the quietest part.
            const double w = 0.5 - 0.5 * std::cos(2 * kPi * t / kSeconds);
            return 0.15 + 1.2 * w * w;
        });
        mix(out, surf, 0.6);
    } else if (id == "wind") {
        mix(out, wind(41, 1.8), 1);
    } else if (id == "forest_wind_birds") {
        mix(out, wind(42, 1.2), 1);
        mix(out, birds(43, 3, 0.06), 1);
    } else if (id == "forest_birds") {
        mix(out, birds(44, 9, 0.15), 1);
        mix(out, highPass(pink(45), 2000), 0.05);
    } else if (id == "cicadas") {
        Signal buzz = bandPass(white(51), [](double) { return 5200.0; }, 6);
        shape(buzz, [](double t) {
            const double pulse = 0.5 + 0.5 * std::sin(2 * kPi * 40 * t);
            return (0.4 + 0.6 * pulse) * (0.6 + 0.4 * std::sin(2 * kPi * t / 3.0));
        });
        mix(out, buzz, 1.6);
    } else if (id == "frogs_at_night") {
        for (double at : moments(10, 52))
            place(out, at, 0.25, [](double t) {
                // 24 pulses a second, so six in a croak of 0.25 s. The tanh flattens the sine's
                // peaks, which adds overtones and makes it rougher, and the last sine closes both
                // ends of the croak.
                const double pulse = std::sin(kPi * std::fmod(t * 24, 1.0));
                return 0.25 * pulse * std::tanh(3 * tone(310, t)) * std::sin(kPi * t / 0.25);
            });
        Signal crickets = bandPass(white(53), [](double) { return 4200.0; }, 10);
        shape(crickets, [](double t) {
            // Three chirps a second, each open for 0.1 s and then silent for about 0.23 s, with a
            // 60 Hz flutter inside.
            return std::fmod(t * 3, 1.0) < 0.3 ? 0.8 * (0.5 + 0.5 * std::sin(2 * kPi * 60 * t))
                                               : 0.0;
        });
        mix(out, crickets, 0.8);
    } else if (id == "fireplace") {
        mix(out, lowPass(brown(61), 400), 0.5);
        mix(out, crackles(62, 70, 0.5), 1);
    } else if (id == "train_journey") {
        mix(out, lowPass(brown(71), 250), 0.7);
        // Eight pairs of knocks 0.75 s apart fill the six seconds exactly, so the beat stays even
        // across the seam.
        for (int b = 0; b < 8; ++b)
            for (const double offset : {0.0, 0.12})
                place(out, b * 0.75 + offset, 0.08, [](double t) {
                    return 0.3 * tone(140, t) * std::exp(-t * 50) +
                           0.1 * tone(900, t) * std::exp(-t * 90);
                });
    } else if (id == "alpha_waves") {
        mix(out, isochronic(200, 10, 0.3), 1);
    } else if (id == "gamma_waves_rain") {
        mix(out, isochronic(240, 40, 0.22), 1);
        mix(out, rain(81, 40), 0.22);
    } else if (id == "lofi_rain") {
        // Two bars at 80 beats a minute: a soft minor seventh chord over a kick and a hat.
        mix(out, pad({220.0, 261.63, 329.63, 392.0}, 0.12, 0.3), 1);
        mix(out, beats(80, 0.35, 82), 1);
        mix(out, rain(83, 30), 0.15);
        mix(out, crackles(84, 25, 0.15), 1);
    } else if (id == "cinematic") {
        mix(out, pad({65.41, 98.0, 130.81, 155.56, 196.0}, 0.2, 0.6), 1);
        // The two hits are half a loop apart, so they stay evenly spaced when it repeats. Each has
        // faded to about 2% when its 2.5 s are over.
        place(out, 0.0, 2.5, [](double t) { return 0.4 * tone(45, t) * std::exp(-t * 1.6); });
        place(out, 3.0, 2.5, [](double t) { return 0.3 * tone(45, t) * std::exp(-t * 1.6); });
    } else if (id == "mystery_sound") {
        Signal eerie = silence();
        for (std::size_t i = 0; i < eerie.size(); ++i) {
            const double t = double(i) / kRate;
            eerie[i] = 0.12 * (tone(233.08 + 3 * std::sin(2 * kPi * t / kSeconds), t) +
                               tone(349.23, t) * (0.5 + 0.5 * std::sin(2 * kPi * t / 3.0)));
        }
        mix(out, eerie, 1);
        for (double at : moments(3, 91))
            place(out, at, 1.5, [](double t) {
                return 0.15 * (tone(1318.5, t) + 0.4 * tone(1975.5, t)) * std::exp(-t * 3);
            });
        mix(out, wind(92, 0.4), 1);
    } else if (id == "mirel_library") {
        // Room tone, a page turned now and then, birdsong through a far window.
        mix(out, lowPass(brown(101), 250), 0.35);
        for (double at : moments(2, 102))
            place(out, at, 0.35, [at](double t) {
                // The start time is part of the seed, so the page turns don't share one noise.
                Random r(std::uint32_t(at * 1000) + std::uint32_t(t * kRate));
                const double env = std::sin(kPi * t / 0.35);
                return 0.12 * env * env * r.bipolar();
            });
        mix(out, lowPass(birds(103, 3, 0.05), 2500), 1);
    } else if (id == "mirel_chamber") {
        // A quiet oil-lamp flame and a quill on parchment.
        mix(out, lowPass(brown(111), 300), 0.3);
        mix(out, crackles(112, 12, 0.12), 1);
        Signal quill = bandPass(white(113), [](double) { return 3500.0; }, 2);
        shape(quill, [](double t) {
            // Four strokes of 1.5 s fit the loop: 0.9 s of scratching, then 0.6 s of pause.
            const double stroke = std::fmod(t, 1.5);
            return stroke < 0.9 ? 0.2 * std::pow(std::sin(kPi * stroke / 0.9), 2) *
                                      (0.6 + 0.4 * std::sin(2 * kPi * 7 * t))
                                : 0.0;
        });
        mix(out, quill, 0.5);
    }
    return out;
}

// The tail over the head, so that the end runs into the beginning; then the level set.
Signal loop(const Signal& made)
{
    // `made` must hold kMade samples, which every signal from make() does.
    Signal out(made.begin(), made.begin() + kLength);
    const auto tail = kMade - kLength;
    for (std::size_t i = 0; i < tail; ++i) {
        // At i = 0 the output is made[96000], the sample that follows the last one in the loop, so
        // there is no step at the seam. The weight then moves over to the head, which also hides
        // the filters starting from rest.
        const double w = double(i) / double(tail);
        out[i] = made[kLength + i] * (1 - w) + made[i] * w;
    }
    double peak = 0;
    for (double s : out)
        peak = std::max(peak, std::abs(s));
    // Sets the highest peak to 0.7, which leaves headroom for playing several loops together.
    // Silence stays silence instead of dividing by zero.
    const double gain = peak > 0 ? 0.7 / peak : 0;
    for (double& s : out)
        s *= gain;
    return out;
}

void put16(std::ofstream& file, std::uint16_t value)
{
    // WAV numbers have the low byte first. Writing the bytes one by one gives that order on any
    // machine.
    const char bytes[] = {char(value & 0xff), char(value >> 8)};
    file.write(bytes, 2);
}

void put32(std::ofstream& file, std::uint32_t value)
{
    put16(file, std::uint16_t(value & 0xffff));
    put16(file, std::uint16_t(value >> 16));
}

bool writeWav(const std::string& path, const Signal& samples)
{
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    // Two bytes a sample: a loop has 192000 bytes of data, and the size after RIFF is 192036,
    // since it leaves out its own 4 bytes and the 4 before it.
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    file.write("RIFF", 4);
    put32(file, 36 + dataBytes);
    file.write("WAVEfmt ", 8);
    put32(file, 16);
    put16(file, 1); // PCM
    put16(file, 1); // mono
    put32(file, kRate);
    put32(file, kRate * 2);
    put16(file, 2);
    put16(file, 16);
    file.write("data", 4);
    put32(file, dataBytes);
    for (double s : samples)
        put16(file, std::uint16_t(std::int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32767))));
    return bool(file);
}

const char* const kIds[] = {
    "mirel_library", "mirel_chamber",  "alpha_waves",    "babbling_brook", "brown_noise",
    "calming_rain",  "cicadas",        "cinematic",      "fireplace",      "forest_birds",
    "forest_wind_birds", "frogs_at_night", "gamma_waves_rain", "grey_noise", "lofi_rain",
    "mystery_sound", "ocean_waves",    "pink_noise",     "rain_and_birds", "river",
    "thunder",       "thunder_rain",   "train_journey",  "water_runoff",   "white_noise",
    "wind",
};

} // namespace

// The directory must exist already, as opening a file doesn't create it. The first file that fails
// ends the run with 1 and leaves the earlier ones in place; wrong usage gives 2.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ambient <out-dir>\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const char* id : kIds) {
        const std::string path = dir + "/" + id + ".wav";
        if (!writeWav(path, loop(make(id)))) {
            std::fprintf(stderr, "make_ambient: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
