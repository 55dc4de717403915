#include "host/native/cli/ProgressLine.h"

namespace host {

ProgressLine::ProgressLine(std::FILE* terminal, machine::ConsoleSink& console)
    : terminal_(terminal), console_(console) {}

void ProgressLine::graphicsCalled(machine::MachineTime t, std::string_view call) { scenes_.graphicsCalled(t, call); }

void ProgressLine::written(std::string_view text) {
    clear();
    console_.written(text);
}

void ProgressLine::update(machine::MachineTime now) {
    const auto wallNow = std::chrono::steady_clock::now();
    if (wallNow < nextRedraw_) return;
    nextRedraw_ = wallNow + kRedrawInterval;
    const double machineSeconds = static_cast<double>(now) / machine::kSecond;
    const double wallSeconds = std::chrono::duration<double>(wallNow - started_).count();
    char speed[32] = "";
    if (wallSeconds > 0) std::snprintf(speed, sizeof speed, "  %.0fx real time", machineSeconds / wallSeconds);
    char text[160];
    const std::string scene(scenes_.currentTitle());
    const int length = std::snprintf(text, sizeof text, "intro: %s  %.1f s%s", scene.c_str(), machineSeconds, speed);
    const std::size_t width = static_cast<std::size_t>(std::min<int>(length, sizeof text - 1));
    // Spaces cover what is left of a longer line before.
    const int padding = static_cast<int>(shownWidth_ > width ? shownWidth_ - width : 0);
    std::fprintf(terminal_, "\r%s%*s\r", text, padding, "");
    std::fflush(terminal_);
    shownWidth_ = width;
}

void ProgressLine::clear() {
    if (shownWidth_ == 0) return;
    std::fprintf(terminal_, "\r%*s\r", static_cast<int>(shownWidth_), "");
    std::fflush(terminal_);
    shownWidth_ = 0;
}

}  // namespace host
