#pragma once
// How the page shows the picture now: exact, or in the monitor look drawn by
// the page's shader (page/monitor-look.js), which a copied link keeps.

#include "host/common/Look.h"

namespace host::web {

const Look& ShownLook();
// The page shows the asked look (`monitor`, or the monitor's plain look when
// none was asked) or the exact picture.
void ShowLook(bool monitor, const Look& asked);

}  // namespace host::web
