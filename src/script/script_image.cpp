/*
 * Builds a runnable script from a file's bytes. It checks the section layout, descrambles each
 * section in place with the key, then reads the instructions and argument records and ties each
 * one to its handler and definitions. After that it decodes each record's expression, builds
 * numeric programs for numeric arguments that can take one, and attaches direct forms to
 * assignment instructions. Finally it reads the line table. Any size check that fails reports the
 * file as unreadable and gives no image.
 */
#include "script/script_image.hpp"

#include "script/compiled_set_files.hpp"

namespace qalen {

namespace {
// One u8 command, one u8 argument count and a u16 signature.
constexpr std::size_t kInstructionSize = 4;
// Four u8 fields followed by the u32 length and the u32 offset.
constexpr std::size_t kArgumentSize = 12;
constexpr std::size_t kLineSize = 4;

// The direct form of an assignment instruction when both its arguments allow one: raw arguments the game's
// command definitions define, evaluator selectors and an operator the general assignment accepts, a target
// that names one numeric element and a value of numbers only. Null otherwise.
std::unique_ptr<FastAssignment> fastAssignmentOf(std::span<const ArgumentRecord> records) {
    // The target and the value are the first two records.
    if (records.size() < 2) return nullptr;
    for (const ArgumentRecord& record : records)
        if (!record.definition || record.definition->valueType != kValueRaw) return nullptr;
    const ArgumentRecord& target = records[0];
    const ArgumentRecord& value = records[1];
    // Selectors 2 and 4 build floating programs, 1 and 3 build integer ones, and any other
    // selector keeps the general path.
    auto floatingSelector = [](std::uint8_t selector) { return selector == 2 || selector == 4; };
    auto validSelector = [](std::uint8_t selector) { return selector >= 1 && selector <= 4; };
    if (!validSelector(target.selector) || !validSelector(value.selector)) return nullptr;
    // The operator byte is read from the target record's extra field.
    const std::optional<AssignOperator> op = assignOperatorFromByte(target.extra);
    if (!op) return nullptr;
    std::optional<NumericProgram> targetProgram =
        NumericProgram::build(*target.compiled, floatingSelector(target.selector));
    // The target must end by pushing a variable, so the report names the element to store into.
    if (!targetProgram || !targetProgram->endsWithVariable()) return nullptr;
    std::optional<NumericProgram> valueProgram =
        NumericProgram::build(*value.compiled, floatingSelector(value.selector));
    if (!valueProgram) return nullptr;
    auto fast = std::make_unique<FastAssignment>();
    fast->target = std::move(*targetProgram);
    fast->value = std::move(*valueProgram);
    fast->op = *op;
    // Nonzero only when the target reads element 0 of one variable and nothing else.
    fast->targetVariable = fast->target.onlyVariable();
    return fast;
}

}  // namespace

std::optional<ScriptImage> ScriptImage::decode(Bytes file, std::uint32_t number, const ScriptKey& key,
                                               const CommandCatalogue& catalogue,
                                               const CommandTable& commands, const CompiledFileContext& ctx) {
    // Every failure reports through the context and then yields nullopt.
    auto damaged = [&] {
        ctx.unreadable();
        return std::nullopt;
    };
    const ScriptFileLayout layout = readScriptFileLayout(file);
    // The sections must lie inside the file and hold what the instruction count needs; bytes beyond what is
    // needed are never read.
    if (!layout.headerComplete || !layout.sectionsComplete) return damaged();
    const std::uint64_t count = layout.instructionCount;
    const std::array<std::uint32_t, 4>& sizes = layout.sizes;
    // The count is 64-bit, so multiplying it by the record size cannot wrap before the comparison.
    if (sizes[kInstructionSection] < count * kInstructionSize || sizes[kLineSection] < count * kLineSize)
        return damaged();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        scrambleScriptSection(file.data() + layout.offsets[i], sizes[i], key);
    auto section = [&](ScriptSection which) {
        return ByteSpan(file.data() + layout.offsets[which], sizes[which]);
    };

    ScriptImage image(number);
    // firstArgument is the running total of argument counts: counts 2, 0 and 3 give 0, 2 and 2.
    image.instructions_.resize(layout.instructionCount);
    ByteReader code(section(kInstructionSection));
    std::uint64_t argumentTotal = 0;
    for (Instruction& ins : image.instructions_) {
        code.u8(ins.command);
        code.u8(ins.argCount);
        code.u16(ins.signature);
        ins.firstArgument = static_cast<std::uint32_t>(argumentTotal);
        ins.handler = commands.handlerFor(ins.command);
        ins.definition = catalogue.command(ins.command);
        argumentTotal += ins.argCount;
    }
    // Checked only once every count has been summed, and before any argument bytes are read.
    if (argumentTotal * kArgumentSize > sizes[kArgumentSection]) return damaged();

    const ByteSpan expressions = section(kExpressionSection);
    image.arguments_.resize(argumentTotal);
    ByteReader args(section(kArgumentSection));
    for (const Instruction& ins : image.instructions_) {
        for (ArgumentRecord& arg : image.mutableArguments(ins)) {
            args.u8(arg.id);
            args.u8(arg.reserved);
            args.u8(arg.selector);
            args.u8(arg.extra);
            args.u32(arg.length);
            args.u32(arg.offset);
            // The definition stays null for an unknown command or an id beyond that command's
            // argument list.
            if (ins.definition && arg.id < ins.definition->arguments.size())
                arg.definition = &ins.definition->arguments[arg.id];
            // The sum is taken in 64 bits, so offset plus length cannot wrap past the section end.
            // A record out of bounds gets no expression span.
            arg.expressionInBounds = std::uint64_t{arg.offset} + arg.length <= expressions.size();
            if (arg.expressionInBounds) arg.expression = expressions.subspan(arg.offset, arg.length);
        }
    }

    // Decoded after every record is read, so the pointers are taken from a vector that no longer grows.
    image.expressions_.reserve(image.arguments_.size() + 1);
    for (const ArgumentRecord& arg : image.arguments_)
        if (arg.expressionInBounds) image.expressions_.push_back(CompiledExpression::decode(arg.expression));
    // A record cut off before its operation code: what evaluating a record without expression bytes reports.
    const std::uint8_t cutOff[1] = {0};
    // The single fallback that every out-of-bounds record shares.
    image.expressions_.push_back(CompiledExpression::decode(ByteSpan(cutOff, 1)));
    std::size_t next = 0;
    for (ArgumentRecord& arg : image.arguments_)
        arg.compiled = arg.expressionInBounds ? &image.expressions_[next++] : &image.expressions_.back();

    for (ArgumentRecord& arg : image.arguments_) {
        if (!arg.definition || arg.definition->valueType != kValueNumeric) continue;
        if (arg.selector < 1 || arg.selector > 4) continue;
        std::optional<NumericProgram> program =
            NumericProgram::build(*arg.compiled, arg.selector == 2 || arg.selector == 4);
        if (!program) continue;
        // Each program is held by a unique_ptr, so the stored pointer stays valid as the vector
        // grows.
        image.numericPrograms_.push_back(std::make_unique<NumericProgram>(std::move(*program)));
        arg.numeric = image.numericPrograms_.back().get();
    }
    for (Instruction& ins : image.instructions_) {
        if (ins.command != kAssignCommand) continue;
        if (std::unique_ptr<FastAssignment> fast = fastAssignmentOf(image.arguments(ins))) {
            ins.fastAssignment = fast.get();
            image.fastAssignments_.push_back(std::move(fast));
        }
    }

    image.lines_.resize(layout.instructionCount);
    ByteReader lines(section(kLineSection));
    // One line number per instruction, read in instruction order.
    for (std::uint32_t& line : image.lines_) lines.u32(line);

    image.expressionData_ = expressions;
    image.file_ = std::move(file);
    image.loaded_ = true;
    return image;
}

}  // namespace qalen
