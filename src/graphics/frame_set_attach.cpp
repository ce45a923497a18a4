#include <algorithm>
#include <string>

#include "base/error_codes.hpp"
#include "graphics/frame_set.hpp"
#include "graphics/layer_record.hpp"

namespace qalen::graphics {

FrameSetAttachResult attach_frame_set(const DecodeContext& context, data::DataFiles& files,
                                      LayerRecord& record, std::string_view name) {
    std::string fileName(name);
    std::replace(fileName.begin(), fileName.end(), '/', '\\');
    data::LookupResult found;
    // The lookup reports a missing file, a pack it cannot open and a failed read itself.
    if (files.loadDataFile(found, fileName) != 0) return FrameSetAttachResult::Failed;
    std::unique_ptr<FrameSet> set = open_frame_set(std::move(found.data));
    if (!set) {
        context.errors.report(error_code::kFileUnreadable, {fileName}, true);
        return FrameSetAttachResult::Failed;
    }
    record.frameSet = std::move(set);
    return FrameSetAttachResult::Attached;
}

}  // namespace qalen::graphics
