#include "host/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "host/RealTimeLead.h"

namespace host {
namespace {

constexpr int kWantedRate = 48000;
constexpr int kWantedBufferSamples = 480;  // 10 ms at 48 kHz

std::size_t SamplesIn(machine::MachineTime duration, double rateHz) {
    return static_cast<std::size_t>(static_cast<double>(duration) * rateHz / static_cast<double>(machine::kSecond));
}

machine::MachineTime DurationOf(std::size_t samples, double rateHz) {
    return static_cast<machine::MachineTime>(static_cast<double>(samples) * static_cast<double>(machine::kSecond) /
                                             rateHz);
}

// The queue the latency bound leaves beside the device's own buffer. A device
// with a large buffer cannot keep the bound; it still gets some room above
// the lead, so the queue is not cut back all the time.
std::size_t MostQueued(double rateHz, std::size_t bufferSamples) {
    const std::size_t bound = SamplesIn(AudioDevice::kLatencyBound, rateHz);
    const std::size_t least = SamplesIn(kRealTimeLead + 10 * machine::kMillisecond, rateHz);
    return bound > bufferSamples + least ? bound - bufferSamples : least;
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(std::string& whyNot) {
    auto audio = std::make_unique<SdlSubsystem>(SDL_INIT_AUDIO);
    if (!audio->started()) {
        whyNot = "no sound device (" + audio->whyNot() + ")";
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kWantedBufferSamples;
    SDL_AudioSpec got{};
    // SDL converts format and channels itself; the rate and the buffer are the device's.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
        nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        whyNot = std::string("no sound device (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::unique_ptr<AudioDevice> opened(new AudioDevice(std::move(audio), device, got.freq, got.samples));
    SDL_PauseAudioDevice(device, 0);
    return opened;
}

AudioDevice::AudioDevice(std::unique_ptr<SdlSubsystem> audio, std::uint32_t device, double rateHz, int bufferSamples)
    : audio_(std::move(audio)),
      device_(device),
      rateHz_(rateHz),
      bufferSamples_(bufferSamples),
      targetQueued_(SamplesIn(kRealTimeLead, rateHz)),
      maxQueued_(MostQueued(rateHz, static_cast<std::size_t>(bufferSamples))),
      resampler_(rateHz) {}

AudioDevice::~AudioDevice() { SDL_CloseAudioDevice(device_); }

void AudioDevice::audioMixed(machine::MachineTime firstSampleTime, double rateHz,
                             std::span<const machine::StereoSample> samples) {
    resampled_.clear();
    resampler_.push(firstSampleTime, rateHz, samples, resampled_);
    enqueue(resampled_);
}

void AudioDevice::finishUntil(machine::MachineTime end) {
    resampled_.clear();
    resampler_.finishUntil(end, resampled_);
    enqueue(resampled_);
}

void AudioDevice::drain() {
    while (queuedSamples() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The last block is still in the device's buffer.
    std::this_thread::sleep_for(std::chrono::nanoseconds(deviceBuffer()));
}

machine::MachineTime AudioDevice::queued() const { return DurationOf(queuedSamples(), rateHz_); }

machine::MachineTime AudioDevice::deviceBuffer() const {
    return DurationOf(static_cast<std::size_t>(bufferSamples_), rateHz_);
}

void AudioDevice::enqueue(std::span<const machine::StereoSample> samples) {
    const std::size_t alreadyQueued = queuedSamples();
    if (alreadyQueued + samples.size() > maxQueued_) {
        // The sound for moments the device has already passed: keep only the newest, up to the lead.
        const std::size_t room = targetQueued_ > alreadyQueued ? targetQueued_ - alreadyQueued : 0;
        const std::size_t dropped = samples.size() - std::min(room, samples.size());
        dropped_ += dropped;
        samples = samples.subspan(dropped);
    }
    if (samples.empty()) return;
    SDL_QueueAudio(device_, samples.data(), static_cast<std::uint32_t>(samples.size_bytes()));
}

std::size_t AudioDevice::queuedSamples() const {
    return SDL_GetQueuedAudioSize(device_) / sizeof(machine::StereoSample);
}

}  // namespace host
