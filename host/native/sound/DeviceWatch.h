#pragma once
// The health of the sound device that paces a run. A device that asks for
// nothing for a while has stalled (a suspended laptop, a server restart):
// the wall clock takes the pace from what was heard, and once the device
// plays again the sound that piled up meanwhile goes, once. A device that is
// lost (SDL found it removed, or it stalled for a second: its sound server
// went away) is let go, the wall clock paces the run, and a device is opened
// again every second until one opens; its sound starts from the moment shown
// then.

#include <chrono>
#include <cstdint>

#include "host/common/ClockPacer.h"
#include "host/native/sound/AudioDevice.h"
#include "machine/MachineTime.h"

namespace host {

class DeviceWatch {
public:
    // A device that asks for nothing this long has stalled.
    static constexpr std::chrono::milliseconds kLongestDeviceSilence{250};
    // A device just started may take longer before it runs steadily.
    static constexpr std::chrono::milliseconds kLongestDeviceStart{3000};
    // A device stalled this long is lost; a lost device is tried again this often.
    static constexpr std::chrono::milliseconds kLostAfterStall{1000};
    static constexpr std::chrono::milliseconds kReopenInterval{1000};

    // The device's asks as last seen, and when one last came.
    struct Asks {
        std::uint64_t count;
        std::chrono::steady_clock::time_point at;
    };

    // `wallClock` takes the pace whenever `device` stops setting it.
    DeviceWatch(AudioDevice& device, ClockPacer& wallClock) : device_(device), wallClock_(wallClock) {}

    // A run paced by the device starts: not stalled (a device lost stays lost).
    void restart() { stalled_ = false; }
    // Whether the device sets the pace: neither stalled nor lost.
    bool setsThePace() const { return !stalled_ && !lost_; }
    // Once per action of the pacer, the machine at `now`: a lost device is
    // let go and another tried, a stalled one that plays again resynchronised.
    void look(machine::MachineTime now);

    // While the pacer waits for the device: its asks now, to be followed by
    // stalledSince.
    Asks asks() const { return {device_.asks(), std::chrono::steady_clock::now()}; }
    // Whether the device has asked for nothing since `last` for longer than
    // it may (then it is stalled, and the wall clock goes on from what was
    // heard); `last` follows its asks.
    bool stalledSince(Asks& last);
    // How many times the device stalled.
    int stalls() const { return stalls_; }

private:
    void noteLost();
    void tryReopening();

    AudioDevice& device_;
    ClockPacer& wallClock_;
    bool stalled_ = false;
    std::uint64_t asksAtStall_ = 0;
    std::chrono::steady_clock::time_point stalledAt_;
    int stalls_ = 0;
    bool lost_ = false;
    std::chrono::steady_clock::time_point nextReopen_;
    std::chrono::steady_clock::time_point reopenedAt_;
};

}  // namespace host
