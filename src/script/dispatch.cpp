#include "script/dispatch.hpp"

#include <new>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "script/script_machine.hpp"

namespace qalen {

namespace {
constexpr std::uint64_t kEscapeSampleInterval = 1024;
constexpr int kCornerMargin = 8;

// A command that cannot get the memory it asks for (an array or a text the process cannot hold) ends with the
// out-of-memory error and the stop flag instead of taking the engine down; what it changed before that stays
// as it was left, and the engine ends after the frame.
int runHandler(ScriptMachine& m, const Instruction& ins) {
    try {
        return ins.handler(m);
    } catch (const std::bad_alloc&) {
        m.errors.report(error_code::kOutOfMemory, {}, true);
        return -1;
    }
}
}  // namespace

void sampleEscapeCorners(ScriptMachine& m) {
    const std::optional<CursorPoint> cursor = m.host.cursorPosition();
    if (!cursor) return;
    const CursorPoint desktop = m.host.desktopSize();
    const bool left = cursor->x <= kCornerMargin;
    const bool right = cursor->x >= desktop.x - 1 - kCornerMargin;
    const bool top = cursor->y <= kCornerMargin;
    const bool bottom = cursor->y >= desktop.y - 1 - kCornerMargin;
    if (left && top) m.cornersSeen |= 1;
    if (left && bottom) m.cornersSeen |= 2;
    if (right && top) m.cornersSeen |= 4;
    if (right && bottom) m.cornersSeen |= 8;
    if (m.cornersSeen != 0xF) return;
    m.cornersSeen = 0;
    const std::string caption = cp932::fromUtf8("[デバッグ機能]", '?').value_or("");
    const std::string text =
        cp932::fromUtf8(
            "マウスによる画面四隅への移動を検出しました。\n\n強制的に終了します。よろしいですか？", '?')
            .value_or("");
    if (m.host.askYesNo(caption, text)) m.host.requestQuit();
}

void runThreadInstructions(ScriptMachine& m, ObjectNode& node, ScriptThread& thread) {
    m.currentThreadNode = &node;
    m.currentThread = &thread;
    const bool development = m.host.developmentMode();
    std::uint8_t last = 0;
    do {
        const ScriptImage* image = thread.image;
        if (!image || thread.instructionIndex >= image->instructionCount()) {
            last = 1;  // nothing to run: the thread's run ends for this pass
            break;
        }
        const std::uint32_t index = thread.instructionIndex++;
        const Instruction& ins = image->instruction(index);
        m.currentInstruction = index;
        m.currentInstructionRecord = &ins;
        int result;
        if (m.host.scriptsPaused() && m.host.waitWhilePaused())
            result = 1;
        else
            result = runHandler(m, ins);
        last = static_cast<std::uint8_t>(result);
        ++m.instructionsRun;
        if (development && m.instructionsRun % kEscapeSampleInterval == 0) sampleEscapeCorners(m);
    } while (last == 0 && !m.host.quitting());
    thread.lastResult = last;
}

}  // namespace qalen
