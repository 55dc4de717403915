// The driver file EGAVGA.BGI corrupted and cut short: the parser alone, and
// InitGraph reading the same bytes from a RAM disk. The parser accepts only a
// file that follows the layout to the byte, so whatever it accepts must
// encode back to exactly the bytes it read; InitGraph must set the mode
// exactly when the file is a valid VGA driver offering 640x480 with 16
// colours, and otherwise leave a negative code and no driver.
#include <algorithm>
#include <vector>

#include "FuzzCheck.h"
#include "graphics/DriverFile.h"
#include "graphics/Graph.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "platform/MachineBinding.h"

namespace {

bool OffersTheDisplayMode(const graphics::DriverDescription& driver) {
    return driver.driver == static_cast<std::uint16_t>(graphics::VGA) &&
           std::any_of(driver.modes.begin(), driver.modes.end(), [](const graphics::DriverMode& m) {
               return m.mode == graphics::VGAHi && m.width == 640 && m.height == 480 && m.colours == 16;
           });
}

machine::MachineConfig MachineWithoutCard() {
    machine::MachineConfig config;
    config.profile = machine::FindSpeedProfile("host");
    config.cardPort = std::nullopt;
    return config;
}

std::int16_t driverResult = 0;
std::int16_t driverArgument = 0;

void InitGraphOnly() {
    driverArgument = graphics::VGA;
    std::int16_t mode = graphics::VGAHi;
    graphics::InitGraph(driverArgument, mode, "C:\\KQ\\Graph");
    driverResult = graphics::GraphResult();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    const graphics::ParsedDriverFile parsed = graphics::ParseDriverFile(file);
    FUZZ_CHECK(parsed.result == graphics::grOk || parsed.result == graphics::grInvalidDriver);
    if (parsed.result == graphics::grOk) FUZZ_CHECK(graphics::EncodeDriverFile(parsed.description) == file);

    // One machine for every input: on the host profile InitGraph takes no
    // machine time, and the library starts afresh each time.
    static machine::RamDisk disk;
    static machine::Machine pc(MachineWithoutCard(), disk, {});
    disk.put("C:\\KQ\\Graph\\EGAVGA.BGI", file);
    graphics::ResetGraphicsLibrary();
    {
        platform::MachineBinding binding(pc);
        InitGraphOnly();
    }

    const bool valid = parsed.result == graphics::grOk && OffersTheDisplayMode(parsed.description);
    if (valid) {
        FUZZ_CHECK(driverArgument == graphics::VGA && driverResult == graphics::grOk);
    } else {
        FUZZ_CHECK(driverArgument < 0 && driverResult == driverArgument);
    }
    return 0;
}
