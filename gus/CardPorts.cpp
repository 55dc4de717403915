/*
 * Routes register access to the card at GusBase or, while that is 0, to PortSkip, which stands in
 * for the access. The base is read afresh on every call, so a probe redirects all four functions
 * just by changing GusBase.
 */
#include "gus/Registers.h"
#include "platform/Ports.h"

namespace gus {
namespace {

constexpr std::uint8_t kEmptyBus8 = 0xFF;
constexpr std::uint16_t kEmptyBus16 = 0xFFFF;

bool CardPresent() { return GusBase != 0; }

std::uint16_t PortOf(CardPort port) { return static_cast<std::uint16_t>(GusBase + static_cast<std::uint16_t>(port)); }

}  // namespace

void CardOut8(CardPort port, std::uint8_t value) {
    if (CardPresent())
        platform::PortOut8(PortOf(port), value);
    else
        platform::PortSkip();
}

void CardOut16(CardPort port, std::uint16_t value) {
    if (CardPresent())
        platform::PortOut16(PortOf(port), value);
    else
        platform::PortSkip();
}

std::uint8_t CardIn8(CardPort port) {
    if (CardPresent()) return platform::PortIn8(PortOf(port));
    platform::PortSkip();
    return kEmptyBus8;
}

std::uint16_t CardIn16(CardPort port) {
    if (CardPresent()) return platform::PortIn16(PortOf(port));
    platform::PortSkip();
    return kEmptyBus16;
}

// The delay port is not the card's, so the delay takes place with or without one.
void GusDelay() {
    // The values read are dropped; the reads themselves make the delay.
    for (int read = 0; read < kDelayReads; ++read) platform::PortIn8(kDelayPort);
}

}  // namespace gus
