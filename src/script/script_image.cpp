#include "script/script_image.hpp"

namespace qalen {

namespace {
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kInstructionSize = 4;
constexpr std::size_t kArgumentSize = 12;
constexpr std::size_t kLineSize = 4;

struct Sections {
    std::uint32_t instructionCount = 0;
    std::uint32_t sizes[4] = {};  // instructions, arguments, expression data, lines
};
}  // namespace

std::optional<ScriptImage> ScriptImage::decode(Bytes file, std::uint32_t number, const ScriptKey& key,
                                               const CommandCatalogue& catalogue,
                                               const CommandTable& commands, const CompiledFileContext& ctx) {
    auto damaged = [&] {
        ctx.unreadable();
        return std::nullopt;
    };
    Sections s;
    {
        ByteReader header(file);
        if (!header.skip(8) || !header.u32(s.instructionCount)) return damaged();
        for (std::uint32_t& size : s.sizes)
            if (!header.u32(size)) return damaged();
        if (!header.skip(4)) return damaged();
    }
    // The sections follow the header without gaps and must hold what the instruction count needs; bytes
    // beyond what is needed are never read.
    std::uint64_t end = kHeaderSize;
    for (std::uint32_t size : s.sizes) end += size;
    const std::uint64_t perInstruction = std::uint64_t{s.instructionCount} * kInstructionSize;
    if (end > file.size() || s.sizes[0] < perInstruction ||
        s.sizes[3] < std::uint64_t{s.instructionCount} * kLineSize)
        return damaged();

    std::size_t offsets[4];
    std::size_t at = kHeaderSize;
    for (int i = 0; i < 4; ++i) {
        offsets[i] = at;
        scrambleScriptSection(file.data() + at, s.sizes[i], key);
        at += s.sizes[i];
    }

    ScriptImage image(number);
    image.instructions_.resize(s.instructionCount);
    ByteReader code(file.data() + offsets[0], s.sizes[0]);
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
    if (argumentTotal * kArgumentSize > s.sizes[1]) return damaged();

    const ByteSpan expressions(file.data() + offsets[2], s.sizes[2]);
    image.arguments_.resize(argumentTotal);
    ByteReader args(file.data() + offsets[1], s.sizes[1]);
    for (const Instruction& ins : image.instructions_) {
        for (ArgumentRecord& arg : image.mutableArguments(ins)) {
            args.u8(arg.id);
            args.u8(arg.reserved);
            args.u8(arg.selector);
            args.u8(arg.extra);
            args.u32(arg.length);
            args.u32(arg.offset);
            if (ins.definition && arg.id < ins.definition->arguments.size())
                arg.definition = &ins.definition->arguments[arg.id];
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
    image.expressions_.push_back(CompiledExpression::decode(ByteSpan(cutOff, 1)));
    std::size_t next = 0;
    for (ArgumentRecord& arg : image.arguments_)
        arg.compiled = arg.expressionInBounds ? &image.expressions_[next++] : &image.expressions_.back();

    image.lines_.resize(s.instructionCount);
    ByteReader lines(file.data() + offsets[3], s.sizes[3]);
    for (std::uint32_t& line : image.lines_) lines.u32(line);

    image.expressionData_ = expressions;
    image.file_ = std::move(file);
    image.loaded_ = true;
    return image;
}

}  // namespace qalen
