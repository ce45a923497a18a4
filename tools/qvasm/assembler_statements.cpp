// Statements outside instructions: configuration, files, variables, scripts, labels and catalogue changes.
#include <algorithm>
#include <bit>

#include "base/hash.hpp"
#include "qvasm/assembler.hpp"

namespace qalen::qvasm {
namespace {

// Parses each statement of a source unit and routes everything that is not an instruction to a
// handler: configuration and file header values, catalogue edits, variable declarations, labels
// and script boundaries. The results go into the output set (set_) or into the assembler's
// bookkeeping: the scripts_ list with current_ as the index of the open script, the declared
// variables and the number pool, and the labels. addUnit drives the loop. It turns a thrown
// SourceError into a diagnostic and skips to the statement end, so one bad statement gives one
// error. closeScript runs before every new script and at each unit boundary, so unclosed if and
// loop blocks are reported where they belong. probeInstruction parses one line against a scratch
// script and then restores the diagnostics, label uses and current script.
struct ConfigSwitch {
    const char* key;
    std::uint32_t ConfigFile::*field;
};

// Configuration keys whose only effect is to store a 32-bit value in one ConfigFile field.
// configStatement searches this table only after none of its named keys matched.
constexpr ConfigSwitch kConfigSwitches[] = {
    {"show", &ConfigFile::showAtFirstFrame},
    {"frame_thread", &ConfigFile::frameThread},
    {"development", &ConfigFile::development},
    {"sound", &ConfigFile::sound},
    {"resizable", &ConfigFile::resizable},
    {"framed", &ConfigFile::framed},
    {"reserved60", &ConfigFile::reserved60},
    {"folder_first_dev", &ConfigFile::folderFirstDevelopment},
    {"folder_first_release", &ConfigFile::folderFirstRelease},
    {"reserved72", &ConfigFile::reserved72},
};

// A name's position in its array is the code that gets stored, e.g. "png" is 1 and "jpg" is 3.
// Index 0 ("none") is also what fills unused slots.
constexpr const char* kImageFormats[] = {"none", "png", "bmp", "jpg", "gif", "psb", "webp"};
constexpr const char* kSoundFormats[] = {"none", "ogg", "wav"};

// Reads format codes up to the statement end into order, which is first cleared to zeros. A code
// is either a raw integer 0..255 or a name from names, e.g. `png 6` gives {1, 6, 0, ...}. Trailing
// slots keep 0.
template <std::size_t N, std::size_t M>
void formatOrder(TokenCursor& c, std::array<std::uint8_t, N>& order, const char* const (&names)[M]) {
    order.fill(0);
    std::size_t i = 0;
    while (!c.atStatementEnd()) {
        // Checked before the token is read, so exactly N codes are accepted and an N+1-th one
        // fails.
        if (i == N) c.fail("at most " + std::to_string(N) + " format codes");
        const Token& t = c.next();
        // Raw integers are not limited to the names table, so any byte value can be written. An
        // integer above 255 falls through and fails as an unknown format, because it is not an
        // Identifier.
        if (t.kind == TokenKind::Integer && t.integer <= 255) {
            order[i++] = static_cast<std::uint8_t>(t.integer);
            continue;
        }
        auto found =
            std::find_if(std::begin(names), std::end(names), [&t](const char* n) { return t.text == n; });
        if (t.kind != TokenKind::Identifier || found == std::end(names))
            c.fail("unknown format '" + t.text + "'");
        order[i++] = static_cast<std::uint8_t>(found - std::begin(names));
    }
}

// A text tag packs its bytes little-endian, with the first character in the lowest byte. For
// example "ab" gives 'a' | 'b' << 8, and the two high bytes stay 0. An integer tag is taken as-is
// if it fits in 32 bits.
std::uint32_t tagValue(TokenCursor& c) {
    const Token& t = c.next();
    if (t.kind == TokenKind::String) {
        if (t.text.size() > 4) c.fail("a tag has at most 4 characters");
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < t.text.size(); ++i)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(t.text[i])) << (8 * i);
        return v;
    }
    if (t.kind != TokenKind::Integer || t.integer > 0xFFFFFFFFull)
        c.fail("tag: 32-bit number or text of 4 characters");
    return static_cast<std::uint32_t>(t.integer);
}

}  // namespace

// Every output file starts with its default header, and the catalogue starts with the default
// catalogue. `file`, `config` and catalogue statements later overwrite parts of these.
Assembler::Assembler(const AssemblyOptions& options) : options_(options) {
    set_.catalogue.catalogue = defaultCatalogue();
    set_.catalogue.header = defaultHeader("qvc");
    set_.config.header = defaultHeader("qvcfg");
    set_.errors.header = defaultHeader("qve");
    set_.slots.header = defaultHeader("qvt");
    set_.scriptList.header = defaultHeader("qvt_list");
    set_.variables.header = defaultHeader("qvv");
    set_.labels.header = defaultHeader("qvl");
}

// Diagnostics carry the current unit's name. The last field is false for errors and true for
// warnings.
void Assembler::error(int line, const std::string& message) {
    diagnostics_.push_back({unit_, line, message, false});
}
void Assembler::warn(int line, const std::string& message) {
    diagnostics_.push_back({unit_, line, message, true});
}

// Assembles one source unit. Lex errors are reported, but the tokens are still parsed, so later
// statements get checked too.
void Assembler::addUnit(const SourceUnit& unit) {
    // Any script still open is closed while unit_ still names the previous unit, so its unclosed
    // blocks are reported against that unit.
    closeScript();
    unit_ = unit.name;
    units_.push_back(unit.name);
    // A `line N` override never carries over into the next unit.
    lineOverride_.reset();
    std::vector<LexError> lexErrors;
    std::vector<Token> tokens = tokenize(unit.text, lexErrors);
    for (const LexError& e : lexErrors) error(e.line, e.message);
    TokenCursor c(tokens);
    while (c.peek().kind != TokenKind::End) {
        try {
            statement(c);
            // A statement that parsed but left tokens before the statement end counts as an error.
            if (!c.atStatementEnd()) c.fail("unexpected '" + c.peek().text + "'");
        } catch (const SourceError& e) {
            error(e.line, e.what());
        }
        while (!c.atStatementEnd()) c.next();
        if (c.peek().kind == TokenKind::EndOfLine) c.next();
    }
    // A script never spans units: the implicit or last explicit script is closed here.
    closeScript();
}

// Parses text as one instruction for script number `script` without leaving a trace in the
// assembler. A scratch script is pushed and made current while statement runs. The result is
// returned only if no error was thrown, the text was one statement, no diagnostic appeared, and
// exactly one instruction and no open block were produced.
std::optional<PendingInstruction> Assembler::probeInstruction(const std::string& text, std::uint32_t script) {
    std::vector<LexError> lexErrors;
    std::vector<Token> tokens = tokenize(text, lexErrors);
    // Any lexing problem makes the probe fail at once.
    if (!lexErrors.empty()) return std::nullopt;
    // Sizes are saved so that every diagnostic and label use added during the probe can be cut off
    // afterwards.
    std::size_t diagnostics = diagnostics_.size(), uses = labelUses_.size();
    std::optional<std::size_t> saved = current_;
    PendingScript scratch;
    scratch.number = script;
    scripts_.push_back(std::move(scratch));
    current_ = scripts_.size() - 1;
    probing_ = true;
    bool ok = true;
    try {
        TokenCursor c(tokens);
        statement(c);
        // The statement must end, and the token after its end must be the end of input, so a
        // second statement on another line makes the probe fail.
        ok = c.atStatementEnd() && c.peek(1).kind == TokenKind::End;
    } catch (const SourceError&) {
        ok = false;
    }
    probing_ = false;
    // The scratch script is removed before current_ is restored, so the real current script (or
    // none) is active again.
    PendingScript done = std::move(scripts_.back());
    scripts_.pop_back();
    current_ = saved;
    ok = ok && diagnostics_.size() == diagnostics && done.instructions.size() == 1 && done.blocks.empty();
    // The truncation happens even on success, so a probe never leaves diagnostics or label uses
    // behind.
    diagnostics_.resize(diagnostics);
    labelUses_.resize(uses);
    if (!ok) return std::nullopt;
    return std::move(done.instructions[0]);
}

// Dispatches on the first word. A leading `NAME:` is a short-form label. Whatever follows it on
// the same line is parsed as a further statement, so a label and a statement can share a line.
void Assembler::statement(TokenCursor& c) {
    const Token& t = c.peek();
    if (t.kind == TokenKind::EndOfLine) return;
    if (t.kind == TokenKind::Identifier) {
        if (c.peek(1).isPunct(":")) {
            labelStatement(c, true);
            if (!c.atStatementEnd()) statement(c);
            return;
        }
        const std::string& w = t.text;
        // The comma operator consumes the keyword, then calls the handler, whose void result is
        // returned.
        if (w == "config") return c.next(), configStatement(c);
        if (w == "file") return c.next(), fileStatement(c);
        // The scope codes are 1 for var, 2 for local and 3 for sysvar. variableStatement treats 2
        // and 3 specially.
        if (w == "var") return c.next(), variableStatement(c, 1);
        if (w == "local") return c.next(), variableStatement(c, 2);
        if (w == "sysvar") return c.next(), variableStatement(c, 3);
        if (w == "script") return c.next(), scriptStatement(c);
        if (w == "label") return c.next(), labelStatement(c, false);
        if (w == "line") return c.next(), lineStatement(c);
        // Catalogue keywords are consumed here, and the word itself is passed on so one handler
        // can branch on it.
        if (w == "keymap" || w == "errno" || w == "errortext" || w == "errortexts" || w == "sysvars" ||
            w == "catalogue" || w == "command" || w == "argument" || w == "exprdata" || w == "labelbuckets") {
            c.next();
            return catalogueStatement(c, w);
        }
    }
    // Everything else, including statements that do not start with an identifier, is parsed as an
    // instruction.
    instructionStatement(c);
}

// The range is checked on the signed 64-bit value, so `-1` is rejected rather than wrapping to
// 4294967295.
std::uint32_t Assembler::constantU32(TokenCursor& c) {
    std::int64_t v = constantI64(c);
    if (v < 0 || v > 0xFFFFFFFFll) c.fail("value must be 0..4294967295");
    return static_cast<std::uint32_t>(v);
}

// Reads an optional `-` followed by an integer token. Negation is done in unsigned arithmetic and
// then cast, e.g. `- 5` gives 0 - 5 = 2^64 - 5, which casts to -5.
std::int64_t Assembler::constantI64(TokenCursor& c) {
    bool negative = c.acceptPunct("-");
    const Token& t = c.next();
    if (t.kind != TokenKind::Integer) c.fail("integer expected");
    return static_cast<std::int64_t>(negative ? 0ull - t.integer : t.integer);
}

// Accepts a bare identifier or a quoted text and returns its text unchanged.
std::string Assembler::nameOrText(TokenCursor& c) {
    const Token& t = c.next();
    if (t.kind != TokenKind::Identifier && t.kind != TokenKind::String) c.fail("name expected");
    return t.text;
}

// `config KEY [=] VALUE`: the `=` is optional here, unlike in file, script and label attributes.
// The key token's kind is not checked, only its text.
void Assembler::configStatement(TokenCursor& c) {
    const Token& key = c.next();
    ConfigFile& f = set_.config;
    const std::string& k = key.text;
    c.acceptPunct("=");
    if (k == "width") {
        f.width = static_cast<std::int32_t>(constantI64(c));
    } else if (k == "height") {
        f.height = static_cast<std::int32_t>(constantI64(c));
    } else if (k == "title") {
        const Token& t = c.next();
        if (t.kind != TokenKind::String) c.fail("title takes a text");
        f.title = t.text;
    } else if (k == "title_length") {
        f.titleLength = static_cast<std::uint16_t>(constantU32(c));
    } else if (k == "image_order") {
        formatOrder(c, f.imageOrder, kImageFormats);
    } else if (k == "sound_order") {
        formatOrder(c, f.soundOrder, kSoundFormats);
    } else if (k == "reserved8") {
        f.reserved8 = static_cast<std::uint64_t>(constantI64(c));
    } else if (k == "tag") {
        // This is the same header field that `file qvcfg tag=...` sets. Whichever statement comes
        // later wins.
        f.header.tag = tagValue(c);
    } else if (k == "version") {
        f.header.version = constantU32(c);
    } else {
        for (const ConfigSwitch& s : kConfigSwitches) {
            if (k == s.key) {
                f.*s.field = constantU32(c);
                return;
            }
        }
        // Only reached when neither a named key nor a switch key matched. The error reports the
        // key's own line.
        throw SourceError(key.line, "unknown configuration key '" + k + "'");
    }
}

// `file NAME KEY=VALUE...` selects one output file's header and then reads key/value pairs until
// the statement end. tag and version work for every file. Count-like keys are accepted only for
// the file that has that field, so e.g. `count` on qvc is an error.
void Assembler::fileStatement(TokenCursor& c) {
    const Token& which = c.next();
    const std::string& w = which.text;
    FileHeader* header = w == "qve"        ? &set_.errors.header
                         : w == "qvc"      ? &set_.catalogue.header
                         : w == "qvt"      ? &set_.slots.header
                         : w == "qvt_list" ? &set_.scriptList.header
                         : w == "qvv"      ? &set_.variables.header
                         : w == "qvl"      ? &set_.labels.header
                         : w == "qvcfg"    ? &set_.config.header
                                           : nullptr;
    if (!header)
        throw SourceError(which.line, "unknown file '" + w + "' (qve qvc qvt qvt_list qvv qvl qvcfg)");
    while (!c.atStatementEnd()) {
        const Token& key = c.next();
        c.expectPunct("=");
        const std::string& k = key.text;
        if (k == "tag") {
            header->tag = tagValue(c);
        } else if (k == "version") {
            header->version = constantU32(c);
        } else if (k == "count" && w == "qve") {
            set_.errors.count = constantU32(c);
        } else if (k == "reserved" && w == "qve") {
            set_.errors.reserved12 = constantU32(c);
        } else if (k == "count" && w == "qvt_list") {
            set_.scriptList.count = constantU32(c);
        } else if (k == "count" && w == "qvv") {
            set_.variables.count = static_cast<std::uint16_t>(constantU32(c));
        } else if (k == "count" && w == "qvl") {
            set_.labels.count = constantU32(c);
        } else if (k == "highest" && w == "qvt") {
            // These two qvt values are stored in the assembler itself rather than in set_.slots.
            highestVariable_ = constantU32(c);
        } else if (k == "count" && w == "qvt") {
            exposedCount_ = constantU32(c);
        } else {
            throw SourceError(key.line, "file " + w + " has no field '" + k + "'");
        }
    }
}

// var|local|sysvar KIND[:CLASS] (NAME | $N) [DIMS] [@N] [scope=S] [owner=O] [= INIT]
void Assembler::variableStatement(TokenCursor& c, std::uint8_t scope) {
    // The statement's line is captured before any token is consumed, so errors found later still
    // point at the declaration.
    int line = c.peek().line;
    const Token& kindToken = c.next();
    ValueKind kind;
    if (kindToken.isWord("int"))
        kind = ValueKind::Integer;
    else if (kindToken.isWord("double"))
        kind = ValueKind::Double;
    else if (kindToken.isWord("text"))
        kind = ValueKind::Text;
    else
        throw SourceError(kindToken.line, "variable kind expected (int, double or text)");

    VariableDef def;
    def.scope = scope;
    def.kind = static_cast<std::uint8_t>(kind);
    // The default class is the system class for sysvar and 1 otherwise. `:N` after the kind
    // replaces it.
    def.varClass = scope == 3 ? kSystemVariableClass : 1;
    if (c.acceptPunct(":")) def.varClass = static_cast<std::uint8_t>(constantU32(c));

    std::string name;
    std::optional<std::uint32_t> number;
    // `$N` declares an anonymous variable by number. Otherwise an identifier name is required. A
    // later `@N` replaces either number.
    if (c.acceptPunct("$")) {
        number = constantU32(c);
    } else {
        const Token& n = c.next();
        if (n.kind != TokenKind::Identifier) c.fail("variable name expected");
        name = n.text;
    }
    // Bracket groups and comma lists all append to one list, e.g. `[2,3][4]` gives dims {2, 3, 4}.
    while (c.acceptPunct("[")) {
        do {
            def.dims.push_back(constantU32(c));
        } while (c.acceptPunct(","));
        c.expectPunct("]");
    }
    if (def.dims.size() > 255) c.fail("too many dimensions");
    if (c.acceptPunct("@")) number = constantU32(c);
    std::optional<std::uint32_t> owner;
    // A local belongs to the current script, which may be created implicitly here. `owner=` can
    // replace this.
    if (scope == 2) owner = currentScript(line).number;
    // `scope=` changes only def.scope. The keyword's scope still decides the default class, the
    // local owner and whether a sysvar must give a number.
    while (c.peek().kind == TokenKind::Identifier && c.peek(1).isPunct("=")) {
        const Token& key = c.next();
        c.next();
        if (key.text == "scope")
            def.scope = static_cast<std::uint8_t>(constantU32(c));
        else if (key.text == "owner")
            owner = constantU32(c);
        else
            throw SourceError(key.line, "unknown variable attribute '" + key.text + "'");
    }
    // A variable turned local by `scope=2` with no owner is owned by script 0.
    if (def.scope == 2 && !owner) owner = 0;
    if (number && *number > 0xFFFF) throw SourceError(line, "variable numbers end at 65535");
    // Automatic numbering takes the first unused number at or after nextVariableNumber_. For
    // example, with 1 and 2 used and the counter at 1, the variable gets 3 and the counter moves
    // to 4.
    if (!number) {
        if (scope == 3) throw SourceError(line, "a system variable needs its number ($N or @N)");
        while (usedNumbers_.count(static_cast<std::uint16_t>(nextVariableNumber_))) ++nextVariableNumber_;
        if (nextVariableNumber_ > 0xFFFF) throw SourceError(line, "no variable numbers left");
        number = nextVariableNumber_++;
    }
    def.number = static_cast<std::uint16_t>(*number);
    def.owner = static_cast<std::uint16_t>(owner.value_or(0));

    // Only scope 2 variables are visible per script. For any other scope, an owner is written into
    // the definition, but the name stays global.
    std::optional<std::uint32_t> visibleIn = def.scope == 2 ? owner : std::nullopt;
    // Names must be unique within one visibility: a global name may repeat as a local, and a local
    // name may repeat in other scripts. Anonymous variables skip this check.
    if (!name.empty()) {
        for (const DeclaredVariable& v : variables_)
            if (v.name == name && v.owner == visibleIn)
                throw SourceError(line, "variable '" + cp932ToUtf8(name) + "' is already declared");
    }
    // Redeclaring a number without a name still emits a definition, but adds no second lookup
    // entry.
    bool alreadyDefined = usedNumbers_.count(def.number) > 0;
    usedNumbers_.insert(def.number);

    DeclaredVariable declared;
    declared.name = name;
    declared.info = {def.number, kind, static_cast<int>(def.dims.size())};
    declared.scope = def.scope;
    declared.owner = visibleIn;
    declared.dims = def.dims;
    if (!alreadyDefined || !name.empty()) variables_.push_back(declared);

    if (c.acceptPunct("=")) {
        switch (kind) {
            // Undefined shares the Integer path; a parsed declaration always sets one of the three
            // kinds.
            case ValueKind::Undefined:  // a declaration always names its kind
            case ValueKind::Integer:
                def.intInit = constantI64(c);
                break;
            // A double accepts a single compiled literal. An integer literal is converted, so `=
            // 3` stores 3.0.
            case ValueKind::Double: {
                CompiledExpression e = compileExpression(c, *this);
                if (e.records.size() != 1) c.fail("a double variable starts with a number");
                if (auto d = doubleLiteral(e.records[0]))
                    def.doubleInit = *d;
                else if (auto i = integerLiteral(e.records[0]))
                    def.doubleInit = static_cast<double>(*i);
                else
                    c.fail("a double variable starts with a number");
                break;
            }
            case ValueKind::Text:
                // A bytes token is copied as raw text data. Any other value is compiled as an
                // expression and its records are encoded.
                if (c.peek().kind == TokenKind::Bytes) {
                    const Token& b = c.next();
                    def.textInit.assign(b.text.begin(), b.text.end());
                } else {
                    CompiledExpression e = compileExpression(c, *this);
                    def.textInit = encodeRecords(e.records);
                }
                break;
        }
    } else if (kind == ValueKind::Text) {
        // A text variable without an initialiser still gets an encoded empty-text record.
        def.textInit = encodeRecords({*textRecord("")});
    }
    // The limit of 0xFFFF bytes applies to the encoded initial text.
    if (def.textInit.size() > 0xFFFF) throw SourceError(line, "initial text too long");
    variableDefs_.push_back(std::move(def));
}

// Returns the open script, creating an implicit one if none is open. Its number is the count of
// scripts so far. Its name is the unit name converted to CP932, or "scriptN" if that conversion
// fails.
PendingScript& Assembler::currentScript(int line) {
    if (!current_) {
        // Instructions before any script statement open a script named after the source unit.
        PendingScript s;
        s.unit = unit_;
        s.number = static_cast<std::uint32_t>(scripts_.size());
        s.entry.number = s.number;
        if (!sourceToCp932(unit_, s.entry.name)) s.entry.name = "script" + std::to_string(s.number);
        s.file.header = defaultHeader("script");
        scripts_.push_back(std::move(s));
        current_ = scripts_.size() - 1;
        (void)line;
    }
    return scripts_[*current_];
}

// Reports one error per if or loop block still open, then leaves no script current. Further
// instructions then open a new implicit script.
void Assembler::closeScript() {
    if (!current_) return;
    PendingScript& s = scripts_[*current_];
    for (const StructuredBlock& b : s.blocks)
        error(b.line, b.kind == StructuredBlock::Kind::If ? "if without end" : "loop without end");
    s.blocks.clear();
    current_.reset();
}

// script "NAME" [number=N] [values=a,b,c,d,e] [tag=T] [version=V] [reserved=R] [count=N] [isize=N] [asize=N]
//        [esize=N] [lsize=N]
void Assembler::scriptStatement(TokenCursor& c) {
    // Opening a script closes the previous one first, so its open blocks are reported.
    closeScript();
    const Token& name = c.next();
    if (name.kind != TokenKind::String && name.kind != TokenKind::Identifier)
        c.fail("script source name expected");
    PendingScript s;
    s.unit = unit_;
    // The default number is the count of scripts so far. `number=` replaces it, and uniqueness is
    // checked only after all attributes are read.
    s.number = static_cast<std::uint32_t>(scripts_.size());
    s.entry.name = name.text;
    s.file.header = defaultHeader("script");
    while (!c.atStatementEnd()) {
        const Token& key = c.next();
        c.expectPunct("=");
        const std::string& k = key.text;
        ScriptHeaderOverrides& o = s.file.overrides;
        if (k == "number") {
            s.number = constantU32(c);
        } else if (k == "values") {
            // `values=` needs exactly five comma-separated numbers, while `value=` sets only the
            // fifth.
            for (std::size_t i = 0; i < 5; ++i) {
                if (i) c.expectPunct(",");
                s.entry.values[i] = constantU32(c);
            }
        } else if (k == "value") {
            s.entry.values[4] = constantU32(c);
        } else if (k == "tag") {
            s.file.header.tag = tagValue(c);
        } else if (k == "version") {
            s.file.header.version = constantU32(c);
        } else if (k == "reserved") {
            s.file.reserved28 = constantU32(c);
        } else if (k == "count") {
            // These attributes are stored as overrides of the computed header fields. They are not
            // checked against the instructions here.
            o.instructionCount = constantU32(c);
        } else if (k == "isize") {
            o.instructionSize = constantU32(c);
        } else if (k == "asize") {
            o.argumentSize = constantU32(c);
        } else if (k == "esize") {
            o.expressionSize = constantU32(c);
        } else if (k == "lsize") {
            o.lineSize = constantU32(c);
        } else {
            throw SourceError(key.line, "unknown script attribute '" + k + "'");
        }
    }
    s.entry.number = s.number;
    // Every script from every unit counts here, including implicit ones.
    for (const PendingScript& other : scripts_)
        if (other.number == s.number)
            c.fail("script number " + std::to_string(s.number) + " is already used");
    scripts_.push_back(std::move(s));
    current_ = scripts_.size() - 1;
}

// NAME:   or   label NAME|"text" [if=N] [loop=N] [hash=N] [at=N] [script=N]
void Assembler::labelStatement(TokenCursor& c, bool shortForm) {
    // Both label forms share this path. The short form ends at the `:` and takes no attributes.
    int line = c.peek().line;
    PendingLabel label;
    label.unit = unit_;
    label.line = line;
    label.record.name = nameOrText(c);
    if (shortForm) c.expectPunct(":");
    PendingScript& s = currentScript(line);
    // A label refers to the index of the next instruction to be added to the current script, which
    // may be created implicitly.
    label.record.instruction = static_cast<std::uint32_t>(s.instructions.size());
    label.record.script = static_cast<std::uint16_t>(s.number);
    // Depths count the open blocks of each kind. Inside an if within a loop, for example, ifDepth
    // is 1 and loopDepth is 1.
    for (const StructuredBlock& b : s.blocks)
        (b.kind == StructuredBlock::Kind::If ? label.record.ifDepth : label.record.loopDepth)++;
    // The default hash is murmurHash2 of the name bytes. An explicit `hash=` replaces it and also
    // exempts the label from the duplicate check.
    label.record.hash = murmurHash2(label.record.name);
    while (!shortForm && !c.atStatementEnd()) {
        const Token& key = c.next();
        c.expectPunct("=");
        const std::string& k = key.text;
        if (k == "if")
            label.record.ifDepth = static_cast<std::uint8_t>(constantU32(c));
        else if (k == "loop")
            label.record.loopDepth = static_cast<std::uint8_t>(constantU32(c));
        else if (k == "hash")
            label.record.hash = constantU32(c), label.explicitHash = true;
        else if (k == "at")
            label.record.instruction = constantU32(c);
        else if (k == "script")
            label.record.script = static_cast<std::uint16_t>(constantU32(c));
        else
            throw SourceError(key.line, "unknown label attribute '" + k + "'");
    }
    if (label.record.name.size() > 255) throw SourceError(line, "label names have at most 255 bytes");
    // Duplicates are checked against labels from all units and scripts, not just the current one.
    for (const PendingLabel& other : labels_)
        if (other.record.name == label.record.name && !label.explicitHash)
            throw SourceError(line, "label '" + cp932ToUtf8(label.record.name) + "' is already defined");
    labels_.push_back(std::move(label));
}

// `line N` fixes the line number used from here on, and `line auto` clears it. The override ends
// with the unit.
void Assembler::lineStatement(TokenCursor& c) {
    if (c.acceptWord("auto")) {
        lineOverride_.reset();
        return;
    }
    lineOverride_ = constantU32(c);
}

void Assembler::catalogueStatement(TokenCursor& c, const std::string& w) {
    int line = c.peek().line;
    Catalogue& cat = set_.catalogue.catalogue;
    if (w == "keymap") {
        std::uint32_t k = constantU32(c);
        c.acceptPunct("=");
        std::uint32_t v = constantU32(c);
        // The key is bounded by kKeyMapSize and the value must fit in one byte.
        if (k >= kKeyMapSize || v > 255) throw SourceError(line, "keymap KEY(0..255) = INPUT(0..255)");
        cat.keyMap[k] = static_cast<std::uint8_t>(v);
    } else if (w == "errno") {
        std::uint32_t n = constantU32(c);
        const Token& t = c.next();
        // The errno index must be below kErrnoTextCount and the text must be quoted.
        if (n >= kErrnoTextCount || t.kind != TokenKind::String)
            throw SourceError(line, "errno 0..36 \"text\"");
        cat.errnoTexts[n] = t.text;
    } else if (w == "errortext") {
        std::uint32_t code = constantU32(c);
        const Token& t = c.next();
        if (t.kind != TokenKind::String) throw SourceError(line, "errortext CODE \"text\"");
        // Changes are queued in order rather than applied to the catalogue here.
        errorTextChanges_.emplace_back(code, t.text);
    } else if (w == "errortexts") {
        // Earlier queued changes are dropped, and errortext statements after this one are still
        // queued.
        if (!c.acceptWord("none")) c.fail("errortexts none");
        errorTextsCleared_ = true;
        errorTextChanges_.clear();
    } else if (w == "sysvars") {
        if (!c.acceptWord("none")) c.fail("sysvars none");
        defaultSystemVariables_ = false;
    } else if (w == "catalogue") {
        if (!c.acceptWord("empty")) c.fail("catalogue empty");
        // Only the command list is emptied. The key map and errno texts keep their values.
        cat.commands.clear();
    } else if (w == "command") {
        // command ID NAME
        std::uint32_t id = constantU32(c);
        std::string name = nameOrText(c);
        if (id > 255) throw SourceError(line, "command ids are 0..255");
        // Gaps are filled with placeholder names. On an empty list, `command 3 foo` adds
        // unused0..unused3, then renames entry 3 to foo.
        while (cat.commands.size() <= id)
            cat.commands.push_back({"unused" + std::to_string(cat.commands.size()), {}});
        cat.commands[id].name = name;
    } else if (w == "argument") {
        // argument COMMAND ID NAME [numeric|text|raw|type=N] [check=K]
        std::uint32_t cmd = constantU32(c);
        std::uint32_t id = constantU32(c);
        std::string name = nameOrText(c);
        // The command must already exist, either from the default catalogue or from an earlier
        // `command` statement.
        if (cmd >= cat.commands.size() || id > 255) throw SourceError(line, "argument of an unknown command");
        ArgumentDef def{name};
        // Options may repeat, and the last type or check option given wins.
        while (!c.atStatementEnd()) {
            const Token& t = c.next();
            if (t.isWord("numeric"))
                def.type = ValueType::Numeric;
            else if (t.isWord("text"))
                def.type = ValueType::Text;
            else if (t.isWord("raw"))
                def.type = ValueType::Raw;
            else if (t.isWord("type") && c.acceptPunct("="))
                def.type = static_cast<ValueType>(constantU32(c));
            else if (t.isWord("check") && c.acceptPunct("="))
                def.checkKind = static_cast<std::uint8_t>(constantU32(c));
            else
                throw SourceError(t.line, "argument: numeric|text|raw|type=N and check=K");
        }
        auto& args = cat.commands[cmd].args;
        while (args.size() <= id) args.push_back({placeholderArgumentName(static_cast<int>(args.size()))});
        args[id] = def;
    } else if (w == "exprdata") {
        const Token& t = c.next();
        if (t.kind != TokenKind::Bytes) c.fail("exprdata x\"...\"");
        // Expression data belongs to the current script and can open an implicit one.
        currentScript(line).explicitExpressionData = Bytes(t.text.begin(), t.text.end());
    } else if (w == "labelbuckets") {
        std::array<std::uint32_t, 256> buckets{};
        // Exactly 256 values are read, and the member is replaced only after all of them are read.
        for (std::size_t i = 0; i < buckets.size(); ++i) buckets[i] = constantU32(c);
        buckets_ = buckets;
    }
}

// Prefers the script's own local with that name, then a global one. Within each pass, the first
// declaration in the list wins.
std::optional<VariableInfo> Assembler::lookup(const std::string& name,
                                              std::optional<std::uint32_t> script) const {
    if (script) {
        for (const DeclaredVariable& v : variables_)
            if (v.name == name && v.owner == script) return v.info;
    }
    for (const DeclaredVariable& v : variables_)
        if (v.name == name && !v.owner) return v.info;
    return std::nullopt;
}

// With no open script, only global names are found.
std::optional<VariableInfo> Assembler::variable(const std::string& name) const {
    std::optional<std::uint32_t> script;
    if (current_) script = scripts_[*current_].number;
    return lookup(name, script);
}

// The search runs newest first, so the latest declaration of a number wins. Numbers below 1000
// fall back to the built-in system variables.
std::optional<VariableInfo> Assembler::variableByNumber(std::uint16_t number) const {
    for (auto it = variables_.rbegin(); it != variables_.rend(); ++it)
        if (it->info.number == number) return it->info;
    if (number < 1000) {
        for (const SystemVariable& v : systemVariables())
            if (v.number == number) return VariableInfo{number, v.kind, static_cast<int>(v.dims.size())};
    }
    return std::nullopt;
}

std::string Assembler::nameOf(std::uint16_t number) const {
    return numberedVariableName(number);
}

}  // namespace qalen::qvasm
