#include "machine/Gf1Memory.h"

#include <algorithm>
#include <cassert>

namespace machine {

bool Gf1Memory::IsValidSize(std::uint32_t sizeKiB) { return sizeKiB >= 256 && sizeKiB <= 1024 && sizeKiB % 256 == 0; }

Gf1Memory::Gf1Memory(std::uint32_t sizeKiB) : presentBytes_(sizeKiB * 1024), bytes_(kBankBytes * kBanks, 0xFF) {
    assert(IsValidSize(sizeKiB));
    // Present memory comes up cleared; absent banks stay at the floating bus value.
    std::fill(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(presentBytes_), std::uint8_t{0});
}

}  // namespace machine
