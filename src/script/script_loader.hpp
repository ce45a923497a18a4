// Loading the compiled script files at start-up, and each compiled script on first use.
//
// Start-up reads the files in a fixed order, and the first failure stops it: the error texts, the command
// definitions, the variable-slot count, the script list, the variable definitions, then the global variable
// definitions are applied, then the labels; finally the "SYSTEM" thread is started at the label
// "SYSTEM_START". Scripts are loaded when a thread first needs them and stay loaded.
//
// The loader owns what it reads; the rest of the engine takes part through ScriptLoadHooks: reading the error
// texts, filling the command table, creating variable slots, applying a variable definition, evaluating a
// label expression in load mode, and binding the "SYSTEM" thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/command_catalogue.hpp"
#include "script/command_handler.hpp"
#include "script/compiled_file_source.hpp"
#include "script/error_report.hpp"
#include "script/label_table.hpp"
#include "script/script_image.hpp"
#include "script/script_list.hpp"
#include "script/slot_count_file.hpp"
#include "script/variable_definitions.hpp"

namespace qalen {

class ScriptLoadHooks {
  public:
    virtual ~ScriptLoadHooks() = default;

    // Reads qvbin\qve.qbn into the error reporter's table. False after reporting.
    virtual bool loadErrorTexts() = 0;
    // The command definitions have been read: take the key map, fill the command table. From now on
    // commandTable() is final and every loaded script takes its handlers from it.
    virtual void commandDefinitionsLoaded(const CommandCatalogue& catalogue) = 0;
    virtual const CommandTable& commandTable() const = 0;
    // Creates the variable slots 0..slotCount-1. False after reporting.
    virtual bool createVariableSlots(std::uint64_t slotCount) = 0;
    // Applies one definition: class, kind and dimensions, and every element set to the initial value (a text
    // value is its expression evaluated as text). False after reporting.
    virtual bool applyDefinition(const VariableDefinition& definition) = 0;
    // Evaluates a label expression as text in load mode (a variable reference stops it): true and the text
    // when the expression is constant.
    virtual bool constantText(ByteSpan expression, std::string& text) = 0;
    // Binds the "SYSTEM" thread to the label (its script, instruction and the two depths); the hook loads the
    // script through ScriptLoader::loadScript. False when there is no "SYSTEM" thread.
    virtual bool startSystemThread(const Label& label) = 0;
};

class ScriptLoader {
  public:
    static constexpr std::string_view kStartLabel = "SYSTEM_START";

    ScriptLoader(CompiledFileSource& files, ErrorReporter& errors, ScriptLoadHooks& hooks,
                 const ScriptKey& key);

    // The start-up sequence. False after reporting; start-up then stops.
    bool loadAll();

    // Loads script `number` once and returns it; later calls return the same image. A script that could not
    // be read (reported on the first attempt) gives an image without instructions. A number beyond the script
    // list is reported as a missing file every time and gives an empty image too.
    const ScriptImage& loadScript(std::uint32_t number);
    // The image of a script already loaded, or null.
    const ScriptImage* loadedScript(std::uint32_t number) const {
        return number < images_.size() ? images_[number].get() : nullptr;
    }

    // Applies the global definitions (scopes 1 and 3), or those of one script. False after the first failure.
    bool applyGlobalDefinitions();
    bool applyScriptDefinitions(std::uint32_t script);

    // What the files held; valid once loadAll() got that far.
    const CommandCatalogue& catalogue() const { return *catalogue_; }
    const SlotCount& slotCount() const { return *slots_; }
    const ScriptList& scriptList() const { return *scriptList_; }
    const VariableDefinitions& definitions() const { return *definitions_; }
    const LabelTable& labels() const { return *labels_; }
    bool scriptListLoaded() const { return scriptList_.has_value(); }

    // The label number of `name`, or LabelTable::kNotFound (also before the labels are loaded).
    std::int64_t findLabel(std::string_view name) const {
        return labels_ ? labels_->find(name) : LabelTable::kNotFound;
    }

  private:
    std::optional<Bytes> read(std::string_view name) { return files_.load(name); }
    CompiledFileContext context(std::string_view name) const { return {name, errors_}; }
    void resolveLabels(ScriptImage& image);
    std::optional<std::uint32_t> constantLabel(const ArgumentRecord& arg);

    CompiledFileSource& files_;
    ErrorReporter& errors_;
    ScriptLoadHooks& hooks_;
    ScriptKey key_;

    std::optional<CommandCatalogue> catalogue_;
    std::optional<SlotCount> slots_;
    std::optional<ScriptList> scriptList_;
    std::optional<VariableDefinitions> definitions_;
    std::optional<LabelTable> labels_;
    // One entry per script of the list, filled on first use. Images never move: threads hold pointers to
    // them.
    std::vector<std::unique_ptr<ScriptImage>> images_;
    std::unique_ptr<ScriptImage> outsideList_;  // what a number beyond the list gets
};

}  // namespace qalen
