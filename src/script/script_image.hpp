// One compiled script (qvbin\qvt%05d.qbn) as the dispatch loop runs it: threaded code.
//
// The file is decoded once when the script is loaded: every instruction carries its command handler, its
// command definition, its argument count, its call signature and where its argument records start; every
// argument record carries its definition (value type and check kind) and the bytes of its compiled
// expression. Running an instruction needs no lookup and no decoding. The descrambled file image is kept for
// the life of the engine: expressions point into it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/byte_reader.hpp"
#include "script/command_catalogue.hpp"
#include "script/command_handler.hpp"
#include "script/command_rows.hpp"
#include "script/compiled_file_context.hpp"
#include "script/expression.hpp"
#include "script/numeric_program.hpp"
#include "script/section_scrambling.hpp"

namespace qalen {

inline constexpr std::uint8_t kJumpCommand = commandId("*");
inline constexpr std::uint8_t kCallCommand = commandId("+");
inline constexpr std::uint8_t kAssignCommand = commandId("let");
// A jump's argument length at or above this is a label number resolved when the script was loaded.
inline constexpr std::uint32_t kResolvedJumpBase = 0x10000000;

struct ArgumentRecord {
    // The 12 bytes of the file's record.
    std::uint8_t id = 0;  // position in the command's argument list
    std::uint8_t reserved = 0;
    std::uint8_t selector = 0;  // which evaluator turns the expression into a value
    std::uint8_t extra = 0;     // an operator for assignments, for example
    std::uint32_t length = 0;   // of the expression; some records carry an instruction index here instead
    std::uint32_t offset = 0;   // of the expression in the expression-data section

    // Null when the command defines no argument with this id (or the command itself is not defined).
    const ArgumentDefinition* definition = nullptr;
    // The expression bytes; empty and out of bounds when length and offset do not lie within the expression
    // section, which is how records that carry other values in these fields look.
    ByteSpan expression;
    bool expressionInBounds = false;
    // The expression decoded once. For a record whose bytes lie outside the section it is an expression that
    // reports itself as malformed when evaluated, so a forged record is a numbered error, never a wild read.
    // Never null in a decoded image.
    const CompiledExpression* compiled = nullptr;
    // A numeric argument's expression as a numeric program in the arithmetic of its selector, when it is
    // one; null otherwise. Preparation runs it instead of the general evaluation.
    const NumericProgram* numeric = nullptr;

    // The call command's label argument keeps a label number resolved at load time here (0: by name).
    std::uint16_t callLabel() const { return static_cast<std::uint16_t>(selector | extra << 8); }
    // The jump command's label argument, resolved at load time.
    bool jumpResolved() const { return length >= kResolvedJumpBase; }
    std::uint32_t jumpLabel() const { return length - kResolvedJumpBase; }
    // The record's first and second 32-bit words as stored.
    std::uint32_t firstWord() const {
        return std::uint32_t{id} | std::uint32_t{reserved} << 8 | std::uint32_t{selector} << 16 |
               std::uint32_t{extra} << 24;
    }
    std::uint32_t secondWord() const { return length; }
};

struct Instruction {
    CommandHandler handler = nullptr;               // from the command table, by command id
    const CommandDefinition* definition = nullptr;  // null when the game defines no such command
    std::uint32_t firstArgument = 0;                // index of its first argument record
    std::uint8_t command = 0;
    std::uint8_t argCount = 0;
    std::uint16_t signature = 0;  // the call and return commands' parameter counts
    // An assignment of numbers decoded for direct evaluation (null for every other instruction): the
    // assignment command runs it without preparing its arguments, which are raw and need no preparation.
    const FastAssignment* fastAssignment = nullptr;
};

class ScriptImage {
  public:
    // An image with no instructions: what a thread bound to a script that could not be read runs.
    explicit ScriptImage(std::uint32_t number) : number_(number) {}
    ScriptImage(ScriptImage&&) = default;
    ScriptImage& operator=(ScriptImage&&) = default;
    ScriptImage(const ScriptImage&) = delete;
    ScriptImage& operator=(const ScriptImage&) = delete;

    // Descrambles and decodes a script file. Reports (104010 with `ctx.name`) and gives nothing when a header
    // size or count does not agree with the bytes present.
    static std::optional<ScriptImage> decode(Bytes file, std::uint32_t number, const ScriptKey& key,
                                             const CommandCatalogue& catalogue, const CommandTable& commands,
                                             const CompiledFileContext& ctx);

    std::uint32_t number() const { return number_; }
    bool loaded() const { return loaded_; }
    std::uint32_t instructionCount() const { return static_cast<std::uint32_t>(instructions_.size()); }
    // `index` must be below instructionCount().
    const Instruction& instruction(std::uint32_t index) const { return instructions_[index]; }
    std::span<const ArgumentRecord> arguments(const Instruction& ins) const {
        return {arguments_.data() + ins.firstArgument, ins.argCount};
    }
    // The source line of an instruction, 0 for an index beyond the script.
    std::uint32_t line(std::uint64_t index) const { return index < lines_.size() ? lines_[index] : 0; }
    ByteSpan expressionData() const { return expressionData_; }

    // Load-time label resolution writes into the records.
    std::span<ArgumentRecord> mutableArguments(const Instruction& ins) {
        return {arguments_.data() + ins.firstArgument, ins.argCount};
    }

  private:
    std::uint32_t number_ = 0;
    bool loaded_ = false;
    Bytes file_;
    ByteSpan expressionData_;
    std::vector<Instruction> instructions_;
    std::vector<ArgumentRecord> arguments_;
    std::vector<CompiledExpression> expressions_;  // the records point here; the last is the malformed one
    std::vector<std::unique_ptr<FastAssignment>> fastAssignments_;  // the instructions point here
    std::vector<std::unique_ptr<NumericProgram>> numericPrograms_;  // the records point here
    std::vector<std::uint32_t> lines_;
};

}  // namespace qalen
