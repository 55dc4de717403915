// The inspector module's entry point, found by name when the window loads it.
#include "host/native/inspector/ImGuiPanel.h"

extern "C" __attribute__((visibility("default"))) host::InspectorPanel* intro_open_inspector_panel(std::string& error) {
    return host::ImGuiPanel::Create(error).release();
}

// The type the window calls it through.
static_assert(std::is_same_v<decltype(&intro_open_inspector_panel), host::InspectorPanelOpener>);
