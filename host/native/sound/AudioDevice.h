#pragma once
// The sound device a person hears the intro through: the card's output,
// resampled to the device's rate, queued a little ahead of playback. Machine
// time runs kRealTimeLead ahead of the wall clock, and so much sound waits in
// the queue; when the machine falls behind, the queue drops ahead
// (AudioDeviceQueue) rather than let the delay grow.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/native/sound/AudioDeviceQueue.h"
#include "host/native/sound/AudioResampler.h"
#include "host/native/sdl/SdlSubsystem.h"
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
    // The wall clock starts afresh (after a long stall): the silence the
    // device played meanwhile makes the sound to come no later.
    void forgetLateness();
    // A replay of the run plays on from machine time `start`: what was queued
    // is dropped, and the sound is timed from there.
    void restartAt(machine::MachineTime start);
    // Paused, the device keeps what is queued and plays silence.
    void setPaused(bool paused);
    // The factor the sound is played at (1: the card's own level, 0: muted).
    void setGain(double gain) { gain_.store(static_cast<float>(gain), std::memory_order_relaxed); }

    double sampleRate() const { return rateHz_; }
    // Sound queued and not yet taken by the device, as a duration.
    machine::MachineTime queued() const;
    // The device's own buffer, which adds to the delay.
    machine::MachineTime deviceBuffer() const;
    // Samples dropped so far because the machine had fallen behind.
    std::uint64_t droppedSamples() const;

private:
    explicit AudioDevice(std::unique_ptr<SdlSubsystem> audio) : audio_(std::move(audio)) {}
    // Opens the device, paused; its rate sizes the queue and the resampler.
    bool open(std::string& whyNot);
    // A fresh queue and resampler (the device's lock held, once it runs).
    void startQueue();
    // The device's thread asks for sound.
    static void Fill(void* self, std::uint8_t* stream, int bytes);
    void enqueue(std::span<const machine::StereoSample> samples);

    std::unique_ptr<SdlSubsystem> audio_;
    std::uint32_t device_ = 0;
    double rateHz_ = 0;
    int bufferSamples_ = 0;
    std::optional<AudioDeviceQueue> queue_;  // shared with the device's thread, under the device's lock
    std::optional<AudioResampler> resampler_;
    std::vector<machine::StereoSample> resampled_;
    machine::MachineTime start_ = 0;  // the machine time the resampler's output begins at
    std::atomic<float> gain_{1.0f};
};

}  // namespace host
