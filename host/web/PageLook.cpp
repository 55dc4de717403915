// The monitor look for the page's shader: the look asked for and the look
// shown now (its kernels come from the page's models, PageModels).

#include "host/web/PageLook.h"

namespace host::web {
namespace {

Look shown;

}  // namespace

const Look& ShownLook() { return shown; }

void ShowLook(bool monitor, const Look& asked) {
    shown = monitor ? (asked.monitor ? asked : Look{.monitor = true}) : Look{};
}

}  // namespace host::web
