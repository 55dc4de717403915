#pragma once
// The DOS environment and reading hexadecimal text.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The value of the variable, or empty text when it is not set. Names match in
// any case, as DOS stores them in upper case.
std::string GetEnvironment(std::string_view name);

// Reads hexadecimal digits (0-9, A-F in either case) as a number; false when
// the text is empty, holds another character, or does not fit 16 bits.
bool ReadHexadecimal(std::string_view text, std::uint16_t& value);

}  // namespace platform
