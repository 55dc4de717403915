#pragma once
// Where the machine's output goes. The host implements these (window, files,
// trace), tests collect into memory; every method does nothing by default.

#include <cstdint>
#include <span>
#include <string_view>

#include "machine/MachineTime.h"

namespace machine {

// How a frame's pixels are written: words 0x00RRGGBB, or the bytes red,
// green, blue and an opaque alpha in memory order, as a browser's canvas
// takes them (the word 0xFFBBGGRR on a little-endian machine).
enum class PixelOrder { Xrgb, RgbaBytes };

// One frame as the display scanned it out: 640x480 pixels in the order the
// machine's outputs asked for (0x00RRGGBB unless told otherwise), rows top to
// bottom. The pixels are valid only during the call.
struct ScannedFrame {
    std::uint64_t number = 0;
    MachineTime start = 0;  // the moment its first visible line was read
    std::span<const std::uint32_t> pixels;
    bool sameAsPrevious = false;  // no line differs from the frame before
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void frameScannedOut(const ScannedFrame&) {}
};

struct StereoSample {
    std::int16_t left = 0;
    std::int16_t right = 0;
    friend bool operator==(const StereoSample&, const StereoSample&) = default;
};

// Audio as the card mixed it, at the card's own rate, which changes with its
// number of active voices.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void audioMixed(MachineTime /*firstSampleTime*/, double /*sampleRateHz*/,
                            std::span<const StereoSample> /*samples*/) {}
};

enum class PortAccess : std::uint8_t { Out8, Out16, In8, In16 };

// Events of the port and call trace, stamped with the machine time they began at.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void portAccessed(MachineTime, PortAccess, std::uint16_t /*port*/, std::uint16_t /*value*/) {}
    virtual void graphicsCalled(MachineTime, std::string_view /*call*/) {}
    virtual void waited(MachineTime, std::uint16_t /*milliseconds*/) {}
    virtual void exited(MachineTime, int /*code*/) {}
};

// Text the program writes to the screen through DOS (messages, error reports).
class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    virtual void written(std::string_view /*text*/) {}
};

// Told after every advance of the clock; the host's real-time pacer listens here.
class ClockListener {
public:
    virtual ~ClockListener() = default;
    virtual void clockAdvanced(MachineTime /*now*/) {}
};

}  // namespace machine
