#pragma once
// One SDL subsystem (video, audio) held for as long as this object lives,
// SDL loaded first if it is not yet. SDL counts them, so the window and the
// sound device each hold their own.

#include <cstdint>
#include <string>

namespace host {

class SdlSubsystem {
public:
    // Starts the subsystem; started() tells whether it came up, and why not.
    explicit SdlSubsystem(std::uint32_t flags);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

    bool started() const { return started_; }
    const std::string& whyNot() const { return whyNot_; }

private:
    std::uint32_t flags_;
    std::string whyNot_;
    bool started_;
};

}  // namespace host
