/*
 * Turns a row of palette entries into 32-bit pixels and reports, in the same pass, which of the 16
 * entries occur and whether any target pixel changed. A portable loop defines the result; the
 * SSSE3 and AVX2 kernels work in blocks of 16 and 32 pixels and hand the remainder to that loop.
 * The kernels the processor can run are listed once, portable first and widest last, and the
 * fastest is taken from the end of that list.
 */
#include "machine/PaletteRow.h"

#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The target attributes below let single functions use SSSE3 or AVX2 while the rest is built for
// the baseline processor, so these kernels may be called only after a processor check.
#define INTRO_X86_KERNELS 1
#endif

namespace machine {

PaletteRowResult ConvertPaletteRowPortably(const std::uint8_t* entries, const std::uint32_t* colours,
                                           std::uint32_t* target, int width) {
    // Collects one bit per entry: a row holding only entries 3 and 10 ends with 0x0408. A width of
    // 0 leaves it 0 and reports no change.
    std::uint32_t shown = 0;
    std::uint32_t difference = 0;
    for (int x = 0; x < width; ++x) {
        const unsigned entry = entries[x] & 0x0Fu;
        const std::uint32_t colour = colours[entry];
        shown |= 1u << entry;
        // The old pixel must be read before the store below. The OR keeps any differing bit, so
        // one changed pixel marks the whole row without a branch.
        difference |= target[x] ^ colour;
        target[x] = colour;
    }
    return {static_cast<std::uint16_t>(shown), difference != 0};
}

#ifdef INTRO_X86_KERNELS
namespace {

// The 16 colours split into four tables of one byte each (blue, green, red,
// the top byte), so that a byte shuffle looks up 16 entries at once; and the
// bit of each entry, for entries 0-7 and 8-15.
struct ShuffleTables {
    // The kernels read these tables with aligned loads, which fault on an address that is not a
    // multiple of 16.
    alignas(16) std::uint8_t bytes[4][16];
    alignas(16) std::uint8_t lowBits[16];
    alignas(16) std::uint8_t highBits[16];
    explicit ShuffleTables(const std::uint32_t* colours) {
        for (int e = 0; e < 16; ++e) {
            // Colour 0x00112233 puts 0x33 in table 0, 0x22 in table 1, 0x11 in table 2 and 0x00 in
            // table 3, all at position e.
            for (int b = 0; b < 4; ++b) bytes[b][e] = static_cast<std::uint8_t>(colours[e] >> (8 * b));
            // A byte has room for only 8 of the 16 entry bits, hence two tables. Entry 10 gives 0
            // here and 0x04 in highBits.
            lowBits[e] = static_cast<std::uint8_t>(e < 8 ? 1u << e : 0);
            highBits[e] = static_cast<std::uint8_t>(e >= 8 ? 1u << (e - 8) : 0);
        }
    }
};

// The OR of the 16 bytes of `v`.
__attribute__((target("ssse3"))) std::uint8_t OrOfBytes(__m128i v) {
    // Each step folds the upper half of what is left onto the lower: 16 bytes to 8, 4, 2 and 1.
    // Byte 0 then holds the OR of all; the other bytes are leftovers that the cast drops.
    v = _mm_or_si128(v, _mm_srli_si128(v, 8));
    v = _mm_or_si128(v, _mm_srli_si128(v, 4));
    v = _mm_or_si128(v, _mm_srli_si128(v, 2));
    v = _mm_or_si128(v, _mm_srli_si128(v, 1));
    return static_cast<std::uint8_t>(_mm_cvtsi128_si32(v));
}

// The portable loop for the pixels after the last whole block.
PaletteRowResult WithTail(PaletteRowResult blocks, const std::uint8_t* entries, const std::uint32_t* colours,
                          std::uint32_t* target, int done, int width) {
    // When the blocks covered the whole row, the width left is 0 and the tail adds neither entries
    // nor a change.
    const PaletteRowResult tail = ConvertPaletteRowPortably(entries + done, colours, target + done, width - done);
    return {static_cast<std::uint16_t>(blocks.entriesShown | tail.entriesShown), blocks.changed || tail.changed};
}

__attribute__((target("ssse3"))) PaletteRowResult ConvertPaletteRowSsse3(const std::uint8_t* entries,
                                                                         const std::uint32_t* colours,
                                                                         std::uint32_t* target, int width) {
    const ShuffleTables tables(colours);
    // The shuffle yields 0 for an index byte with bit 7 set. Masking first makes 0x85 select entry
    // 5, as in the portable loop.
    const __m128i nibble = _mm_set1_epi8(0x0F);
    __m128i planes[4];
    for (int b = 0; b < 4; ++b) planes[b] = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.bytes[b]));
    const __m128i lowBits = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.lowBits));
    const __m128i highBits = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.highBits));
    __m128i shownLow = _mm_setzero_si128(), shownHigh = _mm_setzero_si128(), difference = _mm_setzero_si128();
    int x = 0;
    // Only whole blocks are read and written, so nothing past the row is touched. A width of 40
    // takes blocks at 0 and 16 and leaves x at 32, with 8 pixels for the tail.
    for (; x + 16 <= width; x += 16) {
        const __m128i index = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + x)), nibble);
        shownLow = _mm_or_si128(shownLow, _mm_shuffle_epi8(lowBits, index));
        shownHigh = _mm_or_si128(shownHigh, _mm_shuffle_epi8(highBits, index));
        const __m128i blue = _mm_shuffle_epi8(planes[0], index), green = _mm_shuffle_epi8(planes[1], index);
        const __m128i red = _mm_shuffle_epi8(planes[2], index), top = _mm_shuffle_epi8(planes[3], index);
        // Two rounds of interleaving rebuild the pixels: bytes pair up as blue-green and red-top,
        // then those pairs join into 32-bit words with blue lowest in memory. The four results
        // hold pixels 0-3, 4-7, 8-11 and 12-15.
        const __m128i blueGreenLow = _mm_unpacklo_epi8(blue, green), blueGreenHigh = _mm_unpackhi_epi8(blue, green);
        const __m128i redTopLow = _mm_unpacklo_epi8(red, top), redTopHigh = _mm_unpackhi_epi8(red, top);
        const __m128i words[4] = {
            _mm_unpacklo_epi16(blueGreenLow, redTopLow), _mm_unpackhi_epi16(blueGreenLow, redTopLow),
            _mm_unpacklo_epi16(blueGreenHigh, redTopHigh), _mm_unpackhi_epi16(blueGreenHigh, redTopHigh)};
        for (int i = 0; i < 4; ++i) {
            auto* out = reinterpret_cast<__m128i*>(target + x + 4 * i);
            // The target is compared before it is overwritten, and needs no alignment.
            difference = _mm_or_si128(difference, _mm_xor_si128(_mm_loadu_si128(out), words[i]));
            _mm_storeu_si128(out, words[i]);
        }
    }
    // The high table's bits stand for entries 8-15, so they move up by 8. For the change flag,
    // each zero byte of the difference compares as 0xFF; a mask of 0xFFFF therefore means every
    // pixel kept its colour.
    const PaletteRowResult blocks{static_cast<std::uint16_t>(OrOfBytes(shownLow) | OrOfBytes(shownHigh) << 8),
                                  _mm_movemask_epi8(_mm_cmpeq_epi8(difference, _mm_setzero_si128())) != 0xFFFF};
    return WithTail(blocks, entries, colours, target, x, width);
}

__attribute__((target("avx2"))) PaletteRowResult ConvertPaletteRowAvx2(const std::uint8_t* entries,
                                                                       const std::uint32_t* colours,
                                                                       std::uint32_t* target, int width) {
    const ShuffleTables tables(colours);
// The 256-bit shuffle looks up each 128-bit lane in that lane's own half of the table, so both
// halves need the same 16 bytes.
#define BOTH_LANES(table) _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)))
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i blueTable = BOTH_LANES(tables.bytes[0]), greenTable = BOTH_LANES(tables.bytes[1]);
    const __m256i redTable = BOTH_LANES(tables.bytes[2]), topTable = BOTH_LANES(tables.bytes[3]);
    const __m256i lowBits = BOTH_LANES(tables.lowBits), highBits = BOTH_LANES(tables.highBits);
#undef BOTH_LANES
    __m256i shownLow = _mm256_setzero_si256(), shownHigh = _mm256_setzero_si256(), difference = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i index =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + x)), nibble);
        shownLow = _mm256_or_si256(shownLow, _mm256_shuffle_epi8(lowBits, index));
        shownHigh = _mm256_or_si256(shownHigh, _mm256_shuffle_epi8(highBits, index));
        const __m256i blue = _mm256_shuffle_epi8(blueTable, index), green = _mm256_shuffle_epi8(greenTable, index);
        const __m256i red = _mm256_shuffle_epi8(redTable, index), top = _mm256_shuffle_epi8(topTable, index);
        const __m256i blueGreenLow = _mm256_unpacklo_epi8(blue, green),
                      blueGreenHigh = _mm256_unpackhi_epi8(blue, green);
        const __m256i redTopLow = _mm256_unpacklo_epi8(red, top), redTopHigh = _mm256_unpackhi_epi8(red, top);
        // Each 128-bit lane holds its own 16 pixels: pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
        const __m256i a = _mm256_unpacklo_epi16(blueGreenLow, redTopLow),
                      b = _mm256_unpackhi_epi16(blueGreenLow, redTopLow);
        const __m256i c = _mm256_unpacklo_epi16(blueGreenHigh, redTopHigh),
                      d = _mm256_unpackhi_epi16(blueGreenHigh, redTopHigh);
        // Puts the lanes back in pixel order: 0x20 joins the low lanes of its two inputs and 0x31
        // the high ones, giving pixels 0-7, 8-15, 16-23 and 24-31. Stored without this, pixels
        // 16-19 would land at 4-7.
        const __m256i words[4] = {_mm256_permute2x128_si256(a, b, 0x20), _mm256_permute2x128_si256(c, d, 0x20),
                                  _mm256_permute2x128_si256(a, b, 0x31), _mm256_permute2x128_si256(c, d, 0x31)};
        for (int i = 0; i < 4; ++i) {
            auto* out = reinterpret_cast<__m256i*>(target + x + 8 * i);
            difference = _mm256_or_si256(difference, _mm256_xor_si256(_mm256_loadu_si256(out), words[i]));
            _mm256_storeu_si256(out, words[i]);
        }
    }
    // Merging the two lanes leaves 16 bytes, which the 128-bit fold can finish.
    const __m128i low = _mm_or_si128(_mm256_castsi256_si128(shownLow), _mm256_extracti128_si256(shownLow, 1));
    const __m128i high = _mm_or_si128(_mm256_castsi256_si128(shownHigh), _mm256_extracti128_si256(shownHigh, 1));
    // The test gives 1 only when all 256 difference bits are zero, hence the negation.
    const PaletteRowResult blocks{static_cast<std::uint16_t>(OrOfBytes(low) | OrOfBytes(high) << 8),
                                  !_mm256_testz_si256(difference, difference)};
    return WithTail(blocks, entries, colours, target, x, width);
}

}  // namespace
#endif

std::span<const NamedPaletteRowKernel> UsablePaletteRowKernels() {
    // Built on the first call and not altered afterwards, so the returned span stays valid for the
    // rest of the program.
    static const std::vector<NamedPaletteRowKernel> kernels = [] {
        std::vector<NamedPaletteRowKernel> usable{{"portable", ConvertPaletteRowPortably}};
#ifdef INTRO_X86_KERNELS
        // The order of these additions matters: FastestPaletteRowKernel() takes the last one
        // without measuring anything.
        if (__builtin_cpu_supports("ssse3")) usable.push_back({"ssse3", ConvertPaletteRowSsse3});
        if (__builtin_cpu_supports("avx2")) usable.push_back({"avx2", ConvertPaletteRowAvx2});
#endif
        return usable;
    }();
    return kernels;
}

PaletteRowKernel FastestPaletteRowKernel() {
    // The portable kernel is listed on every processor, so back() always has an element.
    static const PaletteRowKernel fastest = UsablePaletteRowKernels().back().kernel;
    return fastest;
}

}  // namespace machine
