// Setting the mode and the library's result code.
#include <algorithm>

#include "graphics/DriverLoader.h"
#include "graphics/Graph.h"
#include "graphics/LibraryCall.h"
#include "graphics/LibraryState.h"
#include "platform/Video.h"

namespace graphics {
namespace {

// Whether the driver offers `mode` as the one the display has: 640x480, 16 colours.
bool OffersDisplayMode(const DriverDescription& driver, std::int16_t mode) {
    return std::any_of(driver.modes.begin(), driver.modes.end(), [mode](const DriverMode& m) {
        return m.mode == static_cast<std::uint16_t>(mode) && m.width == platform::kScreenWidth &&
               m.height == platform::kScreenHeight && m.colours == platform::kScreenColours;
    });
}

std::int16_t LoadDriverFor(std::int16_t driver, std::int16_t mode, std::string_view driverPath) {
    if (driver != VGA) return grInvalidDriver;  // this library has only the VGA driver
    ParsedDriverFile parsed;
    if (const std::int16_t loaded = LoadDriverFile(driverPath, parsed); loaded != grOk) return loaded;
    if (parsed.description.driver != static_cast<std::uint16_t>(VGA)) return grInvalidDriver;
    if (!OffersDisplayMode(parsed.description, mode)) return grInvalidMode;
    return grOk;
}

}  // namespace

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view driverPath) {
    EnterLibrary("InitGraph", driver, mode, driverPath);
    const std::int16_t result = LoadDriverFor(driver, mode, driverPath);
    if (result != grOk) {
        // The screen stays in text mode; the library stays without a driver.
        Library().initialised = false;
        Library().result = result;
        driver = result;
        return;
    }
    platform::SetVideoMode();
    LibraryState defaults;
    defaults.initialised = true;
    Library() = defaults;
}

std::int16_t GraphResult() {
    const std::int16_t result = Library().result;
    EnterLibrary("GraphResult", Returns{result});
    Library().result = grOk;
    return result;
}

}  // namespace graphics
