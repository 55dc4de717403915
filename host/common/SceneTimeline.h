#pragma once
// The intro's scenes, told apart by the graphics calls of the trace: the
// caption text drawn, the line style the mirrored lines set, the palette
// re-pointing that lights the spoke wheels and the clearing between the two
// chases. The timeline keeps the moment each scene began; a run is
// deterministic, so what one run learnt holds for its replays.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

struct Scene {
    std::string_view name;   // as options and URL parameters give it, e.g. "dont-ask"
    std::string_view title;  // as a person reads it, e.g. caption "don't ask!"
};

// Every scene, in the order the intro plays them.
std::span<const Scene> Scenes();
inline constexpr std::size_t kSceneCount = 9;

// The scene a graphics call begins, given the scene in progress (none before
// the first caption); none when the call begins no scene.
std::optional<std::size_t> SceneBegunBy(std::string_view call, std::optional<std::size_t> current);

class SceneTimeline final : public machine::TraceSink {
public:
    void graphicsCalled(machine::MachineTime t, std::string_view call) override;
    // A replay starts: no scene is in progress; the moments learnt stay.
    void restart() { current_.reset(); }

    // The scene in progress (none during the start-up before the first caption).
    std::optional<std::size_t> current() const { return current_; }
    // What a person reads for the scene in progress.
    std::string_view currentTitle() const { return current_ ? Scenes()[*current_].title : "start-up"; }
    // The moment scene `index` began, once a run has reached it.
    std::optional<machine::MachineTime> startOf(std::size_t index) const { return starts_[index]; }
    // The last scene known to begin at or before `t`.
    std::optional<std::size_t> sceneAt(machine::MachineTime t) const;

private:
    std::optional<std::size_t> current_;
    std::array<std::optional<machine::MachineTime>, kSceneCount> starts_{};
};

}  // namespace host
