// A whole run on the default profile with a fixed time of day, checked
// against digests of the outputs an earlier build wrote: the trace, the WAV,
// the storyboard and every PNG frame must stay byte for byte the same while
// the code that makes them is sped up or reorganised.
//
// When a change to the outputs is intended, re-record the fixture with
//     INTRO_RECORD_DIGESTS=1 build/tests/tests_recording --gtest_filter='OutputDigests.*'
// and commit the changed tests/recording/fixtures/output-digests.txt with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/Crc32.h"
#include "host/IntroProcess.h"

namespace recording_test {
namespace {

namespace fs = std::filesystem;
using host_test::ReadFile;

const fs::path kFixture = fs::path(INTRO_SOURCE_DIR) / "tests/recording/fixtures/output-digests.txt";
// Frames are digested in groups, so a difference points at a stretch of the
// run without the fixture holding thousands of lines.
constexpr std::size_t kFramesPerGroup = 100;

std::uint32_t Crc(const std::string& bytes) {
    return graphics::Crc32({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::string DigestLine(const std::string& what, std::size_t bytes, std::uint32_t crc) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %zu %08x\n", what.c_str(), bytes, crc);
    return line;
}

// One line per output: its name, its size in bytes and its CRC-32. A group of
// frames is digested as the CRC-32 of its frames' CRC-32s and sizes.
std::string DigestsOfRun(const fs::path& out) {
    std::string digests;
    for (const char* name : {"trace.txt", "sound.wav", "storyboard.png"}) {
        const std::string bytes = ReadFile(out / name);
        digests += DigestLine(name, bytes.size(), Crc(bytes));
    }
    std::vector<fs::path> frames;
    for (const auto& entry : fs::directory_iterator(out / "frames")) frames.push_back(entry.path());
    std::sort(frames.begin(), frames.end());
    digests += "frames " + std::to_string(frames.size()) + "\n";
    for (std::size_t first = 0; first < frames.size(); first += kFramesPerGroup) {
        const std::size_t last = std::min(first + kFramesPerGroup, frames.size()) - 1;
        std::string ofGroup;
        std::size_t bytes = 0;
        for (std::size_t i = first; i <= last; ++i) {
            const std::string frame = ReadFile(frames[i]);
            bytes += frame.size();
            ofGroup += DigestLine(frames[i].filename().string(), frame.size(), Crc(frame));
        }
        digests += DigestLine(frames[first].stem().string() + ".." + frames[last].stem().string(), bytes, Crc(ofGroup));
    }
    return digests;
}

TEST(OutputDigests, TheDefaultRunWritesTheSameBytesAsTheRecordedBuild) {
    host_test::TemporaryFolder out;
    const auto result = host_test::RunIntroProcess(
        {"--headless", "--machine", "486", "--time-of-day", "12:34:56.78", "--dos-directory", INTRO_BUILD_DIR,
         "--trace", (out / "trace.txt").string(), "--wav", (out / "sound.wav").string(), "--storyboard",
         (out / "storyboard.png").string(), "--frames", (out / "frames").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string digests = DigestsOfRun(out.path());

    if (std::getenv("INTRO_RECORD_DIGESTS")) {
        std::ofstream(kFixture, std::ios::binary) << digests;
        GTEST_SKIP() << "recorded " << kFixture;
    }
    const auto expected = host_test::Lines(ReadFile(kFixture));
    const auto written = host_test::Lines(digests);
    ASSERT_FALSE(expected.empty()) << "no fixture at " << kFixture;
    EXPECT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < std::min(written.size(), expected.size()); ++i)
        EXPECT_EQ(written[i], expected[i]) << "re-record only when the change is intended (see the top of this file)";
}

}  // namespace
}  // namespace recording_test
