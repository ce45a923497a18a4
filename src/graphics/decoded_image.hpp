// What a decoder hands back and what it needs to do its work.
//
// A decoder reads a whole file from memory and builds a new picture of its own; the layer takes the picture,
// its size and its has-alpha flag together once decoding succeeded, so a record never claims a size its
// buffer does not hold.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error_report.hpp"
#include "base/message_sink.hpp"
#include "data/support_libraries.hpp"
#include "graphics/gif_frames.hpp"
#include "graphics/pixel_buffer.hpp"
#include "graphics/worker_pool.hpp"

namespace qalen::graphics {

// The loaders' direct messages.
inline constexpr std::string_view kFileCheckErrorText = "File Check Error.";
inline constexpr std::string_view kWebpUnsupportedText = "WebP の読込に対応していません。";

// The no-memory code the image loaders report for a picture the system refuses.
inline constexpr int kImageNoMemoryCode = 100010;

struct DecodedImage {
    PixelBuffer pixels;  // width x height, every pixel written
    bool hasAlpha = false;
    std::unique_ptr<GifFrameTable> gifFrames;  // the frames of a GIF, null for other types
};

// The engine services a decoder reports through and works with.
struct DecodeContext {
    PixelAllocator& allocator;
    ErrorReporter& errors;
    MessageSink& messages;
    WorkerPool& workers;
    const data::SupportLibraries& libraries;
    bool webpAvailable = true;  // whether WebP pictures can be decoded in this build
};

// Shows one of the loaders' direct messages (UTF-8 here); `fileName` fills a "%s" when the text has one.
void show_image_message(const DecodeContext& context, std::string_view utf8Text,
                        std::string_view fileName = {});

}  // namespace qalen::graphics
