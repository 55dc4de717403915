#include "host/native/files/ProgramFiles.h"

namespace host {

namespace {

namespace fs = std::filesystem;

ProgramFiles Locate() {
    std::error_code failed;
    const fs::path executableFolder = fs::read_symlink("/proc/self/exe", failed).parent_path();
    // The install rules' folders relative to the executable's (the build defines them).
    const fs::path installedData = (executableFolder / INTRO_DATA_FROM_EXECUTABLE).lexically_normal();
    if (fs::is_directory(installedData, failed))
        return {installedData, (executableFolder / INTRO_MODULES_FROM_EXECUTABLE).lexically_normal(), true};
    return {executableFolder, executableFolder, false};
}

}  // namespace

const ProgramFiles& OwnFiles() {
    static const ProgramFiles files = Locate();
    return files;
}

bool IsInstalledDataFile(const fs::path& file) {
    std::error_code failed;
    return OwnFiles().installed && fs::equivalent(file.parent_path(), OwnFiles().dataFolder, failed);
}

}  // namespace host
