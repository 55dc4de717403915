#include "host/native/sound/AudioDevice.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "host/native/sdl/SdlLibrary.h"
#include "host/native/sound/AlsaMessages.h"
#include "host/native/sound/SoundDrivers.h"
#include "host/native/timing/TimingLog.h"

namespace host {
namespace {

constexpr int kWantedRate = 48000;
// 5 ms at 48 kHz: the steps the device takes sound in. Every step taken is
// a step less of lead needed for the same slack (10 ms steps cost 5 ms more
// of delay for nothing).
constexpr int kWantedBufferSamples = 240;
// SDL asks a PulseAudio (or PipeWire) server for a buffer of one step, which
// a busy machine's scheduler empties now and then; 30 ms holds with every
// core busy twice over (see kLead).
constexpr const char* kServerLatencyMs = "30";
// The device's first asks come irregularly while the server starts the stream.
constexpr std::uint64_t kSteadyAfter = 10;
// Asks closer together than this came one right after another: the
// machine had no time to mix between them.
constexpr std::int64_t kBackToBackNs = 1'000'000;
// The ring holds this much: far more than the lead, so only a stalled device fills it.
constexpr machine::MachineTime kRingDuration = machine::kSecond;

// Rounds down: 35 ms is 1680 samples at 48 kHz and 1543 at 44.1 kHz.
std::int64_t SamplesIn(machine::MachineTime duration, double rateHz) {
    return static_cast<std::int64_t>(static_cast<double>(duration) * rateHz / static_cast<double>(machine::kSecond));
}

machine::MachineTime DurationOf(std::int64_t samples, double rateHz) {
    if (samples <= 0) return 0;
    return static_cast<machine::MachineTime>(static_cast<double>(samples) * static_cast<double>(machine::kSecond) /
                                             rateHz);
}

// The milliseconds an environment variable gives; 0 when unset or not a positive number.
machine::MachineTime MillisecondsIn(const char* variable) {
    const char* value = std::getenv(variable);
    const long long milliseconds = value ? std::atoll(value) : 0;
    return milliseconds > 0 ? static_cast<machine::MachineTime>(milliseconds) * machine::kMillisecond : 0;
}

// The lead, unless INTRO_SOUND_LEAD_MSEC chooses another (to measure how
// the lead and the server's buffer share the delay: bench/sound).
machine::MachineTime LeadChosen(machine::MachineTime lead) {
    const machine::MachineTime chosen = MillisecondsIn("INTRO_SOUND_LEAD_MSEC");
    return chosen > 0 ? chosen : lead;
}

// The server's buffer as asked for (the user may choose another).
machine::MachineTime ServerBuffer() { return MillisecondsIn("PULSE_LATENCY_MSEC"); }

std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Holds the device's lock, so its thread is out of the ring meanwhile (no
// device, no thread).
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_ != 0) Sdl().LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_ != 0) Sdl().UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

// A separate load and store are enough because fill, on the device's thread, is the one writer; a
// second writer could overwrite a lower value. KeepMost relies on the same.
void KeepLeast(std::atomic<std::uint64_t>& least, std::uint64_t value) {
    if (value < least.load(std::memory_order_relaxed)) least.store(value, std::memory_order_relaxed);
}

void KeepMost(std::atomic<std::uint64_t>& most, std::uint64_t value) {
    if (value > most.load(std::memory_order_relaxed)) most.store(value, std::memory_order_relaxed);
}

bool Sounding(std::span<const machine::StereoSample> samples) {
    return std::any_of(samples.begin(), samples.end(), [](const auto& s) { return s.left != 0 || s.right != 0; });
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(std::string& whyNot) {
    SilenceAlsaMessages();
    setenv("PULSE_LATENCY_MSEC", kServerLatencyMs, 0);  // unless the user chose one
    if (std::string notLoaded; !LoadSdl(notLoaded)) {
        whyNot = "no sound device (" + notLoaded + ")";
        return nullptr;
    }
    // One driver at a time, so that each failure can be told: SDL itself
    // tries them all and keeps only the last one's reason.
    std::string failures;
    for (const std::string& driver : SoundDriversToTry()) {
        Sdl().SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        auto audio = std::make_unique<SdlSubsystem>(SDL_INIT_AUDIO);
        std::string failed = audio->whyNot();
        if (audio->started()) {
            std::unique_ptr<AudioDevice> device(new AudioDevice(std::move(audio)));
            if (device->open(failed)) {
                device->makeRing();
                Sdl().PauseAudioDevice(device->device_, 0);
                return device;
            }
        }
        failures +=
            (failures.empty() ? "" : "; ") + SoundDriverTitle(driver) + ": " + WithoutDriverPrefix(driver, failed);
    }
    whyNot = "no sound device (" + (failures.empty() ? std::string("SDL has no sound driver") : failures) + ")";
    return nullptr;
}

AudioDevice::AudioDevice(std::unique_ptr<SdlSubsystem> audio) : audio_(std::move(audio)), lead_(LeadChosen(kLead)) {}

bool AudioDevice::open(std::string& whyNot) {
    opened_.push_back(std::make_unique<Opened>(this));
    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kWantedBufferSamples;
    wanted.callback = &AudioDevice::Fill;
    wanted.userdata = opened_.back().get();
    SDL_AudioSpec got{};
    // The device's own rate is taken; SDL converts format, channels and
    // buffer size itself. The device runs from now on, playing silence until
    // it is let take sound: starting and stopping it through SDL takes the
    // sound server up to seconds on some systems.
    device_ = Sdl().OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        whyNot = Sdl().GetError();
        opened_.pop_back();
        return false;
    }
    rateHz_ = got.freq;
    bufferSamples_ = got.samples;
    // The server asks for a buffer when it holds its own buffer less one;
    // an ask later than its whole buffer after the one before found it dry.
    allowedAskNs_ = static_cast<std::int64_t>(std::max(DurationOf(bufferSamples_, rateHz_), ServerBuffer()));
    // No server asks for more than its buffer at once.
    mostBurst_ = static_cast<std::uint64_t>(std::max(SamplesIn(ServerBuffer(), rateHz_), bufferSamples_));
    return true;
}

void AudioDevice::makeRing() {
    ring_.emplace(static_cast<std::size_t>(SamplesIn(kRingDuration, rateHz_)));
    resampler_.emplace(rateHz_);
    startPosition_ = 0;
}

AudioDevice::~AudioDevice() {
    if (device_ != 0) Sdl().CloseAudioDevice(device_);
    for (const std::uint32_t abandoned : abandoned_) Sdl().CloseAudioDevice(abandoned);
}

void AudioDevice::Fill(void* opened, std::uint8_t* stream, int bytes) {
    const std::span out(reinterpret_cast<machine::StereoSample*>(stream),
                        static_cast<std::size_t>(bytes) / sizeof(machine::StereoSample));
    const Opened& by = *static_cast<Opened*>(opened);
    if (by.current.load(std::memory_order_acquire))
        by.device->fill(out);
    else
        std::fill(out.begin(), out.end(), machine::StereoSample{});
}

void AudioDevice::fill(std::span<machine::StereoSample> out) {
    const bool takes = takesSound_.load(std::memory_order_acquire);
    const std::size_t inHand = ring_->size();
    const std::uint64_t from = ring_->read();
    const std::size_t got = takes ? ring_->pull(out) : 0;
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), machine::StereoSample{});
    const std::int64_t now = SteadyNs();
    const std::int64_t previousAsk = lastAskNs_.load(std::memory_order_relaxed);
    const std::uint64_t sequence = lastAskSequence_.load(std::memory_order_relaxed);
    lastAskSequence_.store(sequence + 1, std::memory_order_release);
    lastAskFrom_.store(from, std::memory_order_relaxed);
    lastAskPosition_.store(ring_->read(), std::memory_order_relaxed);
    lastAskNs_.store(now, std::memory_order_relaxed);
    lastAskSequence_.store(sequence + 2, std::memory_order_release);
    const std::uint64_t asked = asks_.fetch_add(1, std::memory_order_release) + 1;
    if (got > 0) taken_.fetch_add(1, std::memory_order_release);
    if (asked > kSteadyAfter) {
        // Seen from the first steady asks on, before any sound is taken, so
        // the lead has grown by the time it is needed.
        burstSamples_ = (now - previousAsk < kBackToBackNs ? burstSamples_ : 0) + out.size();
        KeepMost(mostBurstSamples_, std::min<std::uint64_t>(burstSamples_, mostBurst_));
    }
    if (got > 0 && firstSoundTakenNs_.load(std::memory_order_relaxed) == 0 && Sounding(out.first(got)))
        firstSoundTakenNs_.store(WallClockNs(), std::memory_order_relaxed);
    if (takes && feeding_.load(std::memory_order_acquire)) {
        KeepLeast(leastLeadSamples_, inHand);
        KeepMost(mostLeadSamples_, inHand);
        if (taken_.load(std::memory_order_relaxed) > kSteadyAfter) {
            const std::int64_t interval = now - previousAsk;
            if (interval > longestAskNs_.load(std::memory_order_relaxed))
                longestAskNs_.store(interval, std::memory_order_relaxed);
            if (interval > allowedAskNs_) {
                lateAsks_.fetch_add(1, std::memory_order_relaxed);
                heldBackNs_.fetch_add(interval - allowedAskNs_, std::memory_order_relaxed);
            }
        }
        const bool isShort = got < out.size();
        if (isShort && !shortLastTime_) {
            gaps_.fetch_add(1, std::memory_order_relaxed);
            witness_.watch(mixingThread_.load(std::memory_order_relaxed));
            witness_.begin();
        }
        if (isShort) {
            silenceSamples_.fetch_add(out.size() - got, std::memory_order_relaxed);
            witness_.look();
        } else if (shortLastTime_ && !heldUpReady_.load(std::memory_order_acquire)) {
            heldUp_ = witness_.end();
            heldUpReady_.store(true, std::memory_order_release);
        }
        shortLastTime_ = isShort;
    }
    const float gain = gain_.load(std::memory_order_relaxed);
    if (gain == 1.0f) return;
    const auto scaled = [gain](std::int16_t level) { return static_cast<std::int16_t>(std::lround(level * gain)); };
    for (machine::StereoSample& sample : out) sample = {scaled(sample.left), scaled(sample.right)};
}

void AudioDevice::audioMixed(machine::MachineTime firstSampleTime, double rateHz,
                             std::span<const machine::StereoSample> samples) {
    if (mixingThread_.load(std::memory_order_relaxed) == 0) mixingThread_.store(gettid(), std::memory_order_relaxed);
    resampled_.clear();
    resampler_->push(firstSampleTime - std::min(firstSampleTime, start_), rateHz, samples, resampled_);
    if (!firstSoundQueued_) noteFirstSound(samples);
    enqueue(resampled_);
    tellWhatTheDeviceSaw(firstSampleTime);
    if (letGo_ || resuming_) {
        // The resampler runs on, so that a device opened again plays the
        // same sound as the files from its first sample; no device takes
        // it, so all but the last lead goes unheard. A device opened again
        // takes it once it asks steadily (a new stream may wait seconds
        // after its first asks): from then on it plays what is shown.
        unheard_ += takeBeyondLead();
        if (!letGo_ && asks() > kSteadyAfter) {
            resuming_ = false;
            start();
        }
        return;
    }
    if (!started_ && inHand() >= lead()) start();
}

void AudioDevice::finishUntil(machine::MachineTime end) {
    resampled_.clear();
    resampler_->finishUntil(end - std::min(end, start_), resampled_);
    enqueue(resampled_);
    if (letGo_ || resuming_) return;
    if (!started_) start();
    // What is in hand now is the end: a shortfall after it is no gap.
    feeding_.store(false, std::memory_order_release);
}

void AudioDevice::noteFirstSound(std::span<const machine::StereoSample> mixed) {
    if (!firstSoundNoted_ && Sounding(mixed)) {
        firstSoundNoted_ = true;
        LogWallClockMoment("first sound mixed");
    }
    // The resampler may hold the first sound back for a block or two.
    if (firstSoundNoted_ && Sounding(resampled_)) {
        firstSoundQueued_ = true;
        LogWallClockMoment("first sound into the ring");
    }
}

void AudioDevice::tellWhatTheDeviceSaw(machine::MachineTime now) {
    if (!firstSoundTakenTold_) {
        if (const long long taken = firstSoundTakenNs_.load(std::memory_order_relaxed); taken != 0) {
            firstSoundTakenTold_ = true;
            LogWallClockMoment("first sound taken by the device", taken);
        }
    }
    if (!heldUpReady_.load(std::memory_order_acquire)) return;
    const HeldUp held = heldUp_;
    heldUpReady_.store(false, std::memory_order_release);
    if (TimingWanted())
        std::fprintf(stderr, "plomf: the sound ran dry for %.1f ms before %.3f s; the program's thread %s\n",
                     static_cast<double>(held.spanNs) / 1e6, static_cast<double>(now) / machine::kSecond,
                     held.describe().c_str());
}

void AudioDevice::enqueue(std::span<const machine::StereoSample> samples) {
    droppedDuration_ += DurationOf(static_cast<std::int64_t>(samples.size() - ring_->push(samples)), rateHz_);
}

void AudioDevice::start() {
    started_ = true;
    // Set before takesSound_, so that once fill sees it may take sound it also sees that a
    // shortfall is a gap.
    feeding_.store(true, std::memory_order_release);
    letTakeSound();
}

// started_ and paused_ are plain fields of the machine's side; the device's thread sees only this
// combined flag, so it must be stored again whenever either changes to take effect.
void AudioDevice::letTakeSound() { takesSound_.store(playing(), std::memory_order_release); }

void AudioDevice::restartAt(machine::MachineTime start) {
    // Locked, the device's thread is out of the ring, so its position may be moved.
    {
        const DeviceLock lock(device_);
        ring_->discardUnread();
        takesSound_.store(false, std::memory_order_release);
    }
    // A new resampler starts its output count at zero, matching times measured from the new
    // start_.
    resampler_.emplace(rateHz_);
    start_ = start;
    // The next sample pushed lands at this position, which ties it to start_ for momentOf.
    startPosition_ = ring_->written();
    started_ = false;
    feeding_.store(false, std::memory_order_release);
    heardWhilePaused_.reset();
    if (paused_) heardWhilePaused_ = start;
}

void AudioDevice::setPaused(bool paused) {
    if (paused == paused_) return;
    // Taken while paused_ is still false, because heardPosition stops advancing by the clock as
    // soon as playing() is false.
    if (paused) heardWhilePaused_ = heardMoment();
    paused_ = paused;
    if (!paused) heardWhilePaused_.reset();
    letTakeSound();
}

void AudioDevice::dropBeyondLead() { droppedDuration_ += takeBeyondLead(); }

machine::MachineTime AudioDevice::takeBeyondLead() {
    const std::int64_t beyond = static_cast<std::int64_t>(ring_->size()) - SamplesIn(lead(), rateHz_);
    if (beyond <= 0) return 0;
    // Only the oldest sound goes; the ring's reader is held off meanwhile.
    std::vector<machine::StereoSample> late(static_cast<std::size_t>(beyond));
    const DeviceLock lock(device_);
    return DurationOf(static_cast<std::int64_t>(ring_->pull(late)), rateHz_);
}

bool AudioDevice::lost() const { return letGo_ || Sdl().GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

void AudioDevice::letGo() {
    if (letGo_) return;
    resuming_ = false;
    const bool removed = Sdl().GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    {
        // Its thread is out of the ring meanwhile, and never enters it again.
        const DeviceLock lock(device_);
        opened_.back()->current.store(false, std::memory_order_release);
    }
    // SDL's thread for a removed device only idles, and ends when closed; a
    // device that stopped asking may not come back to be closed until its
    // server does, so it is closed at the end.
    if (removed)
        Sdl().CloseAudioDevice(device_);
    else
        abandoned_.push_back(device_);
    device_ = 0;
    letGo_ = true;
    ++losses_;
    started_ = false;
    takesSound_.store(false, std::memory_order_release);
    feeding_.store(false, std::memory_order_release);
}

bool AudioDevice::reopen(machine::MachineTime moment, std::string& whyNot) {
    const double rateBefore = rateHz_;
    if (!letGo_ || !open(whyNot)) return false;
    if (rateHz_ != rateBefore) {
        // Another rate: a new ring and resampler, from the moment shown.
        makeRing();
        start_ = moment;
    }
    // The device's thread waits for the device to be let run; it takes the
    // ring from where it stands, a lead behind the machine.
    const std::uint64_t position = ring_->read();
    lastAskSequence_.store(0, std::memory_order_relaxed);
    lastAskFrom_.store(position, std::memory_order_relaxed);
    lastAskPosition_.store(position, std::memory_order_relaxed);
    lastAskNs_.store(SteadyNs(), std::memory_order_relaxed);
    asks_.store(0, std::memory_order_relaxed);
    taken_.store(0, std::memory_order_relaxed);
    shortLastTime_ = false;
    burstSamples_ = 0;
    mostBurstSamples_.store(0, std::memory_order_relaxed);
    letGo_ = false;
    resuming_ = true;
    started_ = false;
    Sdl().PauseAudioDevice(device_, 0);
    return true;
}

machine::MachineTime AudioDevice::lead() const {
    const auto burst = static_cast<std::int64_t>(mostBurstSamples_.load(std::memory_order_relaxed));
    return std::max(lead_, DurationOf(burst, rateHz_) + lead_ / 2);
}

machine::MachineTime AudioDevice::inHand() const {
    return DurationOf(static_cast<std::int64_t>(ring_->size()), rateHz_);
}

machine::MachineTime AudioDevice::deviceBuffer() const { return DurationOf(bufferSamples_, rateHz_); }

machine::MachineTime AudioDevice::momentOf(std::int64_t position) const {
    // With start_ at 2 s and startPosition_ 10000, position 14800 is 4800 samples on, so 2.1 s at
    // 48 kHz.
    return start_ + DurationOf(position - static_cast<std::int64_t>(startPosition_), rateHz_);
}

std::int64_t AudioDevice::heardPosition() const {
    std::uint64_t from = 0, to = 0;
    std::int64_t askedNs = 0;
    for (std::uint64_t sequence = 0;;) {
        sequence = lastAskSequence_.load(std::memory_order_acquire);
        from = lastAskFrom_.load(std::memory_order_relaxed);
        to = lastAskPosition_.load(std::memory_order_relaxed);
        askedNs = lastAskNs_.load(std::memory_order_relaxed);
        if (sequence % 2 == 0 && lastAskSequence_.load(std::memory_order_acquire) == sequence) break;
    }
    // What the device took at its last ask plays from then on at its rate.
    // (It is heard a little later still, through the server's buffer.)
    std::int64_t heard = static_cast<std::int64_t>(from);
    // An ask that took 4800 to 5280 at 48 kHz gives 5040 after 5 ms. After 20 ms it stays at 5280,
    // so a stalled device does not let the heard time run ahead of the sound it took.
    if (playing()) {
        const std::int64_t since = std::max<std::int64_t>(SteadyNs() - askedNs, 0);
        heard += std::min(static_cast<std::int64_t>(to - from),
                          SamplesIn(static_cast<machine::MachineTime>(since), rateHz_));
    }
    // After restartAt the last ask may still describe sound from before the restart, so the result
    // is held at the new start.
    return std::max(heard, static_cast<std::int64_t>(startPosition_));
}

machine::MachineTime AudioDevice::heardMoment() const {
    if (heardWhilePaused_) return *heardWhilePaused_;
    return momentOf(heardPosition());
}

bool AudioDevice::allHeard() const {
    return letGo_ || resuming_ || (ring_->size() == 0 && heardPosition() >= static_cast<std::int64_t>(ring_->read()));
}

SoundCounters AudioDevice::counters() const {
    const std::uint64_t least = leastLeadSamples_.load(std::memory_order_relaxed);
    return {
        .gaps = gaps_.load(std::memory_order_relaxed),
        .silence = DurationOf(static_cast<std::int64_t>(silenceSamples_.load(std::memory_order_relaxed)), rateHz_),
        .dropped = droppedDuration_,
        .leastLead = least == ~std::uint64_t{0} ? 0 : DurationOf(static_cast<std::int64_t>(least), rateHz_),
        .mostLead = DurationOf(static_cast<std::int64_t>(mostLeadSamples_.load(std::memory_order_relaxed)), rateHz_),
        .longestAskInterval = static_cast<machine::MachineTime>(longestAskNs_.load(std::memory_order_relaxed)),
        .lateAsks = lateAsks_.load(std::memory_order_relaxed),
        .heldBack = static_cast<machine::MachineTime>(heldBackNs_.load(std::memory_order_relaxed)),
        .losses = losses_,
        .unheard = unheard_};
}

}  // namespace host
