#pragma once
// The sound device a person hears the intro through: the card's output,
// resampled to the device's rate, queued a little ahead of playback. Machine
// time runs kRealTimeLead ahead of the wall clock, and so much sound is kept
// queued. When the machine has fallen behind (the device played silence
// meanwhile) and then delivers its sound in a rush, the part that would pile
// up beyond the bound is dropped, oldest first, so the delay between picture
// and sound never grows: the queue is cut back to the lead.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/AudioResampler.h"
#include "host/SdlSubsystem.h"
#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

class AudioDevice final : public machine::AudioSink {
public:
    // The most sound (queue and the device's own buffer) between the machine and the ear.
    static constexpr machine::MachineTime kLatencyBound = 60 * machine::kMillisecond;

    // Opens the default device (48 kHz 16-bit stereo asked for, any rate
    // taken) and starts it; null and the reason when there is none.
    static std::unique_ptr<AudioDevice> Open(std::string& whyNot);
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Resamples the card's output and queues it.
    void audioMixed(machine::MachineTime firstSampleTime, double rateHz,
                    std::span<const machine::StereoSample> samples) override;
    // The end of the run: the resampler drained, the sound queued up to `end`.
    void finishUntil(machine::MachineTime end);
    // Sleeps until the device has played everything queued.
    void drain();

    double sampleRate() const { return rateHz_; }
    // Sound queued and not yet taken by the device, as a duration.
    machine::MachineTime queued() const;
    // The device's own buffer, which adds to the delay.
    machine::MachineTime deviceBuffer() const;
    // Samples dropped so far because the machine had fallen behind.
    std::uint64_t droppedSamples() const { return dropped_; }

private:
    AudioDevice(std::unique_ptr<SdlSubsystem> audio, std::uint32_t device, double rateHz, int bufferSamples);
    void enqueue(std::span<const machine::StereoSample> samples);
    std::size_t queuedSamples() const;

    std::unique_ptr<SdlSubsystem> audio_;
    std::uint32_t device_;
    double rateHz_;
    int bufferSamples_;
    std::size_t targetQueued_;  // samples: the lead
    std::size_t maxQueued_;     // samples: the latency bound less the device's buffer
    AudioResampler resampler_;
    std::vector<machine::StereoSample> resampled_;
    std::uint64_t dropped_ = 0;
};

}  // namespace host
