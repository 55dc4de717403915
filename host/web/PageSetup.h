#pragma once
// What the page's runs are made of, settled before the first: the URL's
// parameters, the seed, the machine they configure and the files the page
// put on the machine's drive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/MachineOptions.h"
#include "host/web/PageParameters.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "machine/TimeOfDay.h"

namespace host::web {

class PageSetup {
public:
    // Reads the page's URL query; the message for the first bad parameter, if any.
    std::optional<std::string> readParameters(std::string_view query) { return ReadPageParameters(query, parameters_); }
    const PageParameters& parameters() const { return parameters_; }
    // The run's seed: the local time of day `now`, unless the parameters gave one.
    void prepare(machine::TimeOfDay now) {
        seed_ = parameters_.machine.timeOfDay.value_or(now);
        config_ = MachineConfigFor(parameters_.machine, seed_, {});
    }
    // Puts a file onto the machine's drive, under its DOS name.
    void putFile(const char* dosName, std::vector<std::uint8_t> bytes) { drive_.put(dosName, std::move(bytes)); }

    const machine::MachineConfig& config() const { return config_; }
    // The drive every run reads, its files as the page put them.
    machine::RamDisk& drive() { return drive_; }
    // The query of a link that opens the page on the frame that starts at
    // `shownFrame`, as it looks now (PageLinkQuery).
    std::string linkQuery(machine::MachineTime shownFrame, const PageView& view) const {
        return PageLinkQuery(parameters_, seed_, shownFrame, view);
    }

private:
    PageParameters parameters_;
    machine::TimeOfDay seed_;  // the local time at the page's start, unless time-of-day was given
    machine::MachineConfig config_;
    machine::RamDisk drive_;
};

}  // namespace host::web
