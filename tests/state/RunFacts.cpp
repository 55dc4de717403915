#include "RunFacts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/BuildPaths.h"
#include "host/IntroProcess.h"

namespace state_test {

StatedRun RunWithState(const std::vector<std::string>& more) {
    host_test::TemporaryFolder out;
    std::vector<std::string> arguments{"--headless",
                                       "--time-of-day",
                                       "12:34:56.78",
                                       "--dos-directory",
                                       host_test::BuildDir(),
                                       "--state",
                                       (out / "state.jsonl").string(),
                                       "--trace",
                                       (out / "trace.txt").string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const host_test::ProcessResult result = host_test::RunIntroProcess(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    StatedRun run;
    for (const std::string& line : host_test::Lines(host_test::ReadFile(out / "state.jsonl")))
        run.states.push_back(nlohmann::json::parse(line));
    for (const std::string& line : host_test::Lines(host_test::ReadFile(out / "trace.txt")))
        run.trace.push_back({host_test::TimeOf(line), host_test::EventOf(line)});
    return run;
}

std::uint64_t FirstLineFrom(std::uint64_t ns) {
    std::uint64_t line = ns * 25'175'000 / (800 * 1'000'000'000ull);
    while (LineStartNs(line) < ns) ++line;
    return line;
}

}  // namespace state_test
