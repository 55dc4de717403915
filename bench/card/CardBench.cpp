// The GF1 card's cost on the host.
//   bench_card --benchmark_filter=Mix    "realtime" = machine seconds mixed per host second
//                                        (target: at least 200 with 32 voices, one core)
//   bench_card --benchmark_filter=Heard  the same with the listener's mix beside the card's: every
//                                        voice heard (the same blocks), or one alone (a mix of its own)
//   bench_card --benchmark_filter=Port   items/s = port accesses per host second through the
//                                        platform primitives, trace off (target: 50 million)
//   bench_card --benchmark_filter=Desc   the voices described for a frame's state, as --state asks
//                                        at every frame: two of 16 playing, unheard
#include <benchmark/benchmark.h>

#include <optional>

#include "machine/Gf1Card.h"
#include "machine/Machine.h"
#include "machine/MachineState.h"
#include "machine/RamDisk.h"
#include "platform/MachineBinding.h"
#include "platform/Ports.h"
#include "tests/card/CardPorts.h"

namespace {

using machine::Gf1Card;
using machine::MachineTime;

constexpr std::uint16_t kBase = 0x220;
constexpr std::uint32_t kSampleBytes = 20000;

// A noisy sample at address 1, looped by `voices` of `activeVoices` voices at
// 8200 Hz, panned apart, programmed through the card's ports.
void PlayLoops(Gf1Card& card, int activeVoices, int voices) {
    card_test::CardPorts ports{card};
    ports.write8(0x4C, 3);
    ports.write8(0x0E, static_cast<std::uint8_t>(0xC0 | (activeVoices - 1)));
    std::uint32_t noise = 12345;
    for (std::uint32_t a = 1; a <= kSampleBytes; ++a) {
        noise = noise * 1103515245 + 12345;
        ports.write16(0x43, static_cast<std::uint16_t>(a));
        ports.write8(0x44, static_cast<std::uint8_t>(a >> 16));
        card.write8(0x107, static_cast<std::uint8_t>(noise >> 24), 0);
    }
    for (int voice = 0; voice < voices; ++voice) {
        ports.selectVoice(static_cast<std::uint8_t>(voice));
        ports.address(0x0A, 1 + static_cast<std::uint32_t>(voice) * 37);
        ports.address(0x02, 1);
        ports.address(0x04, kSampleBytes);
        ports.write16(0x01, static_cast<std::uint16_t>(8200 * 1024 / (617400 / activeVoices)));
        ports.write16(0x09, 0xEFF << 4);
        ports.write8(0x0C, static_cast<std::uint8_t>(voice % 16));
        ports.write8(0x00, 0x08);
    }
}

// `heardVoices`: the voices the listener's mix holds; none: no listener.
void MixLoops(benchmark::State& state, int activeVoices, int voices,
              std::optional<std::uint32_t> heardVoices = std::nullopt) {
    machine::AudioSink discard, listener;
    Gf1Card card(&discard, 1024, heardVoices ? &listener : nullptr);
    if (heardVoices) card.hearVoices(*heardVoices);
    PlayLoops(card, activeVoices, voices);
    MachineTime now = 0;
    for (auto _ : state) {
        now += machine::kSecond;
        card.catchUp(now);
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void MixThirtyTwoVoices(benchmark::State& state) { MixLoops(state, 32, 32); }
// The intro's load: two voices of 16 active.
void MixTwoOfSixteenVoices(benchmark::State& state) { MixLoops(state, 16, 2); }
void MixTwoOfSixteenVoicesEveryOneHeard(benchmark::State& state) { MixLoops(state, 16, 2, Gf1Card::kEveryVoice); }
void MixTwoOfSixteenVoicesOneHeardAlone(benchmark::State& state) { MixLoops(state, 16, 2, 0b10); }
void MixThirtyTwoVoicesOneHeardAlone(benchmark::State& state) { MixLoops(state, 32, 32, 0b10); }

// Register select and a read of the data port, over and over, on the default
// profile's clock while two voices play: the mixing the accesses trigger is
// included. Unheard, as in a headless run that writes no sound, the card
// only moves its voices on, and the 14 of 16 that stand still cost nothing.
void PortAccesses(benchmark::State& state, bool heard) {
    machine::RamDisk disk;
    machine::AudioSink discard;
    machine::Machine m(machine::MachineConfig{}, disk, {.audio = heard ? &discard : nullptr});
    platform::MachineBinding binding(m);
    PlayLoops(*m.card(), 16, 2);
    std::uint8_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            platform::PortOut8(kBase + 0x103, 0x8D);
            sum = static_cast<std::uint8_t>(sum + platform::PortIn8(kBase + 0x105));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 128);
}
void PortAccessThroughThePlatform(benchmark::State& state) { PortAccesses(state, true); }
void PortAccessUnheard(benchmark::State& state) { PortAccesses(state, false); }

// A frame's description at each frame's moment (70 a second), the two
// playing voices moving on between them and the 30 others standing still.
void DescribeVoicesEveryFrame(benchmark::State& state) {
    Gf1Card card(nullptr, 1024);
    PlayLoops(card, 16, 2);
    machine::CardState described;
    MachineTime now = 0;
    for (auto _ : state) {
        now += machine::kSecond / 70;
        card.describeAt(now, described);
        benchmark::DoNotOptimize(described.voices.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(MixThirtyTwoVoices)->Unit(benchmark::kMillisecond);
BENCHMARK(MixTwoOfSixteenVoices)->Unit(benchmark::kMillisecond);
BENCHMARK(MixTwoOfSixteenVoicesEveryOneHeard)->Unit(benchmark::kMillisecond);
BENCHMARK(MixTwoOfSixteenVoicesOneHeardAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(MixThirtyTwoVoicesOneHeardAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(PortAccessThroughThePlatform);
BENCHMARK(PortAccessUnheard);
BENCHMARK(DescribeVoicesEveryFrame);

}  // namespace
