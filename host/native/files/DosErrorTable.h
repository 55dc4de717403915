#pragma once
// How the host's errors become DOS errors, in one table:
//   ENOENT                               2   file not found (3 when a folder on the way is missing)
//   ENOTDIR, ENAMETOOLONG, ELOOP         3   path not found
//   EMFILE, ENFILE                       4   too many open files
//   EACCES, EPERM, EROFS, EISDIR, ETXTBSY,
//   EFBIG                                5   access denied (a folder named like the file, a pipe,
//                                           socket or device, and a file over 4 GiB too: DOS files
//                                           are regular files of 32-bit sizes)
//   EBADF                                6   invalid handle
//   ENOMEM                               8   insufficient memory
//   ENXIO, ENODEV, ENOMEDIUM, EBUSY    152   critical error: drive not ready
//   EIO                                154   critical error: data error (a read fault)
//   anything else                      162   critical error: general failure
// The critical errors are 150 plus the DOS critical-error code, as the
// runtime reports them when it fails the operation instead of asking.

#include <cstdint>

namespace host {

// The DOS error for the host error `error` (an errno value).
std::uint16_t DosErrorFromHost(int error);

}  // namespace host
