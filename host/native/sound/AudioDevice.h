#pragma once
// The sound device a person hears the intro through: the card's output,
// resampled to the device's rate and kept a lead ahead of what the device has
// taken, in a ring its thread reads without ever waiting for the machine.
// The device's own clock (the samples it has taken) is what a real-time run
// is paced by, so a device that plays a little slow or fast never makes a gap
// or a drop, and the picture is timed by what is heard. The device starts
// once a whole lead is in hand, so the first note is whole. A device that is
// lost (its sound server gone) is let go and may be opened again, on the
// same driver, from a given moment of the run.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/native/sdl/SdlSubsystem.h"
#include "host/native/sound/AudioResampler.h"
#include "host/native/sound/SoundRing.h"
#include "host/native/sound/ThreadWitness.h"
#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

// What the device met over a run, as its thread saw it.
struct SoundCounters {
    std::uint64_t gaps = 0;              // times the device found too little sound and played silence
    machine::MachineTime silence = 0;    // the silence so played
    machine::MachineTime dropped = 0;    // sound that found the ring full (only when the device stalls)
    machine::MachineTime leastLead = 0;  // the least and most sound in hand when the device asked
    machine::MachineTime mostLead = 0;
    machine::MachineTime longestAskInterval = 0;  // the device's thread late by more than its buffer risks a gap
    // Times the device asked later than the server's buffer lasts (its
    // thread, or the whole process, held up): the listener heard silence
    // meanwhile, at least the time beyond, and the sound after it came that
    // much later.
    std::uint64_t lateAsks = 0;
    machine::MachineTime heldBack = 0;
    std::uint64_t losses = 0;          // times the device was lost
    machine::MachineTime unheard = 0;  // the card's sound mixed while no device played it
};

class AudioDevice final : public machine::AudioSink {
public:
    // The sound kept mixed ahead of the device, its own buffer and the
    // server's not counted. It absorbs a late wake-up of the machine's
    // thread, the server's buffer (30 ms) one of the device's. It is as long
    // as that buffer because a device's thread woken as late as the buffer
    // allows then takes that much at once: with every core busy twice over
    // as an ordinary user (bench/sound/README.md) it woke 25 ms late and a
    // 20 ms lead ran dry. From the card to the server's output that takes
    // about 66 ms.
    static constexpr machine::MachineTime kLead = 30 * machine::kMillisecond;

    // Opens the default device of the first driver that has one (48 kHz
    // 16-bit stereo asked for, any rate taken), playing silence until sound
    // comes; null and the reason, naming each driver tried, when there is none.
    static std::unique_ptr<AudioDevice> Open(std::string& whyNot);
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Resamples the card's output and puts it in the ring; the device starts
    // once a whole lead is there.
    void audioMixed(machine::MachineTime firstSampleTime, double rateHz,
                    std::span<const machine::StereoSample> samples) override;
    // The end of the run: the resampler drained, the sound in the ring up to
    // `end`, and the device started even if the run was shorter than a lead.
    void finishUntil(machine::MachineTime end);
    // A replay of the run plays on from machine time `start`: the sound not
    // played yet is dropped, and the device waits for a new lead.
    void restartAt(machine::MachineTime start);
    // Paused, the device keeps what is in hand and plays silence.
    void setPaused(bool paused);
    // The factor the sound is played at (1: the card's own level, 0: muted).
    void setGain(double gain) { gain_.store(static_cast<float>(gain), std::memory_order_relaxed); }
    // After a stall of the device: what is in hand beyond a lead is dropped
    // (it is late), so the delay is the lead again.
    void dropBeyondLead();

    // Whether the device is gone: SDL found it removed (its server went
    // away), or it was let go.
    bool lost() const;
    // Gives the device up; the sound mixed from now on is counted unheard,
    // but for the last lead of it, kept for a device opened again.
    void letGo();
    // Opens a device again on the driver that had the lost one; on success
    // it is resuming: once it asks steadily, it plays on from the last lead
    // of sound mixed (from machine time `moment` if its rate is another).
    bool reopen(machine::MachineTime moment, std::string& whyNot);
    bool resuming() const { return resuming_; }

    double sampleRate() const { return rateHz_; }
    // The sound kept in hand: kLead, or what INTRO_SOUND_LEAD_MSEC chose;
    // more when the device has taken more at once than half of that (a
    // server asking for several steps together, as PipeWire's does with a
    // larger buffer), so that half the lead is always left for a late machine.
    machine::MachineTime lead() const;
    // Whether the device is taking sound now: started and not paused.
    bool playing() const { return started_ && !paused_; }
    // Sound in the ring, not yet taken by the device.
    machine::MachineTime inHand() const;
    // The device's own buffer, which adds to the delay.
    machine::MachineTime deviceBuffer() const;
    // The machine time of the sound heard now.
    machine::MachineTime heardMoment() const;
    // Whether everything put in the ring has been taken and heard.
    bool allHeard() const;
    // How many times the device has asked for sound: unchanged while it stalls.
    std::uint64_t asks() const { return asks_.load(std::memory_order_acquire); }
    // How many times it has taken sound from the ring, since it was opened.
    std::uint64_t soundTaken() const { return taken_.load(std::memory_order_acquire); }
    SoundCounters counters() const;

private:
    // What SDL calls back with: the device it was opened for, and whether
    // that device is still the one in use (a device let go stops touching
    // the ring, whether or not its thread ever wakes again).
    struct Opened {
        explicit Opened(AudioDevice* opener) : device(opener) {}
        AudioDevice* device;
        std::atomic<bool> current{true};
    };

    explicit AudioDevice(std::unique_ptr<SdlSubsystem> audio);
    // Opens the device, paused; its rate sizes the ring and the resampler.
    // False, and SDL's reason, when there is none.
    bool open(std::string& whyNot);
    // A ring and a resampler for the device's rate, empty, from machine time start_.
    void makeRing();
    // Takes the sound in the ring beyond a lead, the oldest first; returns how much.
    machine::MachineTime takeBeyondLead();
    // The device's thread asks for sound.
    static void Fill(void* opened, std::uint8_t* stream, int bytes);
    void fill(std::span<machine::StereoSample> out);
    void enqueue(std::span<const machine::StereoSample> samples);
    // With INTRO_TIMING, the wall clock when the card's first sound is
    // mixed, when it goes into the ring and when the device takes it: the
    // delay from the card to the listener, split.
    void noteFirstSound(std::span<const machine::StereoSample> mixed);
    // With INTRO_TIMING, what the device's thread saw: its first sound
    // taken, and what held the machine's thread up while the ring ran dry.
    void tellWhatTheDeviceSaw(machine::MachineTime now);
    void start();
    // The device's thread takes sound from the ring only while playing.
    void letTakeSound();
    // The ring position of the sound heard now.
    std::int64_t heardPosition() const;
    // The moment of ring position `position`, from the start of the sound being fed.
    machine::MachineTime momentOf(std::int64_t position) const;

    std::unique_ptr<SdlSubsystem> audio_;
    std::uint32_t device_ = 0;                     // 0 once let go
    std::vector<std::unique_ptr<Opened>> opened_;  // every device opened, the last one in use
    std::vector<std::uint32_t> abandoned_;         // let go while still asking for nothing; closed at the end
    std::int64_t allowedAskNs_ = 0;
    std::uint64_t mostBurst_ = 0;  // the most a server asks for at once: its buffer
    machine::MachineTime lead_;    // the device's and the server's buffers: no ask later than this
    double rateHz_ = 0;
    std::int64_t bufferSamples_ = 0;
    std::optional<SoundRing> ring_;
    std::optional<AudioResampler> resampler_;
    std::vector<machine::StereoSample> resampled_;

    // The machine's side.
    machine::MachineTime start_ = 0;   // the machine time the resampler's output begins at
    std::uint64_t startPosition_ = 0;  // the ring position of that first sample
    bool started_ = false;             // the lead was in hand and the device let go
    bool paused_ = false;
    std::optional<machine::MachineTime> heardWhilePaused_;
    bool firstSoundNoted_ = false;
    bool firstSoundQueued_ = false;
    bool firstSoundTakenTold_ = false;
    bool letGo_ = false;
    bool resuming_ = false;
    std::uint64_t losses_ = 0;
    machine::MachineTime unheard_ = 0;

    // Shared with the device's thread.
    std::atomic<float> gain_{1.0f};
    std::atomic<bool> takesSound_{false};
    std::atomic<bool> feeding_{false};  // between the device's start and the sound's end, a shortfall is a gap
    std::atomic<std::uint64_t> asks_{0};
    std::atomic<std::uint64_t> taken_{0};
    // What the device took at its last ask (ring positions), and when
    // (steady clock, ns); written by the device's thread under a sequence count.
    std::atomic<std::uint64_t> lastAskSequence_{0};
    std::atomic<std::uint64_t> lastAskFrom_{0};
    std::atomic<std::uint64_t> lastAskPosition_{0};
    std::atomic<std::int64_t> lastAskNs_{0};
    std::atomic<std::uint64_t> gaps_{0};
    std::atomic<std::uint64_t> silenceSamples_{0};
    std::atomic<std::uint64_t> leastLeadSamples_{~std::uint64_t{0}};
    std::atomic<std::uint64_t> mostLeadSamples_{0};
    std::atomic<std::int64_t> longestAskNs_{0};
    std::atomic<std::uint64_t> lateAsks_{0};
    std::atomic<std::int64_t> heldBackNs_{0};
    bool shortLastTime_ = false;      // the device's thread only
    std::uint64_t burstSamples_ = 0;  // taken in asks that came one right after another
    std::atomic<std::uint64_t> mostBurstSamples_{0};
    std::atomic<long long> firstSoundTakenNs_{0};  // the wall clock (CLOCK_REALTIME)
    // The machine's thread (the one that mixes), watched by the device's
    // while the ring runs dry; what held it up is handed over in heldUp_
    // while heldUpReady_.
    std::atomic<int> mixingThread_{0};
    ThreadWitness witness_;
    std::atomic<bool> heldUpReady_{false};
    HeldUp heldUp_;
    machine::MachineTime droppedDuration_ = 0;
};

}  // namespace host
