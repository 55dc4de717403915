#pragma once
// Losing the display (the X server dies, or our connection to it is killed)
// ends the run like closing the window, so every output is finished. Xlib
// would call its fatal-error handler and then exit the process with 1; the
// handler that replaces it never returns into Xlib: it jumps back out of the
// window call that met the loss, which then reports it. Nothing may call the
// window system on that display again.

#include <csetjmp>

namespace host {

namespace display_loss_detail {
// Where the innermost window call of this thread is to be left from.
extern thread_local std::jmp_buf* innermostCall;
}  // namespace display_loss_detail

// Replaces Xlib's fatal-error handler, when SDL's X11 back end is in use.
void CatchDisplayLoss();

// Runs `call`, which makes window system calls and keeps nothing with a
// destructor of its own; false when the display was lost during it.
template <typename Call>
bool DuringDisplayCall(Call&& call) {
    std::jmp_buf here;
    std::jmp_buf* const outer = display_loss_detail::innermostCall;
    display_loss_detail::innermostCall = &here;
    if (setjmp(here) != 0) {
        display_loss_detail::innermostCall = outer;
        return false;
    }
    call();
    display_loss_detail::innermostCall = outer;
    return true;
}

}  // namespace host
