// Loading the compiled script files at start-up, and each compiled script on first use.
//
// Start-up reads the files in a fixed order, and the first failure stops it: the error texts, the command
// definitions, the variable-slot count (the slots are created), the script list, the variable definitions,
// then the global variable definitions are applied, then the labels; finally the "SYSTEM" thread is started
// at the label "SYSTEM_START". Scripts are loaded when a thread first needs them and stay loaded: a jump or
// call whose label is a constant text is resolved then, and the script's own variable definitions are
// applied.
//
// The loader owns what it reads and works on the variables and the evaluator directly; the parts of the
// engine it does not know take part through ScriptLoadHooks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_report.hpp"
#include "script/command_catalogue.hpp"
#include "script/command_handler.hpp"
#include "script/compiled_file_source.hpp"
#include "script/evaluator.hpp"
#include "script/label_table.hpp"
#include "script/script_image.hpp"
#include "script/script_list.hpp"
#include "script/slot_count_file.hpp"
#include "script/variable_definitions.hpp"
#include "script/variables.hpp"

namespace qalen {

class ScriptLoadHooks {
  public:
    virtual ~ScriptLoadHooks() = default;

    // Installs the game's error texts from the qve.qbn image. False after reporting.
    virtual bool installErrorTexts(ByteSpan image) = 0;
    // The command definitions have been read: take the key map, fill the command table. From now on
    // commandTable() is final, and every script loaded takes its handlers from it.
    virtual void commandDefinitionsLoaded(const CommandCatalogue& catalogue) = 0;
    virtual const CommandTable& commandTable() const = 0;
    // Binds the "SYSTEM" thread to the label: its script (loaded through ScriptLoader::loadScript), its
    // instruction and the two depths. False when there is no "SYSTEM" thread.
    virtual bool startSystemThread(const Label& label) = 0;
};

class ScriptLoader {
  public:
    static constexpr std::string_view kStartLabel = "SYSTEM_START";

    // What the loader works with; all of it outlives the loader.
    struct Parts {
        CompiledFileSource& files;
        ErrorReporter& errors;
        Variables& variables;
        Evaluator& evaluator;
        ScriptLoadHooks& hooks;
    };
    ScriptLoader(const Parts& parts, const ScriptKey& key);
    ScriptLoader(const ScriptLoader&) = delete;
    ScriptLoader& operator=(const ScriptLoader&) = delete;

    // The start-up sequence. False after reporting; start-up then stops. Running out of memory on the way is
    // error 100010.
    bool loadAll();

    // Loads script `number` once and returns it; later calls return the same image. A script that could not
    // be read (reported on the first attempt; running out of memory while loading it is error 100010) gives
    // an image without instructions. A number beyond the script list is reported as a missing file every time
    // and gives an empty image too.
    const ScriptImage& loadScript(std::uint32_t number);
    // The image of a script already loaded, or null.
    const ScriptImage* loadedScript(std::uint32_t number) const {
        return number < images_.size() ? images_[number].get() : nullptr;
    }

    // What the files held; valid once loadAll() got that far.
    const CommandCatalogue& catalogue() const { return *catalogue_; }
    const SlotCount& slotCount() const { return *slots_; }
    const ScriptList& scriptList() const { return *scriptList_; }
    const VariableDefinitions& definitions() const { return *definitions_; }
    const LabelTable& labels() const { return *labels_; }
    bool scriptListLoaded() const { return scriptList_.has_value(); }
    bool catalogueLoaded() const { return catalogue_.has_value(); }
    bool slotCountLoaded() const { return slots_.has_value(); }
    // Label `number`, or null (also before the labels are loaded).
    const Label* label(std::uint64_t number) const { return labels_ ? labels_->label(number) : nullptr; }

    // The label number of `name`, or LabelTable::kNotFound (also before the labels are loaded).
    std::int64_t findLabel(std::string_view name) const {
        return labels_ ? labels_->find(name) : LabelTable::kNotFound;
    }

  private:
    bool loadAllFiles();
    void reportOutOfMemory();
    std::optional<Bytes> read(std::string_view name) { return parts_.files.load(name); }
    CompiledFileContext context(std::string_view name) const { return {name, parts_.errors}; }
    void resolveLabels(ScriptImage& image);
    std::optional<std::uint32_t> constantLabel(const ArgumentRecord& arg);

    Parts parts_;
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
