/*
 * Computes the volume and pan gains once, on first use, and afterwards answers each request from a
 * table.
 */
#include "machine/Gf1Gains.h"

#include <array>
#include <cmath>

namespace machine {
namespace {

constexpr int kPanPositions = 16;

std::array<std::int32_t, 4096> MakeVolumeTable() {
    std::array<std::int32_t, 4096> table{};
    // Entry 0 keeps its initial zero; the formula would give it a gain of 1, not silence.
    for (std::uint32_t volume = 1; volume < table.size(); ++volume) {
        // For 0xEFF this is 2^14 * 511, which scales to 32768, or one half. The shifted level
        // needs about 40 bits, hence the 64-bit type.
        const std::uint64_t level = (std::uint64_t{1} << (volume >> 8)) * (256 + (volume & 0xFF));
        // Full level 2^15 * 511 maps to 1 << kGainShift, exactly.
        table[volume] = static_cast<std::int32_t>((level << kGainShift) / (std::uint64_t{1} << 15) / 511);
    }
    return table;
}

std::array<PanGains, kPanPositions> MakePanTable() {
    std::array<PanGains, kPanPositions> table{};
    const double unity = 1 << kGainShift;
    // Position 7 gives left 47861 and right 44770, whose squares add up to about unity squared.
    for (int pan = 0; pan < kPanPositions; ++pan) {
        // Assumed constant-power law (see Gf1Card.h).
        table[static_cast<std::size_t>(pan)] = PanGains{
            static_cast<std::int32_t>(std::lround(unity * std::sqrt((15.0 - pan) / 15.0))),
            static_cast<std::int32_t>(std::lround(unity * std::sqrt(pan / 15.0))),
        };
    }
    return table;
}

}  // namespace

std::int32_t VolumeGain(std::uint16_t volume) {
    static const auto table = MakeVolumeTable();
    // The mask keeps the index inside the table whatever the upper bits hold.
    return table[volume & 0xFFF];
}

PanGains PanGain(std::uint8_t pan) {
    static const auto table = MakePanTable();
    return table[pan & 0x0F];
}

}  // namespace machine
