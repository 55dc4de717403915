// Card memory writes through the platform's port primitives, the trace off,
// against the simulated card: the cost of loading a sample byte by byte.
#include <benchmark/benchmark.h>

#include "gus/Gus.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "platform/MachineBinding.h"

namespace {

constexpr int kPortAccessesPerPoke = 5;
constexpr gus::CardAddress kMebibyte = 1024 * 1024;

// A machine with the simulated card at 0x220, bound to the program and detected.
class CardOnMachine {
public:
    explicit CardOnMachine(const char* profile) : machine_(ConfigFor(profile), drive_, {}), binding_(machine_) {
        gus::GusSetInitialState();
        gus::GusDetect();
    }

private:
    static machine::MachineConfig ConfigFor(const char* profile) {
        machine::MachineConfig config;
        config.profile = machine::FindSpeedProfile(profile);
        config.cardPort = 0x220;
        config.cardMemoryKiB = 1024;
        return config;
    }

    machine::RamDisk drive_;
    machine::Machine machine_;
    platform::MachineBinding binding_;
};

// One byte per iteration; the rate counter counts port accesses.
void BM_GusPoke(benchmark::State& state, const char* profile) {
    CardOnMachine pc(profile);
    gus::CardAddress address = 1;
    for (auto _ : state) {
        gus::GusPoke(address, static_cast<std::uint8_t>(address));
        address = (address + 1) & 0xFFFFF;
    }
    state.counters["port_accesses"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kPortAccessesPerPoke), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_GusPoke, host_profile, "host");
BENCHMARK_CAPTURE(BM_GusPoke, default_profile, "486");

// A whole 1 MiB sample per iteration, as StartMusic loads it.
void BM_LoadOneMebibyte(benchmark::State& state, const char* profile) {
    CardOnMachine pc(profile);
    for (auto _ : state)
        for (gus::CardAddress address = 0; address < kMebibyte; ++address)
            gus::GusPoke(address, static_cast<std::uint8_t>(address));
}
BENCHMARK_CAPTURE(BM_LoadOneMebibyte, host_profile, "host")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadOneMebibyte, default_profile, "486")->Unit(benchmark::kMillisecond);

}  // namespace
