#include "host/common/Player.h"

#include <algorithm>

#include "host/common/Pace.h"
#include "machine/VgaDisplay.h"

namespace host {

Player::Player(PlayerHost& host, const SceneTimeline& scenes) : host_(host), scenes_(scenes) {}

void Player::attach(machine::Machine& machine, SeekReplay& replay) {
    machine_ = &machine;
    replay_ = &replay;
    if (machine.card()) machine.card()->hearVoices(heard_.voices());
}

void Player::left() {
    lastShown_ = shownMoment();
    machine_ = nullptr;
    replay_ = nullptr;
}

void Player::ended() {
    ended_ = true;
    pauseWanted_ = seekAsked_ = false;
    headed_.reset();
    pauseAt_.reset();
    pausedAt_.reset();
    announce();
}

std::optional<SeekTarget> Player::takeNextStart() {
    ended_ = false;
    std::optional<SeekTarget> next = headed_;
    headed_.reset();
    return next;
}

Player::Reply Player::ask(PlayerControl control) {
    if (Seeks(control) || Steps(control)) {
        // A step shows its frame paused, whether or not the run was.
        if (Steps(control)) pauseWanted_ = true;
        if (const std::optional<SeekTarget> target = TargetFrom(control, seekBase(), scenes_, runLength_))
            return seekTo(*target);
        return ended_ ? Reply::RunAgain : Reply::Nothing;
    }
    switch (control) {
        case PlayerControl::TogglePause:
            if (ended_) return Reply::RunAgain;
            pauseWanted_ = !pauseWanted_;
            return Reply::Nothing;
        case PlayerControl::ToggleMute: volume_.toggleMute(); break;
        case PlayerControl::VolumeUp: volume_.louder(); break;
        case PlayerControl::VolumeDown: volume_.softer(); break;
        default: return Reply::Nothing;
    }
    volumeSet();
    return Reply::Nothing;
}

Player::Reply Player::seekTo(const SeekTarget& target) {
    headed_ = target;
    if (ended_) return Reply::RunAgain;
    seekAsked_ = true;
    return Reply::Nothing;
}

void Player::setPaused(bool paused) {
    if (!ended_) pauseWanted_ = paused;
}

void Player::volumeSet() {
    host_.gainChanged(volume_.gain());
    announce();
}

void Player::heardVoicesSet() {
    if (machine_ && machine_->card()) machine_->card()->hearVoices(heard_.voices());
    announce();
}

machine::MachineTime Player::shownMoment() const {
    if (!machine_ || replay_->replaying()) return lastShown_;
    if (pausedAt_) return *pausedAt_;
    return std::min(host_.shownMoment(), machine_->now());
}

SeekTarget Player::seekBase() const {
    if (headed_) return *headed_;
    if (replay_ && replay_->replaying()) return *replay_->target();
    return ShownFrameMoment(shownMoment());
}

void Player::takeSeek(machine::MachineTime now) {
    seekAsked_ = false;
    if (replay_->canReach(*headed_, now)) {
        replay_->retarget(*headed_);
        return;
    }
    throw SeekRequested{*headed_, now};
}

void Player::showFrom(std::uint64_t first) {
    // A seek asked since the last look at the replay is still to go.
    if (!seekAsked_) headed_.reset();
    pausedAt_.reset();
    host_.showFrom(first);
    // Paused, or on its way to a frame step, the run pauses again on its first frame.
    pauseAt_.reset();
    if (pauseWanted_) pauseAt_ = machine::VgaDisplay::FrameMoment(first);
    announce();
}

void Player::playing(machine::MachineTime now) {
    if (seekAsked_) takeSeek(now);
    if (!pauseWanted_) {
        pauseAt_.reset();
        host_.keepPace(now);
        return;
    }
    if (!pauseAt_) pauseAt_ = host_.pauseMoment();
    // The pause shows its own frame, once the beam has read it whole.
    if (FrameReadWhole(*pauseAt_, now)) holdUntilResumed(now);
}

void Player::replaying(machine::MachineTime now) {
    host_.replaying();
    if (seekAsked_) takeSeek(now);
}

void Player::holdUntilResumed(machine::MachineTime now) {
    pausedAt_ = *pauseAt_;
    pauseAt_.reset();
    // The frames and the sound up to the moment held.
    machine_->catchUp();
    host_.hold(*pausedAt_);
    announce();
    // A seek leaves the run from here, and pauses again at its target; a
    // Ctrl-C ends the run at its next step.
    while (pauseWanted_ && !machine_->keyboard().ctrlCPressed()) {
        host_.waitWhileHeld();
        if (seekAsked_) takeSeek(now);
    }
    const machine::MachineTime heldAt = *pausedAt_;
    pausedAt_.reset();
    host_.resume(heldAt, now);
    announce();
}

void Player::graphicsCalled(machine::MachineTime, std::string_view) {
    // The scene timeline has seen the call already.
    if (replay_ && !replay_->replaying() && scenes_.current() != sceneShown_) announce();
}

void Player::announce() {
    sceneShown_ = scenes_.current();
    host_.titleChanged(title());
}

std::string Player::title() const {
    if (ended_) return "plomf - ended";
    std::string title = "plomf";
    if (scenes_.current()) title += " - " + std::string(scenes_.currentTitle());
    if (pausedAt_) title += " - paused at " + SecondsText(ShownFrameMoment(*pausedAt_)) + " s";
    if (const std::string volume = volume_.describe(); !volume.empty()) title += " - " + volume;
    if (const std::string voices = heard_.describe(); !voices.empty()) title += " - " + voices;
    return title;
}

}  // namespace host
