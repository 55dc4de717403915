// The player every host shares and the runs it watches, on the real program
// without a display: a fake host whose clock follows the machine a lead behind, which waits not
// at all, and whose person asks for controls at moments of the clock, while
// the run holds, and while a replay runs. What a hold shows is compared
// with the frames of an unseeked run.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/BuildPaths.h"
#include "host/common/DueFrames.h"
#include "host/common/Player.h"
#include "host/common/ProgramRun.h"
#include "host/common/WatchedRuns.h"
#include "host/native/files/HostDrive.h"
#include "machine/VgaDisplay.h"

namespace {

using host::PlayerControl;
using host::SeekTarget;
using machine::MachineTime;
using machine::VgaDisplay;
constexpr MachineTime kSecond = machine::kSecond;
constexpr MachineTime kLead = 40 * machine::kMillisecond;

// A digest of each frame's picture, by number.
class FrameDigests final : public machine::FrameSink {
public:
    void frameScannedOut(const machine::ScannedFrame& frame) override {
        std::uint64_t digest = 14695981039346656037ull;
        for (std::uint32_t pixel : frame.pixels) digest = (digest ^ pixel) * 1099511628211ull;
        byNumber[frame.number] = digest;
    }
    std::map<std::uint64_t, std::uint64_t> byNumber;
};

std::uint64_t Digest(const std::vector<std::uint32_t>& picture) {
    std::uint64_t digest = 14695981039346656037ull;
    for (std::uint32_t pixel : picture) digest = (digest ^ pixel) * 1099511628211ull;
    return digest;
}

// The default machine, fixed to one seed: a run of about 47 s.
machine::MachineConfig Config() {
    machine::MachineConfig config;
    config.startTime = {12, 34, 56, 78};
    return config;
}

struct Hold {
    MachineTime moment;
    std::uint64_t frame;   // the frame shown while held
    std::uint64_t digest;  // of its picture
};

class Rig final : public host::WatchedRuns {
public:
    // Controls the person asks for once the clock reaches a moment.
    std::multimap<MachineTime, PlayerControl> atMoments;
    // One control each time the run waits while held; none left: Ctrl-C.
    std::deque<PlayerControl> whileHeld;
    // Before those, while held: what the person does to the player (a scrub's seeks).
    std::deque<std::function<void(host::Player&)>> doWhileHeld;
    // What the person does to the player once the clock reaches a moment.
    std::multimap<MachineTime, std::function<void(host::Player&)>> doAt;
    // Controls asked at the first look while a replay runs.
    std::vector<PlayerControl> duringReplay;
    // The run ends (Ctrl-C) once this many runs have been shown from a frame.
    std::size_t endAfterShowing = 1000;

    host::Player& player = WatchedRuns::player();
    std::vector<MachineTime> askedAt;      // the frame shown when the controls at moments were asked
    std::vector<std::uint64_t> shownFrom;  // each run's first frame shown
    std::vector<Hold> holds;
    std::vector<MachineTime> resumes;
    std::vector<double> gains;
    std::string title;
    std::string titleHeld;  // the title the last hold showed
    int runs = 0;
    std::vector<const machine::Machine*> built;    // each run's machine
    std::vector<const machine::Machine*> shownOn;  // the machine known when each run was shown
    std::vector<MachineTime> leftAt;               // where each run a seek left had got to
    bool machineKnownWhenLeft = false;

    int play(std::optional<SeekTarget> start = std::nullopt) {
        return WatchedRuns::play(start, [this](const host::SeekRequested& seek) {
            leftAt.push_back(seek.at);
            machineKnownWhenLeft = machineKnownWhenLeft || machine();
        });
    }

private:
    machine::Machine& startRun(host::ProgramRun& run) override {
        ++runs;
        drive_.emplace(host_test::BuildDir(), std::nullopt);
        frames_.restart();
        watch(run, frames_, nullptr, console_);
        keyboard_.releaseAll();
        replayLooked_ = false;
        machine::Machine& machine = run.build(Config(), *drive_, keyboard_);
        built.push_back(&machine);
        return machine;
    }
    // Played out: the end is shown.
    void endRun(machine::Machine& machine, int) override { clock_ = machine.now(); }

    MachineTime shownMoment() const override { return clock_; }
    void showFrom(std::uint64_t first) override {
        shownFrom.push_back(first);
        shownOn.push_back(machine());
        clock_ = VgaDisplay::FrameMoment(first);
        if (shownFrom.size() >= endAfterShowing) keyboard_.pressCtrlC();
    }
    void keepPace(MachineTime now) override {
        clock_ = std::max(clock_, now > kLead ? now - kLead : 0);
        frames_.takeDue(clock_);
        while (!atMoments.empty() && atMoments.begin()->first <= clock_) {
            const PlayerControl control = atMoments.begin()->second;
            atMoments.erase(atMoments.begin());
            askedAt.push_back(host::ShownFrameMoment(player.shownMoment()));
            player.ask(control);
        }
        while (!doAt.empty() && doAt.begin()->first <= clock_) {
            const auto action = doAt.begin()->second;
            doAt.erase(doAt.begin());
            action(player);
        }
    }
    void replaying() override {
        if (replayLooked_) return;
        replayLooked_ = true;
        for (PlayerControl control : duringReplay) player.ask(control);
        duringReplay.clear();
    }
    void hold(MachineTime moment) override {
        frames_.takeDue(moment);
        holds.push_back({moment, *frames_.shownNumber(), Digest(*frames_.shownPicture())});
    }
    void waitWhileHeld() override {
        titleHeld = title;
        if (!doWhileHeld.empty()) {
            const auto action = doWhileHeld.front();
            doWhileHeld.pop_front();
            return action(player);
        }
        if (whileHeld.empty()) return keyboard_.pressCtrlC();
        const PlayerControl control = whileHeld.front();
        whileHeld.pop_front();
        player.ask(control);
    }
    void resume(MachineTime heldAt, MachineTime) override {
        resumes.push_back(heldAt);
        clock_ = heldAt;
    }
    void gainChanged(double gain) override { gains.push_back(gain); }
    void titleChanged(const std::string& text) override { title = text; }

    std::optional<host::HostDrive> drive_;
    machine::ConsoleSink console_;
    host::DueFrames frames_;
    machine::Keyboard keyboard_;
    MachineTime clock_ = 0;
    bool replayLooked_ = false;
};

class SharedPlayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        unseeked_ = new FrameDigests;
        host::HostDrive drive(host_test::BuildDir(), std::nullopt);
        host::ProgramRun run;
        run.frames.add(*unseeked_);
        run.trace.add(*scenes_);
        run.traceCalls = true;
        machine::Keyboard keyboard;
        machine::Machine& machine = run.build(Config(), drive, keyboard);
        ASSERT_EQ(run.run(), 0);
        end_ = machine.now();
    }
    static void TearDownTestSuite() { delete unseeked_; }

    // The frame a replay to `moment` lands on.
    static MachineTime Landing(MachineTime moment) { return VgaDisplay::FrameMoment(host::FirstFrameFrom(moment)); }
    static MachineTime FrameStart(std::uint64_t frame) { return VgaDisplay::FrameMoment(frame); }
    static std::uint64_t FrameOf(MachineTime moment) { return host::FirstFrameFrom(host::ShownFrameMoment(moment)); }
    static void ExpectUnseekedPicture(const Hold& hold) {
        EXPECT_EQ(hold.frame, FrameOf(hold.moment)) << "the frame shown is the one held";
        EXPECT_EQ(hold.digest, unseeked_->byNumber.at(hold.frame)) << "frame " << hold.frame;
    }

    static inline FrameDigests* unseeked_ = nullptr;
    static inline host::SceneTimeline* scenes_ = new host::SceneTimeline;
    static inline MachineTime end_ = 0;
};

// Paused at 2 s, a seek, a step each way and a seek back each land paused
// on their frame, the very picture an unseeked run scans out there; the
// pause key goes on from the frame held, and a pause later holds again.
TEST_F(SharedPlayer, SeeksAndStepsWhilePausedLandPausedOnTheUnseekedFrames) {
    Rig rig;
    rig.atMoments.emplace(2 * kSecond, PlayerControl::TogglePause);
    rig.atMoments.emplace(4 * kSecond, PlayerControl::TogglePause);
    rig.whileHeld = {PlayerControl::SeekForward, PlayerControl::StepForward, PlayerControl::StepBack,
                     PlayerControl::SeekBack, PlayerControl::TogglePause};
    EXPECT_EQ(rig.play(), 255) << "the last hold waits for a Ctrl-C";
    ASSERT_EQ(rig.holds.size(), 6u);
    ASSERT_EQ(rig.askedAt.size(), 2u);
    const MachineTime first = rig.askedAt[0];
    EXPECT_EQ(host::ShownFrameMoment(rig.holds[0].moment), first) << "the pause holds the frame shown";
    const MachineTime forward = Landing(first + host::kSeekStep);
    EXPECT_EQ(rig.holds[1].moment, forward);
    EXPECT_EQ(rig.holds[2].moment, FrameStart(FrameOf(forward) + 1));
    EXPECT_EQ(rig.holds[3].moment, forward);
    EXPECT_EQ(rig.holds[4].moment, Landing(forward - host::kSeekStep));
    EXPECT_EQ(host::ShownFrameMoment(rig.holds[5].moment), rig.askedAt[1]) << "played on from the frame held";
    EXPECT_GE(rig.askedAt[1], 4 * kSecond - VgaDisplay::FrameMoment(1));
    for (const Hold& hold : rig.holds) ExpectUnseekedPicture(hold);
    EXPECT_EQ(rig.runs, 5) << "one run for each seek and step";
    // The pause key went on; the last hold ended with the run.
    EXPECT_EQ(rig.resumes, (std::vector<MachineTime>{rig.holds[4].moment, rig.holds[5].moment}));
}

// Every run, the first and each replay, is on a machine of its own, the one
// the host knows while the run is in progress; a seek leaving a run is heard
// with the moment it had reached, the run's machine forgotten by then.
TEST_F(SharedPlayer, EachRunIsOnItsOwnMachineKnownWhileItRunsAndASeekLeavingItIsHeard) {
    Rig rig;
    rig.atMoments.emplace(2 * kSecond, PlayerControl::SeekForward);
    rig.endAfterShowing = 2;
    EXPECT_EQ(rig.play(), 255);
    EXPECT_EQ(rig.runs, 2);
    EXPECT_EQ(rig.shownOn, rig.built) << "each run shown on the machine it was built on";
    ASSERT_EQ(rig.leftAt.size(), 1u);
    EXPECT_GE(rig.leftAt[0], 2 * kSecond + kLead) << "the machine of the run left ran a lead ahead of the clock";
    EXPECT_LT(rig.leftAt[0], 2 * kSecond + kLead + 2 * host::kSeekStep);
    EXPECT_FALSE(rig.machineKnownWhenLeft);
    EXPECT_EQ(rig.machine(), nullptr) << "no run in progress after the last";
}

// A step while playing pauses on the next frame; the title says where.
TEST_F(SharedPlayer, AStepWhilePlayingHoldsTheNextFrame) {
    Rig rig;
    rig.atMoments.emplace(3 * kSecond, PlayerControl::StepForward);
    EXPECT_EQ(rig.play(), 255);
    ASSERT_EQ(rig.holds.size(), 1u);
    ASSERT_EQ(rig.askedAt.size(), 1u);
    EXPECT_EQ(rig.holds[0].moment, FrameStart(FrameOf(rig.askedAt[0]) + 1));
    EXPECT_EQ(rig.runs, 2);
    ExpectUnseekedPicture(rig.holds[0]);
    EXPECT_NE(rig.titleHeld.find("paused at " + host::SecondsText(rig.holds[0].moment) + " s"), std::string::npos)
        << rig.titleHeld;
}

// Scrubbing, as the page drags its timeline: paused for the drag, a seek
// after another while held each land paused on their frame, the very
// picture of an unseeked run; the release plays on from the last, or, when
// the run was paused before, stays paused.
TEST_F(SharedPlayer, SeeksInARowWhileHeldEachShowTheirFrameAndTheReleaseResumesTheRunsState) {
    for (const bool wasPaused : {false, true}) {
        SCOPED_TRACE(wasPaused ? "paused" : "playing");
        Rig rig;
        const auto pause = [](host::Player& player) { player.setPaused(true); };
        if (wasPaused)
            pause(rig.player);  // paused on the first frame
        else
            rig.doAt.emplace(2 * kSecond, pause);
        const std::vector<MachineTime> thumb{8 * kSecond, 19 * kSecond + 500 * machine::kMillisecond, 12 * kSecond};
        for (MachineTime at : thumb) rig.doWhileHeld.push_back([at](host::Player& player) { player.seekTo(at); });
        rig.doWhileHeld.push_back([wasPaused](host::Player& player) { player.setPaused(wasPaused); });
        EXPECT_EQ(rig.play(), wasPaused ? 255 : 0) << "held until Ctrl-C, or played on to the end";
        ASSERT_EQ(rig.holds.size(), 4u);
        for (std::size_t i = 0; i < thumb.size(); ++i) {
            EXPECT_EQ(rig.holds[i + 1].moment, Landing(thumb[i]));
            ExpectUnseekedPicture(rig.holds[i + 1]);
        }
        EXPECT_EQ(rig.player.paused(), wasPaused);
        // Playing, the release went on from the last frame; paused, the hold ended with the run.
        EXPECT_EQ(rig.resumes, (std::vector<MachineTime>{Landing(thumb.back())}));
    }
}

// Seeks asked together add up to one replay; one asked while a replay runs
// sends that replay on, or starts it again when it has passed the target.
TEST_F(SharedPlayer, QuickSeeksAddUpAndASeekDuringAReplayRetargetsIt) {
    // In the first caption.
    const MachineTime asked = *scenes_->startOf(0) + kSecond / 2;
    struct Case {
        const char* what;
        std::vector<PlayerControl> together, duringReplay;
        int runs;
        // Where the run lands, from the frame shown when the controls were asked.
        std::function<MachineTime(MachineTime)> landing;
    };
    const Case cases[] = {
        {"four seeks forward",
         {PlayerControl::SeekForward, PlayerControl::SeekForward, PlayerControl::SeekForward,
          PlayerControl::SeekForward},
         {},
         2,
         [](MachineTime shown) { return Landing(shown + 4 * host::kSeekStep); }},
        {"three scenes on",
         {PlayerControl::NextScene, PlayerControl::NextScene, PlayerControl::NextScene},
         {},
         2,
         [](MachineTime shown) { return Landing(*scenes_->startOf(*scenes_->sceneAt(shown) + 3)); }},
        {"a seek on during the replay",
         {PlayerControl::SeekForward},
         {PlayerControl::SeekForwardLong},
         2,
         [](MachineTime shown) { return Landing(shown + host::kSeekStep + host::kLongSeekStep); }},
        {"back to the start during the replay",
         {PlayerControl::SeekForward},
         {PlayerControl::SeekToStart},
         3,
         [](MachineTime) { return MachineTime{0}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        for (PlayerControl control : c.together) rig.atMoments.emplace(asked, control);
        rig.duringReplay = c.duringReplay;
        rig.endAfterShowing = 2;
        EXPECT_EQ(rig.play(), 255);
        EXPECT_EQ(rig.runs, c.runs);
        ASSERT_EQ(rig.shownFrom.size(), 2u);
        ASSERT_FALSE(rig.askedAt.empty());
        EXPECT_EQ(FrameStart(rig.shownFrom[1]), c.landing(rig.askedAt[0]));
    }
}

// After the end, a seek starts the next run from where the last one showed,
// the pause key from the start, a tenth or the end once the run's length is
// known, a step there paused; volume keys act at once.
TEST_F(SharedPlayer, AfterTheEndControlsStartTheNextRunAndTheVolumeActsAtOnce) {
    Rig rig;
    rig.player.ask(PlayerControl::VolumeDown);
    EXPECT_EQ(rig.gains.size(), 1u);
    EXPECT_NE(rig.title.find("volume -3 dB"), std::string::npos) << rig.title;
    rig.player.ask(PlayerControl::ToggleMute);
    EXPECT_EQ(rig.gains.back(), 0.0);
    EXPECT_EQ(rig.play(), 0);
    rig.player.ended();
    EXPECT_EQ(rig.title, "plomf - ended");
    EXPECT_EQ(rig.player.ask(PlayerControl::SeekBack), host::Player::Reply::RunAgain);
    EXPECT_EQ(rig.player.ask(PlayerControl::SeekBack), host::Player::Reply::RunAgain);
    const std::optional<SeekTarget> next = rig.player.takeNextStart();
    ASSERT_TRUE(next);
    EXPECT_EQ(std::get<MachineTime>(*next), host::ShownFrameMoment(end_) - 2 * host::kSeekStep)
        << "two seeks back from the last frame shown";
    rig.player.ended();
    EXPECT_EQ(rig.player.ask(PlayerControl::TogglePause), host::Player::Reply::RunAgain);
    EXPECT_FALSE(rig.player.takeNextStart()) << "the pause key plays again from the start";

    // The tenths and the end are sought once the player knows the run's length.
    rig.player.ended();
    EXPECT_EQ(rig.player.ask(host::SeekToTenth(5)), host::Player::Reply::RunAgain);
    EXPECT_FALSE(rig.player.takeNextStart()) << "no length yet: the run plays again from the start";
    rig.player.setRunLength(end_);
    rig.player.ended();
    EXPECT_EQ(rig.player.ask(host::SeekToTenth(5)), host::Player::Reply::RunAgain);
    EXPECT_EQ(rig.player.takeNextStart(), SeekTarget{end_ / 10 * 5});
    rig.player.ended();
    rig.player.ask(PlayerControl::SeekToEnd);
    EXPECT_EQ(rig.player.takeNextStart(), SeekTarget{host::LastFramesOf(end_)});

    rig.player.ended();
    EXPECT_EQ(rig.player.ask(PlayerControl::StepBack), host::Player::Reply::RunAgain);
    const std::optional<SeekTarget> stepped = rig.player.takeNextStart();
    EXPECT_TRUE(rig.player.paused()) << "a step after the end lands paused";
    EXPECT_EQ(rig.play(stepped), 255);
    ASSERT_EQ(rig.holds.size(), 1u);
    EXPECT_EQ(rig.holds[0].moment, FrameStart(FrameOf(end_) - 1));
    ExpectUnseekedPicture(rig.holds[0]);
}

}  // namespace
