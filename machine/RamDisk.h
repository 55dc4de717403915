#pragma once
// A DOS file system held in memory: the drive that tests, benchmarks and
// fuzzers give the machine. Names match in any case, as on DOS.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/DosFileSystem.h"

namespace machine {

class RamDisk final : public DosFileSystem {
public:
    // Adds or replaces the file with this DOS name ("EGAVGA.BGI", "C:\KQ\Graph\EGAVGA.BGI").
    void put(std::string_view dosName, std::vector<std::uint8_t> contents);
    void remove(std::string_view dosName);

    std::uint16_t open(std::string_view dosName, DosAccess access, std::unique_ptr<DosFile>& file) override;

private:
    std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> files_;
};

}  // namespace machine
