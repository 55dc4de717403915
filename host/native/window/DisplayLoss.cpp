#include "host/native/window/DisplayLoss.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace host {

namespace display_loss_detail {
thread_local std::jmp_buf* innermostCall = nullptr;
}  // namespace display_loss_detail

namespace {

struct XDisplay;
using IoErrorHandler = int (*)(XDisplay*);

int LeaveTheWindowCall(XDisplay*) {
    if (std::jmp_buf* call = display_loss_detail::innermostCall) std::longjmp(*call, 1);
    // Lost outside every window call: there is no way back into the run.
    std::fputs("intro: lost the display\n", stderr);
    std::_Exit(255);
}

}  // namespace

void CatchDisplayLoss() {
    // SDL loads Xlib itself, and only when it uses it.
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandler = IoErrorHandler (*)(IoErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) set(LeaveTheWindowCall);
    ::dlclose(xlib);
}

}  // namespace host
