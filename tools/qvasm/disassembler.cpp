// The disassembler: a compiled set as source text. Every instruction is printed in the most readable form
// that assembles back to the same bytes (checked by assembling it), down to a fully explicit form that always
// does. What cannot be decoded is listed in the problems and marked with "// !" comments. GCC 12 at -O3
// reports impossible overlaps inside std::string's "literal" + string (a known false positive).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <tuple>

#include "base/hash.hpp"
#include "qvasm/assembler.hpp"
#include "qvasm/command_ids.hpp"
#include "qvasm/concat.hpp"
#include "qvasm/error_texts.hpp"
#include "qvasm/symbol_file.hpp"

namespace qalen::qvasm {
namespace {

// Indexed by a record's extra field: values 0..8 pick an operator, which is why any extra above 8
// is written out as an explicit modifier instead.
constexpr const char* kAssignOps[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};

// Two uppercase hex digits per byte inside x"..."; for example bytes 0A FF give x"0AFF". valueText
// recognises this fallback form by its x" prefix.
std::string hexText(ByteSpan bytes) {
    std::string out = "x\"";
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out + "\"";
}

// Always eight digits, so 42 prints as 0x0000002A.
std::string hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Maps a definition's kind byte to its declaration word; for any byte other than 1, 2 or 3 it
// returns nullptr, and listVariables then reports that definition and skips it.
const char* kindWord(std::uint8_t kind) {
    switch (kind) {
        case 1:
            return "int";
        case 2:
            return "double";
        case 3:
            return "text";
        default:
            return nullptr;
    }
}

// Argument records whose length field holds an instruction index (or, for the close-message command, whose
// first two words are message tags) rather than an expression.
bool isFieldOnly(std::uint8_t command, std::size_t position, const ArgRecord& r) {
    // The close-message command's only record packs its two tags into the record fields, so it
    // never holds an expression.
    if (command == kMessageClose) return true;
    // A record can hold an instruction index only when its offset is zero.
    if (r.offset != 0) return false;
    // For block start, loop start and block branch, any record after the first whose id equals its
    // position holds a jump target in its length; for example a loopstart record at position 2
    // with id 2 and offset 0.
    return ((command == kBlockStart || command == kLoopStart || command == kBlockBranch) && position >= 1 &&
            r.id == position);
}

// Variable kinds and dimensions as the set defines them, and the names the symbol file gives them, for
// printing expressions and checking what was printed.
class ListingSymbols : public SymbolLookup {
  public:
    // Only kinds 1..3 are registered, with the dimension count taken from dims; a later definition
    // with the same number replaces an earlier one.
    explicit ListingSymbols(const std::vector<VariableDef>& defs) {
        for (const VariableDef& d : defs) {
            if (d.kind < 1 || d.kind > 3) continue;
            byNumber_[d.number] = {d.number, static_cast<ValueKind>(d.kind), static_cast<int>(d.dims.size())};
        }
    }
    // Chooses whose locals variable() and nameOf() search first; listScript sets it before it
    // prints each script.
    void setScript(std::uint32_t script) { script_ = script; }
    // Gives a variable a name; false when the name is taken in that scope.
    bool name(std::uint16_t number, const std::string& name, std::optional<std::uint32_t> owner) {
        // Locals are keyed by owner script and name, globals by name alone, so a name can be taken
        // once globally and once per script. Both directions are updated together so that lookups
        // and printing agree.
        if (owner) {
            if (locals_.count({*owner, name})) return false;
            locals_[{*owner, name}] = number;
            localNames_[{*owner, number}] = name;
        } else {
            if (globals_.count(name)) return false;
            globals_[name] = number;
            globalNames_[number] = name;
        }
        return true;
    }
    std::optional<VariableInfo> variable(const std::string& name) const override {
        // A local of the current script shadows a global that has the same name.
        auto local = locals_.find({script_, name});
        if (local != locals_.end()) return variableByNumber(local->second);
        auto global = globals_.find(name);
        if (global != globals_.end()) return variableByNumber(global->second);
        return std::nullopt;
    }
    std::optional<VariableInfo> variableByNumber(std::uint16_t number) const override {
        auto it = byNumber_.find(number);
        if (it != byNumber_.end()) return it->second;
        return std::nullopt;
    }
    std::string nameOf(std::uint16_t number) const override {
        auto local = localNames_.find({script_, number});
        if (local != localNames_.end()) return cp932ToUtf8(local->second);
        auto global = globalNames_.find(number);
        // A global's name is not printed while a local of the current script uses it, because the
        // text would read back as the local; numberedVariableName is used instead.
        if (global != globalNames_.end() && !locals_.count({script_, global->second}))
            return cp932ToUtf8(global->second);
        return numberedVariableName(number);
    }

  private:
    // Kind and dimension count by variable number, built from the set's definitions.
    std::map<std::uint16_t, VariableInfo> byNumber_;
    // Name to number, used when parsing; globalNames_ and localNames_ hold the reverse direction,
    // used when printing.
    std::map<std::string, std::uint16_t> globals_;
    std::map<std::pair<std::uint32_t, std::string>, std::uint16_t> locals_;
    std::map<std::uint16_t, std::string> globalNames_;
    std::map<std::pair<std::uint32_t, std::uint16_t>, std::string> localNames_;
    // Script whose locals are in scope, set through setScript.
    std::uint32_t script_ = 0;
};

// Words a variable name must not be, because statements or expressions give them another meaning.
constexpr const char* kReservedWords[] = {
    "if",      "elseif",    "else",    "end",      "loop",     "break",        "continue",  "goto",
    "call",    "return",    "dim",     "cmd",      "config",   "file",         "var",       "local",
    "sysvar",  "script",    "label",   "line",     "keymap",   "errno",        "errortext", "errortexts",
    "sysvars", "catalogue", "command", "argument", "exprdata", "labelbuckets", "num",       "str",
    "B",       "W",         "I",       "L",        "F",        "bits",         "raw",       "int",
    "double",  "text",      "msgtext", "msgvalue", "msgclose"};

// Linear search; listVariables leaves a symbol-file name that matches one of these words unused,
// and that variable keeps its numbered name.
bool reservedWord(const std::string& name) {
    return std::find(std::begin(kReservedWords), std::end(kReservedWords), name) != std::end(kReservedWords);
}

// Builds the listing in a single run() into out_, recording problems as it goes. catalogue_,
// symbols_ and probe_ are filled by earlier steps and used by later ones, so the step order in
// run() matters.
class Lister {
  public:
    Lister(const FileMap& files, const DisassemblyOptions& options) : files_(files), options_(options) {}

    Disassembly run();

  private:
    // A missing file is a problem, and so it also shows up as a "// !" line at this point in the
    // listing.
    const Bytes* file(const std::string& name) {
        auto it = files_.find(name);
        if (it == files_.end()) {
            problem(name + " is missing");
            return nullptr;
        }
        return &it->second;
    }
    // Each problem goes both into the returned list and, as a comment line, into the listing at
    // the current position.
    void problem(const std::string& text) {
        problems_.push_back(text);
        out_ += "// ! " + text + "\n";
    }
    // Clears the list afterwards, so a caller can pass the same vector to the next decoder.
    void takeProblems(const std::string& prefix, std::vector<std::string>& list) {
        for (const std::string& p : list) problem(prefix + p);
        list.clear();
    }
    void line(const std::string& text) { out_ += text + "\n"; }

    // Writes a file line only when the tag or version differs from the defaults or `extra` is
    // non-empty; callers start `extra` with a space.
    void header(const char* key, const FileHeader& h, const std::string& extra = {}) {
        FileHeader d = defaultHeader(key);
        std::string fields;
        if (h.tag != d.tag) fields += " tag=" + hex32(h.tag);
        if (h.version != d.version) fields += " version=" + std::to_string(h.version);
        fields += extra;
        if (!fields.empty()) line(concat("file ", key, fields));
    }

    void listConfig();
    void listCatalogue();
    void listErrorTexts();
    void listVariables();
    void startProbe();
    void listScripts();
    void listScript(std::uint32_t number, const ScriptListEntry& entry, const ScriptFile& script);
    void listLabel(const LabelRecord& label, bool explicitPlace);
    std::string instructionText(const Instruction& in, const ScriptFile& script, bool canonical);
    bool matches(const std::string& text, const Instruction& in, const ScriptFile& script, bool canonical);
    std::optional<std::string> sugarText(const Instruction& in, const ScriptFile& script);
    std::string genericText(const Instruction& in, const ScriptFile& script, bool canonical, bool plain);
    std::string valueText(ByteSpan data, std::uint8_t selector, bool& selectorMatches);
    std::string expressionText(ByteSpan data);
    std::string commandName(std::uint8_t id) const;
    std::string argumentName(std::uint8_t command, std::uint8_t id) const;
    ByteSpan dataOf(const ArgRecord& r, const ScriptFile& script) const;
    std::string expressionProblems(const Instruction& in, const ScriptFile& script);
    void verify(const std::string& listing);

    const FileMap& files_;
    const DisassemblyOptions& options_;
    std::string out_;
    std::vector<std::string> problems_;
    std::array<std::uint8_t, 4> key_{};
    Catalogue catalogue_;
    std::vector<VariableDef> defs_;
    std::optional<ListingSymbols> symbols_;
    std::optional<Assembler> probe_;
    LabelFile labels_;
    bool labelsInline_ = true;
    std::vector<bool> labelPrinted_;
    std::uint32_t scriptNumber_ = 0;
};

// listCatalogue has to come before listScripts because command names come from catalogue_, and
// listVariables creates symbols_ and probe_, which listScripts dereferences. verify checks the
// finished text before it is moved out.
Disassembly Lister::run() {
    // The same key decodes every script file.
    key_ = options_.keys.scriptKey();
    line("// qvasm listing: assembling this text gives the same files again.");
    listConfig();
    listCatalogue();
    listErrorTexts();
    listVariables();
    listScripts();
    Disassembly d;
    verify(out_);
    d.listing = std::move(out_);
    d.problems = std::move(problems_);
    return d;
}

void Lister::listConfig() {
    // Without qvcfg.qbn no config lines are written.
    const Bytes* bytes = file(kConfigFile);
    if (!bytes) return;
    std::vector<std::string> p;
    ConfigFile c = decodeConfig(*bytes, p);
    takeProblems("qvcfg.qbn: ", p);
    header("qvcfg", c.header);
    line("config width " + std::to_string(c.width));
    line("config height " + std::to_string(c.height));
    line("config title " + quoteCp932(c.title));
    // The title length appears only when the file gave one.
    if (c.titleLength) line("config title_length " + std::to_string(*c.titleLength));
    std::string order = "config image_order";
    for (std::uint8_t v : c.imageOrder) order += " " + std::to_string(v);
    line(order);
    order = "config sound_order";
    for (std::uint8_t v : c.soundOrder) order += " " + std::to_string(v);
    line(order);
    // Every switch is printed with its numeric value, even when that value is zero.
    const std::pair<const char*, std::uint32_t> switches[] = {
        {"show", c.showAtFirstFrame},
        {"frame_thread", c.frameThread},
        {"development", c.development},
        {"sound", c.sound},
        {"resizable", c.resizable},
        {"framed", c.framed},
        {"folder_first_dev", c.folderFirstDevelopment},
        {"folder_first_release", c.folderFirstRelease},
    };
    for (const auto& [key, value] : switches) line(concat("config ", key, " ", std::to_string(value)));
    // The reserved words appear only when non-zero.
    if (c.reserved8) line("config reserved8 " + std::to_string(c.reserved8));
    if (c.reserved60) line("config reserved60 " + std::to_string(c.reserved60));
    if (c.reserved72) line("config reserved72 " + std::to_string(c.reserved72));
}

void Lister::listCatalogue() {
    // catalogue_ starts as the defaults, so command names can still be resolved when qvc.qbn is
    // missing.
    Catalogue defaults = defaultCatalogue();
    catalogue_ = defaults;
    const Bytes* bytes = file(kCatalogueFile);
    if (!bytes) return;
    DecodedCatalogue d = decodeCatalogue(*bytes);
    // A partial read is reported, but listing carries on with whatever was read.
    if (!d.complete) problem("qvc.qbn: " + d.problem);
    if (d.trailingBytes) problem("qvc.qbn: " + std::to_string(d.trailingBytes) + " bytes after the key map");
    header("qvc", {d.tag, d.version});
    // The reserved header word has no source form, so a non-zero value cannot be reproduced and is
    // reported.
    if (d.reserved)
        problem("qvc.qbn: reserved word " + std::to_string(d.reserved) + " is not kept by a listing");
    // Commands are compared by name and argument count, and arguments by name, type and check
    // kind; a single difference makes the whole command list be written out.
    bool sameCommands = d.catalogue.commands.size() == defaults.commands.size();
    for (std::size_t i = 0; sameCommands && i < defaults.commands.size(); ++i) {
        const CommandDef &a = d.catalogue.commands[i], &b = defaults.commands[i];
        sameCommands = a.name == b.name && a.args.size() == b.args.size();
        for (std::size_t k = 0; sameCommands && k < a.args.size(); ++k)
            sameCommands = a.args[k].name == b.args[k].name && a.args[k].type == b.args[k].type &&
                           a.args[k].checkKind == b.args[k].checkKind;
    }
    if (!sameCommands) {
        // After "catalogue empty" every command is written by number, and every argument by
        // command number and argument number.
        line("catalogue empty");
        for (std::size_t i = 0; i < d.catalogue.commands.size(); ++i) {
            const CommandDef& c = d.catalogue.commands[i];
            line("command " + std::to_string(i) + " " + quoteCp932(c.name));
            for (std::size_t k = 0; k < c.args.size(); ++k) {
                const ArgumentDef& a = c.args[k];
                // A type other than the three named ones is printed as type=N.
                std::string type = a.type == ValueType::Numeric ? "numeric"
                                   : a.type == ValueType::Text  ? "text"
                                   : a.type == ValueType::Raw
                                       ? "raw"
                                       : "type=" + std::to_string(static_cast<int>(a.type));
                line(concat("argument ", std::to_string(i), " ", std::to_string(k), " ", quoteCp932(a.name),
                            " ", type, " check=", std::to_string(a.checkKind)));
            }
        }
    }
    // Only errno texts that differ from the defaults are written, and only over the length both
    // lists share.
    for (std::size_t i = 0; i < d.catalogue.errnoTexts.size() && i < defaults.errnoTexts.size(); ++i)
        if (d.catalogue.errnoTexts[i] != defaults.errnoTexts[i])
            line("errno " + std::to_string(i) + " " + quoteCp932(d.catalogue.errnoTexts[i]));
    // The key map is compared only after a complete read, because a read that stopped early leaves
    // it unfilled.
    if (d.complete) {
        for (int k = 0; k < kKeyMapSize; ++k)
            if (d.catalogue.keyMap[k] != defaults.keyMap[k])
                line("keymap " + std::to_string(k) + " " + std::to_string(d.catalogue.keyMap[k]));
    }
    // An empty decoded command list keeps the defaults for naming commands.
    if (!d.catalogue.commands.empty()) catalogue_ = d.catalogue;
}

void Lister::listErrorTexts() {
    const Bytes* bytes = file(kErrorTextsFile);
    if (!bytes) return;
    std::vector<std::string> p;
    ErrorTextFile f = decodeErrorTexts(*bytes, p);
    takeProblems("qve.qbn: ", p);
    std::string extra;
    if (f.reserved12) extra += " reserved=" + std::to_string(f.reserved12);
    if (f.count) extra += " count=" + std::to_string(*f.count);
    header("qve", f.header, extra);
    // If the texts are identical to the defaults nothing more is written; otherwise "errortexts
    // none" comes first, followed by every text.
    if (f.texts == defaultErrorTexts()) return;
    line("errortexts none");
    for (const auto& [code, text] : f.texts)
        line("errortext " + std::to_string(code) + " " + quoteCp932(text));
}

void Lister::listVariables() {
    // This header line is always written, because `extra` always carries highest= and count=.
    if (const Bytes* bytes = file(kSlotCountFile)) {
        std::vector<std::string> p;
        SlotCountFile f = decodeSlotCount(*bytes, p);
        takeProblems("qvt.qbn: ", p);
        header("qvt", f.header,
               " highest=" + std::to_string(f.highestVariable) + " count=" + std::to_string(f.exposedCount));
    }
    const Bytes* bytes = file(kVariablesFile);
    if (!bytes) {
        // A set without a variable table still gets its probe, or checking the listed instructions would
        // have nothing to assemble them with.
        symbols_.emplace(defs_);
        startProbe();
        return;
    }
    std::vector<std::string> p;
    VariableFile f = decodeVariables(*bytes, p);
    takeProblems("qvv.qbn: ", p);
    header("qvv", f.header, f.count ? " count=" + std::to_string(*f.count) : "");
    defs_ = f.defs;
    symbols_.emplace(defs_);

    std::vector<SymbolEntry> names;
    // The symbol file is optional; if it cannot be read, `names` stays empty and every variable
    // gets a numbered name.
    if (!options_.symbols.empty()) {
        auto read = readSymbolVariables(options_.symbols);
        if (read)
            names = std::move(*read);
        else
            problem("the symbol file could not be read; variables go by number");
    }

    // The assembler writes the default system-variable block first, without the numbers the source defines
    // itself; such a block is left out of the listing.
    std::vector<SystemVariable> system = systemVariables();
    // `skip` counts how many leading definitions match the system variables in order; `leftOut`
    // collects the system numbers that did not match where they were expected.
    std::size_t skip = 0;
    std::vector<std::uint16_t> leftOut;
    for (const SystemVariable& s : system) {
        bool same = false;
        if (skip < f.defs.size()) {
            const VariableDef& d = f.defs[skip];
            // A text system variable defaults to the encoded empty text record; the other kinds
            // compare against no bytes at all.
            Bytes emptyText = s.kind == ValueKind::Text ? encodeRecords({*textRecord("")}) : Bytes();
            // Only a scope 3, system-class, owner 0 definition with the same number, kind and
            // dimensions and zero initial values counts. The double is compared bitwise, so -0.0
            // does not count as zero.
            same = d.scope == 3 && d.varClass == kSystemVariableClass && d.owner == 0 &&
                   d.number == s.number && d.kind == static_cast<std::uint8_t>(s.kind) && d.dims == s.dims &&
                   d.intInit == 0 && std::bit_cast<std::uint64_t>(d.doubleInit) == 0 &&
                   d.textInit == emptyText;
        }
        // The definition index moves on only after a match. For example, with system variables A,
        // B, C and definitions A, C: A matches, B is left out, C matches, and skip ends at 2.
        if (same)
            ++skip;
        else
            leftOut.push_back(s.number);
    }
    // The default block is assumed only when at least one variable matched and every left-out
    // system number is defined later in the file.
    bool defaults = skip > 0 && std::all_of(leftOut.begin(), leftOut.end(), [&](std::uint16_t n) {
                        return std::any_of(f.defs.begin() + static_cast<std::ptrdiff_t>(skip), f.defs.end(),
                                           [n](const VariableDef& d) { return d.number == n; });
                    });
    // Every later scope 3 definition numbered below 1000 must also be one of the left-out numbers
    // or not a system number at all; otherwise the block is written out explicitly.
    for (std::size_t i = skip; defaults && i < f.defs.size(); ++i)
        if (f.defs[i].number < 1000 && f.defs[i].scope == 3)
            defaults = std::find(leftOut.begin(), leftOut.end(), f.defs[i].number) != leftOut.end() ||
                       std::none_of(system.begin(), system.end(),
                                    [&](const SystemVariable& s) { return s.number == f.defs[i].number; });
    // In that case every definition is listed, after "sysvars none".
    if (!defaults) {
        skip = 0;
        line("sysvars none");
    }
    for (std::size_t i = skip; i < f.defs.size(); ++i) {
        const VariableDef& d = f.defs[i];
        const char* kind = kindWord(d.kind);
        if (!kind) {
            problem("variable definition " + std::to_string(i) + " has value kind " + std::to_string(d.kind));
            continue;
        }
        // Scope 3 is written as sysvar and every other scope as var; a class suffix appears only
        // when it differs from that keyword's default class.
        std::string text = d.scope == 3 ? "sysvar " : "var ";
        text += kind;
        std::uint8_t defaultClass = d.scope == 3 ? kSystemVariableClass : 1;
        if (d.varClass != defaultClass) text += ":" + std::to_string(d.varClass);
        std::optional<std::uint32_t> owner;
        // Only scope 2 definitions are local to their owner script, and only they match symbol
        // entries carrying that script.
        if (d.scope == 2) owner = d.owner;
        std::string name;
        // The first symbol entry with the same number and script decides the name. If that name is
        // not a plain identifier, is reserved or is already taken, the variable stays numbered.
        for (const SymbolEntry& e : names) {
            std::string cp932;
            if (e.number != d.number || e.script != owner || !sourceToCp932(e.name, cp932)) continue;
            if (isPlainIdentifier(cp932) && !reservedWord(cp932) && symbols_->name(d.number, cp932, owner))
                name = cp932;
            break;
        }
        text += " " + (name.empty() ? numberedVariableName(d.number) : cp932ToUtf8(name));
        for (std::uint32_t dim : d.dims) text += "[" + std::to_string(dim) + "]";
        // A named variable also keeps its number after @, so the name and the number both survive
        // reassembly.
        if (!name.empty()) text += " @" + std::to_string(d.number);
        if (d.scope != 1 && d.scope != 3) text += " scope=" + std::to_string(d.scope);
        if (d.owner != 0 || d.scope == 2) text += " owner=" + std::to_string(d.owner);
        if (d.kind == 1 && d.intInit != 0) text += " = " + std::to_string(d.intInit);
        // The bitwise test makes -0.0 print too; when doubleText gives no exact text, the bit
        // pattern is written with bits(...).
        if (d.kind == 2 && std::bit_cast<std::uint64_t>(d.doubleInit) != 0) {
            auto t = doubleText(d.doubleInit);
            char bits[40];
            std::snprintf(bits, sizeof bits, "bits(0x%016llX)",
                          static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(d.doubleInit)));
            text += " = " + (t ? *t : std::string(bits));
        }
        // A text initial value is printed as an expression unless it equals the empty-text
        // default.
        if (d.kind == 3 && d.textInit != encodeRecords({*textRecord("")}))
            text += " = " + expressionText(d.textInit);
        line(text);
    }
    startProbe();
}

// The probe assembler reads everything listed so far (catalogue, variables), so it checks printed
// instructions in the same context as the whole listing will be assembled.
void Lister::startProbe() {
    // Emplacing a new probe drops any earlier one; it reads the listing written so far, so it
    // knows that catalogue and those variables.
    probe_.emplace(AssemblyOptions{options_.keys});
    probe_->addUnit({"listing", out_});
}

// A data argument as text: infix when it compiles back to the same records, else postfix, else raw bytes.
std::string Lister::expressionText(ByteSpan data) {
    // Infix is tried only when the whole span decodes into at least one record with nothing left
    // over.
    DecodedExpression e = decodeRecords(data);
    if (e.trailing.empty() && !e.records.empty()) {
        if (auto infix = decompileInfix(e.records, *symbols_)) {
            try {
                // A throw means the text does not compile, so the next form is tried.
                if (compileExpressionText(*infix, *symbols_).records == e.records) return *infix;
            } catch (const SourceError&) {
            }
        }
        std::string postfix = postfixText(e.records, *symbols_);
        try {
            if (compileExpressionText(postfix, *symbols_).records == e.records) return postfix;
        } catch (const SourceError&) {
        }
    }
    // Hex is the last resort, and it is also what empty data or data ending inside a record gets.
    return hexText(data);
}

std::string Lister::valueText(ByteSpan data, std::uint8_t selector, bool& selectorMatches) {
    std::string text = expressionText(data);
    // A hex literal matches only a zero selector.
    if (text.starts_with("x\"")) {
        selectorMatches = selector == 0;
        return text;
    }
    try {
        // Compares with the selector the compiler would choose for this expression; when they
        // differ, genericText writes sel=.
        selectorMatches = defaultSelector(compileExpressionText(text, *symbols_)) == selector;
    } catch (const SourceError&) {
        selectorMatches = false;
    }
    return text;
}

ByteSpan Lister::dataOf(const ArgRecord& r, const ScriptFile& script) const {
    const Bytes& data = script.expressionData;
    // The test is written so that offset plus length cannot overflow; an out-of-range record gives
    // an empty span, and expressionProblems reports it.
    if (r.offset > data.size() || r.length > data.size() - r.offset) return {};
    return ByteSpan(data).subspan(r.offset, r.length);
}

std::string Lister::commandName(std::uint8_t id) const {
    if (id < catalogue_.commands.size()) {
        const std::string& name = catalogue_.commands[id].name;
        // These are the statement words of kReservedWords; a command named like one of them is
        // printed as "cmd N".
        static constexpr const char* kKeywords[] = {
            "if",       "elseif",    "else",    "end",      "loop",      "break",
            "continue", "goto",      "call",    "return",   "dim",       "cmd",
            "config",   "file",      "var",     "local",    "sysvar",    "script",
            "label",    "line",      "keymap",  "errno",    "errortext", "errortexts",
            "sysvars",  "catalogue", "command", "argument", "exprdata",  "labelbuckets"};
        bool keyword = std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords);
        // The name must also map back to this id. For example, if commands 3 and 7 were both named
        // "wait", command 7 would print as "cmd 7".
        if (!keyword && isPlainIdentifier(name) && catalogue_.commandId(name) == id) return cp932ToUtf8(name);
    }
    return "cmd " + std::to_string(id);
}

std::string Lister::argumentName(std::uint8_t command, std::uint8_t id) const {
    if (command < catalogue_.commands.size()) {
        const CommandDef& def = catalogue_.commands[command];
        if (id < def.args.size()) {
            const std::string& name = def.args[id].name;
            // The same first-match rule applies to arguments, and the name "raw" is always written
            // by number.
            if (isPlainIdentifier(name) && def.argumentId(name) == id && name != "raw")
                return cp932ToUtf8(name);
        }
    }
    return "#" + std::to_string(id);
}

// The plain command form; with `plain` false every record is written out field by field.
std::string Lister::genericText(const Instruction& in, const ScriptFile& script, bool canonical, bool plain) {
    // With plain false the text is fully numeric ("cmd N", "#id"), so it depends on no catalogue
    // names.
    std::string text = plain ? commandName(in.command) : "cmd " + std::to_string(in.command);
    std::string mods;
    // count= appears when the declared count differs from the number of records, and sig= when the
    // signature is non-zero.
    if (in.argCount != in.args.size()) mods += "count=" + std::to_string(in.argCount);
    if (in.signature) mods += (mods.empty() ? "" : " ") + std::string("sig=") + std::to_string(in.signature);
    if (!mods.empty()) text += "<" + mods + ">";
    for (std::size_t i = 0; i < in.args.size(); ++i) {
        const ArgRecord& r = in.args[i];
        text += i ? ", " : " ";
        text += plain ? argumentName(in.command, r.id) : "#" + std::to_string(r.id);
        // In a non-canonical script every record is written as fields, since its data is given
        // separately by exprdata.
        bool fieldsOnly = !canonical || isFieldOnly(in.command, i, r);
        std::string recordMods;
        auto add = [&recordMods](const char* key, std::uint32_t v) {
            recordMods += (recordMods.empty() ? "" : ", ") + std::string(key) + "=" + std::to_string(v);
        };
        // len is always written; sel, extra, res and off only when non-zero.
        if (fieldsOnly) {
            if (r.selector) add("sel", r.selector);
            if (r.extra) add("extra", r.extra);
            if (r.reserved) add("res", r.reserved);
            add("len", r.length);
            if (r.offset) add("off", r.offset);
            text += "(" + recordMods + ")";
            continue;
        }
        ByteSpan data = dataOf(r, script);
        bool selectorMatches = false;
        // In the numeric form the value is the exact bytes in hex, and zero is the implied
        // selector.
        std::string value = plain ? valueText(data, r.selector, selectorMatches) : hexText(data);
        if (!plain) selectorMatches = r.selector == 0;
        if (!selectorMatches) add("sel", r.selector);
        // An extra of 0..8 is shown as the operator; a larger one is written as extra= with a
        // plain "=".
        if (r.extra > 8) add("extra", r.extra);
        if (r.reserved) add("res", r.reserved);
        if (!recordMods.empty()) text += "(" + recordMods + ")";
        text += concat(" ", r.extra <= 8 ? kAssignOps[r.extra] : "=", " ", value);
    }
    return text;
}

// The structured short forms, when the instruction has exactly their shape.
std::optional<std::string> Lister::sugarText(const Instruction& in, const ScriptFile& script) {
    // A record with non-zero reserved or extra fields has no short form.
    auto plainRecord = [](const ArgRecord& r) { return r.reserved == 0 && r.extra == 0; };
    const std::vector<ArgRecord>& a = in.args;
    // None of the short forms can express a declared count that differs from the records.
    if (in.argCount != a.size()) return std::nullopt;
    switch (in.command) {
        case kJump: {
            // "goto name" is used when the target is a single text literal that is an identifier;
            // otherwise it is a computed goto in brackets.
            if (a.size() != 1 || a[0].id != 0 || !plainRecord(a[0])) return std::nullopt;
            DecodedExpression e = decodeRecords(dataOf(a[0], script));
            if (e.records.size() == 1 && e.trailing.empty()) {
                if (auto name = textLiteral(e.records[0]); name && isPlainIdentifier(*name))
                    return "goto " + cp932ToUtf8(*name);
            }
            return "goto [" + expressionText(dataOf(a[0], script)) + "]";
        }
        case kCall:
        case kReturn: {
            std::string text = in.command == kCall ? "call " : "return ";
            std::size_t first = 0;
            if (in.command == kCall) {
                if (a.empty() || a[0].id != 0) return std::nullopt;
                DecodedExpression e = decodeRecords(dataOf(a[0], script));
                std::optional<std::string> name;
                if (e.records.size() == 1 && e.trailing.empty()) name = textLiteral(e.records[0]);
                text += name && isPlainIdentifier(*name) ? cp932ToUtf8(*name)
                                                         : "[" + expressionText(dataOf(a[0], script)) + "]";
                text += "(";
                first = 1;
            }
            // Call arguments are numbered from 1, because record 0 is the target; return arguments
            // from 0. Ids 0..15 become i1..i16, 16..31 d1..d16 and 32..47 t1..t16; for example a
            // call record with id 18 becomes d2.
            int base = in.command == kCall ? 1 : 0;
            for (std::size_t i = first; i < a.size(); ++i) {
                int id = a[i].id - base;
                if (id < 0 || id >= 48) return std::nullopt;
                const char kinds[] = {'i', 'd', 't'};
                text += (i > first ? ", " : "") + std::string(1, kinds[id / 16]) +
                        std::to_string(id % 16 + 1) + "=" + expressionText(dataOf(a[i], script));
            }
            if (in.command == kCall) text += ")";
            return text;
        }
        case kAssign: {
            if (a.size() != 2 || a[0].id != 0 || a[1].id != 1 || a[0].reserved || a[0].extra > 8 ||
                !plainRecord(a[1]))
                return std::nullopt;
            // The target record's extra chooses the operator, and it was checked to be at most 8.
            return expressionText(dataOf(a[0], script)) + " " + kAssignOps[a[0].extra] + " " +
                   expressionText(dataOf(a[1], script));
        }
        case kDimInt:
        case kDimDouble:
        case kDimText: {
            if (a.size() != 2 || a[0].id != 0 || a[1].id != 1 || !plainRecord(a[0]) || !plainRecord(a[1]))
                return std::nullopt;
            DecodedExpression target = decodeRecords(dataOf(a[0], script));
            if (target.records.empty() || !target.trailing.empty()) return std::nullopt;
            auto v = variableOperand(target.records[0]);
            // The target has to begin with a plain PushVariable without a prefix byte.
            if (!v || target.records[0].code != op::PushVariable || v->prefixByte != 0) return std::nullopt;
            std::string text = in.command == kDimInt      ? "dim int "
                               : in.command == kDimDouble ? "dim double "
                                                          : "dim text ";
            text += symbols_->nameOf(v->number);
            // The sizes follow the variable as separate expressions; print each as one subscript.
            std::vector<ExprRecord> rest(target.records.begin() + 1, target.records.end());
            std::vector<std::vector<ExprRecord>> sizes;
            int depth = 0;
            for (const ExprRecord& r : rest) {
                // Each size is the shortest run of records that makes one expression; when that guess is
                // wrong the check against the file rejects this form.
                if (depth == 0) sizes.emplace_back();
                sizes.back().push_back(r);
                depth = decompileInfix(sizes.back(), *symbols_) ? 0 : 1;
            }
            if (depth != 0) return std::nullopt;
            for (const auto& s : sizes) text += "[" + *decompileInfix(s, *symbols_) + "]";
            return text + " = " + expressionText(dataOf(a[1], script));
        }
        case kMessageText:
            // The text is quoted as raw bytes rather than decoded as an expression, and the
            // selector must be zero.
            if (a.size() != 1 || a[0].id != 0 || a[0].selector || !plainRecord(a[0])) return std::nullopt;
            {
                ByteSpan d = dataOf(a[0], script);
                return "msgtext " + quoteCp932(std::string(d.begin(), d.end()));
            }
        case kMessageValue:
            if (a.size() != 1 || a[0].id != 0 || !plainRecord(a[0])) return std::nullopt;
            return "msgvalue " + expressionText(dataOf(a[0], script));
        case kMessageClose: {
            if (a.size() != 1 || a[0].offset != 0) return std::nullopt;
            const ArgRecord& r = a[0];
            // The first tag is rebuilt from id, reserved, selector and extra, from the low byte to
            // the high byte; the second tag is the length, and when both are zero a bare msgclose
            // is enough.
            std::uint32_t tag1 =
                r.id | r.reserved << 8 | r.selector << 16 | static_cast<std::uint32_t>(r.extra) << 24;
            if (tag1 == 0 && r.length == 0) return std::string("msgclose");
            return "msgclose " + std::to_string(tag1) + ", " + std::to_string(r.length);
        }
        default:
            return std::nullopt;
    }
}

bool Lister::matches(const std::string& text, const Instruction& in, const ScriptFile& script,
                     bool canonical) {
    // The probe assembles the text in the current script's context and gives nothing back when the
    // text does not assemble.
    auto pending = probe_->probeInstruction(text, scriptNumber_);
    if (!pending) return false;
    // When the probe gave no explicit count, its count is the number of its arguments.
    if (pending->command != in.command || pending->signature != in.signature ||
        pending->argCount.value_or(static_cast<std::uint8_t>(pending->args.size())) != in.argCount ||
        pending->args.size() != in.args.size())
        return false;
    for (std::size_t i = 0; i < in.args.size(); ++i) {
        const PendingArg& p = pending->args[i];
        const ArgRecord& r = in.args[i];
        if (p.record.id != r.id || p.record.reserved != r.reserved || p.record.selector != r.selector ||
            p.record.extra != r.extra)
            return false;
        bool fieldsOnly = !canonical || isFieldOnly(in.command, i, r);
        // Field records must come from text that forces both length and offset and carries no
        // data.
        if (fieldsOnly) {
            if (!p.data.empty() || p.forcedLength != r.length || p.forcedOffset.value_or(0) != r.offset ||
                !p.forcedOffset)
                return false;
        } else {
            ByteSpan data = dataOf(r, script);
            // Data records must carry exactly the file's bytes and no forced fields.
            if (p.forcedLength || p.forcedOffset || p.data.size() != data.size() ||
                !std::equal(p.data.begin(), p.data.end(), data.begin()))
                return false;
        }
    }
    return true;
}

// Tries the short form, then the named generic form, and keeps the first one the probe reproduces.
// The numeric field-by-field form is returned without a check, and non-canonical scripts go
// straight to it.
std::string Lister::instructionText(const Instruction& in, const ScriptFile& script, bool canonical) {
    if (canonical) {
        if (auto sugar = sugarText(in, script); sugar && matches(*sugar, in, script, canonical))
            return *sugar;
        std::string plain = genericText(in, script, canonical, true);
        if (matches(plain, in, script, canonical)) return plain;
    }
    return genericText(in, script, canonical, false);
}

void Lister::listLabel(const LabelRecord& l, bool explicitPlace) {
    // The bare "name:" form is used only for a plain name whose hash is murmurHash2 of it, with
    // zero depths and a placement implied by position.
    bool plain = isPlainIdentifier(l.name) && l.hash == murmurHash2(l.name) && l.ifDepth == 0 &&
                 l.loopDepth == 0 && !explicitPlace;
    if (plain) {
        line(cp932ToUtf8(l.name) + ":");
        return;
    }
    std::string text = "label " + (isPlainIdentifier(l.name) ? cp932ToUtf8(l.name) : quoteCp932(l.name));
    if (l.ifDepth) text += " if=" + std::to_string(l.ifDepth);
    if (l.loopDepth) text += " loop=" + std::to_string(l.loopDepth);
    if (l.hash != murmurHash2(l.name)) text += " hash=" + hex32(l.hash);
    // at= and script= give the place explicitly when the label is not printed next to its
    // instruction.
    if (explicitPlace) text += " at=" + std::to_string(l.instruction) + " script=" + std::to_string(l.script);
    line(text);
}

void Lister::listScripts() {
    ScriptListFile list;
    if (const Bytes* bytes = file(kScriptListFile)) {
        std::vector<std::string> p;
        list = decodeScriptList(*bytes, p);
        takeProblems("qvt_list.qbn: ", p);
        header("qvt_list", list.header, list.count ? " count=" + std::to_string(*list.count) : "");
    }
    if (const Bytes* bytes = file(kLabelsFile)) {
        std::vector<std::string> p;
        labels_ = decodeLabels(*bytes, p);
        takeProblems("qvl.qbn: ", p);
        header("qvl", labels_.header, labels_.count ? " count=" + std::to_string(*labels_.count) : "");
    }
    labelPrinted_.assign(labels_.labels.size(), false);

    // Labels go next to their instruction when assembling the listing puts them back in the same order.
    std::map<std::uint32_t, std::size_t> listPosition;
    for (std::size_t i = 0; i < list.entries.size(); ++i) listPosition.emplace(list.entries[i].number, i);
    std::vector<std::size_t> order(labels_.labels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const LabelRecord &la = labels_.labels[a], &lb = labels_.labels[b];
        // SIZE_MAX puts labels of scripts missing from the list after all the others.
        auto pa = listPosition.count(la.script) ? listPosition[la.script] : SIZE_MAX;
        auto pb = listPosition.count(lb.script) ? listPosition[lb.script] : SIZE_MAX;
        return std::tie(pa, la.instruction) < std::tie(pb, lb.instruction);
    });
    std::vector<LabelRecord> reassembled;
    for (std::size_t i : order) reassembled.push_back(labels_.labels[i]);
    std::stable_sort(reassembled.begin(), reassembled.end(), [](const LabelRecord& a, const LabelRecord& b) {
        return (a.hash >> 24) < (b.hash >> 24);
    });
    labelsInline_ = reassembled == labels_.labels;

    std::map<std::uint32_t, ScriptFile> scripts;
    for (const ScriptListEntry& e : list.entries) {
        std::string name = scriptFileName(e.number);
        auto it = files_.find(name);
        if (it == files_.end()) {
            problem(name + " (script " + quoteCp932(e.name) + ") is missing");
            continue;
        }
        std::vector<std::string> p;
        ScriptFile s = decodeScript(it->second, key_, p);
        // substr(6) drops the "qvbin\" prefix from the name.
        takeProblems(name.substr(6) + ": ", p);
        listScript(e.number, e, s);
    }
    for (const auto& [name, bytes] : files_) {
        // Script files found by name prefix but missing from the script list are only reported.
        if (!name.starts_with("qvbin\\qvt0") && !name.starts_with("qvbin\\qvt1")) continue;
        bool listed =
            std::any_of(list.entries.begin(), list.entries.end(),
                        [&name](const ScriptListEntry& e) { return scriptFileName(e.number) == name; });
        if (!listed) problem(name + " is not in the script list");
    }
    for (std::size_t i = 0; i < labels_.labels.size(); ++i) {
        if (labelPrinted_[i]) continue;
        // Labels not yet printed are written with an explicit place; with no script in the list
        // they are only reported.
        if (list.entries.empty()) {
            problem("label " + quoteCp932(labels_.labels[i].name) + " belongs to no script");
            continue;
        }
        listLabel(labels_.labels[i], true);
    }
    // Buckets are written only when they differ from the ones computed from the labels.
    if (labels_.buckets != canonicalBuckets(labels_.labels)) {
        std::string text = "labelbuckets";
        for (std::uint32_t b : labels_.buckets) text += " " + std::to_string(b);
        line(text);
    }
}

void Lister::listScript(std::uint32_t number, const ScriptListEntry& entry, const ScriptFile& s) {
    line("");
    scriptNumber_ = number;
    symbols_->setScript(number);
    std::string text = "script " + quoteCp932(entry.name) + " number=" + std::to_string(number);
    const auto& v = entry.values;
    // If any of the first four values is non-zero, all five are written; if only the fifth is, it
    // is written alone as value=.
    if (v[0] || v[1] || v[2] || v[3]) {
        text += " values=";
        for (std::size_t i = 0; i < 5; ++i) text += (i ? "," : "") + std::to_string(v[i]);
    } else if (v[4]) {
        text += " value=" + std::to_string(v[4]);
    }
    FileHeader d = defaultHeader("script");
    if (s.header.tag != d.tag) text += " tag=" + hex32(s.header.tag);
    if (s.header.version != d.version) text += " version=" + std::to_string(s.header.version);
    if (s.reserved28) text += " reserved=" + std::to_string(s.reserved28);
    const ScriptHeaderOverrides& o = s.overrides;
    if (o.instructionCount) text += " count=" + std::to_string(*o.instructionCount);
    if (o.instructionSize) text += " isize=" + std::to_string(*o.instructionSize);
    if (o.argumentSize) text += " asize=" + std::to_string(*o.argumentSize);
    if (o.expressionSize) text += " esize=" + std::to_string(*o.expressionSize);
    if (o.lineSize) text += " lsize=" + std::to_string(*o.lineSize);
    line(text);

    // Expressions laid out one after another (as qvasm writes them) can be printed with their arguments;
    // anything else is listed with the whole section and every record's fields.
    std::size_t pos = 0;
    bool canonical = true;
    for (const Instruction& in : s.instructions) {
        for (std::size_t i = 0; i < in.args.size() && canonical; ++i) {
            const ArgRecord& r = in.args[i];
            if (isFieldOnly(in.command, i, r)) continue;
            if (r.offset != pos || r.length > s.expressionData.size() - pos)
                canonical = false;
            else
                pos += r.length;
        }
    }
    // The records also have to use up the whole section, and each instruction needs its own line
    // entry.
    canonical = canonical && pos == s.expressionData.size() && s.lines.size() == s.instructions.size();
    if (!canonical) {
        line("// the expression section is not laid out argument by argument; it is given as a whole");
        // The section is then given whole, and every record is listed field by field against it.
        line("exprdata " + hexText(s.expressionData));
    }

    std::optional<std::uint32_t> currentLine;
    // Prints the labels of this script placed at an instruction index, only in inline mode; it is
    // called once more after the loop for labels at the end.
    auto labelsAt = [&](std::size_t index) {
        if (!labelsInline_) return;
        for (std::size_t i = 0; i < labels_.labels.size(); ++i) {
            const LabelRecord& l = labels_.labels[i];
            if (!labelPrinted_[i] && l.script == number && l.instruction == index) {
                listLabel(l, false);
                labelPrinted_[i] = true;
            }
        }
    };
    for (std::size_t i = 0; i < s.instructions.size(); ++i) {
        labelsAt(i);
        std::uint32_t lineNumber = i < s.lines.size() ? s.lines[i] : 0;
        if (currentLine != lineNumber) {
            line("line " + std::to_string(lineNumber));
            currentLine = lineNumber;
        }
        const Instruction& in = s.instructions[i];
        std::string text = "    " + instructionText(in, s, canonical);
        std::string marks = expressionProblems(in, s);
        if (!marks.empty()) {
            problems_.push_back(entry.name + " instruction " + std::to_string(i) + ": " + marks);
            text += "  // ! " + marks;
        }
        // The jump targets are shown as a comment, taken from field records with a non-zero
        // length.
        if (in.command == kBlockStart || in.command == kLoopStart || in.command == kBlockBranch) {
            std::string targets;
            for (std::size_t k = 1; k < in.args.size(); ++k)
                if (isFieldOnly(in.command, k, in.args[k]) && in.args[k].length)
                    targets += " " + std::to_string(in.args[k].length);
            if (!targets.empty()) text += "  // ->" + targets;
        }
        // Ids beyond the catalogue, and commands whose names start with "unused", are marked.
        if (in.command >= catalogue_.commands.size() ||
            catalogue_.commands[in.command].name.starts_with("unused"))
            text += "  // ! unknown command " + std::to_string(in.command);
        line(text);
    }
    labelsAt(s.instructions.size());
}

// What is wrong with the expressions of an instruction: records outside the expression section, records cut
// short, operation codes the engine does not know. Empty when nothing is.
std::string Lister::expressionProblems(const Instruction& in, const ScriptFile& script) {
    std::string out;
    for (std::size_t k = 0; k < in.args.size(); ++k) {
        const ArgRecord& r = in.args[k];
        if (isFieldOnly(in.command, k, r) || in.command == kMessageText) continue;
        // A jump length of 0x10000000 or more holds a label number; for example 0x10000003 reads
        // as label 3.
        if (in.command == kJump && r.length >= 0x10000000u) {
            out += (out.empty() ? "" : "; ") + std::string("jump resolved to label ") +
                   std::to_string(r.length - 0x10000000u);
            continue;
        }
        const Bytes& data = script.expressionData;
        if (r.offset > data.size() || r.length > data.size() - r.offset) {
            out += (out.empty() ? "" : "; ") + std::string("argument ") + std::to_string(r.id) +
                   " lies outside the expression section";
            continue;
        }
        DecodedExpression e = decodeRecords(dataOf(r, script));
        if (!e.trailing.empty())
            out += (out.empty() ? "" : "; ") + std::string("argument ") + std::to_string(r.id) +
                   " ends inside a record";
        for (const ExprRecord& rec : e.records)
            if (!isKnownOperation(rec.code))
                out += (out.empty() ? "" : "; ") + std::string("argument ") + std::to_string(r.id) +
                       " has the unknown operation code " + std::to_string(rec.code);
    }
    return out;
}

// Assembles the listing and compares it with the files it came from.
void Lister::verify(const std::string& listing) {
    // The whole listing is assembled on its own, and only errors, not warnings, are reported, each
    // with its line.
    Assembly a = assemble({{"listing", listing}}, {options_.keys});
    if (!a.ok) {
        for (const Diagnostic& d : a.diagnostics)
            if (!d.warning)
                problems_.push_back("the listing does not assemble: line " + std::to_string(d.line) + ": " +
                                    d.message);
        return;
    }
    for (const auto& [name, bytes] : files_) {
        // Only .qbn files are compared; each one is reported if it is missing from the output or
        // has different bytes.
        if (!name.ends_with(".qbn")) continue;
        auto it = a.files.find(name);
        if (it == a.files.end())
            problems_.push_back("the listing does not reproduce " + name);
        else if (it->second != bytes)
            problems_.push_back("the listing reproduces " + name + " with differences");
    }
}

}  // namespace

// Each call builds a fresh Lister, so no state carries over from one disassembly to the next.
Disassembly disassemble(const FileMap& files, const DisassemblyOptions& options) {
    return Lister(files, options).run();
}

}  // namespace qalen::qvasm
