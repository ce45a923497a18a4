// demo_images OUT_FOLDER: writes the demo game's pictures (drawn by code) as PNG files.
#include <cstdio>

#include "data/png_decoder.hpp"
#include "demo_images/pictures.hpp"
#include "platform/posix/posix_file_system.hpp"

// Exits with 2 on wrong usage and 1 at the first picture that cannot be encoded or written,
// leaving the files written before it; otherwise 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_images OUT_FOLDER\n");
        return 2;
    }
    qalen::platform::PosixFileSystem fs;
    const qalen::HostPath folder(argv[1]);
    for (const demo_images::Picture& picture : demo_images::demoPictures()) {
        qalen::Bytes png;
        // Each row is width × 4 bytes, since every pixel is one 32-bit word.
        const bool encoded = qalen::data::encodePngWithLibpng(
            reinterpret_cast<const std::uint8_t*>(picture.pixels.data()), picture.width, picture.height,
            static_cast<std::size_t>(picture.width) * 4, picture.hasAlpha, 9, png);
        if (!encoded ||
            fs.writeFileAtomic(folder / (picture.name + ".png"), png) != qalen::platform::FsError::None) {
            std::fprintf(stderr, "demo_images: could not write %s.png into %s\n", picture.name.c_str(),
                         argv[1]);
            return 1;
        }
    }
    return 0;
}
