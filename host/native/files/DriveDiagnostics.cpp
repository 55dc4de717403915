#include "host/native/files/DriveDiagnostics.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/ProgramEnd.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCurrentDirectory = "the DOS current directory";

// Why a file that was found could not be opened.
std::string WhyNotOpened(const fs::path& file, const FailedOpen& failure) {
    struct stat info {};
    const std::string name = fs::absolute(file).string();
    if (::stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return name + " is a folder; the program reads a file of that name";
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return name + " is not a regular file (a pipe, socket or device), which the program's files must be";
    const std::string reason = std::strerror(failure.hostError);
    const bool denied = failure.hostError == EACCES || failure.hostError == EPERM || failure.hostError == EROFS;
    if (denied && failure.access == machine::DosAccess::ReadWrite)
        return name + " cannot be opened for reading and writing, as the program opens it (" + reason +
               "); make it writable";
    if (denied) return name + " cannot be read (" + reason + "); make it readable (chmod u+r)";
    return name + " cannot be opened: " + reason;
}

// Where a file was looked for, as "in FOLDER (WHAT" without the closing parenthesis.
std::string PlaceOf(const FailedOpen& failure) {
    if (failure.onDriveC && failure.folder.empty()) return "on drive C: (none is given";
    return "in " + fs::absolute(failure.folder).string() + " (" + (failure.onDriveC ? "drive C:" : kCurrentDirectory);
}

std::string NotFound(const std::vector<const FailedOpen*>& places) {
    bool driveC = false;
    for (const FailedOpen* place : places) driveC = driveC || place->onDriveC;
    // Without --dos-directory the program reads the data files it was built or installed with.
    const std::string fix = std::string("use ") + (driveC ? "--drive-c or --dos-directory, or leave them out"
                                                           : "--dos-directory, or leave it out") +
                            " to use the program's own files";
    std::string line = places.front()->fileName + " not found ";
    if (places.size() == 1) return line + PlaceOf(*places.front()) + "; " + fix + ")";
    for (std::size_t i = 0; i < places.size(); ++i) line += (i ? ") nor " : "") + PlaceOf(*places[i]);
    return line + "); " + fix;
}

}  // namespace

std::vector<std::string> DescribeFailedOpens(std::span<const FailedOpen> failures) {
    std::vector<std::string> lines;
    std::vector<bool> described(failures.size(), false);
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (described[i]) continue;
        std::vector<const FailedOpen*> sameFile;
        for (std::size_t j = i; j < failures.size(); ++j) {
            if (described[j] || failures[j].fileName != failures[i].fileName) continue;
            described[j] = true;
            sameFile.push_back(&failures[j]);
        }
        const FailedOpen* found = nullptr;
        for (const FailedOpen* failure : sameFile)
            if (failure->file && !found) found = failure;
        lines.push_back(found ? WhyNotOpened(*found->file, *found) : NotFound(sameFile));
    }
    return lines;
}

void ExplainFailedOpens(int exitCode, const HostDrive& drive) {
    if (exitCode == platform::kExitNormal || exitCode == platform::kExitCtrlC) return;
    std::fflush(stdout);
    for (const std::string& line : DescribeFailedOpens(drive.failedOpens()))
        std::fprintf(stderr, "intro: %s\n", line.c_str());
}

}  // namespace host
