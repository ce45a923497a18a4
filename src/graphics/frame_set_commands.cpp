// The frame set commands: attach a frame set file to an image layer and show a frame (109), detach it (110),
// read its frame count or header values (111).
#include "base/error_codes.hpp"
#include "data/data_files.hpp"
#include "graphics/dirty_regions.hpp"
#include "graphics/frame_set.hpp"
#include "graphics/layer_commands.hpp"
#include "graphics/layer_service.hpp"
#include "objects/object_path.hpp"
#include "script/command_rows.hpp"
#include "script/result_store.hpp"
#include "script/script_machine.hpp"

namespace qalen::graphics {

namespace {

// The image layer the command names, or null after reporting (a path error, or 101250 for no such layer).
ObjectNode* namedImageLayer(ScriptMachine& m, std::string_view command) {
    // Missing layer and number arguments give an empty name, left for parse_layer_path to reject.
    const std::string name =
        m.args.numberedName(argumentId(command, "layer"), argumentId(command, "number")).value_or("");
    std::string path;
    // The parser reports its own errors through m.errors, so here the command only returns null.
    if (parse_layer_path(path, name, "W0", false, m.errors) == PathKind::Invalid) return nullptr;
    ObjectNode* node = m.services.get<LayerService>().tree().find_node(path, false);
    // A node without a layer record counts as not found as well.
    if (node == nullptr || layer_of(*node) == nullptr) {
        m.fail(error_code::kNotFound, {m.currentCommandName(), path});
        return nullptr;
    }
    return node;
}

// Bundles the allocator, error sink, messages, workers and support libraries that the decoders
// need, built anew for each command.
DecodeContext decodeContext(ScriptMachine& m, LayerService& layers) {
    return {layers.allocator(), m.errors, layers.messages(), layers.workers(),
            m.services.get<data::SupportLibraries>()};
}

int commandFrameSet(ScriptMachine& m) {
    // An argument error stops the command before any layer is looked up.
    if (prepareArguments(m) != 0) return -1;
    ObjectNode* node = namedImageLayer(m, "frameset");
    if (node == nullptr) return -1;
    LayerService& layers = m.services.get<LayerService>();
    LayerRecord& record = *layer_of(*node);
    const DecodeContext context = decodeContext(m, layers);
    const std::optional<std::string> file = m.args.textOf(argumentId("frameset", "file"));
    // Without a file argument the layer keeps its current set; a failed attach returns before any
    // frame is shown.
    if (file && attach_frame_set(context, m.services.get<data::DataFiles>(), record, *file) ==
                    FrameSetAttachResult::Failed)
        return -1;
    // Without a frame argument the command only attaches, and nothing is marked dirty.
    if (const std::uint8_t id = argumentId("frameset", "frame"); m.args.has(id)) {
        // The frame may have another size than the picture it replaces: both areas are repainted.
        mark_layer_dirty(*node);
        const FrameShowResult shown =
            show_frame(context, record, m.args.integer(m.args.position(id)), file.value_or(std::string()));
        // Marked even when the result is NoFrames or Failed; marking too much never changes the
        // picture.
        mark_layer_dirty(*node);
        if (shown == FrameShowResult::Failed) return -1;
    }
    return 0;
}

int commandFrameSetRelease(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ObjectNode* node = namedImageLayer(m, "framesetrelease");
    if (node == nullptr) return -1;
    // Only the set is dropped: the pixels of the frame last shown stay, and later show_frame calls
    // return NoFrames.
    layer_of(*node)->frameSet.reset();
    return 0;
}

int commandFrameSetInfo(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    ObjectNode* node = namedImageLayer(m, "framesetinfo");
    if (node == nullptr) return -1;
    constexpr std::uint8_t kResult = argumentId("framesetinfo", "result");
    const std::pair<std::string_view, FrameSetValue> selectors[] = {{"count", FrameSetValue::FrameCount},
                                                                    {"value1", FrameSetValue::Value1},
                                                                    {"value2", FrameSetValue::Value2},
                                                                    {"value3", FrameSetValue::Value3}};
    // The first selector present wins, in the order count, value1, value2, value3; with count and
    // value2 both given, the count is answered.
    for (const auto& [name, value] : selectors) {
        if (!m.args.has(argumentId("framesetinfo", name))) continue;
        // A selector without a result argument ends the command successfully without storing
        // anything.
        if (!m.args.has(kResult)) return 0;
        const FrameSet* set = layer_of(*node)->frameSet.get();
        // A layer with no set answers 0 instead of failing.
        const std::int64_t answer = set ? frame_set_value(*set, value) : 0;
        return storeIntegerResult(m.variables, m.args.report(m.args.position(kResult)), answer) ? 0 : -1;
    }
    // No selector given: nothing is read or stored.
    return 0;
}

}  // namespace

void installFrameSetCommands(CommandTable& table) {
    // Registers the three handlers in the command table by their command ids.
    table.slots[commandId("frameset")] = commandFrameSet;
    table.slots[commandId("framesetrelease")] = commandFrameSetRelease;
    table.slots[commandId("framesetinfo")] = commandFrameSetInfo;
}

}  // namespace qalen::graphics
