// Speed of the script machine on whole scripts, side by side with the same loops in Lua 5.4.
//
//   scripts/build script_bench && build/script_bench --benchmark_min_time=2 --benchmark_repetitions=3
//
// Each case is one algorithm written twice: as a qvasm script, assembled in memory and run by a ScriptMachine
// pass by pass as the frame cycle runs it, and as a Lua chunk run in-process through the Lua C API. One
// benchmark iteration is one frame: the script runs its loop once and waits a frame; the Lua chunk's `frame`
// function runs the same loop once.
//
// Counting convention: an operation is one script instruction. `items_per_second` of a Script/ case counts
// the instructions the dispatch loop really ran (the machine's instruction counter); a Lua/ case counts, for
// each frame, the number of instructions the script takes for the same frame (each case states it and the
// script benchmark checks it before it measures). Both figures are therefore the same work per second, in
// script instructions, and their ratio is the ratio of the two engines' speeds. The thread-switch case also
// reports `switches`, thread runs (coroutine resumes) per second. Before any benchmark runs, both sides run a
// few frames and must agree on the case's result.
//
// The Lua chunks keep their state in locals of the chunk (upvalues of `frame`), the usual form in Lua; the
// script's variables are the machine's global variables.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "script_bench_support.hpp"

namespace {

using qalen::bench::BenchScriptMachine;

constexpr int kLoops = 1000;                     // body iterations per frame of the single-loop cases
constexpr int kGrid = 32;                        // the array case's grid is kGrid x kGrid
constexpr int kThreads = 32;                     // worker threads of the thread-switch case
constexpr std::uint32_t kResultVariable = 1999;  // `result @1999` in every script

struct Case {
    const char* name;
    std::string script;  // qvasm source; the variable `result` holds what both sides must agree on
    std::string lua;     // defines the global functions `frame()` and `bench_result()` (a string)
    std::uint64_t opsPerFrame;
    int scriptLeadFrames = 0;  // frames the script takes before its first frame of work (starting threads)
    std::uint64_t switchesPerFrame = 0;  // thread runs per frame, for the thread-switch case
};

void countSwitches(benchmark::State& state, const Case& c) {
    if (c.switchesPerFrame == 0) return;
    state.counters["switches"] = benchmark::Counter(
        static_cast<double>(state.iterations() * c.switchesPerFrame), benchmark::Counter::kIsRate);
}

// A script whose SYSTEM thread runs `body` kLoops times per frame: loopstart, the body and its loopend for
// each iteration, then wait and goto.
std::string loopScript(const std::string& declarations, const std::string& body,
                       const std::string& routines = "") {
    return declarations + "script \"bench.src\"\nSYSTEM_START:\n    loop " + std::to_string(kLoops) + "\n" +
           body + "    end\n    wait frames=1\n    goto SYSTEM_START\n" + routines;
}

std::uint64_t loopOps(std::uint64_t bodyInstructions, std::uint64_t extraPerFrame = 0) {
    return kLoops * (bodyInstructions + 1) + 3 + extraPerFrame;
}

// Integer and double arithmetic with assignment operators: 6 assignments per iteration.
Case arithmeticCase() {
    return {"Arithmetic",
            loopScript("var int i = 0\nvar int result @1999 = 0\nvar double x = 0.0\nvar double y = 1.0\n",
                       "        i += 1\n"
                       "        result += i * 3 % 7\n"
                       "        result ^= i\n"
                       "        x = x * 0.5 + i\n"
                       "        y = y * 0.999 + 1.5\n"
                       "        result -= i / 3\n"),
            "local i, result, x, y = 0, 0, 0.0, 1.0\n"
            "function frame()\n"
            "  for _ = 1, " +
                std::to_string(kLoops) +
                " do\n"
                "    i = i + 1\n"
                "    result = result + i * 3 % 7\n"
                "    result = result ~ i\n"
                "    x = x * 0.5 + i\n"
                "    y = y * 0.999 + 1.5\n"
                "    result = result - i // 3\n"
                "  end\n"
                "end\n"
                "function bench_result() return tostring(result) end\n",
            loopOps(6)};
}

// Indexed reads and writes of a 2-D integer array, row by row: per cell one element written from a
// transposed read, one read into a sum, one counter step.
Case arrayCase() {
    const std::string n = std::to_string(kGrid);
    Case c{"Array",
           "var int grid[" + n + "][" + n +
               "]\nvar int r = 0\nvar int c = 0\nvar int result @1999 = 0\n"
               "script \"bench.src\"\nSYSTEM_START:\n"
               "    r = 0\n"
               "    loop " +
               n +
               "\n"
               "        c = 0\n"
               "        loop " +
               n +
               "\n"
               "            grid[r, c] = grid[c, r] + (r ^ c) % 5 + 1\n"
               "            result += grid[r, c] % 13\n"
               "            c += 1\n"
               "        end\n"
               "        r += 1\n"
               "    end\n"
               "    wait frames=1\n"
               "    goto SYSTEM_START\n",
           "local grid = {}\n"
           "for r = 1, " +
               n + " do local row = {} for c = 1, " + n +
               " do row[c] = 0 end grid[r] = row end\n"
               "local r, c, result = 0, 0, 0\n"
               "function frame()\n"
               "  r = 0\n"
               "  for _ = 1, " +
               n +
               " do\n"
               "    c = 0\n"
               "    for _ = 1, " +
               n +
               " do\n"
               "      grid[r + 1][c + 1] = grid[c + 1][r + 1] + (r ~ c) % 5 + 1\n"
               "      result = result + grid[r + 1][c + 1] % 13\n"
               "      c = c + 1\n"
               "    end\n"
               "    r = r + 1\n"
               "  end\n"
               "end\n"
               "function bench_result() return tostring(result) end\n",
           // r = 0, loopstart; per row: c = 0, loopstart, 4 per cell, r += 1, loopend; wait, goto.
           2 + kGrid * (4 + 4 * kGrid) + 2};
    return c;
}

// Concatenation, number to text and text comparison: one hit per 100 iterations.
Case textCase() {
    return {"Text",
            loopScript("var int n = 0\nvar int hits = 0\nvar text t = \"\"\nvar text result @1999 = \"\"\n",
                       "        n += 1\n"
                       "        t = \"item\" + str(n % 100)\n"
                       "        result = t + \":\" + str(n * 2)\n"
                       "        if t == \"item42\"\n"
                       "            hits += 1\n"
                       "        end\n"),
            "local n, hits, t, result = 0, 0, '', ''\n"
            "function frame()\n"
            "  for _ = 1, " +
                std::to_string(kLoops) +
                " do\n"
                "    n = n + 1\n"
                "    t = 'item' .. tostring(n % 100)\n"
                "    result = t .. ':' .. tostring(n * 2)\n"
                "    if t == 'item42' then\n"
                "      hits = hits + 1\n"
                "    end\n"
                "  end\n"
                "end\n"
                "function bench_result() return result end\n",
            // n, t, result, blockstart, blockend; the hit's assignment in 1 of 100 iterations.
            loopOps(5, kLoops / 100)};
}

// A routine called with two integer parameters that returns one value: call, return, use of the value.
Case callCase() {
    return {"Calls",
            loopScript("var int n = 0\nvar int result @1999 = 0\n",
                       "        call TWICE_PLUS(n, 3)\n"
                       "        result += $60[1]\n"
                       "        n += 1\n",
                       "TWICE_PLUS:\n    return $53[1] * 2 + $53[2]\n"),
            "local n, result = 0, 0\n"
            "local function twicePlus(a, b) return a * 2 + b end\n"
            "function frame()\n"
            "  for _ = 1, " +
                std::to_string(kLoops) +
                " do\n"
                "    result = result + twicePlus(n, 3)\n"
                "    n = n + 1\n"
                "  end\n"
                "end\n"
                "function bench_result() return tostring(result) end\n",
            loopOps(4)};
}

// kThreads worker threads, each adding its start parameter and waiting a frame; in Lua, coroutines resumed
// once per frame. Per frame: the SYSTEM thread's goto and wait, each worker's goto, addition and wait.
Case threadCase() {
    std::string script = "var int result @1999 = 0\nscript \"bench.src\"\nSYSTEM_START:\n";
    for (int k = 1; k <= kThreads; ++k)
        script += "    thread path=\"w" + std::to_string(k) +
                  "\", label=\"WORKER\", i1=" + std::to_string(k) + "\n";
    script +=
        "IDLE:\n    wait frames=1\n    goto IDLE\n"
        "WORKER:\n    result += $67[1]\n    wait frames=1\n    goto WORKER\n";
    return {"ThreadSwitches",
            script,
            "local result = 0\n"
            "local threads = {}\n"
            "for k = 1, " +
                std::to_string(kThreads) +
                " do\n"
                "  threads[k] = coroutine.create(function(p)\n"
                "    while true do\n"
                "      result = result + p\n"
                "      coroutine.yield()\n"
                "    end\n"
                "  end)\n"
                "end\n"
                "function frame()\n"
                "  for k = 1, " +
                std::to_string(kThreads) +
                " do coroutine.resume(threads[k], k) end\n"
                "end\n"
                "function bench_result() return tostring(result) end\n",
            2 + 3 * kThreads,
            1,
            kThreads};
}

// What games do in their frames: a message shown character by character. Per frame the line is built anew
// from kMessageCharacters characters: for each, a routine call with the character's position and its glyph
// (a text), which counts the position in an array of flags and returns a number and the glyph; the caller
// appends the glyph, adds the number and steps on. At the end of the frame the line and the total become the
// result, and the thread waits for the next frame.
constexpr int kMessageCharacters = 40;
constexpr int kGlyphs = 8;
constexpr int kFlags = 64;

Case gameLikeCase() {
    const char* glyphs[kGlyphs] = {"ka", "ki", "ku", "ke", "ko", "sa", "shi", "su"};
    std::string setup, luaGlyphs;
    for (int k = 0; k < kGlyphs; ++k) {
        setup += "    glyphs[" + std::to_string(k) + "] = \"" + glyphs[k] + "\"\n";
        luaGlyphs += std::string(k ? ", " : "") + "'" + glyphs[k] + "'";
    }
    const std::string n = std::to_string(kMessageCharacters), g = std::to_string(kGlyphs),
                      f = std::to_string(kFlags);
    return {"GameLike",
            "var text glyphs[" + g + "]\nvar int flags[" + f +
                "]\nvar int pos = 0\nvar int total = 0\nvar text shown = \"\"\n"
                "var text result @1999 = \"\"\n"
                "script \"bench.src\"\nSYSTEM_START:\n" +
                setup +
                "FRAME:\n"
                "    shown = \"\"\n"
                "    loop " +
                n +
                "\n"
                "        call SHOW_CHAR(pos, glyphs[pos % " +
                g +
                "])\n"
                "        shown = shown + $62[1]\n"
                "        total += $60[1]\n"
                "        pos += 1\n"
                "    end\n"
                "    result = shown + \":\" + str(total)\n"
                "    wait frames=1\n"
                "    goto FRAME\n"
                "SHOW_CHAR:\n"
                "    flags[$53[1] % " +
                f +
                "] += 1\n"
                "    return $53[1] % 7, $55[1]\n",
            "local glyphs = {" + luaGlyphs +
                "}\n"
                "local flags = {}\n"
                "for k = 1, " +
                f +
                " do flags[k] = 0 end\n"
                "local pos, total, shown, result = 0, 0, '', ''\n"
                "local function showChar(p, glyph)\n"
                "  flags[p % " +
                f + " + 1] = flags[p % " + f +
                " + 1] + 1\n"
                "  return p % 7, glyph\n"
                "end\n"
                "function frame()\n"
                "  shown = ''\n"
                "  for _ = 1, " +
                n +
                " do\n"
                "    local v, glyph = showChar(pos, glyphs[pos % " +
                g +
                " + 1])\n"
                "    shown = shown .. glyph\n"
                "    total = total + v\n"
                "    pos = pos + 1\n"
                "  end\n"
                "  result = shown .. ':' .. tostring(total)\n"
                "end\n"
                "function bench_result() return result end\n",
            // shown = "", loopstart; per character: call, flags, return, shown, total, pos, loopend; result,
            // wait, goto.
            2 + kMessageCharacters * 7 + 3};
}

std::vector<Case> cases() {
    return {arithmeticCase(), arrayCase(), textCase(), callCase(), threadCase(), gameLikeCase()};
}

class LuaChunk {
  public:
    explicit LuaChunk(const std::string& chunk) : state_(luaL_newstate()) {
        luaL_openlibs(state_);
        if (luaL_dostring(state_, chunk.c_str()) != LUA_OK) takeError();
    }
    ~LuaChunk() { lua_close(state_); }
    LuaChunk(const LuaChunk&) = delete;
    LuaChunk& operator=(const LuaChunk&) = delete;

    bool frame() {
        lua_getglobal(state_, "frame");
        if (lua_pcall(state_, 0, 0, 0) == LUA_OK) return true;
        takeError();
        return false;
    }
    std::string result() {
        lua_getglobal(state_, "bench_result");
        if (lua_pcall(state_, 0, 1, 0) != LUA_OK) {
            takeError();
            return {};
        }
        std::string out = lua_tostring(state_, -1) ? lua_tostring(state_, -1) : "";
        lua_pop(state_, 1);
        return out;
    }
    const std::string& error() const { return error_; }

  private:
    void takeError() {
        const char* text = lua_tostring(state_, -1);
        error_ = text ? text : "Lua error";
        lua_pop(state_, 1);
    }
    lua_State* state_;
    std::string error_;
};

// The script's `result` variable as text.
std::string scriptResult(BenchScriptMachine& m) {
    const qalen::VariableRecord* record = m.machine.variables.find(kResultVariable);
    if (!record) return {};
    if (record->kind == qalen::ValueKind::Text)
        return std::string(m.machine.variables.readText(kResultVariable, 0));
    return std::to_string(m.machine.variables.readInteger(kResultVariable, 0));
}

// Runs a few frames of both sides; an empty text when they agree on the result.
std::string disagreement(const Case& c) {
    constexpr int kFrames = 3;
    BenchScriptMachine m;
    if (std::string problem = m.load(c.script); !problem.empty()) return problem;
    for (int f = 0; f < c.scriptLeadFrames + kFrames; ++f) m.frame();
    LuaChunk lua(c.lua);
    for (int f = 0; f < kFrames && lua.error().empty(); ++f) lua.frame();
    if (!lua.error().empty()) return lua.error();
    const std::string script = scriptResult(m), expected = lua.result();
    if (!m.problem().empty()) return m.problem();
    return script == expected ? std::string() : "the script's result " + script + " is not Lua's " + expected;
}

void runScript(benchmark::State& state, const Case& c) {
    BenchScriptMachine m;
    if (std::string problem = m.load(c.script); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    for (int f = 0; f <= c.scriptLeadFrames; ++f) m.frame();
    if (const std::uint64_t ops = m.frame(); ops != c.opsPerFrame) {
        const std::string problem =
            "a frame ran " + std::to_string(ops) + " instructions, not " + std::to_string(c.opsPerFrame);
        state.SkipWithError(problem.c_str());
        return;
    }
    std::uint64_t ops = 0;
    for (auto _ : state) ops += m.frame();
    if (std::string problem = m.problem(); !problem.empty()) state.SkipWithError(problem.c_str());
    state.SetItemsProcessed(static_cast<std::int64_t>(ops));
    countSwitches(state, c);
}

void runLua(benchmark::State& state, const Case& c) {
    LuaChunk lua(c.lua);
    if (!lua.error().empty() || !lua.frame()) {
        state.SkipWithError(lua.error().c_str());
        return;
    }
    for (auto _ : state)
        if (!lua.frame()) {
            state.SkipWithError(lua.error().c_str());
            break;
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.opsPerFrame));
    countSwitches(state, c);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    static const std::vector<Case> all = cases();
    for (const Case& c : all)
        if (std::string problem = disagreement(c); !problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", c.name, problem.c_str());
            return 1;
        }
    for (const Case& c : all) {
        benchmark::RegisterBenchmark((std::string("Script/") + c.name).c_str(),
                                     [&c](benchmark::State& s) { runScript(s, c); });
        benchmark::RegisterBenchmark((std::string("Lua/") + c.name).c_str(),
                                     [&c](benchmark::State& s) { runLua(s, c); });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
