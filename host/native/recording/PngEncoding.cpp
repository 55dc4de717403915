#include "host/native/recording/PngEncoding.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

namespace {

constexpr std::size_t kMaxPaletteColours = 256;

// Whether the 8 pixels at `pixels` all have `colour`; written without
// branches so the compiler compares them all at once.
bool EightAre(const std::uint32_t* pixels, std::uint32_t colour) {
    std::uint32_t difference = 0;
    for (int i = 0; i < 8; ++i) difference |= pixels[i] ^ colour;
    return difference == 0;
}

// The picture as indices into its colours, which are numbered in order of
// first appearance; false when there are more than a palette holds. Runs of
// one colour, most of every frame, go eight pixels at a time.
bool IndexPicture(std::span<const std::uint32_t> pixels, std::vector<std::uint32_t>& palette,
                  std::vector<std::uint8_t>& indices) {
    indices.resize(pixels.size());
    if (pixels.empty()) return true;
    palette.assign(1, pixels[0]);
    std::uint32_t lastColour = pixels[0];
    std::uint8_t lastIndex = 0;
    const std::size_t count = pixels.size();
    for (std::size_t i = 0; i < count;) {
        if (i + 8 <= count && EightAre(&pixels[i], lastColour)) {
            std::fill_n(&indices[i], 8, lastIndex);
            i += 8;
            continue;
        }
        const std::uint32_t pixel = pixels[i];
        if (pixel != lastColour) {
            const auto index = static_cast<std::size_t>(std::ranges::find(palette, pixel) - palette.begin());
            if (index == palette.size()) {
                if (palette.size() == kMaxPaletteColours) return false;
                palette.push_back(pixel);
            }
            lastColour = pixel;
            lastIndex = static_cast<std::uint8_t>(index);
        }
        indices[i++] = lastIndex;
    }
    return true;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// One row as the chosen format wants it: RGB bytes, or its indices, two to a byte at 4 bits.
const std::uint8_t* PackRow(std::span<const std::uint32_t> row, std::span<const std::uint8_t> indices, bool rgb,
                            int bitDepth, std::vector<std::uint8_t>& packed) {
    if (rgb) {
        for (std::size_t x = 0; x < row.size(); ++x) {
            packed[3 * x] = static_cast<std::uint8_t>(row[x] >> 16);
            packed[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
            packed[3 * x + 2] = static_cast<std::uint8_t>(row[x]);
        }
        return packed.data();
    }
    if (bitDepth == 8) return indices.data();
    const std::size_t pairs = indices.size() / 2;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen pairs at a time: each 16-bit lane holds a pair, the first index in its low byte.
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    for (; i + 16 <= pairs; i += 16) {
        const auto pack = [&](std::size_t at) {
            const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&indices[2 * at]));
            return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lanes, lowBytes), 4), _mm_srli_epi16(lanes, 8));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&packed[i]), _mm_packus_epi16(pack(i), pack(i + 8)));
    }
#endif
    for (; i < pairs; ++i) packed[i] = static_cast<std::uint8_t>(indices[2 * i] << 4 | indices[2 * i + 1]);
    if (indices.size() % 2) packed[pairs] = static_cast<std::uint8_t>(indices.back() << 4);
    return packed.data();
}

// What libpng works from, all made before it starts, so its jump back on an
// error skips no destructor.
struct PngJob {
    int width;
    int height;
    int bitDepth;
    std::span<const std::uint32_t> pixels;
    std::vector<std::uint32_t> palette;  // empty: an RGB picture
    std::vector<std::uint8_t> indices;   // into the palette, one a pixel
    std::vector<png_color> entries;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> file;
};

// libpng's errors end the frame (EncodePng throws) without a word of libpng's own.
[[noreturn]] void EndQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Runs libpng over the job; false when it reported an error.
bool Compress(png_structp png, png_infop info, PngJob& job) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &job.file, AppendToVector, nullptr);
    // Flat-coloured pictures: the fastest compression loses little here.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, job.palette.empty() ? PNG_FILTER_SUB : PNG_FILTER_NONE);
    // The indices come from the palette itself: libpng's check of every one
    // of them, byte by byte, would cost more than their compression.
    png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height), job.bitDepth,
                 job.palette.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!job.entries.empty()) png_set_PLTE(png, info, job.entries.data(), static_cast<int>(job.entries.size()));
    png_write_info(png, info);
    const std::size_t w = static_cast<std::size_t>(job.width);
    for (int y = 0; y < job.height; ++y) {
        const std::size_t first = static_cast<std::size_t>(y) * w;
        const std::uint8_t* row =
            PackRow(job.pixels.subspan(first, w),
                    std::span(job.indices).subspan(job.palette.empty() ? 0 : first, job.palette.empty() ? 0 : w),
                    job.palette.empty(), job.bitDepth, job.row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint32_t> pixels) {
    PngJob job{width, height, 8, pixels, {}, {}, {}, {}, {}};
    if (!IndexPicture(pixels, job.palette, job.indices)) job.palette.clear();
    if (!job.palette.empty() && job.palette.size() <= 16) job.bitDepth = 4;
    for (const std::uint32_t colour : job.palette)
        job.entries.push_back(
            {static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8), static_cast<png_byte>(colour)});
    const std::size_t w = static_cast<std::size_t>(width);
    job.row.resize(job.palette.empty() ? 3 * w : job.bitDepth == 8 ? w : (w + 1) / 2);
    job.file.reserve(64 * 1024);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, EndQuietly, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool done = info && Compress(png, info, job);
    png_destroy_write_struct(&png, &info);
    // The pixels and settings are always valid: libpng fails only for want of memory.
    if (!done) throw std::bad_alloc();
    return std::move(job.file);
}

}  // namespace host
