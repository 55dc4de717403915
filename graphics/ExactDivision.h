#pragma once
// Division by a divisor fixed for many numerators, as a multiplication and a
// shift, exact for every numerator below 2^31.
//
// With l = ceil(log2 d) and m = ceil(2^(31 + l) / d), m d exceeds 2^(31 + l)
// by less than d <= 2^l, which makes floor(n m / 2^(31 + l)) = floor(n / d)
// for all n < 2^31 (Granlund and Montgomery); m < 2^32 + 1, so n m fits in
// 64 bits.

#include <bit>
#include <cassert>
#include <cstdint>

namespace graphics {

class ExactDivision {
public:
    static constexpr std::uint32_t kLargestDivisor = 1u << 21;

    // 2 <= d <= kLargestDivisor.
    explicit ExactDivision(std::uint32_t d)
        : shift_(31 + static_cast<int>(std::bit_width(d - 1u))),
          multiplier_(((std::uint64_t{1} << shift_) + d - 1) / d) {
        assert(d >= 2 && d <= kLargestDivisor);
    }

    // floor(n / d) for n < 2^31.
    std::uint32_t operator()(std::uint32_t n) const {
        assert(n < 1u << 31);
        return static_cast<std::uint32_t>(n * multiplier_ >> shift_);
    }

private:
    int shift_;
    std::uint64_t multiplier_;
};

}  // namespace graphics
