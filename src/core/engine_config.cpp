/*
 * Checks a compiled configuration image and copies it into EngineConfig. The checks run in order:
 * header completeness, screen size and frame-thread mode, title length, then full completeness. A
 * problem is reported at most once as a bad configuration, although a title that is too long is
 * reported in addition. Values are first written to a copy, so the caller's configuration changes
 * only on success.
 */
#include "core/engine_config.hpp"

#include "base/error_codes.hpp"
#include "base/error_report.hpp"
#include "script/compiled_set_files.hpp"

namespace qalen {
namespace {

constexpr std::size_t kMaxTitleBytes = 128;

std::uint8_t lowByte(std::uint32_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

std::int32_t gpuTextureSizeFor(std::int32_t size) {
    // For example, 800 gives 1024, 2048 gives 2048, 3000 gives 4096, and zero or a negative size
    // gives 256.
    for (std::int32_t candidate : {256, 512, 1024, 2048})
        if (candidate >= size) return candidate;
    return 4096;
}

int loadEngineConfiguration(ByteSpan image, std::int32_t desktopWidth, std::int32_t desktopHeight,
                            EngineConfig& config, ErrorReporter& errors) {
    const FileReading<ConfigFile> reading = readConfigFile(image);
    // A file too short for its own fields is invalid content, not something to read past.
    if (!reading.headerComplete) {
        errors.report(error_code::kBadConfiguration, {}, true);
        return 1;
    }
    const ConfigFile& file = reading.file;
    const std::int32_t width = file.width;
    const std::int32_t height = file.height;
    // Only the pair 0 x 0 means the desktop size. A single zero, such as 0 x 600, fails because 0
    // is below 128.
    const bool badSize =
        !(width == 0 && height == 0) && (width < 128 || width > 8192 || height < 16 || height > 8192);
    const bool badFrameThread = file.frameThread > 1;
    bool valid = true;
    if (badSize || badFrameThread) {
        errors.report(error_code::kBadConfiguration, {}, true);
        valid = false;
    }

    // Uses the stored title length when the file has one, otherwise the length of the title text.
    const std::size_t titleLength = file.titleLength.value_or(file.title.size());
    if (titleLength > kMaxTitleBytes) {
        errors.report(error_code::kTitleTooLong, {}, true);
        return 1;
    }
    if (!reading.complete) {
        // When the size or mode check has already reported, the short file is not reported a
        // second time.
        if (valid) errors.report(error_code::kBadConfiguration, {}, true);
        return 1;
    }
    if (!valid) return 1;

    // Starting from the current config keeps any GPU texture sizes already set, and on failure the
    // caller's config is left untouched.
    EngineConfig read = config;
    // The title is used as a C string: it ends at its first NUL. An empty title becomes a single space.
    read.title = file.title;
    // For example, a title "AB\0C" becomes "AB".
    if (std::size_t nul = read.title.find('\0'); nul != std::string::npos) read.title.resize(nul);
    if (read.title.empty()) read.title.push_back(' ');

    read.screenWidth = width == 0 ? desktopWidth : width;
    read.screenHeight = height == 0 ? desktopHeight : height;
    read.showAtFirstFrame = lowByte(file.showAtFirstFrame);
    for (std::size_t i = 0; i < read.imageFormatOrder.size(); ++i)
        read.imageFormatOrder[i] = file.imageOrder[i];
    for (std::size_t i = 0; i < read.soundFormatOrder.size(); ++i)
        read.soundFormatOrder[i] = file.soundOrder[i];
    read.frameThreadMode = lowByte(file.frameThread);
    read.developmentMode = lowByte(file.development);
    read.sound = lowByte(file.sound);
    read.resizableFrame = lowByte(file.resizable);
    read.framedWindow = lowByte(file.framed);
    read.reserved60 = lowByte(file.reserved60);
    read.folderFirstInDevelopment = lowByte(file.folderFirstDevelopment);
    read.folderFirstInRelease = lowByte(file.folderFirstRelease);
    // Only a size still at 0 is derived from the screen: a 1280-wide screen gets 2048.
    if (read.gpuTextureWidth == 0) read.gpuTextureWidth = gpuTextureSizeFor(read.screenWidth);
    if (read.gpuTextureHeight == 0) read.gpuTextureHeight = gpuTextureSizeFor(read.screenHeight);
    config = std::move(read);
    return 0;
}

}  // namespace qalen
