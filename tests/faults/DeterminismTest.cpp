// The same options and the same --time-of-day give the same run: byte for
// byte the same trace, WAV, storyboard and every frame.
#include <gtest/gtest.h>

#include <map>

#include "FaultRun.h"
#include "host/native/sound/AudioResampler.h"

namespace {

namespace fs = std::filesystem;
using host_test::ReadFile;

// Every file a run wrote, by its name relative to `folder`.
std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    return files;
}

std::map<std::string, std::string> RunWritingEverything() {
    const faults_test::DosFolder dos;
    host_test::TemporaryFolder out;
    const auto result = host_test::RunIntroProcess(
        dos.arguments({"--trace", (out / "t.txt").string(), "--wav", (out / "a.wav").string(), "--frames",
                       (out / "frames").string(), "--storyboard", (out / "s.png").string()}));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return FilesUnder(out.path());
}

TEST(Determinism, TwoRunsWithTheSameTimeOfDayWriteTheSameBytes) {
    const auto first = RunWritingEverything();
    const auto second = RunWritingEverything();
    ASSERT_GT(first.size(), 100u) << "trace, WAV, storyboard and the frames";
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(second.contains(name));
        EXPECT_TRUE(bytes == second.at(name)) << "differs";
    }
}

// Found by this test: the resampler dithered its 16-bit output with noise
// seeded from the clock, so no two WAV files of the same run were alike.
TEST(Determinism, TheResamplerGivesTheSameSamplesForTheSameInput) {
    std::vector<machine::StereoSample> input(20'000);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = {static_cast<std::int16_t>(i * 37 % 20'000), static_cast<std::int16_t>(-(i * 53 % 20'000))};
    auto resample = [&input] {
        host::AudioResampler resampler(48'000);
        std::vector<machine::StereoSample> out;
        resampler.push(0, 38'587.5, input, out);
        resampler.finishUntil(machine::kSecond, out);
        std::vector<std::int16_t> levels;
        for (const auto& sample : out) levels.insert(levels.end(), {sample.left, sample.right});
        return levels;
    };
    EXPECT_EQ(resample(), resample());
}

}  // namespace
