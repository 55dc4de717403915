// One whole run on the default profile with a fixed time of day, writing
// every output. Its trace, WAV, storyboard and PNG frames are checked against
// digests of what an earlier build wrote: they must stay byte for byte the
// same while the code that makes them is sped up or reorganised. Its .mp4,
// decoded and scaled back down, must show the frames' picture.
//
// When a change to the outputs is intended, re-record the fixture with
//     INTRO_RECORD_DIGESTS=1 build/tests/tests_default-run --gtest_filter='OutputDigests.*'
// and commit the changed tests/recording/fixtures/output-digests.txt with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/Crc32.h"
#include "host/BuildPaths.h"
#include "host/IntroProcess.h"
#include "host/native/video/VideoEncoderSettings.h"
#include "recording/MediaProbe.h"

namespace recording_test {
namespace {

namespace fs = std::filesystem;
using host_test::ReadFile;

const fs::path kFixture = fs::path(host_test::SourceDir()) / "tests/recording/fixtures/output-digests.txt";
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

// The run is made once for all tests here.
class DefaultRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        out_ = new host_test::TemporaryFolder;
        const host_test::TemporaryFolder& out = *out_;
        const auto result = host_test::RunIntroProcess(
            {"--headless", "--machine", "486", "--time-of-day", "12:34:56.78", "--dos-directory", host_test::BuildDir(),
             "--trace", (out / "trace.txt").string(), "--wav", (out / "sound.wav").string(), "--storyboard",
             (out / "storyboard.png").string(), "--frames", (out / "frames").string(), "--record",
             (out / "run.mp4").string()});
        exitCode_ = result.exitCode;
        errors_ = result.err;
    }
    static void TearDownTestSuite() {
        delete out_;
        out_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(exitCode_, 0) << errors_; }
    static const fs::path& out() { return out_->path(); }

private:
    static inline host_test::TemporaryFolder* out_ = nullptr;
    static inline int exitCode_ = -1;
    static inline std::string errors_;
};

using OutputDigests = DefaultRun;

TEST_F(OutputDigests, TheDefaultRunWritesTheSameBytesAsTheRecordedBuild) {
    const std::string digests = DigestsOfRun(out());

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

// How far a decoded frame is from the PNG of the same frame: lit pixels more
// than 48 levels off in some channel, and black ones lit that much.
struct PictureDifference {
    std::size_t lit = 0;
    std::size_t litOff = 0;
    std::size_t blackLit = 0;
};

PictureDifference Compare(const std::uint8_t* png, const std::uint8_t* decoded) {
    constexpr int kTolerance = 48;
    PictureDifference difference;
    for (std::size_t i = 0; i < 640u * 480 * 3; i += 3) {
        int worst = 0;
        for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(png[i + c] - decoded[i + c]));
        if (png[i] | png[i + 1] | png[i + 2]) {
            ++difference.lit;
            if (worst > kTolerance) ++difference.litOff;
        } else if (worst > kTolerance) {
            ++difference.blackLit;
        }
    }
    return difference;
}

using SharedRecording = DefaultRun;

// Frames of the mirrored lines (thin dotted lines in several colours), of a
// fading caption and of the two spoke chases, at the default size.
TEST_F(SharedRecording, TheMp4ScaledBackDownShowsTheFrames) {
    const std::string video = (out() / "run.mp4").string();
    const ProbedFile probed = Probe(video);
    const Fields* stream = probed.stream("video");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->at("codec_name"), "h264");
    EXPECT_EQ(stream->at("pix_fmt"), "yuv420p");
    const std::vector<int> frames{700, 760, 820, 1100, 1700, 1900, 2200, 2400};
    const std::vector<std::uint8_t> pictures = DecodePicturesSharply(video, frames);
    const int scale = host::kDefaultMp4Scale;
    const std::size_t pictureBytes = 640u * 480 * 3 * scale * scale;
    ASSERT_EQ(pictures.size(), frames.size() * pictureBytes);
    double mostLitOffPercent = 0;
    std::size_t mostBlackLit = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(frames[i]));
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", frames[i]);
        const std::vector<std::uint8_t> png = DecodePicture((out() / "frames" / name).string(), 0);
        ASSERT_EQ(png.size(), 640u * 480 * 3);
        const auto difference = Compare(png.data(), ScaledDown(pictures.data() + i * pictureBytes, scale).data());
        EXPECT_GT(difference.lit, 50u) << "a black frame proves nothing";
        EXPECT_LE(difference.litOff * 100, difference.lit) << difference.litOff << " of " << difference.lit;
        EXPECT_LE(difference.blackLit, 10u);
        mostLitOffPercent = std::max(mostLitOffPercent, 100.0 * difference.litOff / difference.lit);
        mostBlackLit = std::max(mostBlackLit, difference.blackLit);
    }
    RecordProperty("most_lit_off_percent", std::to_string(mostLitOffPercent));
    RecordProperty("most_black_lit", std::to_string(mostBlackLit));
}

// The index comes before the pictures, so a browser can play the file while it loads.
TEST_F(SharedRecording, TheMp4HasItsIndexFirst) {
    const auto boxes = Mp4TopLevelBoxes((out() / "run.mp4").string());
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat);
}

}  // namespace
}  // namespace recording_test
