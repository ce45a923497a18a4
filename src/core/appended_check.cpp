/*
 * Opens the running executable, finds where its ELF image ends and reads the block after it. A
 * block found marks the process as carrying an appended pack, with its start, and sets the
 * screen-saver mode.
 */
#include "core/appended_check.hpp"

#include <memory>

#include "core/engine.hpp"
#include "data/executable_image.hpp"

namespace qalen {

AppendedCheck checkAppendedData(Engine& engine) {
    std::unique_ptr<platform::ReadableFile> file;
    // An executable that cannot be opened counts as having nothing appended, not as a failure.
    if (engine.platform.fileSystem->openRead(engine.process.executablePath, file) !=
            platform::FsError::None ||
        !file)
        return AppendedCheck::NothingAppended;
    const data::ImageReader read = [&](std::uint64_t offset, void* out, std::size_t count) {
        return file->readAt(offset, out, count) == platform::FsError::None;
    };
    const std::uint64_t fileSize = file->size();
    const auto imageSize = data::elfImageSize(read, fileSize);
    // Without the image size there is no way to tell where appended data would begin.
    if (!imageSize) return AppendedCheck::ImageSizeUnknown;
    const auto block = data::readAppendedBlock(read, fileSize, *imageSize);
    if (!block) return AppendedCheck::NothingAppended;
    engine.process.appendedPack = true;
    engine.process.appendedPackStart = block->packStart;
    engine.globals.screenSaverMode = block->screenSaver ? 1 : 0;
    return AppendedCheck::PackAppended;
}

}  // namespace qalen
