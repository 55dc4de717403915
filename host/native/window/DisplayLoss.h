#pragma once
// Losing the display (the X server dies, or our connection to it is killed)
// or the window (another client destroys it) ends the run like closing the
// window, so every output is finished. Xlib's default would exit the process
// with 1. Its fatal-error handler is replaced by one that never returns into
// Xlib: it jumps back out of the window call that met the loss. Its error
// handler is replaced by one that notes an error about a window that is gone
// and lets the call go on. Either way the window call reports the loss, and
// nothing may call the window system on that display again.

#include <csetjmp>

namespace host {

namespace display_loss_detail {
// Where the innermost window call of this thread is to be left from.
extern thread_local std::jmp_buf* innermostCall;
// Whether the window system said that a window of ours is gone.
bool TakeWindowGone();
}  // namespace display_loss_detail

// Replaces Xlib's error handlers, when SDL's X11 back end is in use.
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
    return !display_loss_detail::TakeWindowGone();
}

}  // namespace host
