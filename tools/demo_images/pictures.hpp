// The demo game's pictures, drawn by code: a background, a character with soft edges, a glow and a colour
// panel for the blend-mode row. Each is 32-bit BGRA, rows top-down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo_images {

struct Picture {
    std::string name;  // file name without extension
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
};

std::vector<Picture> demoPictures();

}  // namespace demo_images
