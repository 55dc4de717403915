#pragma once
// A DOS drive with one file whose every operation can be made to fail, and
// which counts the bytes read from it.

#include <cstdint>
#include <string>
#include <vector>

#include "machine/DosFileSystem.h"

namespace intro_test {

class ScriptedDisk final : public machine::DosFileSystem {
public:
    std::string name = "Lame.Snd";
    std::vector<std::uint8_t> contents;
    bool present = true;
    bool readOnly = false;        // opening for writing is denied
    std::uint16_t openError = 0;  // e.g. a drive that is not ready
    int failingSizeCall = 0;      // 1: the first size fails, 2: the second; 0: none
    std::uint16_t sizeError = 0;
    std::uint32_t claimedSize = 0;  // the size it reports when more than the contents
    std::uint32_t bytesRead = 0;

    std::uint16_t open(std::string_view dosName, machine::DosAccess access,
                       std::unique_ptr<machine::DosFile>& file) override;

private:
    class File;
    int sizeCalls_ = 0;
};

}  // namespace intro_test
