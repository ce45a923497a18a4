// The thread-state text: a thread's control state (open blocks, calls and loops, message tag, instruction
// and script) as a text a script can keep and give back later.
//
// Layout: the bytes 01..08, then the fields with every 4-bit nibble, most significant first, written as 'a' +
// nibble (a byte takes 2 characters, a 32-bit value 8): ifDepth (byte), then per open block its saved loop
// depth (byte), start and end; callDepth (byte), then per open call the saved ifDepth and loopDepth (bytes),
// the return instruction and the return script (32-bit); loopDepth (byte), then per open loop its saved
// ifDepth (byte), body start, end, pass counter and limit (32-bit, sign-extended when read); message tag 1;
// the instruction index; the length L of the script's source file name and its L bytes as they are.
// Call parameters and return values are not part of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_thread.hpp"

namespace qalen {

struct ThreadState {
    std::vector<BlockFrame> blocks;
    struct Call {
        std::uint8_t savedIfDepth = 0;
        std::uint8_t savedLoopDepth = 0;
        std::uint32_t returnIndex = 0;
        std::uint32_t returnScript = 0;
    };
    std::vector<Call> calls;
    std::vector<LoopFrame> loops;
    std::uint32_t messageTag1 = 0;
    std::uint32_t instructionIndex = 0;
    std::string scriptName;
};

ThreadState captureThreadState(const ScriptThread& thread, std::string_view scriptName);
std::string encodeThreadState(const ThreadState& state);
// Nullopt for a text that is not a well-formed thread-state text: a wrong header, a character outside
// 'a'..'p', a depth above 63, or fields or a name that run past the end.
std::optional<ThreadState> decodeThreadState(std::string_view text);

}  // namespace qalen
