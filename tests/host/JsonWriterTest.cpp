// The JSON writer's doubles: multiples of 1/512 (card addresses), which it
// writes without the general search, come out exactly as the shortest form
// that reads back, as every other double does.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "host/common/JsonWriter.h"

namespace {

std::string Written(double value) {
    std::string text;
    host::JsonWriter(text).number(value);
    return text;
}

// The general form: the shortest fixed text, with ".0" when it is whole.
std::string Shortest(double value) {
    char text[64];
    char* end = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed).ptr;
    std::string shortest(text, end);
    if (shortest.find('.') == std::string::npos) shortest += ".0";
    return shortest;
}

TEST(JsonWriter, MultiplesOfASampleFractionAreTheShortestFormThatReadsBack) {
    std::vector<double> values;
    // Every fraction of a sample, at small, large and the largest whole parts.
    for (const std::uint32_t whole : {0u, 1u, 9u, 10u, 12'345u, 1'048'575u, 2'097'151u})
        for (std::uint32_t fraction = 0; fraction < 512; ++fraction) values.push_back(whole + fraction / 512.0);
    std::mt19937 random(26);
    for (int i = 0; i < 20'000; ++i)
        values.push_back(std::uniform_int_distribution<std::uint32_t>(0, (1u << 30) - 1)(random) / 512.0);
    // Just outside: the general form.
    for (const double value : {2097152.0, 2097152.5, -0.0, -0.5, 1e-9, 0.1, 617400.0 / 14, 1048575.9990234375})
        values.push_back(value);
    for (const double value : values) {
        ASSERT_EQ(Written(value), Shortest(value)) << value;
        ASSERT_EQ(std::strtod(Written(value).c_str(), nullptr), value);
    }
}

}  // namespace
