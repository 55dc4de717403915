#include "host/native/files/DosErrorTable.h"

#include <cerrno>

#include "machine/DosFileSystem.h"

namespace host {

namespace {

namespace DosError = machine::DosError;

struct ErrorMapping {
    int hostError;
    std::uint16_t dosError;
};

constexpr std::uint16_t kInsufficientMemory = 8;
constexpr std::uint16_t kGeneralFailure = DosError::kCriticalErrorBase + 12;

constexpr ErrorMapping kTable[] = {
    {ENOENT, DosError::kFileNotFound},  {ENOTDIR, DosError::kPathNotFound},    {ENAMETOOLONG, DosError::kPathNotFound},
    {ELOOP, DosError::kPathNotFound},   {EMFILE, DosError::kTooManyOpenFiles}, {ENFILE, DosError::kTooManyOpenFiles},
    {EACCES, DosError::kAccessDenied},  {EPERM, DosError::kAccessDenied},      {EROFS, DosError::kAccessDenied},
    {EISDIR, DosError::kAccessDenied},  {ETXTBSY, DosError::kAccessDenied},    {EFBIG, DosError::kAccessDenied},
    {EBADF, DosError::kInvalidHandle},  {ENOMEM, kInsufficientMemory},         {ENXIO, DosError::kDriveNotReady},
    {ENODEV, DosError::kDriveNotReady}, {ENOMEDIUM, DosError::kDriveNotReady}, {EBUSY, DosError::kDriveNotReady},
    {EIO, DosError::kReadFault},
};

}  // namespace

std::uint16_t DosErrorFromHost(int error) {
    for (const ErrorMapping& row : kTable)
        if (row.hostError == error) return row.dosError;
    return kGeneralFailure;
}

}  // namespace host
