// Synthesises the mind games' sound effects as 16-bit mono WAV files:
//   make_game_sounds sfx <name> <out.wav>      a move's effect: mg_tap, mg_place, mg_correct,
//                                              mg_wrong, mg_win, mg_combo
// The background loops are the focus page's, made by make_ambient.
// Everything is computed here from sine waves and seeded noise (no recording or sample), so a
// build always makes the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSfxRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_seed(seed) {}
    double white()
    {
        // A linear congruential step that wraps at 32 bits. The low bits of such a generator
        // repeat after short periods, so only the upper 24 are used. The result is at least -1 and
        // below 1.
        m_seed = m_seed * 1664525u + 1013904223u;
        return double(m_seed >> 8) / double(1u << 24) * 2 - 1;
    }
    double uniform() { return (white() + 1) / 2; }

private:
    std::uint32_t m_seed;
};

double tone(double freq, double t)
{
    return std::sin(2 * kPi * freq * t);
}

// ---- Effects

Samples sfx(const std::string& name)
{
    // Each branch sizes `out` first and then fills it; a name without a branch leaves it empty,
    // which main() takes as unknown. The min(1, t / ...) factors are attack ramps of a few
    // milliseconds, without which the sudden start would click.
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
            // The second note comes in 0.08 s, or about 1764 samples, after the first and is added
            // to it while it still rings. Starting i at `first` keeps the unsigned i - first from
            // wrapping.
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
            // The pitch falls from 240 to 150 Hz, so the phase is summed step by step; freq * t
            // would make it fall further than freq does. Multiples of the same phase keep the
            // overtones locked to it.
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
                // The fourth note decays at half the rate of the others so that the chord rings
                // out. About 9% of it is left at the end, which writeWav's fade takes to zero.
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
            // The glide climbs from 600 to 2000 Hz in 0.18 s and then holds. The high shimmer
            // joins just before it arrives, at 0.16 s, and noise is drawn only from there on.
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

// Writes 16-bit mono PCM and returns false if the file can't be opened or a write has failed by
// the end.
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
    // A hundredth of a second: 220 samples at 22050. Zero means no fade and also guards the
    // division below.
    const std::size_t fade = fadeOut ? std::size_t(rate / 100) : 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double s = samples[i];
        // Adding fade to i, instead of subtracting it from the size, avoids unsigned wrap when the
        // sound is shorter than the fade. The last sample is scaled by 1/220, so the sound ends
        // without a click.
        if (fade && i + fade > samples.size())
            s *= double(samples.size() - i) / double(fade);
        // Overlapping notes can add up to more than 1, and past that the 16-bit value would wrap
        // into a loud crack.
        s = std::max(-1.0, std::min(1.0, s));
        put16(file, std::uint16_t(std::int16_t(std::lround(s * 32767))));
    }
    return bool(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_game_sounds sfx <name> <out.wav>\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::string name = argv[2];
    Samples samples;
    if (kind == "sfx")
        samples = sfx(name);
    // A kind other than sfx and an unknown name both end here with 2, before the output file is
    // opened, so an existing file isn't emptied by a mistyped name.
    if (samples.empty()) {
        std::fprintf(stderr, "make_game_sounds: unknown sound %s %s\n", argv[1], argv[2]);
        return 2;
    }
    if (!writeWav(argv[3], samples, kSfxRate, true)) {
        std::fprintf(stderr, "make_game_sounds: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
