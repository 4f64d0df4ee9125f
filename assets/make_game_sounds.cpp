// Synthesises the mind games' sounds as 16-bit mono WAV files:
//   make_game_sounds sfx <name> <out.wav>      a move's effect: mg_tap, mg_place, mg_correct,
//                                              mg_wrong, mg_win, mg_combo
//   make_game_sounds ambient <id> <out.wav>    a background loop of 3 s that joins seamlessly
// Everything is computed here from sine waves and seeded noise (no recording or sample), so a
// build always makes the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSfxRate = 22050;
constexpr int kAmbientRate = 16000;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_seed(seed) {}
    double white()
    {
        m_seed = m_seed * 1664525u + 1013904223u;
        return double(m_seed >> 8) / double(1u << 24) * 2 - 1;
    }
    double uniform() { return (white() + 1) / 2; }
    // Paul Kellet's economy filter.
    double pink()
    {
        const double w = white();
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        return (b0 + b1 + b2 + w * 0.1848) * 0.18;
    }
    double brown()
    {
        m_brown = (m_brown + 0.02 * white()) / 1.02;
        return m_brown * 3.5;
    }

private:
    std::uint32_t m_seed;
    double b0 = 0, b1 = 0, b2 = 0, m_brown = 0;
};

// A state-variable band-pass.
struct BandPass {
    double low = 0, band = 0;
    double run(double in, double centre, double rate, double damping = 0.7)
    {
        const double f = 2 * std::sin(kPi * std::min(centre, rate / 8) / rate);
        low += f * band;
        const double high = in - low - damping * band;
        band += f * high;
        return band;
    }
};

double tone(double freq, double t)
{
    return std::sin(2 * kPi * freq * t);
}

// ---- Effects

Samples sfx(const std::string& name)
{
    const double rate = kSfxRate;
    auto length = [&](double seconds) { return Samples(std::size_t(rate * seconds), 0.0); };
    Samples out;
    if (name == "mg_tap") {
        out = length(0.06);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = i / rate;
            out[i] = 0.5 * tone(1250, t) * std::exp(-t * 70) * std::min(1.0, t / 0.002);
        }
    } else if (name == "mg_place") {
        out = length(0.12);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = i / rate;
            out[i] = 0.55 * (tone(660, t) + 0.4 * tone(990, t)) * std::exp(-t * 38) *
                     std::min(1.0, t / 0.003);
        }
    } else if (name == "mg_correct") {
        out = length(0.4);
        const double notes[] = {1046.5, 1318.5};
        for (int n = 0; n < 2; ++n) {
            const auto first = std::size_t(n * 0.08 * rate);
            for (std::size_t i = first; i < out.size(); ++i) {
                const double t = (i - first) / rate;
                out[i] += 0.35 * tone(notes[n], t) * std::exp(-t * 9) * std::min(1.0, t / 0.003);
            }
        }
    } else if (name == "mg_wrong") {
        out = length(0.32);
        double phase = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = i / rate;
            const double freq = 240 - 90 * t / 0.32;
            phase += 2 * kPi * freq / rate;
            const double buzz =
                std::sin(phase) + 0.3 * std::sin(3 * phase) + 0.15 * std::sin(5 * phase);
            out[i] = 0.35 * buzz * std::exp(-t * 6) * std::min(1.0, t / 0.005);
        }
    } else if (name == "mg_win") {
        out = length(1.3);
        const double notes[] = {523.25, 659.25, 783.99, 1046.5};
        for (int n = 0; n < 4; ++n) {
            const auto first = std::size_t(n * 0.11 * rate);
            for (std::size_t i = first; i < out.size(); ++i) {
                const double t = (i - first) / rate;
                out[i] += 0.22 * (tone(notes[n], t) + 0.3 * tone(notes[n] * 2, t)) *
                          std::exp(-t * (n == 3 ? 2.5 : 5)) * std::min(1.0, t / 0.004);
            }
        }
    } else if (name == "mg_combo") {
        out = length(0.5);
        double phase = 0;
        Noise noise(0x51u);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = i / rate;
            const double freq = 600 + 1400 * std::min(1.0, t / 0.18);
            phase += 2 * kPi * freq / rate;
            double s = 0.3 * std::sin(phase) * std::exp(-t * 5);
            if (t > 0.16)
                s += 0.12 * tone(2637, t) * std::exp(-(t - 0.16) * 10) *
                     (0.6 + 0.4 * noise.uniform());
            out[i] = s * std::min(1.0, t / 0.004);
        }
    }
    return out;
}

// ---- Background loops

struct Ambient {
    double rate = kAmbientRate;
    Noise noise{0x9e37u};
    BandPass bp, bp2;
};

// Short decaying clicks at random moments: rain drops, fire crackles.
double drops(Ambient& a, double density, double& level, double decay)
{
    if (a.noise.uniform() < density / a.rate)
        level = 0.3 + 0.7 * a.noise.uniform();
    level *= decay;
    return level * a.noise.white();
}

// A chirp now and then: a bird.
struct Birds {
    double until = -1, start = 0, base = 0;
    double run(Ambient& a, double t, double chance)
    {
        if (t > until && a.noise.uniform() < chance / a.rate) {
            start = t;
            until = t + 0.08 + 0.1 * a.noise.uniform();
            base = 2500 + 1800 * a.noise.uniform();
        }
        if (t > until)
            return 0;
        const double p = (t - start) / (until - start);
        return 0.25 * std::sin(kPi * p) * tone(base + 900 * std::sin(p * kPi * 3), t);
    }
};

Samples ambient(const std::string& id)
{
    Ambient a;
    const double seconds = 3.5; // the last 0.5 s is folded onto the start
    const auto total = std::size_t(a.rate * seconds);
    const double loop = 3.0;
    Samples out(total, 0.0);
    double dropLevel = 0, crackle = 0;
    Birds birds;
    auto swell = [&](double t) { return 0.5 - 0.5 * std::cos(2 * kPi * t / loop); };
    auto rain = [&](double) {
        return 0.25 * a.bp.run(a.noise.white(), 1900, a.rate, 1.0) +
               0.5 * drops(a, 30, dropLevel, 0.93);
    };
    for (std::size_t i = 0; i < total; ++i) {
        const double t = i / a.rate;
        double s = 0;
        if (id == "white_noise")
            s = 0.3 * a.noise.white();
        else if (id == "pink_noise")
            s = 0.5 * a.noise.pink();
        else if (id == "brown_noise")
            s = 0.6 * a.noise.brown();
        else if (id == "grey_noise")
            s = 0.4 * a.noise.pink() + 0.08 * a.noise.white();
        else if (id == "calming_rain")
            s = rain(t);
        else if (id == "lofi_rain")
            s = 0.7 * rain(t) +
                0.08 * (tone(220, t) + tone(277.2, t) + tone(329.6, t)) * (0.7 + 0.3 * swell(t));
        else if (id == "thunder")
            s = 0.9 * a.noise.brown() * (0.3 + 0.7 * swell(t));
        else if (id == "thunder_rain")
            s = 0.7 * rain(t) + 0.6 * a.noise.brown() * swell(t);
        else if (id == "ocean_waves")
            s = 0.6 * a.noise.pink() * (0.15 + 0.85 * swell(t));
        else if (id == "wind")
            s = 1.2 * a.bp.run(a.noise.white(), 500 + 400 * swell(t), a.rate, 0.3) *
                (0.4 + 0.6 * swell(t));
        else if (id == "river" || id == "babbling_brook" || id == "water_runoff") {
            const double centre = id == "river" ? 900 : id == "babbling_brook" ? 2200 : 1500;
            const double ripple =
                0.6 + 0.4 * std::sin(2 * kPi * 7 * t + 3 * std::sin(2 * kPi * t / loop));
            s = 0.6 *
                a.bp.run(a.noise.white(), centre * (0.8 + 0.4 * a.noise.uniform()), a.rate, 0.8) *
                ripple;
        } else if (id == "fireplace")
            s = 0.35 * a.noise.brown() + 0.7 * drops(a, 14, crackle, 0.8);
        else if (id == "forest_birds")
            s = 0.12 * a.noise.pink() + birds.run(a, t, 2.5);
        else if (id == "rain_and_birds")
            s = 0.6 * rain(t) + birds.run(a, t, 1.5);
        else if (id == "forest_wind_birds")
            s = 0.8 * a.bp.run(a.noise.white(), 450 + 300 * swell(t), a.rate, 0.3) +
                birds.run(a, t, 1.5);
        else if (id == "cicadas")
            s = 0.15 * tone(4700, t) * (0.5 + 0.5 * std::sin(2 * kPi * 45 * t)) *
                (0.6 + 0.4 * swell(t));
        else if (id == "frogs_at_night") {
            const double beat = std::fmod(t, 0.75);
            s = 0.05 * a.noise.pink() +
                (beat < 0.18 ? 0.3 * tone(310, t) * (0.5 + 0.5 * std::sin(2 * kPi * 30 * t)) *
                                   std::sin(kPi * beat / 0.18)
                             : 0);
        } else if (id == "alpha_waves")
            s = 0.18 * (tone(200, t) + tone(210, t)) + 0.05 * a.noise.pink();
        else if (id == "gamma_waves_rain")
            s = 0.14 * (tone(200, t) + tone(240, t)) + 0.5 * rain(t);
        else if (id == "train_journey") {
            const double beat = std::fmod(t, 0.75);
            s = 0.45 * a.noise.brown() +
                (beat < 0.03 || (beat > 0.2 && beat < 0.23) ? 0.4 * a.noise.white() : 0);
        } else {
            // The drones: mirel_library, mirel_chamber, cinematic, mystery_sound.
            const double root = id == "mirel_library"   ? 130.8
                                : id == "mirel_chamber" ? 146.8
                                : id == "cinematic"     ? 110.0
                                                        : 98.0;
            const double third = id == "mystery_sound" ? 1.189 : 1.26;
            const double vibrato = 1 + 0.003 * std::sin(2 * kPi * t / loop);
            s = 0.12 *
                    (tone(root * vibrato, t) + 0.7 * tone(root * third, t) +
                     0.5 * tone(root * 1.5, t)) *
                    (0.7 + 0.3 * swell(t)) +
                0.06 * a.noise.pink();
        }
        out[i] = s;
    }
    // Fold the tail onto the head so the loop joins without a click.
    const auto n = std::size_t(a.rate * loop);
    const auto fold = total - n;
    Samples looped(out.begin(), out.begin() + long(n));
    for (std::size_t i = 0; i < fold; ++i) {
        const double w = double(i) / double(fold);
        looped[i] = out[n + i] * (1 - w) + out[i] * w;
    }
    // Every loop at the same calm peak.
    double peak = 1e-9;
    for (double v : looped)
        peak = std::max(peak, std::abs(v));
    for (double& v : looped)
        v *= 0.5 / peak;
    return looped;
}

void put16(std::ofstream& file, std::uint16_t value)
{
    const char bytes[] = {char(value & 0xff), char(value >> 8)};
    file.write(bytes, 2);
}

void put32(std::ofstream& file, std::uint32_t value)
{
    put16(file, std::uint16_t(value & 0xffff));
    put16(file, std::uint16_t(value >> 16));
}

bool writeWav(const std::string& path, const Samples& samples, int rate, bool fadeOut)
{
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    file.write("RIFF", 4);
    put32(file, 36 + dataBytes);
    file.write("WAVEfmt ", 8);
    put32(file, 16);
    put16(file, 1); // PCM
    put16(file, 1); // mono
    put32(file, std::uint32_t(rate));
    put32(file, std::uint32_t(rate * 2));
    put16(file, 2);
    put16(file, 16);
    file.write("data", 4);
    put32(file, dataBytes);
    const std::size_t fade = fadeOut ? std::size_t(rate / 100) : 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double s = samples[i];
        if (fade && i + fade > samples.size())
            s *= double(samples.size() - i) / double(fade);
        s = std::max(-1.0, std::min(1.0, s));
        put16(file, std::uint16_t(std::int16_t(std::lround(s * 32767))));
    }
    return bool(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_game_sounds sfx|ambient <name> <out.wav>\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::string name = argv[2];
    Samples samples;
    if (kind == "sfx")
        samples = sfx(name);
    else if (kind == "ambient")
        samples = ambient(name);
    if (samples.empty()) {
        std::fprintf(stderr, "make_game_sounds: unknown sound %s %s\n", argv[1], argv[2]);
        return 2;
    }
    if (!writeWav(argv[3], samples, kind == "sfx" ? kSfxRate : kAmbientRate, kind == "sfx")) {
        std::fprintf(stderr, "make_game_sounds: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
