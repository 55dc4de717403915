// The monitor look for the page's shader: the look asked for and the look
// shown now (its kernels come from the page's models, PageModels).

#include "host/web/PageLook.h"

#include <emscripten.h>

#include <string>

#include "host/web/PageRun.h"

namespace host::web {
namespace {

Look shown;
std::string askedText;

}  // namespace

const Look& ShownLook() { return shown; }

}  // namespace host::web

extern "C" {

// The look of the page's `look` parameter, as the parameter reads ("exact" without one).
EMSCRIPTEN_KEEPALIVE const char* intro_look_asked() {
    host::web::askedText = host::LookText(host::web::ThePageRun().parameters.look);
    return host::web::askedText.c_str();
}
// The page shows the asked look (monitor 1) or the exact picture (0).
EMSCRIPTEN_KEEPALIVE void intro_set_look(int monitor) {
    const host::Look& asked = host::web::ThePageRun().parameters.look;
    host::web::shown = monitor ? (asked.monitor ? asked : host::Look{.monitor = true}) : host::Look{};
}

}  // extern "C"
