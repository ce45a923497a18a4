/*
 * Converts a thread's control state to and from the letter-encoded thread-state text.
 * captureThreadState copies the frames in use and the fields the text holds. encodeThreadState
 * writes them through Writer, whose output starts with the header. decodeThreadState reads them
 * back through Reader, which checks bounds and characters at every step and returns nullopt on the
 * first failure.
 */
#include "script/thread_state_text.hpp"

#include "base/cp932.hpp"

namespace qalen {

namespace {

constexpr char kHeader[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr std::size_t kMaxNameLength = 262;

class Writer {
  public:
    // Writes `nibbles` characters, most significant first: value(0x3C, 2) gives 'd' (3) then 'm'
    // (12).
    void value(std::uint32_t v, int nibbles) {
        for (int shift = (nibbles - 1) * 4; shift >= 0; shift -= 4)
            out += static_cast<char>('a' + ((v >> shift) & 0xF));
    }
    void byte(std::uint32_t v) { value(v, 2); }
    void word(std::uint32_t v) { value(v, 8); }
    std::string out{kHeader, sizeof kHeader};
};

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool value(std::uint32_t& v, int nibbles) {
        // at_ never passes the text's size, so the difference cannot wrap.
        if (text_.size() - at_ < static_cast<std::size_t>(nibbles)) return false;
        v = 0;
        for (int i = 0; i < nibbles; ++i) {
            const char c = text_[at_++];
            // 'p' is 'a' + 15; any other character rejects the whole text.
            if (c < 'a' || c > 'p') return false;
            v = v << 4 | static_cast<std::uint32_t>(c - 'a');
        }
        return true;
    }
    bool byte(std::uint32_t& v) { return value(v, 2); }
    bool word(std::uint32_t& v) { return value(v, 8); }
    // A depth, count or saved depth of 64 or more is rejected, so counts can size vectors and
    // frame stacks without further checks.
    bool depth(std::uint32_t& v) { return byte(v) && v < static_cast<std::uint32_t>(kMaxFrameDepth); }
    bool bytes(std::size_t n, std::string& out) {
        if (text_.size() - at_ < n) return false;
        out.assign(text_.substr(at_, n));
        at_ += n;
        return true;
    }
    bool skipHeader() {
        if (text_.substr(0, sizeof kHeader) != std::string_view(kHeader, sizeof kHeader)) return false;
        at_ = sizeof kHeader;
        return true;
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Restores negative 32-bit values: 0xFFFFFFFF reads back as -1, the unlimited loop limit.
std::int64_t signExtend(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

}  // namespace

ThreadState captureThreadState(const ScriptThread& thread, std::string_view scriptName) {
    ThreadState s;
    for (int i = 0; i < thread.ifDepth; ++i) s.blocks.push_back(thread.blocks[static_cast<std::size_t>(i)]);
    for (int i = 0; i < thread.callDepth; ++i) {
        // A call frame never created gives an all-zero entry rather than being dropped, so the
        // call count still equals callDepth.
        const CallFrame* f = thread.existingCallFrame(i);
        if (f)
            s.calls.push_back({f->savedIfDepth, f->savedLoopDepth, f->returnIndex, f->returnScript});
        else
            s.calls.push_back({});
    }
    for (int i = 0; i < thread.loopDepth; ++i) s.loops.push_back(thread.loops[static_cast<std::size_t>(i)]);
    s.messageTag1 = thread.messageTag1;
    s.instructionIndex = thread.instructionIndex;
    s.scriptName = scriptName;
    return s;
}

std::string encodeThreadState(const ThreadState& s) {
    Writer w;
    w.byte(static_cast<std::uint32_t>(s.blocks.size()));
    for (const BlockFrame& b : s.blocks) {
        w.byte(b.savedLoopDepth);
        w.word(b.start);
        w.word(b.end);
    }
    w.byte(static_cast<std::uint32_t>(s.calls.size()));
    for (const ThreadState::Call& c : s.calls) {
        w.byte(c.savedIfDepth);
        w.byte(c.savedLoopDepth);
        w.word(c.returnIndex);
        w.word(c.returnScript);
    }
    w.byte(static_cast<std::uint32_t>(s.loops.size()));
    for (const LoopFrame& l : s.loops) {
        w.byte(l.savedIfDepth);
        w.word(l.bodyStart);
        w.word(l.end);
        // Counter and limit keep only their low 32 bits.
        w.word(static_cast<std::uint32_t>(l.counter));
        w.word(static_cast<std::uint32_t>(l.limit));
    }
    w.word(s.messageTag1);
    w.word(s.instructionIndex);
    // The length precedes the name, whose bytes go out unencoded.
    w.word(static_cast<std::uint32_t>(s.scriptName.size()));
    w.out += s.scriptName;
    return std::move(w.out);
}

std::optional<ThreadState> decodeThreadState(std::string_view text) {
    Reader r(text);
    if (!r.skipHeader()) return std::nullopt;
    ThreadState s;
    std::uint32_t count = 0;
    if (!r.depth(count)) return std::nullopt;
    // Count is below 64 here, so the resize is bounded.
    s.blocks.resize(count);
    for (BlockFrame& b : s.blocks) {
        std::uint32_t saved = 0;
        if (!r.depth(saved) || !r.word(b.start) || !r.word(b.end)) return std::nullopt;
        b.savedLoopDepth = static_cast<std::uint8_t>(saved);
    }
    if (!r.depth(count)) return std::nullopt;
    s.calls.resize(count);
    for (ThreadState::Call& c : s.calls) {
        std::uint32_t savedIf = 0, savedLoop = 0;
        if (!r.depth(savedIf) || !r.depth(savedLoop) || !r.word(c.returnIndex) || !r.word(c.returnScript))
            return std::nullopt;
        c.savedIfDepth = static_cast<std::uint8_t>(savedIf);
        c.savedLoopDepth = static_cast<std::uint8_t>(savedLoop);
    }
    if (!r.depth(count)) return std::nullopt;
    s.loops.resize(count);
    for (LoopFrame& l : s.loops) {
        std::uint32_t saved = 0, counter = 0, limit = 0;
        if (!r.depth(saved) || !r.word(l.bodyStart) || !r.word(l.end) || !r.word(counter) || !r.word(limit))
            return std::nullopt;
        l.savedIfDepth = static_cast<std::uint8_t>(saved);
        l.counter = signExtend(counter);
        l.limit = signExtend(limit);
    }
    std::uint32_t length = 0;
    if (!r.word(s.messageTag1) || !r.word(s.instructionIndex) || !r.word(length)) return std::nullopt;
    if (!r.bytes(length, s.scriptName)) return std::nullopt;
    // The name is cut to the length cp932::fitLength gives for a limit of 262; text after the name
    // is not examined.
    s.scriptName.resize(cp932::fitLength(s.scriptName, kMaxNameLength));
    return s;
}

}  // namespace qalen
