#pragma once
// The VGA card and its monitor in 640x480 with 16 colours.
//
// A pixel holds a palette entry 0-15; each entry points at one of 256 colour
// registers of 6-bit red, green and blue. The beam reads visible line L of
// frame f at its own moment, through the palette as it stands then, so a
// change in the middle of a frame shows only below the beam. The display
// scans out lazily: every access to video memory or the palette carries its
// moment, and the beam is first brought up to it. Accesses never go back in time.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace machine {

struct PaletteWrite;

struct Rgb6 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

class VgaDisplay {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr int kLinesPerFrame = 525;  // 480 visible, 45 of vertical blank
    static constexpr int kPaletteEntries = 16;
    static constexpr int kColourRegisters = 256;

    explicit VgaDisplay(FrameSink& frames, PixelOrder order = PixelOrder::Xrgb);
    VgaDisplay(const VgaDisplay&) = delete;
    VgaDisplay& operator=(const VgaDisplay&) = delete;

    // The moment the beam starts the line with this index, counting every
    // line of every frame since power-on: 800 pixel clocks of 25.175 MHz each.
    static MachineTime LineMoment(std::uint64_t lineIndex) { return lineIndex * 32'000'000 / 1007; }
    static MachineTime FrameMoment(std::uint64_t frame) { return LineMoment(frame * kLinesPerFrame); }
    // The vertical sync pulse starts after the 10 lines of the front porch.
    static constexpr int kFirstRetraceLine = kHeight + 10;
    // The first moment at or after `at` at which a vertical retrace begins.
    static MachineTime NextVerticalRetrace(MachineTime at);
    // The first line, counted as LineMoment counts them, whose moment is not
    // before `at`: the first line the beam reads after an access at `at`.
    static std::uint64_t FirstLineFrom(MachineTime at);
    // The line a palette change at `at` tears the picture at: that line
    // within its frame (1-479); none when the whole next picture shows the
    // change, as the line is in the vertical blank or is the frame's first.
    static std::optional<int> TearLineFrom(MachineTime at);

    // Reads every line whose moment lies before `at`.
    void scanOutUntil(MachineTime at);
    // The end of the run: scans out to `end`, then completes the frame in
    // progress with the picture as it stands, as the monitor goes on showing it.
    void finish(MachineTime end);

    // Mode 640x480x16 as the video BIOS sets it: memory cleared, default
    // palette entries and colour registers. Until then the screen is black.
    void setGraphicsMode(MachineTime at);
    bool inGraphicsMode() const { return graphicsMode_; }

    // Video memory, written at `at`: a pixel, pixels firstX to lastX of a row
    // (none when firstX > lastX), or a whole row.
    void plot(MachineTime at, int x, int y, std::uint8_t entry) {
        syncTo(at);
        pixels_[PixelIndex(x, y)] = entry;
        rowDirty_[static_cast<std::size_t>(y)] = true;
    }
    void fillSpan(MachineTime at, int y, int firstX, int lastX, std::uint8_t entry);
    // Many writes at one moment: pixels, each with .x and .y, or spans of a
    // row, each with .y, .firstX and .lastX (firstX <= lastX).
    template <typename Places>
    void plotAll(MachineTime at, const Places& places, std::uint8_t entry) {
        syncTo(at);
        // Held apart from the members, which a byte store could otherwise alias.
        std::uint8_t* const pixels = pixels_.data();
        bool* const dirty = rowDirty_.data();
        for (const auto place : places) {  // a copy, which the byte stores cannot alias
            pixels[PixelIndex(place.x, place.y)] = entry;
            dirty[place.y] = true;
        }
    }
    template <typename Spans>
    void fillAll(MachineTime at, const Spans& spans, std::uint8_t entry) {
        syncTo(at);
        std::uint8_t* const pixels = pixels_.data();
        bool* const dirty = rowDirty_.data();
        for (const auto& span : spans) {
            assert(span.firstX <= span.lastX && span.lastX < kWidth && span.y < kHeight);
            std::uint8_t* const row = pixels + PixelIndex(0, span.y);
            std::fill(row + span.firstX, row + span.lastX + 1, entry);
            dirty[span.y] = true;
        }
    }
    void fillRow(MachineTime at, int y, std::uint8_t entry) { fillSpan(at, y, 0, kWidth - 1, entry); }
    std::uint8_t pixel(int x, int y) const { return pixels_[PixelIndex(x, y)]; }

    // The palette; a change shows from the next line the beam reads.
    void setPaletteEntry(MachineTime at, int entry, std::uint8_t colourRegister);
    void setColourRegister(MachineTime at, int colourRegister, Rgb6 colour);
    std::uint8_t paletteEntry(int entry) const { return paletteEntries_[static_cast<std::size_t>(entry)]; }
    Rgb6 colourRegister(int colourRegister) const { return colourRegisters_[static_cast<std::size_t>(colourRegister)]; }
    // The entries that point at the colour register, one bit each.
    std::uint16_t entriesSelecting(int colourRegister) const;
    // Appends every later palette write to `into` (none when null), for whoever studies the run.
    void logPaletteWrites(std::vector<PaletteWrite>* into) { writeLog_ = into; }

    // A 6-bit level shown on an 8-bit display: 63 becomes 255.
    static std::uint32_t ToRgb888(Rgb6 colour);
    // The colour as a pixel word in `order`.
    static std::uint32_t PixelOf(Rgb6 colour, PixelOrder order);

    std::uint64_t framesScannedOut() const { return nextLine_ / kLinesPerFrame; }

    // A display nobody watches (a run replayed up to a moment) keeps its
    // timing but converts no pixels and hands out no frames. Wanted again,
    // the picture is first converted whole as video memory stands.
    void setPicturesWanted(bool wanted);

private:
    static std::size_t PixelIndex(int x, int y) { return static_cast<std::size_t>(y * kWidth + x); }
    // Brings the beam up to an access at `at`. An access at the moment of the
    // last one finds the beam there already: drawing a line is many of them.
    void syncTo(MachineTime at) {
        assert(at >= lastAccess_ && "machine time never goes backwards");
        if (at == lastAccess_) return;
        lastAccess_ = at;
        scanOutUntil(at);
    }
    void readLine(std::uint64_t lineIndex);
    bool rowShowsChangedColour(std::size_t y) const;
    void renderRow(std::size_t y);
    // The beam's picture is made when first wanted: a run nobody watches never touches it.
    void allocateFrame();
    // Brings the colours of the 16 entries up to date after a palette change.
    void refreshLookup();

    FrameSink& frames_;
    PixelOrder order_;
    bool graphicsMode_ = false;

    std::vector<std::uint8_t> pixels_;
    std::array<std::uint8_t, kPaletteEntries> paletteEntries_{};
    std::array<Rgb6, kColourRegisters> colourRegisters_{};

    // Scan-out state. A row is read again only when its pixels changed or
    // the colour of an entry it shows did: during a palette chase most rows
    // show none of the entries that change.
    std::uint64_t nextLine_ = 0;
    MachineTime lastAccess_ = 0;
    std::vector<std::uint32_t> frame_;                              // what the beam has drawn, in order_
    std::array<bool, kHeight> rowDirty_{};                          // pixels written since the row was read
    std::array<std::uint16_t, kHeight> rowEntries_{};               // which entries the row showed, one bit each
    std::array<std::uint64_t, kHeight> rowGeneration_{};            // the palette generation it was read at
    std::uint64_t paletteGeneration_ = 0;                           // counts palette changes
    std::array<std::uint64_t, kPaletteEntries> entryGeneration_{};  // when each entry's colour last changed
    std::array<std::uint32_t, kPaletteEntries> lookup_{};           // each entry's colour as a pixel word
    bool frameChanged_ = true;
    bool picturesWanted_ = true;
    std::vector<PaletteWrite>* writeLog_ = nullptr;
    void logEntryWrite(MachineTime at, int entry, std::uint8_t colourRegister);
    void logColourWrite(MachineTime at, int colourRegister, Rgb6 colour);
};

}  // namespace machine
