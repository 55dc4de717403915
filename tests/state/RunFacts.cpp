#include "RunFacts.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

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
    std::vector<nlohmann::json> lines;
    for (const std::string& line : host_test::Lines(host_test::ReadFile(out / "state.jsonl")))
        lines.push_back(nlohmann::json::parse(line));
    EXPECT_GE(lines.size(), 2u);
    if (lines.size() < 2) return run;
    run.header = lines.front();
    run.end = lines.back();
    run.states = WholeStates(lines);
    for (const std::string& line : host_test::Lines(host_test::ReadFile(out / "trace.txt")))
        run.trace.push_back({host_test::TimeOf(line), host_test::EventOf(line)});
    return run;
}

std::vector<nlohmann::json> WholeStates(const std::vector<nlohmann::json>& lines) {
    std::vector<nlohmann::json> states;
    std::array<nlohmann::json, 32> voices;
    nlohmann::json before;  // the frame's state before, whole
    for (const nlohmann::json& line : lines) {
        if (!line.contains("frame")) continue;
        nlohmann::json state = line;
        // Given only when changed: the last call, the count of calls, the card's voices and rate.
        if (!state.contains("last_call")) state["last_call"] = before.at("last_call");
        if (!state["display"].contains("graphics_calls"))
            state["display"]["graphics_calls"] = before.at("display").at("graphics_calls");
        if (!state["card"].is_null()) {
            for (const char* field : {"active_voices", "mixing_rate_hz"})
                if (!state["card"].contains(field)) state["card"][field] = before.at("card").at(field);
            for (const auto& [number, fields] : line["card"]["voices"].items())
                for (const auto& [field, value] : fields.items()) voices.at(std::stoul(number))[field] = value;
            state["card"]["voices"] = nlohmann::json::array();
            for (std::size_t v = 0; v < voices.size(); ++v) {
                nlohmann::json voice = voices[v];
                voice["voice"] = v;
                state["card"]["voices"].push_back(voice);
            }
        }
        before = state;
        states.push_back(state);
    }
    return states;
}

std::uint64_t FirstLineFrom(std::uint64_t ns) {
    std::uint64_t line = ns * 25'175'000 / (800 * 1'000'000'000ull);
    while (LineStartNs(line) < ns) ++line;
    return line;
}

}  // namespace state_test
