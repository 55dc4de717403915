#include "host/native/window/InspectorPanel.h"

#include <dlfcn.h>

#include "host/native/files/ProgramFiles.h"

namespace host {
namespace {

// The module's opener, loaded from the program's own module folder; null with `error` set.
InspectorPanelOpener LoadOpener(std::string& error) {
    const std::filesystem::path module = InspectorModulePath();
    void* library = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = ::dlerror();
        return nullptr;
    }
    // Kept loaded to the end of the process, as ImGui's state is the module's own.
    auto* opener = reinterpret_cast<InspectorPanelOpener>(::dlsym(library, kOpenInspectorPanelSymbol));
    if (!opener) error = module.string() + " has no " + kOpenInspectorPanelSymbol;
    return opener;
}

}  // namespace

std::filesystem::path InspectorModulePath() { return OwnFiles().moduleFolder / "intro-inspector.so"; }

std::unique_ptr<InspectorPanel> OpenInspectorPanel(std::string& error) {
    static std::string loadError;
    static const InspectorPanelOpener opener = LoadOpener(loadError);
    if (!opener) {
        error = loadError;
        return nullptr;
    }
    return std::unique_ptr<InspectorPanel>(opener(error));
}

}  // namespace host
