#include "core/engine_config.hpp"

#include "base/error_codes.hpp"
#include "base/error_report.hpp"

namespace qalen {
namespace {

constexpr std::size_t kTitleOffset = 78;
constexpr std::size_t kMaxTitleBytes = 128;

std::uint8_t lowByte(std::uint32_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

std::uint32_t u32At(ByteSpan image, std::size_t offset) {
    ByteReader reader(image);
    std::uint32_t value = 0;
    reader.seek(offset);
    reader.u32(value);
    return value;
}

}  // namespace

std::int32_t gpuTextureSizeFor(std::int32_t size) {
    for (std::int32_t candidate : {256, 512, 1024, 2048})
        if (candidate >= size) return candidate;
    return 4096;
}

int loadEngineConfiguration(ByteSpan image, std::int32_t desktopWidth, std::int32_t desktopHeight,
                            EngineConfig& config, ErrorReporter& errors) {
    // A file too short for its own fields is invalid content, not something to read past.
    if (image.size() < kTitleOffset) {
        errors.report(error_code::kBadConfiguration, {}, true);
        return 1;
    }
    EngineConfig read = config;
    auto width = static_cast<std::int32_t>(u32At(image, 16));
    auto height = static_cast<std::int32_t>(u32At(image, 20));
    std::uint32_t frameThreadMode = u32At(image, 40);

    bool badSize =
        !(width == 0 && height == 0) && (width < 128 || width > 8192 || height < 16 || height > 8192);
    bool badFrameThread = frameThreadMode > 1;
    bool valid = true;
    if (badSize || badFrameThread) {
        errors.report(error_code::kBadConfiguration, {}, true);
        valid = false;
    }

    ByteReader reader(image);
    reader.seek(76);
    std::uint16_t titleLength = *reader.u16();
    if (titleLength > kMaxTitleBytes) {
        errors.report(error_code::kTitleTooLong, {}, true);
        return 1;
    }
    if (!reader.text(read.title, titleLength)) {
        if (valid) errors.report(error_code::kBadConfiguration, {}, true);
        return 1;
    }
    if (!valid) return 1;

    // The title is used as a C string: it ends at its first NUL. An empty title becomes a single space.
    if (std::size_t nul = read.title.find('\0'); nul != std::string::npos) read.title.resize(nul);
    if (read.title.empty()) read.title.push_back(' ');

    read.screenWidth = width == 0 ? desktopWidth : width;
    read.screenHeight = height == 0 ? desktopHeight : height;
    read.showAtFirstFrame = lowByte(u32At(image, 24));
    for (std::size_t i = 0; i < read.imageFormatOrder.size(); ++i) read.imageFormatOrder[i] = image[28 + i];
    for (std::size_t i = 0; i < read.soundFormatOrder.size(); ++i) read.soundFormatOrder[i] = image[36 + i];
    read.frameThreadMode = lowByte(frameThreadMode);
    read.developmentMode = lowByte(u32At(image, 44));
    read.sound = lowByte(u32At(image, 48));
    read.resizableFrame = lowByte(u32At(image, 52));
    read.framedWindow = lowByte(u32At(image, 56));
    read.reserved60 = lowByte(u32At(image, 60));
    read.folderFirstInDevelopment = lowByte(u32At(image, 64));
    read.folderFirstInRelease = lowByte(u32At(image, 68));
    if (read.gpuTextureWidth == 0) read.gpuTextureWidth = gpuTextureSizeFor(read.screenWidth);
    if (read.gpuTextureHeight == 0) read.gpuTextureHeight = gpuTextureSizeFor(read.screenHeight);
    config = std::move(read);
    return 0;
}

}  // namespace qalen
