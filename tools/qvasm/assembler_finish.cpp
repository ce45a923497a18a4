// Turning the parsed statements into the files: variable and label tables, expression layout, symbols.
#include <algorithm>
#include <cstdio>

#include "qvasm/assembler.hpp"
#include "qvasm/error_texts.hpp"

namespace qalen::qvasm {
namespace {

std::string jsonString(std::string_view cp932) {
    std::string utf8 = cp932ToUtf8(cp932);
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Any kind other than Double or Text is reported as "int".
const char* kindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Double:
            return "double";
        case ValueKind::Text:
            return "text";
        default:
            return "int";
    }
}

}  // namespace

// Starts from the script's file template and rebuilds its instruction and line tables. Each
// argument's bytes are appended to the expression section in order, so an argument's offset is the
// section size just before its bytes. Explicit expression data goes first: with 8 explicit bytes
// and a 5-byte argument, the record gets offset 8 and length 5, and the next argument starts at
// 13. A forced length or offset changes only the record; the bytes are appended anyway.
void Assembler::layoutScript(PendingScript& script, ScriptFile& out) {
    out = script.file;
    out.instructions.clear();
    out.lines.clear();
    out.expressionData = script.explicitExpressionData.value_or(Bytes());
    for (PendingInstruction& pending : script.instructions) {
        Instruction in;
        in.command = pending.command;
        in.signature = pending.signature;
        in.argCount = pending.argCount.value_or(static_cast<std::uint8_t>(pending.args.size()));
        if (pending.args.size() > 255) error(0, "an instruction has more than 255 arguments");
        for (PendingArg& a : pending.args) {
            ArgRecord r = a.record;
            auto offset = static_cast<std::uint32_t>(out.expressionData.size());
            out.expressionData.insert(out.expressionData.end(), a.data.begin(), a.data.end());
            r.length = a.forcedLength.value_or(static_cast<std::uint32_t>(a.data.size()));
            r.offset = a.forcedOffset.value_or(offset);
            in.args.push_back(r);
        }
        out.instructions.push_back(std::move(in));
        out.lines.push_back(pending.line);
    }
}

Assembly Assembler::finish() {
    closeScript();
    Assembly result;
    // unit_ is switched to each script's unit below, so errors raised while laying a script out
    // name that unit. It is restored before sorting.
    std::string savedUnit = unit_;

    // Labels: every name used by goto and call must exist.
    for (const LabelUse& use : labelUses_) {
        // Matches by name only; the label's script is not compared.
        bool found = std::any_of(labels_.begin(), labels_.end(),
                                 [&use](const PendingLabel& l) { return l.record.name == use.name; });
        if (!found)
            diagnostics_.push_back(
                {use.unit, use.line, "unknown label '" + cp932ToUtf8(use.name) + "'", false});
    }
    bool hasStart = std::any_of(labels_.begin(), labels_.end(),
                                [](const PendingLabel& l) { return l.record.name == "SYSTEM_START"; });
    // Reported as a warning, and only when the set has at least one script.
    if (!hasStart && !scripts_.empty())
        diagnostics_.push_back({"", 0, "no label SYSTEM_START: the engine will not start this set", true});

    // Variables: the system variables first (unless the source defines them itself), then the game's own.
    std::vector<VariableDef> defs;
    // A system variable whose number the source also defines is left out, so the user's definition
    // takes its place.
    if (defaultSystemVariables_) {
        for (const SystemVariable& v : systemVariables()) {
            bool userDefined = std::any_of(variableDefs_.begin(), variableDefs_.end(),
                                           [&v](const VariableDef& d) { return d.number == v.number; });
            if (userDefined) continue;
            VariableDef d;
            d.scope = static_cast<std::uint8_t>(Scope::System);
            d.varClass = kSystemVariableClass;
            d.number = v.number;
            d.kind = static_cast<std::uint8_t>(v.kind);
            d.dims = v.dims;
            if (v.kind == ValueKind::Text) d.textInit = encodeRecords({*textRecord("")});
            defs.push_back(std::move(d));
        }
    }
    defs.insert(defs.end(), variableDefs_.begin(), variableDefs_.end());
    // Starting at 999 makes highestVariable 999 when there are no game variables. With definitions
    // numbered 5, 1000 and 1003, highest becomes 1003 and userCount 2, since only numbers from
    // 1000 up are counted.
    std::uint32_t highest = 999, userCount = 0;
    for (const VariableDef& d : defs) {
        highest = std::max<std::uint32_t>(highest, d.number);
        if (d.number >= 1000) ++userCount;
    }
    set_.variables.defs = std::move(defs);
    // Explicit values from the source override both derived figures.
    set_.slots.highestVariable = highestVariable_.value_or(highest);
    set_.slots.exposedCount = exposedCount_.value_or(userCount);

    // Scripts and their list.
    set_.scriptList.entries.clear();
    set_.scripts.clear();
    for (PendingScript& s : scripts_) {
        unit_ = s.unit;
        set_.scriptList.entries.push_back(s.entry);
        layoutScript(s, set_.scripts[s.number]);
    }

    // Labels, in bucket order.
    set_.labels.labels.clear();
    for (const PendingLabel& l : labels_) set_.labels.labels.push_back(l.record);
    sortLabels(set_.labels);
    // An explicit bucket table from the source replaces the one present after sorting.
    if (buckets_) set_.labels.buckets = *buckets_;

    // Error texts: the defaults, then the source's own texts replacing or adding codes.
    if (!errorTextsCleared_) set_.errors.texts = defaultErrorTexts();
    for (const auto& [code, text] : errorTextChanges_) {
        auto it = std::find_if(set_.errors.texts.begin(), set_.errors.texts.end(),
                               [code](const auto& entry) { return entry.first == code; });
        if (it != set_.errors.texts.end())
            it->second = text;
        else
            set_.errors.texts.emplace_back(code, text);
    }
    // Only a warning, so it does not make the assembly fail.
    if (set_.errors.texts.size() > 256)
        diagnostics_.push_back(
            {"", 0, "more than 256 error texts: the engine keeps only the first 256", true});

    unit_ = savedUnit;
    // Problems in source order: by unit as the units were given, then by line; those of the whole set last.
    auto rank = [this](const Diagnostic& d) {
        auto it = std::find(units_.begin(), units_.end(), d.unit);
        return std::pair(d.unit.empty() ? units_.size() : static_cast<std::size_t>(it - units_.begin()),
                         d.line);
    };
    // A stable sort keeps the order of insertion among problems at the same unit and line.
    std::stable_sort(diagnostics_.begin(), diagnostics_.end(),
                     [&rank](const Diagnostic& a, const Diagnostic& b) { return rank(a) < rank(b); });
    // Warnings alone do not fail the assembly.
    result.ok = std::none_of(diagnostics_.begin(), diagnostics_.end(),
                             [](const Diagnostic& d) { return !d.warning; });
    result.diagnostics = diagnostics_;
    result.set = set_;
    result.files = encodeGameSet(set_, options_.keys.scriptKey());
    result.symbols = symbolsJson();
    return result;
}

// Builds the symbol file as hand-written JSON with three sections: variables, labels and scripts.
// The `first` flag places the commas, and an empty section is written as {} or []. Variables
// without a name (declared by number) are skipped.
std::string Assembler::symbolsJson() const {
    std::string out = "{\n  \"variables\": {";
    bool first = true;
    for (const DeclaredVariable& v : variables_) {
        if (v.name.empty()) continue;
        out += first ? "\n" : ",\n";
        first = false;
        std::string key =
            v.owner ? scripts_.empty() ? v.name : v.name + "@" + std::to_string(*v.owner) : v.name;
        out += "    " + jsonString(key) + ": {\"number\": " + std::to_string(v.info.number) +
               ", \"kind\": \"" + kindName(v.info.kind) + "\", \"dims\": [";
        for (std::size_t i = 0; i < v.dims.size(); ++i) out += (i ? ", " : "") + std::to_string(v.dims[i]);
        out += "], \"scope\": " + std::to_string(v.scope);
        if (v.owner) out += ", \"script\": " + std::to_string(*v.owner);
        out += "}";
    }
    out += first ? "},\n" : "\n  },\n";
    out += "  \"labels\": {";
    first = true;
    for (const PendingLabel& l : labels_) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "    " + jsonString(l.record.name) + ": {\"script\": " + std::to_string(l.record.script) +
               ", \"instruction\": " + std::to_string(l.record.instruction) + "}";
    }
    out += first ? "},\n" : "\n  },\n";
    out += "  \"scripts\": [";
    first = true;
    for (const PendingScript& s : scripts_) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "    {\"number\": " + std::to_string(s.number) + ", \"name\": " + jsonString(s.entry.name) +
               ", \"unit\": " + jsonString(s.unit) + "}";
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// One line per problem in the form unit:line: message, with "warning: " before the message for
// warnings.
std::string Assembly::errorText() const {
    std::string out;
    for (const Diagnostic& d : diagnostics)
        out +=
            d.unit + ":" + std::to_string(d.line) + ": " + (d.warning ? "warning: " : "") + d.message + "\n";
    return out;
}

Assembly assemble(const std::vector<SourceUnit>& units, const AssemblyOptions& options) {
    Assembler assembler(options);
    for (const SourceUnit& unit : units) assembler.addUnit(unit);
    return assembler.finish();
}

Assembly assembleToMemory(std::string_view source, const AssemblyOptions& options) {
    // The source becomes a single unit named main.qvs, and that name is what diagnostics report.
    return assemble({{"main.qvs", std::string(source)}}, options);
}

}  // namespace qalen::qvasm
