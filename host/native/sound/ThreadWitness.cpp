#include "host/native/sound/ThreadWitness.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Reads /proc/self/task/THREAD/NAME into `text` (null-terminated); its length, 0 when unreadable.
template <std::size_t N>
std::size_t ReadTaskFile(int thread, const char* name, std::array<char, N>& text) {
    std::array<char, 64> path{};
    std::snprintf(path.data(), path.size(), "/proc/self/task/%d/%s", thread, name);
    const int fd = open(path.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t got = read(fd, text.data(), text.size() - 1);
    close(fd);
    const std::size_t length = got > 0 ? static_cast<std::size_t>(got) : 0;
    text[length] = '\0';
    return length;
}

// The system calls a program's thread sleeps in; others are shown by number.
const char* SystemCallName(long number) {
    struct Named {
        long number;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {SYS_read, "read"},
        {SYS_write, "write"},
        {SYS_writev, "writev"},
        {SYS_pwrite64, "pwrite64"},
        {SYS_futex, "futex"},
        {SYS_ppoll, "ppoll"},
        {SYS_pselect6, "pselect6"},
        {SYS_epoll_pwait, "epoll_pwait"},
        {SYS_nanosleep, "nanosleep"},
        {SYS_clock_nanosleep, "clock_nanosleep"},
        {SYS_fsync, "fsync"},
        {SYS_fdatasync, "fdatasync"},
        {SYS_sync_file_range, "sync_file_range"},
        {SYS_openat, "openat"},
        {SYS_close, "close"},
        {SYS_ioctl, "ioctl"},
        {SYS_recvmsg, "recvmsg"},
        {SYS_sendmsg, "sendmsg"},
        {SYS_mmap, "mmap"},
        {SYS_munmap, "munmap"},
        {SYS_madvise, "madvise"},
#ifdef SYS_poll
        {SYS_poll, "poll"},
#endif
#ifdef SYS_select
        {SYS_select, "select"},
#endif
#ifdef SYS_epoll_wait
        {SYS_epoll_wait, "epoll_wait"},
#endif
    };
    for (const Named& named : kNames)
        if (named.number == number) return named.name;
    return nullptr;
}

double Ms(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace

ThreadWitness::Times ThreadWitness::times() const {
    Times times;
    std::array<char, 128> schedstat{};
    if (ReadTaskFile(thread_, "schedstat", schedstat) > 0)
        std::sscanf(schedstat.data(), "%" SCNd64 " %" SCNd64, &times.ranNs, &times.waitedNs);
    std::array<char, 512> stat{};
    if (ReadTaskFile(thread_, "stat", stat) > 0) {
        // After the name in parentheses: the state (field 3), ..., majflt (field 12).
        if (const char* afterName = std::strrchr(stat.data(), ')')) {
            char state = 0;
            std::sscanf(afterName + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %" SCNu64, &state, &times.majorFaults);
        }
    }
    return times;
}

void ThreadWitness::begin() {
    beganNs_ = MonotonicNs();
    atBegin_ = thread_ != 0 ? times() : Times{};
    places_ = {};
    placeLooks_ = {};
    looks_ = 0;
}

void ThreadWitness::look() {
    if (thread_ == 0) return;
    ++looks_;
    std::array<char, 512> stat{};
    if (ReadTaskFile(thread_, "stat", stat) == 0) return;
    const char* afterName = std::strrchr(stat.data(), ')');
    const char state = afterName && afterName[1] == ' ' ? afterName[2] : 'R';
    if (state != 'S' && state != 'D') return;
    SleepPlace place;
    std::array<char, 256> call{};
    if (ReadTaskFile(thread_, "syscall", call) > 0 && call[0] >= '0' && call[0] <= '9')
        place.systemCall = std::strtol(call.data(), nullptr, 10);
    std::array<char, 40> wait{};
    if (ReadTaskFile(thread_, "wchan", wait) > 0 && std::strcmp(wait.data(), "0") != 0) place.kernelWait = wait;
    for (std::size_t i = 0; i < kPlaces; ++i) {
        if (placeLooks_[i] == 0) places_[i] = place;
        if (places_[i] == place) {
            ++placeLooks_[i];
            return;
        }
    }
}

HeldUp ThreadWitness::end() {
    HeldUp held;
    held.spanNs = MonotonicNs() - beganNs_;
    if (thread_ == 0) return held;
    const Times atEnd = times();
    held.ranNs = atEnd.ranNs - atBegin_.ranNs;
    held.waitedNs = atEnd.waitedNs - atBegin_.waitedNs;
    held.majorFaults = atEnd.majorFaults - atBegin_.majorFaults;
    const auto most = std::max_element(placeLooks_.begin(), placeLooks_.end());
    if (*most > 0) held.mostlyIn = places_[static_cast<std::size_t>(most - placeLooks_.begin())];
    held.mostlyInLooks = *most;
    held.looks = looks_;
    return held;
}

std::string HeldUp::describe() const {
    const std::int64_t asleepNs = std::max<std::int64_t>(spanNs - ranNs - waitedNs, 0);
    char line[256];
    std::snprintf(line, sizeof line, "ran %.1f ms, waited %.1f ms for a core, slept %.1f ms", Ms(ranNs), Ms(waitedNs),
                  Ms(asleepNs));
    std::string text = line;
    if (mostlyIn.systemCall >= 0 || mostlyIn.kernelWait[0] != '\0') {
        const char* name = SystemCallName(mostlyIn.systemCall);
        std::string call = name                       ? name
                           : mostlyIn.systemCall >= 0 ? "system call " + std::to_string(mostlyIn.systemCall)
                                                      : "";
        if (mostlyIn.kernelWait[0] != '\0')
            call += std::string(call.empty() ? "in " : ", in ") + mostlyIn.kernelWait.data();
        std::snprintf(line, sizeof line, " (%s: %d of %d looks)", call.c_str(), mostlyInLooks, looks);
        text += line;
    }
    std::snprintf(line, sizeof line, ", %" PRIu64 " pages read in", majorFaults);
    return text + line;
}

}  // namespace host
