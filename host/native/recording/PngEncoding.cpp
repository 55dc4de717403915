#include "host/native/recording/PngEncoding.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

namespace host {

namespace {

constexpr std::size_t kMaxPaletteColours = 256;

// The picture's colours in order of first appearance, or nothing when there
// are more than a palette holds.
std::vector<std::uint32_t> PaletteOf(std::span<const std::uint32_t> pixels) {
    std::vector<std::uint32_t> colours;
    std::uint32_t previous = ~0u;
    for (const std::uint32_t pixel : pixels) {
        if (pixel == previous) continue;
        previous = pixel;
        if (std::ranges::find(colours, pixel) != colours.end()) continue;
        if (colours.size() == kMaxPaletteColours) return {};
        colours.push_back(pixel);
    }
    return colours;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// One row, packed as the chosen format wants it.
void PackRow(std::span<const std::uint32_t> row, const std::vector<std::uint32_t>& palette, int bitDepth,
             std::vector<std::uint8_t>& packed) {
    packed.assign(packed.size(), 0);
    std::uint32_t lastColour = ~0u;
    std::uint8_t lastIndex = 0;
    for (std::size_t x = 0; x < row.size(); ++x) {
        const std::uint32_t pixel = row[x];
        if (palette.empty()) {
            packed[3 * x] = static_cast<std::uint8_t>(pixel >> 16);
            packed[3 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
            packed[3 * x + 2] = static_cast<std::uint8_t>(pixel);
            continue;
        }
        if (pixel != lastColour) {
            lastColour = pixel;
            lastIndex = static_cast<std::uint8_t>(std::ranges::find(palette, pixel) - palette.begin());
        }
        if (bitDepth == 8) packed[x] = lastIndex;
        else packed[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? lastIndex << 4 : lastIndex);
    }
}

// What libpng works from, all made before it starts, so its jump back on an
// error skips no destructor.
struct PngJob {
    int width;
    int height;
    int bitDepth;
    std::span<const std::uint32_t> pixels;
    std::vector<std::uint32_t> palette;
    std::vector<png_color> entries;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> file;
};

// Runs libpng over the job; false when it reported an error.
bool Compress(png_structp png, png_infop info, PngJob& job) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &job.file, AppendToVector, nullptr);
    // Flat-coloured pictures: the fastest compression loses little here.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, job.palette.empty() ? PNG_FILTER_SUB : PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height), job.bitDepth,
                 job.palette.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!job.entries.empty()) png_set_PLTE(png, info, job.entries.data(), static_cast<int>(job.entries.size()));
    png_write_info(png, info);
    const std::size_t w = static_cast<std::size_t>(job.width);
    for (int y = 0; y < job.height; ++y) {
        PackRow(job.pixels.subspan(static_cast<std::size_t>(y) * w, w), job.palette, job.bitDepth, job.row);
        png_write_row(png, job.row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint32_t> pixels) {
    PngJob job{width, height, 8, pixels, PaletteOf(pixels), {}, {}, {}};
    if (!job.palette.empty() && job.palette.size() <= 16) job.bitDepth = 4;
    for (const std::uint32_t colour : job.palette)
        job.entries.push_back(
            {static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8), static_cast<png_byte>(colour)});
    const std::size_t w = static_cast<std::size_t>(width);
    job.row.resize(job.palette.empty() ? 3 * w : job.bitDepth == 8 ? w : (w + 1) / 2);
    job.file.reserve(64 * 1024);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool done = info && Compress(png, info, job);
    png_destroy_write_struct(&png, &info);
    if (!done) throw std::runtime_error("PNG encoding failed");
    return std::move(job.file);
}

}  // namespace host
