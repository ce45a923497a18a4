// The records of the compiled files of a script set, every field byte for byte, and their one reader each.
//
// The engine reads them strictly (a file that is not complete is refused with its numbered error) and qvasm
// lists them with their problems; both go through these readers (see FileReading). Fields the engine does not
// use (tags, versions, reserved words, label hashes, bucket tables) are kept, so qvasm can write a set back
// exactly, or damage one on purpose. The command definitions have their own reader
// (script/catalogue_file.hpp), the error texts theirs (base/error_text_file.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/file_header.hpp"

namespace qalen {

inline constexpr std::uint32_t kSlotCountVersion = 555;  // the one version the engine accepts

// qvbin\qvcfg.qbn, the engine configuration.
struct ConfigFile {
    FileHeader header;
    std::uint64_t reserved8 = 0;
    std::int32_t width = 640;
    std::int32_t height = 480;
    std::uint32_t showAtFirstFrame = 1;
    std::array<std::uint8_t, 8> imageOrder{1, 2, 3, 4, 5, 6, 0, 0};  // png bmp jpg gif psb webp
    std::array<std::uint8_t, 4> soundOrder{1, 2, 0, 0};              // ogg wav
    std::uint32_t frameThread = 0;
    std::uint32_t development = 0;
    std::uint32_t sound = 1;
    std::uint32_t resizable = 0;
    std::uint32_t framed = 1;
    std::uint32_t reserved60 = 0;
    std::uint32_t folderFirstDevelopment = 1;
    std::uint32_t folderFirstRelease = 0;
    std::uint32_t reserved72 = 0;
    std::string title = "QA-LEN";  // CP932, the bytes present
    std::optional<std::uint16_t>
        titleLength;  // the length field, when more bytes were announced than present
    friend bool operator==(const ConfigFile&, const ConfigFile&) = default;
};

// qvbin\qvt.qbn, the variable-slot count.
struct SlotCountFile {
    FileHeader header;
    std::uint32_t highestVariable = 999;
    std::uint32_t exposedCount = 0;  // offset 12, read by scripts as a system integer
    friend bool operator==(const SlotCountFile&, const SlotCountFile&) = default;
};

// qvbin\qvt_list.qbn, the script list.
struct ScriptListEntry {
    std::uint32_t number = 0;
    std::string name;                       // source file name, CP932
    std::array<std::uint32_t, 5> values{};  // the fifth is the value scripts can query
    friend bool operator==(const ScriptListEntry&, const ScriptListEntry&) = default;
};

struct ScriptListFile {
    FileHeader header;
    std::vector<ScriptListEntry> entries;
    std::optional<std::uint32_t> count;  // the count field, when it differs from the entries present
    friend bool operator==(const ScriptListFile&, const ScriptListFile&) = default;
};

// qvbin\qvv.qbn, the variable definitions.
enum class Scope : std::uint8_t { Global = 1, Script = 2, System = 3 };

struct VariableDef {
    std::uint8_t scope = 1;
    std::uint8_t varClass = 1;
    std::uint16_t owner = 0;  // owning script number (scope 2)
    std::uint16_t number = 0;
    std::uint8_t kind = 1;  // 1 integer, 2 double, 3 text
    std::vector<std::uint32_t> dims;
    std::int64_t intInit = 0;
    double doubleInit = 0;
    Bytes textInit;  // compiled text expression
    friend bool operator==(const VariableDef& a, const VariableDef& b);
};

struct VariableFile {
    FileHeader header;
    std::vector<VariableDef> defs;       // a definition of an unknown kind ends the reading and is kept last
    std::optional<std::uint16_t> count;  // the count field, when it differs from the definitions present
    friend bool operator==(const VariableFile&, const VariableFile&) = default;
};

// qvbin\qvl.qbn, the labels.
struct LabelRecord {
    std::string name;  // CP932
    std::uint32_t hash = 0;
    std::uint32_t instruction = 0;
    std::uint16_t script = 0;
    std::uint8_t ifDepth = 0;
    std::uint8_t loopDepth = 0;
    friend bool operator==(const LabelRecord&, const LabelRecord&) = default;
};

struct LabelFile {
    FileHeader header;
    std::array<std::uint32_t, 256> buckets{};  // the first label of each top byte of the hash
    std::vector<LabelRecord> labels;           // in file order
    std::optional<std::uint32_t> count;        // the count field, when it differs from the labels present
    friend bool operator==(const LabelFile&, const LabelFile&) = default;
};

// A compiled script (qvbin\qvtNNNNN.qbn): a 32-byte header, then four sections without gaps (instructions,
// arguments, expression data, lines), each scrambled with the script key. The engine decodes the records for
// running, qvasm for listing; both find the sections here.
enum ScriptSection : std::size_t { kInstructionSection, kArgumentSection, kExpressionSection, kLineSection };

struct ScriptFileLayout {
    FileHeader header;
    std::uint32_t instructionCount = 0;
    std::array<std::uint32_t, 4> sizes{};  // as the header gives them
    std::uint32_t reserved28 = 0;
    bool headerComplete = false;
    std::array<std::size_t, 4> offsets{};  // where each section starts in the file
    std::array<std::size_t, 4> present{};  // how many of its bytes the file holds
    bool sectionsComplete = false;         // every section lies wholly inside the file
    std::size_t bytesAfter = 0;            // after the last section
};

ScriptFileLayout readScriptFileLayout(ByteSpan file);

FileReading<ConfigFile> readConfigFile(ByteSpan file);
FileReading<SlotCountFile> readSlotCountFile(ByteSpan file);
// `countFits` in the result says whether the announced count could fit in the bytes at all.
struct ScriptListReading : FileReading<ScriptListFile> {
    bool countFits = false;
};
ScriptListReading readScriptListFile(ByteSpan file);
FileReading<VariableFile> readVariableFile(ByteSpan file);
FileReading<LabelFile> readLabelFile(ByteSpan file);

}  // namespace qalen
