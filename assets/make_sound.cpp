// Synthesises the assistant's sound effects as 16-bit mono WAV files:
//   make_sound chime <out.wav>   a bright three-note chime that rings out (a perfect answer)
//   make_sound turn <out.wav>    the soft swish and tap of a card being turned
//   make_sound key <out.wav>     a short dry key click (the typing trainer's keystroke)
//   make_sound error <out.wav>   a short low buzz (the typing trainer's wrong key)
// Everything is computed here from sine waves and seeded noise, so a build always makes the
// same bytes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

std::vector<double> chime()
{
    // E6, B6 and E7 struck one after another, each with a quieter octave partial.
    const double notes[] = {1318.51, 1975.53, 2637.02};
    const double starts[] = {0.0, 0.07, 0.14};
    std::vector<double> out(std::size_t(kRate * 1.4), 0.0);
    for (int n = 0; n < 3; ++n) {
        const auto first = std::size_t(starts[n] * kRate);
        for (std::size_t i = first; i < out.size(); ++i) {
            const double t = double(i - first) / kRate;
            const double attack = std::min(1.0, t / 0.004);
            const double decay = std::exp(-t * 3.2);
            const double tone = std::sin(2 * kPi * notes[n] * t) +
                                0.25 * std::sin(2 * kPi * notes[n] * 2.01 * t) * std::exp(-t * 6);
            out[i] += 0.28 * attack * decay * tone;
        }
    }
    return out;
}

std::vector<double> turn()
{
    // Noise through a band-pass whose centre sweeps up while the card moves, then a short
    // low tap as it lands.
    std::vector<double> out(std::size_t(kRate * 0.26), 0.0);
    std::uint32_t seed = 0x7a5a9u;
    double low = 0, band = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = double(seed >> 8) / double(1u << 24) * 2 - 1;
        const double centre = 900 + 2600 * std::min(1.0, t / 0.16);
        const double f = 2 * std::sin(kPi * centre / kRate);
        low += f * band;
        const double high = noise - low - 0.7 * band;
        band += f * high;
        const double swish = std::sin(kPi * std::min(1.0, t / 0.18));
        double sample = 0.55 * band * swish * swish;
        if (t > 0.17) {
            const double since = t - 0.17;
            sample += 0.35 * std::sin(2 * kPi * 180 * since) * std::exp(-since * 60);
        }
        out[i] = sample;
    }
    return out;
}

std::vector<double> keyClick()
{
    // A burst of seeded noise with a fast decay over a damped 2.2 kHz body: 35 ms.
    std::vector<double> out(std::size_t(kRate * 0.035), 0.0);
    std::uint32_t seed = 0x51c3u;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = double(seed >> 8) / double(1u << 24) * 2 - 1;
        out[i] = 0.35 * noise * std::exp(-t * 420) +
                 0.3 * std::sin(2 * kPi * 2200 * t) * std::exp(-t * 160);
    }
    return out;
}

std::vector<double> errorTone()
{
    // Two detuned low square-ish tones, 120 ms, soft attack.
    std::vector<double> out(std::size_t(kRate * 0.12), 0.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        const double attack = std::min(1.0, t / 0.006);
        const double a = std::sin(2 * kPi * 196 * t);
        const double b = std::sin(2 * kPi * 207 * t);
        const double shaped = std::tanh(2.5 * (a + b));
        out[i] = 0.22 * attack * shaped * std::exp(-t * 14);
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

bool writeWav(const std::string& path, const std::vector<double>& samples)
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
    put32(file, kRate);
    put32(file, kRate * 2);
    put16(file, 2);
    put16(file, 16);
    file.write("data", 4);
    put32(file, dataBytes);
    // A few milliseconds of fade at the end keep the last sample from clicking.
    const std::size_t fade = kRate / 100;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double s = samples[i];
        if (i + fade > samples.size())
            s *= double(samples.size() - i) / double(fade);
        s = std::max(-1.0, std::min(1.0, s));
        put16(file, std::uint16_t(std::int16_t(std::lround(s * 32767))));
    }
    return bool(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sound chime|turn|key|error <out.wav>\n");
        return 2;
    }
    const std::string kind = argv[1];
    if (kind != "chime" && kind != "turn" && kind != "key" && kind != "error") {
        std::fprintf(stderr, "make_sound: unknown sound %s\n", argv[1]);
        return 2;
    }
    const std::vector<double> samples = kind == "chime" ? chime()
                                        : kind == "turn"  ? turn()
                                        : kind == "key"   ? keyClick()
                                                          : errorTone();
    if (!writeWav(argv[2], samples)) {
        std::fprintf(stderr, "make_sound: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
