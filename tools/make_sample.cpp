// Makes "Lame.Snd", the intro's background loop: raw unsigned 8-bit mono
// samples (128 is silence) for playback at about 8.3 kHz, with no header.
//
// The loop is 3.2 seconds: an arpeggio over A minor, F, C and G, a soft pad
// under it, a plucked bass on the beats and a light tick on the off-beats.
// Every note is rendered into a circular buffer, so a tail that runs past the
// end continues at the start. The card plays the last sample interpolated
// toward the next address, which the intro never writes (it holds 0, the
// midpoint), and then wraps to the first: so the loop begins on the midpoint,
// and the step toward it is the music's own. Fully deterministic: the tick's
// noise comes from a fixed-seed generator.
//
// Usage: make_sample <output file>. Exit code 0, 2 on wrong usage, 1 when the
// file cannot be written.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// The voices play the sample at 8200 Hz divided by 37, frequency control 221,
// which the card's 38587.5 Hz mixing clock turns into about 8290 samples a second.
constexpr double kRateHz = 8290.0;
constexpr int kStepSamples = 1658;  // an eighth note, 0.2 s
constexpr int kStepsPerChord = 4;
constexpr int kChords = 4;
constexpr int kLoopSamples = kStepSamples * kStepsPerChord * kChords;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeakLevel = 100.0;  // of 127: headroom, never clipped

// Semitones from A4 (440 Hz).
double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

struct Chord {
    std::array<int, 3> tones;  // semitones from A4, lowest first
    int bass;                  // semitones from A4
};

// A minor, F major, C major, G major.
constexpr std::array<Chord, kChords> kProgression{{
    {{0, 3, 7}, -24},
    {{-4, 0, 3}, -28},
    {{3, 7, 10}, -21},
    {{-2, 2, 5}, -26},
}};

// The arpeggio walks up the chord and up to the octave.
constexpr std::array<int, kStepsPerChord> kArpeggio{0, 1, 2, 3};

// A position in a buffer or table, never negative.
std::size_t Index(int position) { return static_cast<std::size_t>(position); }

class LoopBuffer {
public:
    LoopBuffer() : samples_(kLoopSamples, 0.0) {}

    // Adds a tone from `start` for `length` samples, wrapping past the end.
    template <typename Envelope, typename Wave>
    void add(int start, int length, Envelope envelope, Wave wave) {
        for (int t = 0; t < length; ++t) samples_[Index((start + t) % kLoopSamples)] += envelope(t) * wave(t);
    }

    const std::vector<double>& samples() const { return samples_; }

private:
    std::vector<double> samples_;
};

// A soft attack, an exponential decay, and a short fade at the end of the
// note's length so it never stops with a step.
auto Pluck(int length, double attackSeconds, double decaySeconds) {
    return [=](int t) {
        const double seconds = t / kRateHz;
        const double attack = std::min(1.0, seconds / attackSeconds);
        const double fadeSamples = 0.02 * kRateHz;
        const double fade = std::min(1.0, (length - t) / fadeSamples);
        return attack * std::exp(-seconds / decaySeconds) * fade;
    };
}

// Sine with a little of its second and third harmonics: mellow but audible.
auto Mellow(double hz) {
    return [=](int t) {
        const double phase = 2 * kPi * hz * t / kRateHz;
        return std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
    };
}

void AddArpeggio(LoopBuffer& loop) {
    for (int chord = 0; chord < kChords; ++chord)
        for (int step = 0; step < kStepsPerChord; ++step) {
            const int index = kArpeggio[Index(step)];
            const Chord& now = kProgression[Index(chord)];
            const int tone = index < 3 ? now.tones[Index(index)] : now.tones[0] + 12;
            const int start = (chord * kStepsPerChord + step) * kStepSamples;
            const int length = 2 * kStepSamples;
            loop.add(start, length, Pluck(length, 0.005, 0.18), Mellow(NoteHz(tone)));
        }
}

void AddPad(LoopBuffer& loop) {
    const int chordSamples = kStepsPerChord * kStepSamples;
    const int length = chordSamples + kStepSamples / 2;  // overlaps the next chord a little
    for (int chord = 0; chord < kChords; ++chord)
        for (int tone : kProgression[Index(chord)].tones) {
            const double hz = NoteHz(tone - 12);
            auto swell = [=](int t) {
                const double rise = std::min(1.0, t / (0.08 * kRateHz));
                const double fall = std::min(1.0, (length - t) / (0.15 * kRateHz));
                return 0.12 * rise * fall;
            };
            auto sine = [=](int t) { return std::sin(2 * kPi * hz * t / kRateHz); };
            loop.add(chord * chordSamples, length, swell, sine);
        }
}

void AddBass(LoopBuffer& loop) {
    for (int chord = 0; chord < kChords; ++chord)
        for (int beat = 0; beat < kStepsPerChord; beat += 2) {
            const int start = (chord * kStepsPerChord + beat) * kStepSamples;
            const int length = 2 * kStepSamples;
            const double hz = NoteHz(kProgression[Index(chord)].bass);
            auto wave = [=](int t) {
                const double phase = 2 * kPi * hz * t / kRateHz;
                return 0.9 * (std::sin(phase) + 0.4 * std::sin(2 * phase));
            };
            loop.add(start, length, Pluck(length, 0.004, 0.25), wave);
        }
}

// A short burst of differentiated noise (bright, no low end) on each off-beat.
void AddTicks(LoopBuffer& loop) {
    std::uint32_t seed = 0x1234567u;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / (1u << 24) * 2.0 - 1.0;
    };
    const int length = static_cast<int>(0.03 * kRateHz);
    for (int step = 1; step < kStepsPerChord * kChords; step += 2) {
        std::vector<double> burst(Index(length + 1));
        for (double& value : burst) value = noise();
        auto wave = [burst](int t) { return 0.2 * (burst[Index(t + 1)] - burst[Index(t)]); };
        loop.add(step * kStepSamples, length, Pluck(length, 0.001, 0.006), wave);
    }
}

// The loop turned to begin where the mix comes closest to the midpoint, within
// 20 ms of the downbeat; a short smooth bump takes away what is left, so the
// first sample is exactly the midpoint and nothing else is heard to change.
std::vector<double> BeginOnMidpoint(const std::vector<double>& loop) {
    const int size = static_cast<int>(loop.size());
    const int reach = static_cast<int>(0.02 * kRateHz);
    int begin = 0;
    for (int offset = -reach; offset <= reach; ++offset) {
        const int index = (offset + size) % size;
        if (std::abs(loop[Index(index)]) < std::abs(loop[Index(begin)])) begin = index;
    }
    std::vector<double> turned(loop.size());
    for (int k = 0; k < size; ++k) turned[Index(k)] = loop[Index((begin + k) % size)];
    const double rest = turned[0];
    const int halfWidth = static_cast<int>(0.003 * kRateHz);
    for (int t = -halfWidth; t <= halfWidth; ++t)
        turned[Index((t + size) % size)] -= rest * 0.5 * (1 + std::cos(kPi * t / halfWidth));
    return turned;
}

std::vector<std::uint8_t> ToUnsigned8Bit(const std::vector<double>& samples) {
    double peak = 0;
    for (double s : samples) peak = std::max(peak, std::abs(s));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size());
    for (double s : samples) {
        const long level = std::lround(s / peak * kPeakLevel);
        bytes.push_back(static_cast<std::uint8_t>(128 + level));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample <output file>\n");
        return 2;
    }
    LoopBuffer loop;
    AddPad(loop);
    AddBass(loop);
    AddArpeggio(loop);
    AddTicks(loop);
    const std::vector<std::uint8_t> bytes = ToUnsigned8Bit(BeginOnMidpoint(loop.samples()));

    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_sample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
