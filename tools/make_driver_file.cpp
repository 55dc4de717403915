// Writes the graphics driver file EGAVGA.BGI: make_driver_file <output path>.
#include <cstdio>
#include <fstream>

#include "graphics/DriverFile.h"

// Encodes the standard VGA driver fully in memory before replacing the output file; exits 2 on
// wrong usage, 1 when writing fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_driver_file <output path>\n");
        return 2;
    }
    const std::vector<std::uint8_t> bytes = graphics::EncodeDriverFile(graphics::StandardVgaDriver());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Stream errors stick, so this one test also catches a failed open or write; flushing first
    // brings out errors still hidden by buffering.
    if (!out.flush()) {
        std::fprintf(stderr, "make_driver_file: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
