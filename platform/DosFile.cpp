#include "platform/DosFile.h"

#include "platform/MachineBinding.h"

namespace platform {
namespace {

void SpendDosCall(std::size_t bytesMoved) {
    const auto& profile = BoundMachine().profile();
    Spend(profile.dosCall + profile.dosByte * bytesMoved);
}

machine::DosAccess OnTheDrive(DosAccess access) {
    return access == DosAccess::ReadOnly ? machine::DosAccess::ReadOnly : machine::DosAccess::ReadWrite;
}

}  // namespace

struct DosFile::OpenFile {
    std::unique_ptr<machine::DosFile> onDrive;
};

DosFile::DosFile() = default;
DosFile::~DosFile() = default;

std::uint16_t DosFile::open(std::string_view dosName, DosAccess access) {
    SpendDosCall(0);
    file_.reset();
    std::unique_ptr<machine::DosFile> opened;
    const std::uint16_t error = BoundMachine().files().open(dosName, OnTheDrive(access), opened);
    if (opened) file_ = std::make_unique<OpenFile>(OpenFile{std::move(opened)});
    return error;
}

std::uint16_t DosFile::size(std::uint32_t& bytes) {
    SpendDosCall(0);
    if (!file_) return kFileNotOpen;
    return file_->onDrive->size(bytes);
}

std::uint16_t DosFile::readByte(std::uint8_t& byte) {
    SpendDosCall(1);
    if (!file_) return kFileNotOpen;
    std::size_t got = 0;
    if (const std::uint16_t error = file_->onDrive->read(std::span(&byte, 1), got)) return error;
    return got == 1 ? 0 : kDiskReadError;
}

std::uint16_t DosFile::readBlock(std::span<std::uint8_t> buffer, std::size_t& got) {
    got = 0;
    if (!file_) {
        SpendDosCall(0);
        return kFileNotOpen;
    }
    const std::uint16_t error = file_->onDrive->read(buffer, got);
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
