// Instructions: commands by name or id, and the structured forms that expand into the control-flow commands.
//
// Instruction layouts written for the structured forms (the indexes are instruction indexes of the same
// script, kept in the length field of argument records that carry no expression):
//   if C / elseif D / else / end:   blockstart(cond=C, next=i1, end=iE) ... blockskip
//                                  i1: blockbranch(cond=D, next=i2) ... blockskip
//                                  i2: blockbranch() ...
//                                  iE: blockend
//   loop N / end:                  loopstart(count=N, end=iE) ... iE: loopend
// A "next" of 0 means "the block's end".
#include <set>

#include "qvasm/assembler.hpp"
#include "qvasm/command_ids.hpp"
#include "script/check_kinds.hpp"

namespace qalen::qvasm {
namespace {

// The position in this list is the operator code stored in the argument record's extra field, so
// the order matters: "=" is 0 and "+=" is 1, the only two that text assignments accept.
constexpr const char* kAssignOps[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};

// Gives the index of the punctuation token in kAssignOps; any other token kind, or text not in the
// list, gives nullopt.
std::optional<std::uint8_t> assignOp(const Token& t) {
    if (t.kind != TokenKind::Punct) return std::nullopt;
    for (std::uint8_t i = 0; i < std::size(kAssignOps); ++i)
        if (t.text == kAssignOps[i]) return i;
    return std::nullopt;
}

constexpr int kMaxParameters = 16;

// Call and return signatures: integer count in bits 3..7, text count in bits 9..13, floating count split into
// bits 14..15 (its low two bits) and bits 0..2 (its bits 2..4).
std::uint16_t signature(int ints, int doubles, int texts) {
    // Each count is masked to 5 bits. For example, ints 2, doubles 5 and texts 1 give 16 (2<<3) +
    // 512 (1<<9) + 16384 ((5&3)<<14) + 1 ((5>>2)&7) = 16913.
    return static_cast<std::uint16_t>((ints & 31) << 3 | (texts & 31) << 9 | (doubles & 3) << 14 |
                                      ((doubles >> 2) & 7));
}

// The values of a call or return list, numbered per kind (0 integer, 1 double, 2 text) from 1: `i3 = EXPR`
// names its kind and number, a bare EXPR takes the next number of its kind.
class CallValueList {
  public:
    struct Value {
        int kind = 0;
        int index = 0;
        CompiledExpression expression;
    };

    // Reads one value. `i3 = EXPR` is taken as an explicit slot when the identifier starts with i,
    // d or t, has at least two characters and is followed by any assignment operator; only "=" is
    // then accepted. Explicit slots do not move the positional counters, so `(5, t2 = "a", 7)`
    // gives i1, t2 and i2.
    Value next(TokenCursor& c, const SymbolLookup& symbols, int line, const char* what) {
        Value v;
        v.kind = -1;
        const Token& t = c.peek();
        if (t.kind == TokenKind::Identifier && t.text.size() >= 2 && assignOp(c.peek(1)) &&
            (t.text[0] == 'i' || t.text[0] == 'd' || t.text[0] == 't')) {
            v.kind = t.text[0] == 'i' ? 0 : t.text[0] == 'd' ? 1 : 2;
            // atoi reads digits after the kind letter, so a name such as `ix` gives 0 and is
            // rejected by the range check below.
            v.index = std::atoi(t.text.c_str() + 1);
            c.next();
            if (!c.acceptPunct("=")) c.fail("'=' expected");
        }
        v.expression = compileExpression(c, symbols);
        if (v.kind < 0) {
            // A value of unknown or integer type counts as an integer.
            v.kind = v.expression.type == StaticType::Text     ? 2
                     : v.expression.type == StaticType::Double ? 1
                                                               : 0;
            v.index = ++counts_[v.kind];
        }
        if (v.index < 1 || v.index > kMaxParameters)
            throw SourceError(line, std::string(what) + " are numbered 1..16 per kind");
        // The signature records the highest slot used per kind, not how many values there were.
        used_[v.kind] = std::max(used_[v.kind], v.index);
        return v;
    }
    // The signature that counts the highest number of each kind.
    std::uint16_t signatureOfUsed() const { return signature(used_[0], used_[1], used_[2]); }

  private:
    // counts_ holds the last positional number handed out per kind; used_ holds the highest number
    // seen per kind, explicit or positional.
    int counts_[3] = {0, 0, 0};
    int used_[3] = {0, 0, 0};
};

}  // namespace

std::size_t Assembler::instructionCount() const {
    // Zero when no script is open.
    return current_ ? scripts_[*current_].instructions.size() : 0;
}

// Appends an instruction to the current script and returns a reference into its instruction
// vector. The next emit may reallocate that vector, so callers fill in the instruction before
// emitting again. A line override replaces the source line in the line table.
PendingInstruction& Assembler::emit(std::uint8_t command, int line) {
    PendingScript& s = currentScript(line);
    PendingInstruction in;
    in.command = command;
    in.line = lineOverride_.value_or(static_cast<std::uint32_t>(line));
    s.instructions.push_back(std::move(in));
    return s.instructions.back();
}

PendingArg Assembler::expressionArg(std::uint8_t id, const CompiledExpression& e,
                                    std::optional<std::uint8_t> selector) {
    PendingArg a;
    a.record.id = id;
    // The selector is derived from the expression unless the caller gives one.
    a.record.selector = selector.value_or(defaultSelector(e));
    a.data = encodeRecords(e.records);
    return a;
}

// A record that carries no expression bytes. Its length field holds an instruction index, filled
// in later by setIndex. Until then it stays 0, which for a "next" index means the block's end.
PendingArg Assembler::indexArg(std::uint8_t id) {
    PendingArg a;
    a.record.id = id;
    a.forcedLength = 0;
    a.forcedOffset = 0;
    return a;
}

// Always works on the current script; the instruction and the argument position have to exist
// already.
void Assembler::setIndex(std::size_t instruction, std::size_t argPosition, std::size_t target) {
    scripts_[*current_].instructions[instruction].args[argPosition].forcedLength =
        static_cast<std::uint32_t>(target);
}

std::uint8_t Assembler::commandId(const char* name) const {
    auto id = set_.catalogue.catalogue.commandId(name);
    // A name missing from the catalogue yields 0.
    return id.value_or(0);
}

void Assembler::instructionStatement(TokenCursor& c) {
    const Token& t = c.peek();
    int line = t.line;
    // Stored for floatingWarning, which has no line parameter of its own.
    warningLine_ = line;
    if (t.kind == TokenKind::Identifier) {
        const std::string& w = t.text;
        // Keywords are checked before variables, so a variable with a keyword's name cannot be
        // assigned by a statement that starts with that name.
        if (w == "if") return c.next(), ifStatement(c, line);
        if (w == "elseif") return c.next(), elseStatement(c, line, true);
        if (w == "else") return c.next(), elseStatement(c, line, false);
        if (w == "end") return c.next(), endStatement(c, line);
        if (w == "loop") return c.next(), loopStatement(c, line);
        if (w == "break") return c.next(), countedStatement(c, line, kLoopExit);
        if (w == "continue") return c.next(), countedStatement(c, line, kLoopNext);
        if (w == "goto") return c.next(), gotoStatement(c, line);
        if (w == "call") return c.next(), callStatement(c, line);
        // `return<` skips the structured return, so the modifier form reaches the command lookup
        // below.
        if (w == "return" && !c.peek(1).isPunct("<")) return c.next(), returnStatement(c, line);
        if (w == "dim") return c.next(), dimStatement(c, line);
        if (w == "cmd") {
            c.next();
            std::uint32_t id = constantU32(c);
            if (id > 255) c.fail("command ids are 0..255");
            return genericCommand(c, static_cast<std::uint8_t>(id));
        }
        bool isVariable = variable(w).has_value();
        // A name that is both a variable and a command is read as an assignment when an assignment
        // operator or `[` follows, and as the command otherwise. A variable followed by anything
        // else falls through to assignmentStatement, which reports the error.
        if (!(isVariable && assignOp(c.peek(1))) && !(isVariable && c.peek(1).isPunct("["))) {
            if (w == "msgtext" || w == "msgvalue" || w == "msgclose") {
                std::uint8_t id = w == "msgtext"    ? kMessageText
                                  : w == "msgvalue" ? kMessageValue
                                                    : kMessageClose;
                c.next();
                return messageStatement(c, line, id);
            }
            if (auto id = set_.catalogue.catalogue.commandId(w)) {
                c.next();
                return genericCommand(c, *id);
            }
            if (!isVariable) c.fail("unknown command or variable '" + cp932ToUtf8(w) + "'");
        }
    }
    assignmentStatement(c, line);
}

// NAME[<count=N sig=N>] ARG, ARG, ...
void Assembler::genericCommand(TokenCursor& c, std::uint8_t command) {
    int line = c.peek().line;
    std::optional<std::uint8_t> count;
    std::uint16_t sig = 0;
    if (c.acceptPunct("<")) {
        while (!c.acceptPunct(">")) {
            const Token& key = c.next();
            c.expectPunct("=");
            std::uint32_t v = constantU32(c);
            if (key.text == "count" && v <= 255)
                count = static_cast<std::uint8_t>(v);
            else if (key.text == "sig" && v <= 0xFFFF)
                sig = static_cast<std::uint16_t>(v);
            else
                throw SourceError(key.line, "instruction modifiers: count=0..255 sig=0..65535");
            // Commas between modifiers are optional.
            c.acceptPunct(",");
        }
    }
    const Catalogue& cat = set_.catalogue.catalogue;
    const CommandDef* def = command < cat.commands.size() ? &cat.commands[command] : nullptr;
    std::vector<PendingArg> args;
    // Updated by parseArgument to one past the last argument's id, so in `a = 1, 2` the positional
    // 2 takes a's id plus 1.
    std::uint8_t nextPositional = 0;
    if (!c.atStatementEnd()) {
        do {
            args.push_back(parseArgument(c, def, nextPositional));
        } while (c.acceptPunct(","));
    }
    if (def) checkArguments(*def, args, line);
    PendingInstruction& in = emit(command, line);
    in.argCount = count;
    in.signature = sig;
    in.args = std::move(args);
}

namespace {

// The names a command's arguments go by (placeholders of unused ids left out), for messages.
std::string argumentNames(const CommandDef& def) {
    std::string names;
    for (std::size_t id = 0; id < def.args.size(); ++id) {
        // Ids whose name is only a placeholder are left out of the list.
        if (def.args[id].name == placeholderArgumentName(static_cast<int>(id))) continue;
        names += (names.empty() ? "" : ", ") + def.args[id].name;
    }
    return names.empty() ? "it takes no arguments" : "its arguments: " + names;
}

}  // namespace

// What the engine would refuse or silently merge: an argument given twice (the engine's handlers read one of
// them) and a constant outside the argument's check kind (a numbered error when the instruction runs). Both
// are warnings, since a script may mean to reach exactly that.
void Assembler::checkArguments(const CommandDef& def, const std::vector<PendingArg>& args, int line) {
    // Skipped while probing, so probeInstruction adds no warnings.
    if (probing_) return;
    std::set<std::uint8_t> seen;
    for (const PendingArg& arg : args) {
        const std::uint8_t id = arg.record.id;
        // An id the definition does not cover is named as "#" plus its number.
        std::string name = "#";
        if (id < def.args.size())
            name = def.args[id].name;
        else
            name.append(std::to_string(id));
        if (!seen.insert(id).second)
            warn(line, def.name + ": argument '" + name + "' is given more than once");
        // Only constant values (one integer literal) of numeric arguments the definition covers
        // are range-checked.
        if (id >= def.args.size() || !arg.constant || def.args[id].type != ValueType::Numeric) continue;
        const std::uint8_t kind = def.args[id].checkKind;
        if (checkValue(kind, *arg.constant) != CheckOutcome::Accepted)
            warn(line, def.name + ": " + name + " = " + std::to_string(*arg.constant) + " is outside " +
                           describeCheckKind(kind) + "; the engine stops the script with an error there");
    }
}

// One argument: name | #id, optional (modifiers), optional OP value; or a positional value.
PendingArg Assembler::parseArgument(TokenCursor& c, const CommandDef* def, std::uint8_t& nextPositional) {
    std::optional<std::uint8_t> id;
    const Token& t = c.peek();
    bool named = false;
    // An identifier names an argument only when the command has that argument and the next token
    // is `(`, an assignment operator, a comma or the end of the statement. Otherwise it starts a
    // positional expression, such as a variable with the same name followed by `+`.
    if (t.kind == TokenKind::Identifier && def) {
        // NAME = value names an argument; a value never holds an assignment.
        if (!def->argumentId(t.text) && assignOp(c.peek(1)))
            c.fail(def->name + " has no argument '" + cp932ToUtf8(t.text) + "'; " + argumentNames(*def));
        if (auto argId = def->argumentId(t.text)) {
            const Token& after = c.peek(1);
            if (after.isPunct("(") || assignOp(after) || after.isPunct(",") ||
                after.kind == TokenKind::EndOfLine || after.kind == TokenKind::End) {
                id = argId;
                named = true;
                c.next();
            }
        }
    } else if (t.isPunct("#") && c.peek(1).kind == TokenKind::Integer &&
               (c.peek(2).isPunct("(") || assignOp(c.peek(2)))) {
        c.next();
        std::uint32_t v = constantU32(c);
        if (v > 255) c.fail("argument ids are 0..255");
        id = static_cast<std::uint8_t>(v);
        named = true;
    }
    PendingArg arg;
    ValueType type = ValueType::Numeric;
    if (!named) {
        arg.record.id = nextPositional;
    } else {
        arg.record.id = *id;
    }
    if (def && arg.record.id < def->args.size()) type = def->args[arg.record.id].type;
    // The cast wraps id 255 around to 0 for the next positional argument.
    nextPositional = static_cast<std::uint8_t>(arg.record.id + 1);

    std::optional<std::uint8_t> selector, extra, reserved;
    bool modifiers = false;
    // Only a named argument can take `(...)` modifiers; after a positional value, `(` belongs to
    // the expression.
    if (named && c.acceptPunct("(")) {
        modifiers = true;
        while (!c.acceptPunct(")")) {
            const Token& key = c.next();
            c.expectPunct("=");
            std::uint32_t v = constantU32(c);
            const std::string& k = key.text;
            if (k == "sel" && v <= 255)
                selector = static_cast<std::uint8_t>(v);
            else if (k == "extra" && v <= 255)
                extra = static_cast<std::uint8_t>(v);
            else if (k == "res" && v <= 255)
                reserved = static_cast<std::uint8_t>(v);
            else if (k == "len")
                arg.forcedLength = v;
            else if (k == "off")
                arg.forcedOffset = v;
            else
                throw SourceError(key.line, "argument modifiers: sel= extra= res= (0..255) len= off=");
            c.acceptPunct(",");
        }
    }
    // The operator code goes into the record's extra field, and an `extra=` modifier applied later
    // overrides it.
    std::optional<std::uint8_t> op = named ? assignOp(c.peek()) : std::nullopt;
    if (!named) {
        valueInto(c, arg, type);
    } else if (op) {
        c.next();
        arg.record.extra = *op;
        valueInto(c, arg, type);
    } else if (modifiers) {
        // Modifiers alone: a record without expression bytes.
        arg.forcedLength = arg.forcedLength.value_or(0);
        arg.forcedOffset = arg.forcedOffset.value_or(0);
    } else {
        // A bare argument name is a switch: present, with the value 1.
        arg.data = encodeRecords({integerRecord(1)});
        arg.constant = 1;
        arg.record.selector = 1;
    }
    // Explicit modifiers come last, overriding the selector set by valueInto or by the switch
    // form.
    if (selector) arg.record.selector = *selector;
    if (extra) arg.record.extra = *extra;
    if (reserved) arg.record.reserved = *reserved;
    return arg;
}

// A value: raw"text", x"bytes", or an expression (infix or {postfix}).
void Assembler::valueInto(TokenCursor& c, PendingArg& arg, ValueType) {
    // Byte tokens and raw strings are copied verbatim with selector 0, bypassing expression
    // encoding, and they set no constant.
    if (c.peek().kind == TokenKind::Bytes) {
        const std::string& bytes = c.next().text;
        arg.data.assign(bytes.begin(), bytes.end());
        arg.record.selector = 0;
        return;
    }
    if (c.peek().isWord("raw") && c.peek(1).kind == TokenKind::String) {
        c.next();
        const std::string& text = c.next().text;
        arg.data.assign(text.begin(), text.end());
        arg.record.selector = 0;
        return;
    }
    CompiledExpression e = compileExpression(c, *this);
    floatingWarning(e);
    // Only a one-record expression can become a constant for checkArguments.
    if (e.records.size() == 1) arg.constant = integerLiteral(e.records[0]);
    arg.data = encodeRecords(e.records);
    arg.record.selector = defaultSelector(e);
}

void Assembler::floatingWarning(const CompiledExpression& e) {
    // Warns when an expression mixes floating values with integer-only operators. Probes stay
    // silent.
    if (e.floating && e.integerOnly && !probing_)
        warn(warningLine_,
             "% & | ^ in an expression with a double keep their left operand (floating arithmetic)");
}

void Assembler::ifStatement(TokenCursor& c, int line) {
    // The condition is compiled before the instruction is emitted, so the start index is taken
    // after any failure in the condition.
    CompiledExpression cond = compileExpression(c, *this);
    std::size_t start = instructionCount();
    PendingInstruction& in = emit(kBlockStart, line);
    in.args = {expressionArg(0, cond), indexArg(1), indexArg(2)};
    // pendingNext starts at the blockstart itself, so the first elseif or else writes its index
    // into the blockstart's "next" (argument 1).
    currentScript(line).blocks.push_back({StructuredBlock::Kind::If, start, start, false, line});
}

// Each branch first closes the previous body with blockskip, then opens a blockbranch. For
// example, with `if` at 0 and one body instruction at 1, an `elseif` emits blockskip at 2 and
// blockbranch at 3, and instruction 0's next becomes 3. An `else` clears pendingNext, so nothing
// after it waits for an index. After a final elseif, that branch's next stays 0, meaning the
// block's end.
void Assembler::elseStatement(TokenCursor& c, int line, bool elseIf) {
    PendingScript& s = currentScript(line);
    // Only the innermost block is checked, so an else directly inside a loop that is nested in an
    // if is rejected.
    if (s.blocks.empty() || s.blocks.back().kind != StructuredBlock::Kind::If)
        throw SourceError(line, elseIf ? "elseif without if" : "else without if");
    if (s.blocks.back().hadElse) throw SourceError(line, "if already has an else");
    std::optional<CompiledExpression> cond;
    if (elseIf) cond = compileExpression(c, *this);
    emit(kBlockSkip, line);
    std::size_t branch = instructionCount();
    PendingInstruction& in = emit(kBlockBranch, line);
    // A plain else gets a blockbranch without arguments; an elseif gets its condition and its own
    // "next" slot.
    if (cond) in.args = {expressionArg(0, *cond), indexArg(1)};
    StructuredBlock& b = scripts_[*current_].blocks.back();
    if (b.pendingNext) setIndex(*b.pendingNext, 1, branch);
    b.pendingNext = elseIf ? std::optional<std::size_t>(branch) : std::nullopt;
    b.hadElse = !elseIf;
}

void Assembler::loopStatement(TokenCursor& c, int line) {
    CompiledExpression count;
    if (c.atStatementEnd()) {
        // A loop without a count gets -1.
        count.records = {integerRecord(-1)};  // until a loop exit
        count.type = StaticType::Integer;
    } else {
        count = compileExpression(c, *this);
    }
    std::size_t start = instructionCount();
    PendingInstruction& in = emit(kLoopStart, line);
    in.args = {expressionArg(0, count), indexArg(1)};
    // Loops have no branches, so nothing waits for a "next" index.
    currentScript(line).blocks.push_back({StructuredBlock::Kind::Loop, start, std::nullopt, false, line});
}

// The end index is the index of the blockend or loopend being emitted. With blockstart at 0 and
// blockend emitted at 5, the blockstart's end argument (position 2) becomes 5. For a loop,
// position 1 of loopstart is set instead.
void Assembler::endStatement(TokenCursor&, int line) {
    PendingScript& s = currentScript(line);
    if (s.blocks.empty()) throw SourceError(line, "end without if or loop");
    // Copied before pop_back, since the reference would dangle afterwards.
    StructuredBlock b = s.blocks.back();
    s.blocks.pop_back();
    std::size_t end = instructionCount();
    if (b.kind == StructuredBlock::Kind::If) {
        emit(kBlockEnd, line);
        setIndex(b.start, 2, end);
    } else {
        emit(kLoopEnd, line);
        setIndex(b.start, 1, end);
    }
}

// For break and continue: an optional count expression becomes argument 0, and without it the
// instruction has no arguments.
void Assembler::countedStatement(TokenCursor& c, int line, std::uint8_t command) {
    if (!c.atStatementEnd()) {
        CompiledExpression n = compileExpression(c, *this);
        emit(command, line).args = {expressionArg(0, n)};
        return;
    }
    emit(command, line);
}

// goto NAME  |  goto [TEXT-EXPRESSION]
void Assembler::gotoStatement(TokenCursor& c, int line) {
    CompiledExpression target;
    if (c.acceptPunct("[")) {
        target = compileExpression(c, *this);
        c.expectPunct("]");
    } else {
        std::string name = nameOrText(c);
        // Named targets are recorded for finish() to check that the label exists; a computed
        // target in brackets is not checked.
        labelUses_.push_back({name, unit_, line});
        auto rec = textRecord(name);
        if (!rec) throw SourceError(line, "label name cannot be compiled");
        target.records = {*rec};
        target.type = StaticType::Text;
    }
    emit(kJump, line).args = {expressionArg(0, target)};
}

// call NAME(ARGS)  |  call [TEXT-EXPRESSION](ARGS); positional arguments go to the parameters of their type,
// named ones (i1..i16, d1..d16, t1..t16) to that parameter.
void Assembler::callStatement(TokenCursor& c, int line) {
    CompiledExpression target;
    if (c.acceptPunct("[")) {
        target = compileExpression(c, *this);
        c.expectPunct("]");
    } else {
        std::string name = nameOrText(c);
        labelUses_.push_back({name, unit_, line});
        target.records = {*textRecord(name)};
        target.type = StaticType::Text;
    }
    // The target is argument 0 with selector 3, the selector used elsewhere for text.
    std::vector<PendingArg> args = {expressionArg(0, target, 3)};
    CallValueList values;
    if (c.acceptPunct("(")) {
        while (!c.acceptPunct(")")) {
            const CallValueList::Value v = values.next(c, *this, line, "parameters");
            // Ids are kind * 16 + number, so i1 is 1, d1 is 17 and t1 is 33, leaving id 0 for the
            // target.
            args.push_back(expressionArg(static_cast<std::uint8_t>(v.kind * 16 + v.index), v.expression));
            if (!c.acceptPunct(",")) {
                // After a value, anything other than a comma has to be the closing parenthesis.
                c.expectPunct(")");
                break;
            }
        }
    }
    PendingInstruction& in = emit(kCall, line);
    in.signature = values.signatureOfUsed();
    in.args = std::move(args);
}

// return [VALUE, ...]: integers are argument ids 0..15, doubles 16..31, texts 32..47.
void Assembler::returnStatement(TokenCursor& c, int line) {
    std::vector<PendingArg> args;
    CallValueList values;
    // Reading stops at the first value not followed by a comma, and any leftover tokens are left
    // to the caller.
    while (!c.atStatementEnd()) {
        const CallValueList::Value v = values.next(c, *this, line, "return values");
        // Unlike call, there is no target here, so ids start at 0: i1 is 0, d1 is 16 and t1 is 32.
        args.push_back(expressionArg(static_cast<std::uint8_t>(v.kind * 16 + v.index - 1), v.expression));
        if (!c.acceptPunct(",")) break;
    }
    PendingInstruction& in = emit(kReturn, line);
    in.signature = values.signatureOfUsed();
    in.args = std::move(args);
}

// TARGET OP VALUE with OP one of = += -= *= /= %= &= |= ^=
void Assembler::assignmentStatement(TokenCursor& c, int line) {
    // The target is compiled as an ordinary expression and then accepted only in its reference
    // shapes: one variable or whole-array push, or a subscript that starts with BeginSubscript and
    // ends with CloseSubscript.
    CompiledExpression target = compileExpression(c, *this);
    const std::vector<ExprRecord>& r = target.records;
    bool reference =
        !r.empty() && ((r.size() == 1 && (r[0].code == op::PushVariable || r[0].code == op::PushWhole)) ||
                       (r[0].code == op::BeginSubscript && r.back().code == op::CloseSubscript));
    if (!reference) throw SourceError(line, "a statement must start with a command or a variable to assign");
    auto opCode = assignOp(c.peek());
    if (!opCode) c.fail("assignment operator expected (= += -= *= /= %= &= |= ^=)");
    c.next();
    CompiledExpression value = compileExpression(c, *this);
    // The variable number comes from the first record, for both the plain form and the subscript
    // form.
    std::uint16_t number = variableOperand(r[0])->number;
    auto info = variableByNumber(number);
    // Undeclared numbers below 1000 take the system variable's kind; other undeclared numbers
    // count as integers.
    ValueKind kind = info ? info->kind : (number < 1000 ? systemVariableKind(number) : ValueKind::Integer);
    // A value of unknown static type is allowed into a text variable and left for the engine to
    // judge.
    if (kind == ValueKind::Text && value.type != StaticType::Text && value.type != StaticType::Unknown)
        throw SourceError(line, "a text variable takes a text");
    if (kind != ValueKind::Text && value.type == StaticType::Text)
        throw SourceError(line, "a number variable takes a number");
    // Codes above 1 are every operator except = and +=.
    if (kind == ValueKind::Text && *opCode > 1) throw SourceError(line, "texts take only = and +=");
    // The target's selector encodes the variable's kind: 3 text, 2 double, 1 integer.
    std::uint8_t targetSelector = kind == ValueKind::Text ? 3 : kind == ValueKind::Double ? 2 : 1;
    PendingArg t = expressionArg(0, target, targetSelector);
    t.record.extra = *opCode;
    emit(kAssign, line).args = {t, expressionArg(1, value)};
}

// dim int|double|text VARIABLE[SIZE][SIZE]... [= VALUE]
void Assembler::dimStatement(TokenCursor& c, int line) {
    // Reads the kind keyword, which picks the dim command, then the variable as a name or as
    // `$NUMBER`, then the sizes in brackets, then an optional initial value. The sizes are counted
    // across groups and commas alike, so `[2][3]` and `[2, 3]` both make 2 dimensions.
    const Token& kindToken = c.next();
    std::uint8_t command;
    ValueKind kind;
    if (kindToken.isWord("int"))
        command = kDimInt, kind = ValueKind::Integer;
    else if (kindToken.isWord("double"))
        command = kDimDouble, kind = ValueKind::Double;
    else if (kindToken.isWord("text"))
        command = kDimText, kind = ValueKind::Text;
    else
        throw SourceError(line, "dim int|double|text VARIABLE[SIZE]... = VALUE");

    // The first argument names the variable and lists the sizes as plain values after it; the engine
    // evaluates it in declaration mode.
    std::uint16_t number;
    if (c.acceptPunct("$")) {
        // A raw number skips the lookup and the kind warning, and the cast keeps only its low 16
        // bits.
        number = static_cast<std::uint16_t>(constantU32(c));
    } else {
        const Token& n = c.next();
        auto info = variable(n.text);
        if (n.kind != TokenKind::Identifier || !info)
            throw SourceError(line, "declared variable expected after dim");
        number = info->number;
        if (info->kind != kind) warn(line, "dim changes the kind of '" + cp932ToUtf8(n.text) + "'");
    }
    CompiledExpression target;
    target.records.push_back(variableRecord(op::PushVariable, VariablePrefix::Value, number));
    int dims = 0;
    while (c.acceptPunct("[")) {
        do {
            CompiledExpression size = compileExpression(c, *this);
            // The engine declares the last variable the first argument reads, so a size that reads one would
            // declare that variable instead (sizes are constants; `cmd` can still write anything).
            for (const ExprRecord& r : size.records)
                if (r.code == op::PushVariable || r.code == op::BeginSubscript || r.code == op::PushWhole)
                    throw SourceError(line, "a dim size cannot read a variable: the engine would declare it");
            target.records.insert(target.records.end(), size.records.begin(), size.records.end());
            ++dims;
        } while (c.acceptPunct(","));
        c.expectPunct("]");
    }
    // Checked only after every size has been read.
    if (dims > 8) throw SourceError(line, "at most 8 dimensions");
    // Every declared variable with this number whose recorded dimension count differs is marked
    // -1.
    for (DeclaredVariable& v : variables_)
        if (v.info.number == number && v.info.dimCount != dims)
            v.info.dimCount = -1;  // shape known only at run time
    CompiledExpression value;
    if (c.acceptPunct("=")) {
        value = compileExpression(c, *this);
    } else if (kind == ValueKind::Text) {
        value.records = {*textRecord("")};
        value.type = StaticType::Text;
    } else {
        value.records = {kind == ValueKind::Double ? doubleRecord(0) : integerRecord(0)};
        value.type = kind == ValueKind::Double ? StaticType::Double : StaticType::Integer;
        value.floating = kind == ValueKind::Double;
    }
    // A text kind needs a text value, and a number kind needs a value that is not text; a value of
    // unknown type passes either way.
    if ((kind == ValueKind::Text) != (value.type == StaticType::Text) && value.type != StaticType::Unknown)
        throw SourceError(
            line, kind == ValueKind::Text ? "a text array takes a text" : "a number array takes a number");
    emit(command, line).args = {expressionArg(0, target, 1), expressionArg(1, value)};
}

// msgtext "TEXT" | msgvalue EXPRESSION | msgclose [TAG1, TAG2]; any other form is read as a plain command.
void Assembler::messageStatement(TokenCursor& c, int line, std::uint8_t command) {
    // The short form applies only to a single string or byte literal ending the line. Its bytes go
    // in unencoded, in a record with default fields (id 0).
    if (command == kMessageText &&
        (c.peek().kind == TokenKind::String || c.peek().kind == TokenKind::Bytes) &&
        c.peek(1).kind == TokenKind::EndOfLine) {
        const std::string& text = c.next().text;
        PendingArg a;
        a.data.assign(text.begin(), text.end());
        emit(command, line).args = {a};
        return;
    }
    // A leading `value(`, `value` followed by an operator, or `#N` looks like a named argument, so
    // it goes to the generic form instead.
    if (command == kMessageValue && !c.atStatementEnd() &&
        !(c.peek().isWord("value") && (c.peek(1).isPunct("(") || assignOp(c.peek(1)))) &&
        !(c.peek().isPunct("#") && c.peek(1).kind == TokenKind::Integer)) {
        CompiledExpression e = compileExpression(c, *this);
        // The selector is 3 for text, 2 for a floating expression and 1 otherwise.
        std::uint8_t selector = e.type == StaticType::Text ? 3 : e.floating ? 2 : 1;
        emit(command, line).args = {expressionArg(0, e, selector)};
        return;
    }
    if (command == kMessageClose && (c.atStatementEnd() || c.peek().kind == TokenKind::Integer)) {
        // The thread keeps the record's first two words as its message tags.
        std::uint32_t tag1 = 0, tag2 = 0;
        if (!c.atStatementEnd()) {
            tag1 = constantU32(c);
            c.expectPunct(",");
            tag2 = constantU32(c);
        }
        PendingArg a;
        // tag1 fills the record's first four byte fields, low byte first (258 gives 2, 1, 0, 0),
        // and tag2 goes into the length field with offset 0.
        a.record = {static_cast<std::uint8_t>(tag1),
                    static_cast<std::uint8_t>(tag1 >> 8),
                    static_cast<std::uint8_t>(tag1 >> 16),
                    static_cast<std::uint8_t>(tag1 >> 24),
                    0,
                    0};
        a.forcedLength = tag2;
        a.forcedOffset = 0;
        emit(command, line).args = {a};
        return;
    }
    // Any form not matched above is parsed as an ordinary command with named or positional
    // arguments.
    genericCommand(c, command);
}

}  // namespace qalen::qvasm
