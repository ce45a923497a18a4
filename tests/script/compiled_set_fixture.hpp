// The tests' own encoder of compiled script sets, written apart from qvasm's so that each checks the other:
// small sets built byte by byte for the readers and the loader (each file with its own layout, scripts
// scrambled with the key, so a test can also damage any field), and programs written instruction by
// instruction (ProgramBuilder) for the dispatch tests that need records no source gives. Scripts written
// in qvasm's language run through the rig of assembled_script_fixture.hpp, which loads these programs too.
//
// ProgramBuilder: each instruction names its command id and its argument records (argument id, expression
// in the notation of script_test_support.hpp, selector, extra byte), or records that carry an instruction
// index in their length field as the compiler writes them. Labels name instruction indexes. The command
// definitions (machineCommands) follow the commands the machine implements.
#pragma once

// Tables of records and cases name only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/byte_reader.hpp"
#include "base/error_codes.hpp"
#include "base/error_report.hpp"
#include "base/hash.hpp"
#include "data/build_constants.hpp"
#include "script/compiled_file_source.hpp"
#include "script/evaluator.hpp"
#include "script/script_loader.hpp"
#include "script/script_test_support.hpp"
#include "script/section_scrambling.hpp"
#include "script/variables.hpp"

namespace qalen::test {

// Data names to file contents; a missing name is reported as the lookup does.
class FileMapSource : public CompiledFileSource {
  public:
    explicit FileMapSource(ErrorReporter& errors) : errors_(errors) {}
    std::optional<Bytes> load(std::string_view name) override {
        ++reads[std::string(name)];
        if (name == outOfMemoryOn) throw std::bad_alloc();
        auto it = files.find(std::string(name));
        if (it == files.end()) {
            errors_.report(error_code::kFileMissing, {std::string(name)}, true);
            return std::nullopt;
        }
        return it->second;
    }
    std::map<std::string, Bytes> files;
    std::map<std::string, int> reads;
    std::string outOfMemoryOn;  // a name whose loading runs out of memory

  private:
    ErrorReporter& errors_;
};

inline ScriptKey testKey() {
    return DataKeys{}.scriptKey();
}

// --- qvc.qbn ---
struct ArgumentSpec {
    std::string name;
    std::uint8_t valueType = 0;
    std::uint8_t checkKind = 0;
};
struct CommandSpec {
    std::string name;
    std::vector<ArgumentSpec> arguments;
};
inline Bytes catalogueFile(const std::vector<CommandSpec>& commands) {
    ByteWriter w;
    w.text("QVC ").u32(1).u32(static_cast<std::uint32_t>(commands.size())).u32(0);
    for (const CommandSpec& c : commands) {
        w.cstring(c.name).u8(static_cast<std::uint8_t>(c.arguments.size()));
        for (const ArgumentSpec& a : c.arguments) w.cstring(a.name).u8(a.valueType).u8(a.checkKind);
    }
    for (int i = 0; i < 37; ++i) w.cstring(std::string("errno ").append(std::to_string(i)));
    for (int k = 0; k < 256; ++k) w.u8(static_cast<std::uint8_t>(255 - k));
    return w.take();
}
// Commands 0..43 named "c<id>"; the jump (42) takes a raw label, the call (43) a text label and an integer.
inline std::vector<CommandSpec> standardCommands() {
    std::vector<CommandSpec> commands(44);
    for (std::size_t i = 0; i < commands.size(); ++i)
        commands[i].name = std::string("c").append(std::to_string(i));
    commands[1].arguments = {{"value", 0, 0}, {"name", 1, 0}, {"code", 2, 0}};
    commands[42].arguments = {{"label", 2, 0}};
    commands[43].arguments = {{"label", 1, 0}, {"i1", 0, 0}};
    return commands;
}

// --- qvt.qbn ---
inline Bytes slotCountFile(std::uint32_t highest, std::uint32_t exposed = 0, std::uint32_t version = 555) {
    ByteWriter w;
    w.text("QVT ").u32(version).u32(highest).u32(exposed);
    return w.take();
}

// --- qvt_list.qbn ---
struct ListEntry {
    std::uint32_t number = 0;
    std::string name;
    std::uint32_t value = 0;  // the fifth value
};
inline Bytes scriptListFile(const std::vector<ListEntry>& entries, std::optional<std::uint32_t> count = {}) {
    ByteWriter w;
    w.text("QVTL").u32(1).u32(count.value_or(static_cast<std::uint32_t>(entries.size())));
    for (const ListEntry& e : entries) {
        w.u32(e.number).u32(static_cast<std::uint32_t>(e.name.size())).text(e.name);
        w.u32(11).u32(12).u32(13).u32(14).u32(e.value);
    }
    return w.take();
}

// --- qvv.qbn ---
struct DefinitionSpec {
    std::uint8_t scope = 1;
    std::uint8_t varClass = 1;
    std::uint16_t owner = 0;
    std::uint16_t number = 1000;
    std::uint8_t kind = 1;
    std::vector<std::uint32_t> dims;
    std::int64_t integerValue = 0;
    double doubleValue = 0.0;
    Bytes text;
};
inline Bytes variableFile(const std::vector<DefinitionSpec>& defs) {
    ByteWriter w;
    w.text("QVV ").u32(1).u16(static_cast<std::uint16_t>(defs.size()));
    for (const DefinitionSpec& d : defs) {
        w.u8(d.scope)
            .u8(d.varClass)
            .u16(d.owner)
            .u16(d.number)
            .u8(d.kind)
            .u8(static_cast<std::uint8_t>(d.dims.size()));
        for (std::uint32_t size : d.dims) w.u32(size);
        if (d.kind == 1) w.i64(d.integerValue);
        if (d.kind == 2) w.f64(d.doubleValue);
        if (d.kind == 3) w.u16(static_cast<std::uint16_t>(d.text.size())).bytes(d.text);
    }
    return w.take();
}

// --- qvl.qbn ---
struct LabelSpec {
    std::string name;
    std::uint32_t instruction = 0;
    std::uint16_t script = 0;
    std::uint8_t ifDepth = 0;
    std::uint8_t loopDepth = 0;
    std::optional<std::uint32_t> hash;  // forged stored hash
};
// Writes the labels in the given order with the given bucket table.
inline Bytes labelFileAsGiven(const std::vector<LabelSpec>& labels,
                              const std::vector<std::uint32_t>& buckets) {
    ByteWriter w;
    w.text("QVL ").u32(1).u32(static_cast<std::uint32_t>(labels.size()));
    for (std::size_t b = 0; b < 256; ++b) w.u32(b < buckets.size() ? buckets[b] : 0);
    for (const LabelSpec& l : labels) {
        w.u8(static_cast<std::uint8_t>(l.name.size())).text(l.name);
        w.u32(l.hash.value_or(murmurHash2(l.name)))
            .u32(l.instruction)
            .u16(l.script)
            .u8(l.ifDepth)
            .u8(l.loopDepth);
    }
    return w.take();
}
// Sorts the labels stably by the top byte of their hash and fills the bucket table as a compiler does;
// returns the file and, through `order`, the label number of each given label.
inline Bytes labelFile(std::vector<LabelSpec> labels, std::vector<std::uint32_t>* order = nullptr) {
    std::vector<std::size_t> index(labels.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    auto top = [&](std::size_t i) { return labels[i].hash.value_or(murmurHash2(labels[i].name)) >> 24; };
    std::stable_sort(index.begin(), index.end(),
                     [&](std::size_t a, std::size_t b) { return top(a) < top(b); });
    std::vector<LabelSpec> sorted;
    if (order) order->assign(labels.size(), 0);
    for (std::size_t n = 0; n < index.size(); ++n) {
        sorted.push_back(labels[index[n]]);
        if (order) (*order)[index[n]] = static_cast<std::uint32_t>(n);
    }
    std::vector<std::uint32_t> buckets(256, static_cast<std::uint32_t>(sorted.size()));
    for (std::size_t n = sorted.size(); n-- > 0;) buckets[top(index[n])] = static_cast<std::uint32_t>(n);
    return labelFileAsGiven(sorted, buckets);
}

// --- qvt%05d.qbn ---
struct ArgSpec {
    std::uint8_t id = 0;
    std::uint8_t selector = 1;
    std::uint8_t extra = 0;
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
    std::uint8_t reserved = 0;
};
struct InstructionSpec {
    std::uint8_t command = 0;
    std::vector<ArgSpec> args;
    std::uint16_t signature = 0;
    std::uint32_t line = 1;
    std::optional<std::uint8_t> argCount;  // forged count
};
// Appends an expression to the expression data and gives the argument record that points at it.
inline ArgSpec expressionArg(Bytes& data, std::uint8_t id, const Bytes& expression,
                             std::uint8_t selector = 1) {
    ArgSpec a;
    a.id = id;
    a.selector = selector;
    a.offset = static_cast<std::uint32_t>(data.size());
    a.length = static_cast<std::uint32_t>(expression.size());
    data.insert(data.end(), expression.begin(), expression.end());
    return a;
}
struct ScriptHeaderForgery {
    std::optional<std::uint32_t> instructionCount, instructionSize, argumentSize, expressionSize, lineSize;
};
inline Bytes scriptFile(const std::vector<InstructionSpec>& code, const Bytes& expressions,
                        const ScriptKey& key, const ScriptHeaderForgery& forged = {}) {
    ByteWriter ins, args, lines;
    for (const InstructionSpec& i : code) {
        ins.u8(i.command).u8(i.argCount.value_or(static_cast<std::uint8_t>(i.args.size()))).u16(i.signature);
        for (const ArgSpec& a : i.args)
            args.u8(a.id).u8(a.reserved).u8(a.selector).u8(a.extra).u32(a.length).u32(a.offset);
        lines.u32(i.line);
    }
    Bytes sections[4] = {ins.take(), args.take(), expressions, lines.take()};
    ByteWriter w;
    w.text("QVS ").u32(1).u32(forged.instructionCount.value_or(static_cast<std::uint32_t>(code.size())));
    w.u32(forged.instructionSize.value_or(static_cast<std::uint32_t>(sections[0].size())));
    w.u32(forged.argumentSize.value_or(static_cast<std::uint32_t>(sections[1].size())));
    w.u32(forged.expressionSize.value_or(static_cast<std::uint32_t>(sections[2].size())));
    w.u32(forged.lineSize.value_or(static_cast<std::uint32_t>(sections[3].size())));
    w.u32(0);
    for (Bytes& s : sections) {
        scrambleScriptSection(s.data(), s.size(), key);
        w.bytes(s);
    }
    return w.take();
}

// --- a loader with its parts ---
inline int unknownCommand(ScriptMachine&) {
    return -1;
}
inline int jumpCommand(ScriptMachine&) {
    return 0;
}

inline Bytes textLiteral(const std::string& text) {
    std::string notation = "M\"";
    notation += text;
    notation += '"';
    return test::expressionBytes(notation);
}

// Records what the loader asks of the rest of the engine, in order.
class RecordingHooks : public ScriptLoadHooks {
  public:
    RecordingHooks() {
        table.unknown = unknownCommand;
        table.slots[kJumpCommand] = jumpCommand;
    }
    bool installErrorTexts(ByteSpan image) override {
        calls.push_back(std::string("errors ").append(std::to_string(image.size())));
        return errorTextsOk;
    }
    void commandDefinitionsLoaded(const CommandCatalogue& catalogue) override {
        calls.push_back(std::string("commands ").append(std::to_string(catalogue.commandCount())));
    }
    const CommandTable& commandTable() const override { return table; }
    bool startSystemThread(const Label& label) override {
        calls.push_back("system " + label.name);
        if (!loader) return false;
        systemScript = &loader->loadScript(label.script);
        return systemThreadExists;
    }

    CommandTable table;
    std::vector<std::string> calls;
    bool errorTextsOk = true;
    bool systemThreadExists = true;
    ScriptLoader* loader = nullptr;
    const ScriptImage* systemScript = nullptr;
};

// The pieces a loader works with.
struct LoaderParts {
    RecordingErrors log;
    test::FileMapSource files{log};
    Variables variables{log};
    Evaluator evaluator{variables, log};
    RecordingHooks hooks;
    ScriptLoader loader{{files, log, variables, evaluator, hooks}, test::testKey()};
    LoaderParts() { hooks.loader = &loader; }
};

struct Arg {
    std::uint8_t id = 0;
    std::string expr;  // notation of script_test_support.hpp; empty with `index` set
    std::uint8_t selector = 1;
    std::uint8_t extra = 0;
    std::optional<std::uint32_t> index;  // a record carrying an instruction index in its length field
};

// Indexes carried by records: a label name resolved when the set is built.
struct IndexArg {
    std::uint8_t id = 0;
    std::string label;
};

class ProgramBuilder {
  public:
    explicit ProgramBuilder(std::string name = "main.src") : name_(std::move(name)) {}

    std::uint32_t here() const { return static_cast<std::uint32_t>(code_.size()); }
    ProgramBuilder& label(const std::string& name) {
        labels_.push_back({name, here()});
        return *this;
    }
    ProgramBuilder& op(std::uint8_t command, std::vector<Arg> args = {}, std::uint16_t signature = 0,
                       std::vector<IndexArg> indexes = {}) {
        InstructionSpec ins;
        ins.command = command;
        ins.signature = signature;
        ins.line = 100 + here();
        for (const Arg& a : args) {
            if (a.index) {
                ArgSpec s;
                s.id = a.id;
                s.length = *a.index;
                ins.args.push_back(s);
                continue;
            }
            ArgSpec s = expressionArg(data_, a.id, expressionBytes(a.expr), a.selector);
            s.extra = a.extra;
            ins.args.push_back(s);
        }
        for (const IndexArg& ia : indexes) {
            pendingIndexes_.push_back({here(), ins.args.size(), ia.label});
            ArgSpec s;
            s.id = ia.id;
            ins.args.push_back(s);
        }
        code_.push_back(std::move(ins));
        return *this;
    }
    // Shorthands: `var op= value` (operator byte 0..8), a frame wait, a jump to a label, a thread start.
    ProgramBuilder& assign(std::uint32_t var, const std::string& value, std::uint8_t op = 0) {
        return this->op(53, {{0, std::string("H").append(std::to_string(var)), 1, op}, {1, value}});
    }
    ProgramBuilder& wait(std::int64_t frames) {
        return op(104, {{0, std::string("L").append(std::to_string(frames))}});
    }
    ProgramBuilder& jump(const std::string& label) {
        return op(42, {{0, std::string("M\"").append(label).append("\"")}});
    }

    // The instruction indexes named by labels, filled in once every label is known.
    void resolve() {
        for (const Pending& p : pendingIndexes_)
            code_[p.instruction].args[p.arg].length = labelIndex(p.label);
        pendingIndexes_.clear();
    }
    std::uint32_t labelIndex(const std::string& name) const {
        for (const auto& l : labels_)
            if (l.first == name) return l.second;
        return 0;
    }

    const std::string& name() const { return name_; }
    std::vector<InstructionSpec>& code() { return code_; }
    const Bytes& data() const { return data_; }
    const std::vector<std::pair<std::string, std::uint32_t>>& labels() const { return labels_; }

  private:
    struct Pending {
        std::uint32_t instruction;
        std::size_t arg;
        std::string label;
    };
    std::string name_;
    std::vector<InstructionSpec> code_;
    Bytes data_;
    std::vector<std::pair<std::string, std::uint32_t>> labels_;
    std::vector<Pending> pendingIndexes_;
};

// The command definitions the tests use: every id defined, with the argument lists of the machine's commands.
std::vector<CommandSpec> machineCommands();

// Expression shorthands.
inline std::string text(std::string_view s) {
    return std::string("M\"").append(s).append("\"");
}

}  // namespace qalen::test
