#include "host/native/sound/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "host/native/sdl/SdlLibrary.h"
#include "host/native/sound/AlsaMessages.h"
#include "host/native/window/RealTimeLead.h"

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

// Holds the device's lock, so its thread does not touch the queue meanwhile.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { Sdl().LockAudioDevice(device_); }
    ~DeviceLock() { Sdl().UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(std::string& whyNot) {
    SilenceAlsaMessages();
    auto audio = std::make_unique<SdlSubsystem>(SDL_INIT_AUDIO);
    if (!audio->started()) {
        whyNot = "no sound device (" + audio->whyNot() + ")";
        return nullptr;
    }
    std::unique_ptr<AudioDevice> device(new AudioDevice(std::move(audio)));
    if (!device->open(whyNot)) return nullptr;
    Sdl().PauseAudioDevice(device->device_, 0);
    return device;
}

bool AudioDevice::open(std::string& whyNot) {
    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kWantedBufferSamples;
    wanted.callback = &AudioDevice::Fill;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    // The device's own rate is taken; SDL converts format, channels and
    // buffer size itself.
    device_ = Sdl().OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        whyNot = std::string("no sound device (") + Sdl().GetError() + ")";
        return false;
    }
    rateHz_ = got.freq;
    bufferSamples_ = got.samples;
    startQueue();
    return true;
}

AudioDevice::~AudioDevice() {
    if (device_ != 0) Sdl().CloseAudioDevice(device_);
}

void AudioDevice::startQueue() {
    queue_.emplace(SamplesIn(kRealTimeLead, rateHz_), MostQueued(rateHz_, static_cast<std::size_t>(bufferSamples_)));
    resampler_.emplace(rateHz_);
}

void AudioDevice::Fill(void* self, std::uint8_t* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    const std::span samples(reinterpret_cast<machine::StereoSample*>(stream),
                            static_cast<std::size_t>(bytes) / sizeof(machine::StereoSample));
    device->queue_->pull(samples);
    const float gain = device->gain_.load(std::memory_order_relaxed);
    if (gain == 1.0f) return;
    const auto scaled = [gain](std::int16_t level) { return static_cast<std::int16_t>(std::lround(level * gain)); };
    for (machine::StereoSample& sample : samples) sample = {scaled(sample.left), scaled(sample.right)};
}

void AudioDevice::audioMixed(machine::MachineTime firstSampleTime, double rateHz,
                             std::span<const machine::StereoSample> samples) {
    resampled_.clear();
    resampler_->push(firstSampleTime - std::min(firstSampleTime, start_), rateHz, samples, resampled_);
    enqueue(resampled_);
}

void AudioDevice::finishUntil(machine::MachineTime end) {
    resampled_.clear();
    resampler_->finishUntil(end - std::min(end, start_), resampled_);
    enqueue(resampled_);
}

void AudioDevice::drain() {
    while (queued() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The last block is still in the device's buffer.
    std::this_thread::sleep_for(std::chrono::nanoseconds(deviceBuffer()));
}

void AudioDevice::forgetLateness() {
    DeviceLock lock(device_);
    queue_->forgetLateness();
}

void AudioDevice::restartAt(machine::MachineTime start) {
    DeviceLock lock(device_);
    start_ = start;
    startQueue();
}

void AudioDevice::setPaused(bool paused) { Sdl().PauseAudioDevice(device_, paused ? 1 : 0); }

machine::MachineTime AudioDevice::queued() const {
    DeviceLock lock(device_);
    return DurationOf(queue_->size(), rateHz_);
}

machine::MachineTime AudioDevice::deviceBuffer() const {
    return DurationOf(static_cast<std::size_t>(bufferSamples_), rateHz_);
}

std::uint64_t AudioDevice::droppedSamples() const {
    DeviceLock lock(device_);
    return queue_->dropped();
}

void AudioDevice::enqueue(std::span<const machine::StereoSample> samples) {
    if (samples.empty()) return;
    DeviceLock lock(device_);
    queue_->push(samples);
}

}  // namespace host
