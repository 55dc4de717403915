#pragma once
// One row of palette entries turned into colours through the 16 colours the
// entries stand for, as the beam reads it: the colours are written over the
// row's previous ones, and the caller learns which entries the row shows and
// whether any colour changed. Kernels for SSSE3 and AVX2 are chosen by what
// the processor offers when the program starts; elsewhere (other processors,
// WebAssembly) a portable loop does the work.

#include <cstdint>
#include <span>

namespace machine {

struct PaletteRowResult {
    std::uint16_t entriesShown = 0;  // bit e set when some pixel shows entry e
    bool changed = false;            // some colour differs from what was there
};

// Converts `entries` (only their low four bits count) through `colours` into
// `target`, which holds the row's previous colours.
using PaletteRowKernel = PaletteRowResult (*)(const std::uint8_t* entries, const std::uint32_t* colours,
                                              std::uint32_t* target, int width);

struct NamedPaletteRowKernel {
    const char* name;
    PaletteRowKernel kernel;
};

// The portable kernel.
PaletteRowResult ConvertPaletteRowPortably(const std::uint8_t* entries, const std::uint32_t* colours,
                                           std::uint32_t* target, int width);
// Every kernel this processor can run, the portable one first.
std::span<const NamedPaletteRowKernel> UsablePaletteRowKernels();
// The fastest of them.
PaletteRowKernel FastestPaletteRowKernel();

}  // namespace machine
