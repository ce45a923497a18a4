// Infix expressions of the source language compiled to postfix operation records, and the way back for
// listings.
//
// Precedence, lowest first: ||  &&  |  ^  &  == !=  < <= > >=  + -  * / %  unary -. Every binary operator is
// left associative. A unary minus in front of a number literal makes a negative literal.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvasm/expression.hpp"
#include "qvasm/lexer.hpp"
#include "qvasm/system_variables.hpp"

namespace qalen::qvasm {

// A problem in the source, reported with its line.
struct SourceError : std::runtime_error {
    SourceError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

struct VariableInfo {
    std::uint16_t number = 0;
    ValueKind kind = ValueKind::Integer;
    int dimCount = -1;  // -1: not known
};

class SymbolLookup {
  public:
    virtual ~SymbolLookup() = default;
    virtual std::optional<VariableInfo> variable(const std::string& name) const = 0;
    virtual std::optional<VariableInfo> variableByNumber(std::uint16_t number) const = 0;
    // The name a listing uses for a variable number ("$1000" when it has none).
    virtual std::string nameOf(std::uint16_t number) const = 0;
};

enum class StaticType { Integer, Double, Text, Unknown };

struct CompiledExpression {
    std::vector<ExprRecord> records;
    StaticType type = StaticType::Unknown;
    bool floating = false;     // needs floating arithmetic (a double appears outside subscripts)
    bool integerOnly = false;  // uses % & | ^, which floating arithmetic does not compute (the left stays)
};

// The evaluator selector the assembler writes for an expression: 1 integer, 2 floating, 3 text, 4 text
// computed with floating arithmetic.
std::uint8_t defaultSelector(const CompiledExpression& expr);

class TokenCursor {
  public:
    TokenCursor(const std::vector<Token>& tokens, std::size_t pos = 0) : tokens_(tokens), pos_(pos) {}
    const Token& peek(std::size_t ahead = 0) const;
    const Token& next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    std::size_t position() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }
    bool atStatementEnd() const;
    bool acceptPunct(std::string_view p);
    bool acceptWord(std::string_view w);
    void expectPunct(std::string_view p);
    [[noreturn]] void fail(const std::string& message) const;

  private:
    const std::vector<Token>& tokens_;
    std::size_t pos_;
};

// Parses one expression at the cursor; stops before ',' ')' ']' '}' or the end of the statement.
CompiledExpression compileExpression(TokenCursor& cursor, const SymbolLookup& symbols);
// Parses a postfix block "{ ... }" (the cursor stands on '{').
std::vector<ExprRecord> compilePostfixBlock(TokenCursor& cursor, const SymbolLookup& symbols);
// A whole text compiled as one expression (used by tools and tests).
CompiledExpression compileExpressionText(const std::string& text, const SymbolLookup& symbols);

// Infix text for records, when they have the shape the compiler produces; nullopt otherwise.
std::optional<std::string> decompileInfix(const std::vector<ExprRecord>& records,
                                          const SymbolLookup& symbols);
// Postfix block text "{ ... }" for any records (always exact).
std::string postfixText(const std::vector<ExprRecord>& records, const SymbolLookup& symbols);
// Shortest text of a double that reads back to the same value and lexes as a floating literal; nullopt for
// NaN and infinities.
std::optional<std::string> doubleText(double value);

// "$1234": a variable by its number.
std::string numberedVariableName(std::uint16_t number);

// A symbol table with no names at all: variables only by "$number".
class NoSymbols : public SymbolLookup {
  public:
    std::optional<VariableInfo> variable(const std::string&) const override { return std::nullopt; }
    std::optional<VariableInfo> variableByNumber(std::uint16_t) const override { return std::nullopt; }
    std::string nameOf(std::uint16_t number) const override { return numberedVariableName(number); }
};

}  // namespace qalen::qvasm
