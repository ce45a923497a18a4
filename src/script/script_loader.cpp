#include "script/script_loader.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "base/error_codes.hpp"
#include "script/compiled_file_names.hpp"

namespace qalen {

namespace {
constexpr int kGlobalDefinitions = -1;
}  // namespace

ScriptLoader::ScriptLoader(const Parts& parts, const ScriptKey& key)
    : parts_(parts),
      key_(key),
      outsideList_(std::make_unique<ScriptImage>(std::numeric_limits<std::uint32_t>::max())) {}

// The tables are as large as the files say (within what the files really hold); a process that cannot hold
// them reports the out-of-memory error with the stop flag instead of ending.
void ScriptLoader::reportOutOfMemory() {
    parts_.errors.report(error_code::kOutOfMemory, {}, true);
}

bool ScriptLoader::loadAll() {
    try {
        return loadAllFiles();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory();
        return false;
    }
}

bool ScriptLoader::loadAllFiles() {
    auto file = read(kErrorTextsFile);
    if (!file || !parts_.hooks.installErrorTexts(*file)) return false;

    file = read(kCommandDefinitionsFile);
    if (!file || !(catalogue_ = CommandCatalogue::parse(*file, context(kCommandDefinitionsFile))))
        return false;
    parts_.hooks.commandDefinitionsLoaded(*catalogue_);

    file = read(kSlotCountFile);
    if (!file || !(slots_ = SlotCount::parse(*file, context(kSlotCountFile)))) return false;
    parts_.variables.createSlots(slots_->highestVariable);

    file = read(kScriptListFile);
    if (!file || !(scriptList_ = ScriptList::parse(*file, context(kScriptListFile)))) return false;
    images_.clear();
    images_.resize(scriptList_->count());

    file = read(kVariableDefinitionsFile);
    // A definition must name one of the slots the slot-count file asks for (the variables may have made more,
    // for the system variables, or fewer, when the file asks for more than compiled code can address).
    const auto definable = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(slots_->slotCount(), parts_.variables.slotCount()));
    if (!file || !(definitions_ = VariableDefinitions::parse(*file, definable, parts_.errors))) return false;
    if (!definitions_->apply(parts_.variables, parts_.evaluator, kGlobalDefinitions)) return false;

    file = read(kLabelsFile);
    if (!file || !(labels_ = LabelTable::parse(*file, context(kLabelsFile)))) return false;

    const std::int64_t start = labels_->find(kStartLabel);
    if (start == LabelTable::kNotFound) {
        parts_.errors.report(error_code::kUnknownLabel, {std::string(kStartLabel)}, true);
        return false;
    }
    return parts_.hooks.startSystemThread(*labels_->label(static_cast<std::uint64_t>(start)));
}

const ScriptImage& ScriptLoader::loadScript(std::uint32_t number) {
    const std::string name = compiledScriptFileName(number);
    if (number >= images_.size()) {
        // Nothing in the game can have this number (a forged label or thread-state text): it is a file that
        // does not exist.
        parts_.errors.report(error_code::kFileMissing, {name}, true);
        return *outsideList_;
    }
    if (images_[number]) return *images_[number];
    try {
        // Registered before reading, so a script that cannot be read is reported once and then runs nothing.
        images_[number] = std::make_unique<ScriptImage>(number);
        ScriptImage& slot = *images_[number];

        auto file = read(name);
        if (!file) return slot;
        auto image = ScriptImage::decode(std::move(*file), number, key_, *catalogue_,
                                         parts_.hooks.commandTable(), context(name));
        if (!image) return slot;
        slot = std::move(*image);
        resolveLabels(slot);
        if (definitions_) definitions_->apply(parts_.variables, parts_.evaluator, static_cast<int>(number));
        return slot;
    } catch (const std::bad_alloc&) {
        parts_.evaluator.setLoadMode(false);  // it may have run out while resolving a label
        reportOutOfMemory();
        return images_[number] ? *images_[number] : *outsideList_;
    }
}

std::optional<std::uint32_t> ScriptLoader::constantLabel(const ArgumentRecord& arg) {
    if (!arg.expressionInBounds || !labels_) return std::nullopt;
    Evaluator& evaluator = parts_.evaluator;
    std::string text;
    // In load mode a variable reference stops the evaluation and marks it as not constant.
    evaluator.setLoadMode(true);
    evaluator.evalText(text, *arg.compiled);
    const bool constant = evaluator.status() == EvalStatus::Ok && evaluator.lastWasConstant();
    evaluator.setLoadMode(false);
    if (!constant) return std::nullopt;
    const std::int64_t label = labels_->find(text);
    if (label == LabelTable::kNotFound) return std::nullopt;
    return static_cast<std::uint32_t>(label);
}

void ScriptLoader::resolveLabels(ScriptImage& image) {
    // A label that cannot be resolved here (not constant, unknown) is looked up by name when the instruction
    // runs.
    for (std::uint32_t i = 0; i < image.instructionCount(); ++i) {
        const Instruction& ins = image.instruction(i);
        if (ins.command == kJumpCommand && ins.argCount > 0) {
            ArgumentRecord& arg = image.mutableArguments(ins)[0];
            // A label number too large for the marker stays unresolved.
            if (auto label = constantLabel(arg); label && *label <= UINT32_MAX - kResolvedJumpBase)
                arg.length = kResolvedJumpBase + *label;
        } else if (ins.command == kCallCommand) {
            for (ArgumentRecord& arg : image.mutableArguments(ins)) {
                if (arg.id != 0) continue;
                arg.selector = 0;
                arg.extra = 0;
                // Number 0 means "by name", and the field holds 16 bits: only 1..65535 can be kept.
                if (auto label = constantLabel(arg); label && *label >= 1 && *label <= UINT16_MAX) {
                    arg.selector = static_cast<std::uint8_t>(*label);
                    arg.extra = static_cast<std::uint8_t>(*label >> 8);
                }
            }
        }
    }
}

}  // namespace qalen
