// Screenshots: a window's picture as a PNG file image (8-bit RGB; the alpha byte of the picture is not shown
// on screen, so it is left out).
#pragma once

#include <string>

#include "base/byte_reader.hpp"
#include "platform/display.hpp"
#include "platform/file_system.hpp"

namespace qalen {

// Encodes the picture; false with `error` set when it is empty or libpng fails.
bool encodeScreenshotPng(const platform::BgraImage& image, Bytes& png, std::string& error);

// Saves what window `index` shows as a PNG file at `path` (atomically). False with `error` set on failure.
bool saveScreenshot(const platform::Display& display, int index, platform::FileSystem& fileSystem,
                    const HostPath& path, std::string& error);

}  // namespace qalen
