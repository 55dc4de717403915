#include "host/native/recording/VideoRecording.h"

#include <dlfcn.h>

#include "host/native/files/ProgramFiles.h"

namespace host {
namespace {

// The module's opener, loaded from the program's own module folder; null with `error` set.
VideoRecordingOpener LoadOpener(std::string& error) {
    const std::filesystem::path module = VideoModulePath();
    void* library = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = "the video recorder cannot be loaded: " + std::string(::dlerror());
        return nullptr;
    }
    // Kept loaded to the end of the process: its threads and objects may outlive any owner here.
    auto* opener = reinterpret_cast<VideoRecordingOpener>(::dlsym(library, kOpenVideoRecordingSymbol));
    if (!opener) error = "the video recorder " + module.string() + " has no " + kOpenVideoRecordingSymbol;
    return opener;
}

}  // namespace

std::filesystem::path VideoModulePath() { return OwnFiles().moduleFolder / "intro-video.so"; }

std::unique_ptr<VideoRecording> OpenVideoRecording(const std::string& path, int mp4Scale, std::string& error) {
    static std::string loadError;
    static const VideoRecordingOpener opener = LoadOpener(loadError);
    if (!opener) {
        error = "cannot record " + path + ": " + loadError;
        return nullptr;
    }
    return std::unique_ptr<VideoRecording>(opener(path, mp4Scale, error));
}

}  // namespace host
