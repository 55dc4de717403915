// The multiplication that stands in for the line walk's division.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/ExactDivision.h"

namespace graphics_test {
namespace {

// Every divisor up to 2^12 and seeded random ones up to the largest, powers
// of two and their neighbours among them, each against the numerators where
// a quotient that is off at all is off first: just below and at multiples of
// the divisor, at the top of the range and near zero.
TEST(ExactDivision, MatchesTheDivisionAtEveryMultipleItsNumeratorsReach) {
    std::vector<std::uint32_t> divisors;
    for (std::uint32_t d = 2; d <= 4096; ++d) divisors.push_back(d);
    for (std::uint32_t power = 1u << 13; power <= graphics::ExactDivision::kLargestDivisor; power <<= 1)
        for (const std::uint32_t d : {power - 1, power, power + 1})
            if (d <= graphics::ExactDivision::kLargestDivisor) divisors.push_back(d);
    std::uint32_t seed = 7;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        divisors.push_back(2 + seed % (graphics::ExactDivision::kLargestDivisor - 1));
    }
    constexpr std::uint32_t kTop = (1u << 31) - 1;
    for (const std::uint32_t d : divisors) {
        const graphics::ExactDivision divide(d);
        const std::uint32_t lastQuotient = kTop / d;
        for (const std::uint32_t q : {0u, 1u, 2u, lastQuotient / 2, lastQuotient - 1, lastQuotient}) {
            for (const std::uint32_t n : {q * d, q * d + d - 1, q * d - 1}) {
                if (n > kTop) continue;
                ASSERT_EQ(divide(n), n / d) << n << " / " << d;
            }
        }
        ASSERT_EQ(divide(kTop), kTop / d) << d;
    }
}

}  // namespace
}  // namespace graphics_test
