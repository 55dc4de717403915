#pragma once
// Seeks in the page, as in the window: a seek (or a start-at) replays the
// program from the start on a fresh machine of the same configuration,
// unpaced and unseen, up to its target, then plays on paced with its sound.
// This listener stands between the machine and the pacer: while replaying it
// watches for the target; after that it hands the clock to the pacer and
// leaves the run for the next seek the page asks for.

#include <optional>
#include <string_view>

#include "host/common/OutputGate.h"
#include "host/common/PlayerControl.h"
#include "host/common/SceneTimeline.h"
#include "host/common/SeekTarget.h"
#include "host/web/PageAudio.h"
#include "host/web/PageControls.h"
#include "host/web/PagePacer.h"
#include "machine/Machine.h"
#include "machine/Sinks.h"

namespace host::web {

// Thrown from the clock's advance to leave the run being shown.
struct SeekRequested {
    SeekTarget target;
};

class PageReplay final : public machine::ClockListener, public machine::TraceSink {
public:
    // `audio` may be null (no sound); `asked` is where the page leaves a seek.
    PageReplay(PagePacer& pacer, OutputGate& devices, PageAudio* audio, const SceneTimeline& scenes,
               std::optional<PageSeek>& asked, std::optional<SeekTarget> target)
        : pacer_(pacer), devices_(devices), audio_(audio), scenes_(scenes), asked_(asked), target_(target) {}

    // Starts the run on `machine`: shown at once, or replayed unseen up to the target.
    void attach(machine::Machine& machine);
    bool replaying() const { return target_.has_value(); }

    void clockAdvanced(machine::MachineTime now) override;
    void graphicsCalled(machine::MachineTime t, std::string_view call) override;
    void exited(machine::MachineTime t, int code) override;

private:
    // From frame `first` on the run is shown, heard and paced.
    void showFrom(std::uint64_t first);

    PagePacer& pacer_;
    OutputGate& devices_;
    PageAudio* audio_;
    const SceneTimeline& scenes_;
    std::optional<PageSeek>& asked_;
    std::optional<SeekTarget> target_;
    machine::Machine* machine_ = nullptr;
    machine::MachineTime nextLook_ = 0;
};

}  // namespace host::web
