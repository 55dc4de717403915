#include "platform/Environment.h"

#include <algorithm>
#include <cctype>

#include "platform/MachineBinding.h"

namespace platform {
namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string GetEnvironment(std::string_view name) {
    for (const auto& [variable, value] : BoundMachine().environment())
        if (SameNameIgnoringCase(variable, name)) return value;
    return {};
}

bool ReadHexadecimal(std::string_view text, std::uint16_t& value) {
    if (text.empty()) return false;
    std::uint32_t result = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        result = result << 4 | static_cast<std::uint32_t>(digit);
        if (result > 0xFFFF) return false;
    }
    value = static_cast<std::uint16_t>(result);
    return true;
}

}  // namespace platform
