// The progress line of a headless run: the scene named from the graphics
// calls, redrawn in place, and out of the way of the program's own output.
#include "host/native/cli/ProgressLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

namespace {

using machine::kMillisecond;

class ConsoleCopy final : public machine::ConsoleSink {
public:
    void written(std::string_view text) override { text_ += text; }
    std::string text_;
};

// A terminal in memory: what the line wrote to it.
class MemoryTerminal {
public:
    MemoryTerminal() : file_(open_memstream(&bytes_, &size_)) {}
    ~MemoryTerminal() {
        std::fclose(file_);
        std::free(bytes_);
    }
    std::FILE* file() { return file_; }
    // What was written since the last call.
    std::string take() {
        std::fflush(file_);
        std::string all(bytes_, size_);
        std::string fresh = all.substr(taken_);
        taken_ = all.size();
        return fresh;
    }

private:
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t taken_ = 0;
    std::FILE* file_;
};

TEST(ProgressLine, NamesTheSceneFromTheGraphicsCallsAndRedrawsInPlace) {
    struct Case {
        const char* call;
        const char* scene;
    };
    const Case cases[] = {
        {"SetTextStyle 0 0 3", "start-up"},  // calls that begin no scene change nothing
        {R"(OutTextXY 70 230 "another plomf vix...")", R"(caption "another plomf vix...")"},
        {"SetLineStyle 1 0 3", "mirrored lines"},
        {"Line 1 2 3 4", "mirrored lines"},
        {R"(OutTextXY 30 180 "don't ask!")", R"(caption "don't ask!")"},
        {"SetPalette 1 33", "spoke wheels"},
    };
    MemoryTerminal terminal;
    ConsoleCopy console;
    host::ProgressLine progress(terminal.file(), console);
    std::size_t previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        progress.graphicsCalled(0, c.call);
        std::this_thread::sleep_for(host::ProgressLine::kRedrawInterval);
        progress.update(1500 * kMillisecond);
        const std::string drawn = terminal.take();
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(drawn, parts, std::regex("\r(intro: (.*)  1\\.5 s  \\d+x real time)( *)\r")))
            << drawn;
        EXPECT_EQ(parts[2].str(), c.scene);
        // The line before is covered in full: spaces where it was longer.
        const std::size_t length = static_cast<std::size_t>(parts[1].length());
        EXPECT_EQ(length + static_cast<std::size_t>(parts[3].length()), std::max(previous, length));
        previous = length;
    }
}

TEST(ProgressLine, RedrawsAFewTimesASecondAtMostAndClearsBeforeTheProgramsText) {
    MemoryTerminal terminal;
    ConsoleCopy console;
    host::ProgressLine progress(terminal.file(), console);
    progress.update(16 * kMillisecond);
    const std::string first = terminal.take();
    EXPECT_NE(first.find("start-up"), std::string::npos) << first;
    for (int i = 0; i < 100; ++i) progress.update(static_cast<machine::MachineTime>(17 + i) * kMillisecond);
    EXPECT_EQ(terminal.take(), "") << "redrawn again at once";

    progress.written("^C\r\n");
    std::string cleared = first;  // "\r", the line, "\r"
    std::fill(cleared.begin() + 1, cleared.end() - 1, ' ');
    EXPECT_EQ(terminal.take(), cleared) << "the line is cleared first";
    EXPECT_EQ(console.text_, "^C\r\n");
    progress.clear();
    EXPECT_EQ(terminal.take(), "") << "nothing to clear";
}

}  // namespace
