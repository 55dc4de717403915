#include "platform/DosFile.h"

#include "platform/Machine.h"

namespace platform {
namespace {

void SpendDosCall(std::size_t bytesMoved) {
    const auto& profile = BoundMachine().profile();
    Spend(profile.dosCall + profile.dosByte * bytesMoved);
}

}  // namespace

std::uint16_t DosFile::open(std::string_view dosName, machine::DosAccess access) {
    SpendDosCall(0);
    file_.reset();
    return BoundMachine().files().open(dosName, access, file_);
}

std::uint16_t DosFile::size(std::uint32_t& bytes) {
    SpendDosCall(0);
    if (!file_) return kFileNotOpen;
    return file_->size(bytes);
}

std::uint16_t DosFile::readByte(std::uint8_t& byte) {
    SpendDosCall(1);
    if (!file_) return kFileNotOpen;
    std::size_t got = 0;
    if (const std::uint16_t error = file_->read(std::span(&byte, 1), got)) return error;
    return got == 1 ? 0 : kDiskReadError;
}

std::uint16_t DosFile::readBlock(std::span<std::uint8_t> buffer, std::size_t& got) {
    got = 0;
    if (!file_) {
        SpendDosCall(0);
        return kFileNotOpen;
    }
    const std::uint16_t error = file_->read(buffer, got);
    SpendDosCall(got);
    return error;
}

std::uint16_t DosFile::close() {
    SpendDosCall(0);
    if (!file_) return kFileNotOpen;
    file_.reset();
    return 0;
}

}  // namespace platform
