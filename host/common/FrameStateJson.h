#pragma once
// The state file's lines (JSON Lines), version 2 of the schema the README's
// "State file" section fixes and state-file.schema.json holds: a header
// line, one line a frame and a line for the run's end. The machine's part
// comes from machine::MachineState, the program's part (the scene, the last
// graphics call) from the host, which learns them from the trace's calls.
//
// Numbers are plain JSON numbers, each field always in one form: whole ones
// without a fraction, the others (addresses with their fraction, the pitch,
// the mixing rate) with one always, in the shortest fixed form that reads
// back to the same double (std::to_chars; where the standard library lacks
// it for doubles, the host's ShortestDouble) and ".0" when it is whole.
// Text is ASCII: `"` and `\` escaped with a backslash, every other byte
// below 0x20 or from 0x7F up as \u00XX (a byte from 0x80 up read as its
// Latin-1 character).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/MachineState.h"

namespace host {

class JsonWriter;

// The program's part of a frame's state.
struct ProgramAtFrame {
    std::optional<std::string_view> scene;     // the scene in progress, as a person reads it
    std::optional<std::string_view> lastCall;  // the last graphics call, as the trace shows it
};

// Where the standard library has no std::to_chars for doubles (the web
// build's), the host writes a double's shortest form that reads back to it
// into [first, last) and returns its end: the page's script has it, and the
// library's own formatting would add some 12 kB (gzipped) to the program.
char* ShortestDouble(char* first, char* last, double value);

class FrameStateJson {
public:
    // A whole line (every field of every voice, the card's and the call's
    // too) comes every this many frames.
    static constexpr std::uint64_t kWholeEvery = 60;

    // The header line, "\n" included, of a file whose first frame's state is
    // `first` (none: the file covers no frame).
    static void appendHeader(std::string& line, const machine::MachineState* first);
    // Appends the state's line, "\n" included, to `line`. The first line and
    // every kWholeEvery-th frame's are whole; the others give the voices'
    // fields, the card's voice count and rate, the last call and the count
    // of calls only where they differ from the line before.
    void append(std::string& line, const machine::MachineState& state, const ProgramAtFrame& program);
    // The last line: the run's end and the palette writes no frame shows.
    static void appendEnd(std::string& line, machine::MachineTime end,
                          const std::vector<machine::PaletteWrite>& writesAfter);

private:
    void appendPalette(JsonWriter& json, const machine::DisplayState& display);
    void appendCard(JsonWriter& json, const machine::CardState& card, bool whole);
    void appendWholeVoice(JsonWriter& json, std::size_t v, const machine::VoiceState& voice);

    // What the line before gave, for the fields a line gives only when they change.
    bool begun_ = false;
    std::optional<std::string> lastCall_;
    std::uint64_t graphicsCalls_ = 0;
    int activeVoices_ = 0;
    double mixingRateHz_ = 0;
    std::array<machine::VoiceState, 32> voices_{};
    // Text that most lines repeat, kept with what it was made from: the
    // scene's, the palette's entries and colours (they stand still between
    // palette writes), and each voice as the last whole line wrote it (most
    // voices never move).
    bool sceneMade_ = false;
    std::optional<std::string> scene_;
    std::string sceneText_;
    std::array<std::uint8_t, machine::VgaDisplay::kPaletteEntries> paletteEntries_{};
    std::array<machine::Rgb6, machine::VgaDisplay::kPaletteEntries> paletteColours_{};
    std::string paletteText_;
    std::array<machine::VoiceState, 32> wholeVoices_{};
    std::array<std::string, 32> wholeVoiceTexts_;
};

// A card volume's level in dB of its full level (0xFFF), none for 0, silence.
std::optional<double> VolumeDb(std::uint16_t volume);

}  // namespace host
