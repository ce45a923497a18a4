// Forging: what the real compiler would never write, for the engine's error tests.
//
// Much can be written directly in the source language (commands by any id, arguments by any id, instruction
// and record fields, raw expression records, label placement and hashes, file tags, versions and header
// sizes; see docs/qvasm.md). These calls change an assembled set afterwards. Script files are changed through
// their plain sections and scrambled again with the key, so a forged script differs from the original only
// where asked.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "qvasm/game_set.hpp"

namespace qalen::qvasm::forge {

using Key = std::array<std::uint8_t, 4>;

enum class Section { Instructions, Arguments, Expressions, Lines };

// Whole-file changes. Each returns false (and changes nothing) when the file or the offset does not exist.
bool truncateFile(FileMap& files, const std::string& name, std::size_t size);
bool removeFile(FileMap& files, const std::string& name);
bool patchBytes(FileMap& files, const std::string& name, std::size_t offset, ByteSpan bytes);
bool patchU32(FileMap& files, const std::string& name, std::size_t offset, std::uint32_t value);
// The version word (offset 4) of any qvbin file, e.g. qvt.qbn's 555.
bool setVersion(FileMap& files, const std::string& name, std::uint32_t version);

// Script files, by script number.
bool setCommand(FileMap& files, std::uint32_t script, std::size_t instruction, std::uint8_t command,
                const Key& key);
// The argument count field only; the records stay where they are, so the walk of every later instruction
// shifts.
bool setArgumentCount(FileMap& files, std::uint32_t script, std::size_t instruction, std::uint8_t count,
                      const Key& key);
bool setSignature(FileMap& files, std::uint32_t script, std::size_t instruction, std::uint16_t signature,
                  const Key& key);
// Any field of one argument record.
struct RecordFields {
    std::optional<std::uint8_t> id, reserved, selector, extra;
    std::optional<std::uint32_t> length, offset;
};
bool setArgumentRecord(FileMap& files, std::uint32_t script, std::size_t instruction, std::size_t position,
                       const RecordFields& fields, const Key& key);
// A jump already resolved at load time to label number `label` (length 0x10000000 + label), in range or not.
bool setResolvedJump(FileMap& files, std::uint32_t script, std::size_t instruction, std::uint32_t label,
                     const Key& key);
// The operation code of expression record `record` (counted from 0) of an argument's expression.
bool setOperationCode(FileMap& files, std::uint32_t script, std::size_t instruction, std::size_t position,
                      std::size_t record, std::uint8_t code, const Key& key);
// Cuts a section to `size` bytes while the header keeps announcing the old size.
bool truncateSection(FileMap& files, std::uint32_t script, Section section, std::size_t size, const Key& key);
// Header words of a script file: 2 instruction count, 3..6 section sizes, 7 reserved.
bool setScriptHeaderWord(FileMap& files, std::uint32_t script, int word, std::uint32_t value);
// Overwrites bytes of a plain (descrambled) section.
bool patchSection(FileMap& files, std::uint32_t script, Section section, std::size_t offset, ByteSpan bytes,
                  const Key& key);

// Labels (qvl.qbn): the fields of label record `index` in file order.
struct LabelFields {
    std::optional<std::uint32_t> hash, instruction;
    std::optional<std::uint16_t> script;
    std::optional<std::uint8_t> ifDepth, loopDepth;
};
bool setLabel(FileMap& files, std::size_t index, const LabelFields& fields);
bool setLabelBucket(FileMap& files, std::uint8_t topByte, std::uint32_t start);

}  // namespace qalen::qvasm::forge
