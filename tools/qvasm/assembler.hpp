// The assembler's working state: statements are parsed one by one into a GameSet under construction.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "qvasm/expression_compiler.hpp"
#include "qvasm/game_set.hpp"
#include "qvasm/qvasm.hpp"

namespace qalen::qvasm {

// An argument record before the expression section is laid out.
struct PendingArg {
    ArgRecord record;
    Bytes data;                            // expression bytes placed in the expression section (may be empty)
    std::optional<std::int64_t> constant;  // the value, when it is one integer literal
    std::optional<std::uint32_t> forcedLength;
    std::optional<std::uint32_t> forcedOffset;
};

struct PendingInstruction {
    std::uint8_t command = 0;
    std::optional<std::uint8_t> argCount;  // forged count field
    std::uint16_t signature = 0;
    std::uint32_t line = 0;
    std::vector<PendingArg> args;
};

struct StructuredBlock {
    enum class Kind { If, Loop } kind;
    std::size_t start = 0;                   // the block-start or loop-start instruction
    std::optional<std::size_t> pendingNext;  // instruction whose "next branch" record waits for an index
    bool hadElse = false;
    int line = 0;
};

struct PendingScript {
    std::string unit;  // source unit that opened it
    std::uint32_t number = 0;
    ScriptListEntry entry;
    ScriptFile file;  // header, reserved word and overrides; sections are filled by layout
    std::vector<PendingInstruction> instructions;
    std::optional<Bytes> explicitExpressionData;
    std::vector<StructuredBlock> blocks;
};

struct DeclaredVariable {
    std::string name;  // CP932 (empty for variables declared by number)
    VariableInfo info;
    std::uint8_t scope = 1;
    std::optional<std::uint32_t> owner;  // script number for scope 2
    std::vector<std::uint32_t> dims;
};

struct PendingLabel {
    LabelRecord record;
    bool explicitHash = false;
    std::string unit;
    int line = 0;
};

struct LabelUse {
    std::string name;
    std::string unit;
    int line = 0;
};

class Assembler : public SymbolLookup {
  public:
    explicit Assembler(const AssemblyOptions& options);

    void addUnit(const SourceUnit& unit);
    Assembly finish();

    // Compiles one instruction statement in a scratch script, leaving no trace in the set. Nullopt when the
    // text has errors or does not make exactly one instruction. The disassembler uses it to check what it
    // prints.
    std::optional<PendingInstruction> probeInstruction(const std::string& text, std::uint32_t script);
    const Catalogue& catalogue() const { return set_.catalogue.catalogue; }

    // SymbolLookup: names visible in the current script (its own variables first, then the global ones).
    std::optional<VariableInfo> variable(const std::string& name) const override;
    std::optional<VariableInfo> variableByNumber(std::uint16_t number) const override;
    std::string nameOf(std::uint16_t number) const override;

  private:
    // statements (assembler_statements.cpp)
    void statement(TokenCursor& c);
    void configStatement(TokenCursor& c);
    void fileStatement(TokenCursor& c);
    void variableStatement(TokenCursor& c, std::uint8_t scope);
    void scriptStatement(TokenCursor& c);
    void labelStatement(TokenCursor& c, bool shortForm);
    void catalogueStatement(TokenCursor& c, const std::string& keyword);
    void lineStatement(TokenCursor& c);

    // instructions (assembler_instructions.cpp)
    void instructionStatement(TokenCursor& c);
    void genericCommand(TokenCursor& c, std::uint8_t command);
    PendingArg parseArgument(TokenCursor& c, const CommandDef* def, std::uint8_t& nextPositional);
    void checkArguments(const CommandDef& def, const std::vector<PendingArg>& args, int line);
    void valueInto(TokenCursor& c, PendingArg& arg, ValueType type);
    void ifStatement(TokenCursor& c, int line);
    void elseStatement(TokenCursor& c, int line, bool elseIf);
    void loopStatement(TokenCursor& c, int line);
    void endStatement(TokenCursor& c, int line);
    void gotoStatement(TokenCursor& c, int line);
    void callStatement(TokenCursor& c, int line);
    void returnStatement(TokenCursor& c, int line);
    void assignmentStatement(TokenCursor& c, int line);
    void dimStatement(TokenCursor& c, int line);
    void messageStatement(TokenCursor& c, int line, std::uint8_t command);
    void countedStatement(TokenCursor& c, int line, std::uint8_t command);

    // helpers
    PendingScript& currentScript(int line);
    PendingInstruction& emit(std::uint8_t command, int line);
    std::size_t instructionCount() const;
    PendingArg expressionArg(std::uint8_t id, const CompiledExpression& e,
                             std::optional<std::uint8_t> selector = {});
    PendingArg indexArg(std::uint8_t id);
    void setIndex(std::size_t instruction, std::size_t argPosition, std::size_t target);
    void floatingWarning(const CompiledExpression& e);
    std::uint8_t commandId(const char* name) const;
    void closeScript();
    void error(int line, const std::string& message);
    void warn(int line, const std::string& message);
    std::uint32_t constantU32(TokenCursor& c);
    std::int64_t constantI64(TokenCursor& c);
    std::string nameOrText(TokenCursor& c);  // identifier or "text" (CP932)
    std::optional<VariableInfo> lookup(const std::string& name, std::optional<std::uint32_t> script) const;

    // finishing (assembler_finish.cpp)
    void layoutScript(PendingScript& script, ScriptFile& out);
    std::string symbolsJson() const;

    AssemblyOptions options_;
    std::vector<Diagnostic> diagnostics_;
    std::vector<std::string> units_;  // in the order they were added, for listing problems in source order
    std::string unit_;
    GameSet set_;
    bool defaultSystemVariables_ = true;
    bool defaultErrorTexts_ = true;
    std::vector<std::pair<std::uint32_t, std::string>> errorTextChanges_;
    bool errorTextsCleared_ = false;
    std::vector<VariableDef> variableDefs_;  // user definitions, in source order
    std::vector<DeclaredVariable> variables_;
    std::set<std::uint16_t> usedNumbers_;
    std::uint32_t nextVariableNumber_ = 1000;
    std::optional<std::uint32_t> highestVariable_;
    std::optional<std::uint32_t> exposedCount_;
    std::vector<PendingScript> scripts_;
    std::optional<std::size_t> current_;  // index into scripts_
    std::vector<PendingLabel> labels_;
    std::vector<LabelUse> labelUses_;
    std::optional<std::uint32_t> lineOverride_;
    std::optional<std::array<std::uint32_t, 256>> buckets_;
    bool probing_ = false;
    int warningLine_ = 0;
};

}  // namespace qalen::qvasm
