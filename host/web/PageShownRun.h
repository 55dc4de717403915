#pragma once
// The page's side of the shared seek replay: once the replay reaches its
// target, the run is heard and paced from that frame on, and a seek the page
// leaves in its controls leaves the run for the next.

#include <optional>

#include "host/common/SceneTimeline.h"
#include "host/common/SeekReplay.h"
#include "host/web/PageAudio.h"
#include "host/web/PageControls.h"
#include "host/web/PagePacer.h"
#include "machine/Machine.h"

namespace host::web {

class PageShownRun final : public ShownRun {
public:
    // `audio` may be null (no sound); `asked` is where the page leaves a seek.
    PageShownRun(PagePacer& pacer, PageAudio* audio, const SceneTimeline& scenes, std::optional<PageSeek>& asked)
        : pacer_(pacer), audio_(audio), scenes_(scenes), asked_(asked) {}

    // The run to show; what the page asked of the run before is forgotten.
    void attach(machine::Machine& machine) {
        machine_ = &machine;
        asked_.reset();
    }

    void showFrom(std::uint64_t first) override;
    void playing(machine::MachineTime now) override;
    void replaying(machine::MachineTime) override { pacer_.keepPageResponsive(); }

private:
    PagePacer& pacer_;
    PageAudio* audio_;
    const SceneTimeline& scenes_;
    std::optional<PageSeek>& asked_;
    machine::Machine* machine_ = nullptr;
};

}  // namespace host::web
