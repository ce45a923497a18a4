// The appended-data check of process entry: is a game appended to the running executable?
#pragma once

#include <cstdint>

namespace qalen {

class Engine;

enum class AppendedCheck {
    NothingAppended,   // the executable ends with its own image (or cannot be read: nothing can be appended)
    PackAppended,      // a "QVER" block names a pack image inside the executable
    ImageSizeUnknown,  // the executable's own size cannot be told: start-up stops with "FS"
};

// Fills engine.process (appendedPack, appendedPackStart) and the screen-saver flag from the block.
AppendedCheck checkAppendedData(Engine& engine);

}  // namespace qalen
