// A compiled script set as data: every field of every qvbin file, byte for byte.
//
// The assembler builds a GameSet and encodes it; the disassembler decodes files into one and lists it. Fields
// the engine does not read (tags, versions, reserved words, label hashes, bucket tables, header sizes) are
// kept too, so a set can be reproduced exactly and a damaged one can be written on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "base/error_text_file.hpp"
#include "qvasm/catalogue.hpp"
#include "script/compiled_set_files.hpp"
#include "script/section_scrambling.hpp"

namespace qalen::qvasm {

// Engine-style file names ("qvbin\qvc.qbn") to contents.
using FileMap = std::map<std::string, Bytes>;

inline constexpr const char* kErrorTextsFile = "qvbin\\qve.qbn";
inline constexpr const char* kCatalogueFile = "qvbin\\qvc.qbn";
inline constexpr const char* kSlotCountFile = "qvbin\\qvt.qbn";
inline constexpr const char* kScriptListFile = "qvbin\\qvt_list.qbn";
inline constexpr const char* kVariablesFile = "qvbin\\qvv.qbn";
inline constexpr const char* kLabelsFile = "qvbin\\qvl.qbn";
inline constexpr const char* kConfigFile = "qvbin\\qvcfg.qbn";
std::string scriptFileName(std::uint32_t number);  // qvbin\qvt%05d.qbn

// Tags and versions qvasm writes ("QVE ", "QVC " ... as little-endian text; version 555).
FileHeader defaultHeader(const std::string& fileKey);

struct CatalogueFile {
    FileHeader header;
    Catalogue catalogue;
};

// Sorts labels stably by the top byte of their hash and fills the bucket table: the index of the first label
// of each top byte, the label count for top bytes without labels, and 0 for top byte 0 (which the engine
// assumes).
void sortLabels(LabelFile& file);
std::array<std::uint32_t, 256> canonicalBuckets(const std::vector<LabelRecord>& sortedLabels);

struct ArgRecord {
    std::uint8_t id = 0;
    std::uint8_t reserved = 0;
    std::uint8_t selector = 0;
    std::uint8_t extra = 0;
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
    friend bool operator==(const ArgRecord&, const ArgRecord&) = default;
};

struct Instruction {
    std::uint8_t command = 0;
    std::uint8_t argCount = 0;  // as written; normally args.size()
    std::uint16_t signature = 0;
    std::vector<ArgRecord> args;
    friend bool operator==(const Instruction&, const Instruction&) = default;
};

// Header fields of a script file that are normally derived from its sections.
struct ScriptHeaderOverrides {
    std::optional<std::uint32_t> instructionCount, instructionSize, argumentSize, expressionSize, lineSize;
    friend bool operator==(const ScriptHeaderOverrides&, const ScriptHeaderOverrides&) = default;
};

struct ScriptFile {
    FileHeader header;
    std::uint32_t reserved28 = 0;
    std::vector<Instruction> instructions;
    Bytes expressionData;
    std::vector<std::uint32_t> lines;  // one per instruction
    ScriptHeaderOverrides overrides;
    friend bool operator==(const ScriptFile&, const ScriptFile&) = default;
};

struct GameSet {
    ConfigFile config;
    ErrorTextFile errors;
    CatalogueFile catalogue;
    SlotCountFile slots;
    ScriptListFile scriptList;
    VariableFile variables;
    LabelFile labels;
    std::map<std::uint32_t, ScriptFile> scripts;  // by script number
};

// Encoding. Script sections are scrambled with the key.
Bytes encodeConfig(const ConfigFile& file);
Bytes encodeErrorTexts(const ErrorTextFile& file);
Bytes encodeSlotCount(const SlotCountFile& file);
Bytes encodeScriptList(const ScriptListFile& file);
Bytes encodeVariables(const VariableFile& file);
Bytes encodeLabels(const LabelFile& file);
Bytes encodeScript(const ScriptFile& file, const std::array<std::uint8_t, 4>& key);
// XORs byte k of a section with key[k % 4] (its own inverse): the engine's own scrambling.
inline void scrambleSection(std::uint8_t* data, std::size_t size, const std::array<std::uint8_t, 4>& key) {
    scrambleScriptSection(data, size, key);
}
FileMap encodeGameSet(const GameSet& set, const std::array<std::uint8_t, 4>& key);

// Decoding, tolerant of damage: each decoder reads what it can and lists what it could not read in
// `problems`. The files other than scripts are read by the engine's own readers.
ConfigFile decodeConfig(ByteSpan file, std::vector<std::string>& problems);
ErrorTextFile decodeErrorTexts(ByteSpan file, std::vector<std::string>& problems);
SlotCountFile decodeSlotCount(ByteSpan file, std::vector<std::string>& problems);
ScriptListFile decodeScriptList(ByteSpan file, std::vector<std::string>& problems);
VariableFile decodeVariables(ByteSpan file, std::vector<std::string>& problems);
LabelFile decodeLabels(ByteSpan file, std::vector<std::string>& problems);
ScriptFile decodeScript(ByteSpan file, const std::array<std::uint8_t, 4>& key,
                        std::vector<std::string>& problems);

}  // namespace qalen::qvasm
