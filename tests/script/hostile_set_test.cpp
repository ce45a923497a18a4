// A set the assembler made, damaged afterwards the way a broken or hostile copy could be (sections cut short,
// counts and lengths that lie, label tables pointing anywhere), loaded and run by the script machine: every
// case is a numbered error with the text the engine composes, or nothing at all, and never a read outside the
// data (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/hash.hpp"
#include "qvasm/forge.hpp"
#include "script/assembled_script_fixture.hpp"

namespace qalen::test {
namespace {

using Value = ScriptValue;
using Check = VariableCheck;

namespace forge = qvasm::forge;
using Section = forge::Section;

constexpr const char* kDeclarations = "var int ib @1000 = 5\n";
constexpr const char* kBody = R"(    ib = 6
    ib = ib + 1
    goto NEXT
NEXT:
    ib = 10
    goto OTHER
script "other.src"
OTHER:
    ib = 20
    wait frames=1000
)";
// Instruction 1 of script 0 (`ib = ib + 1`) is on line 5, the first jump on line 6, the second on line 9.

constexpr const char* kUnreadable = "ファイルを\n読み込めませんでした。";
constexpr const char* kMissing = "ファイルが\n存在しません。";
std::string unreadable(const std::string& file) {
    return "[" + file + "]" + kUnreadable;
}
std::string missing(const std::string& file) {
    return "[" + file + "]" + kMissing;
}

struct Case {
    const char* what;
    std::function<bool(qvasm::FileMap&)> damage;
    bool startsUp;
    std::vector<int> codes;
    std::vector<std::string> texts;  // as shown, UTF-8; each with the stop flag
    std::int64_t ib;                 // what the scripts left; 0: not looked at
};

// The damage done between assembling and loading; the set's scripts run two frames when it starts up.
AssembledCase damagedSet(const Case& c) {
    std::vector<ExpectedError> errors;
    for (int code : c.codes) errors.push_back({code});
    std::vector<VariableCheck> checks;
    if (c.ib != 0) checks.push_back({1000, 0, c.ib});
    return {c.what,
            kBody,
            checks,
            errors,
            {},
            2,
            {},
            [damage = c.damage](AssembledScriptRig& rig) { ASSERT_TRUE(damage(rig.assembly().files)); },
            c.startsUp,
            c.texts};
}

// The index in the label file of the label called `name`.
std::size_t labelIndex(const qvasm::Assembly& a, const std::string& name) {
    const auto& labels = a.set.labels.labels;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i].name == name) return i;
    ADD_FAILURE() << name;
    return 0;
}

TEST(HostileSets, DamageIsANumberedErrorNeverACrash) {
    const forge::Key key = DataKeys{}.scriptKey();
    const AssembledScript script{kDeclarations};
    const qvasm::Assembly clean = qvasm::assembleToMemory(script.sourceOf(kBody));
    ASSERT_TRUE(clean.ok) << clean.errorText();
    const std::size_t start = labelIndex(clean, "SYSTEM_START");
    const std::size_t other = labelIndex(clean, "OTHER");
    const std::uint32_t startHash = murmurHash2("SYSTEM_START");
    const std::string main = "qvbin\\qvt00000.qbn";
    const std::string located = "[対象ファイル]\nmain.src\n\n[場所]\n";

    const std::vector<Case> cases = {
        {"nothing damaged", [](qvasm::FileMap&) { return true; }, true, {}, {}, 20},
        // Script sections and header fields: the start script cannot be read and runs nothing.
        {"instruction section cut short",
         [&](qvasm::FileMap& f) { return forge::truncateSection(f, 0, Section::Instructions, 2, key); },
         true,
         {104010},
         {unreadable(main)},
         5},
        {"argument section cut short",
         [&](qvasm::FileMap& f) { return forge::truncateSection(f, 0, Section::Arguments, 13, key); },
         true,
         {104010},
         {unreadable(main)},
         5},
        {"expression section cut short",
         [&](qvasm::FileMap& f) { return forge::truncateSection(f, 0, Section::Expressions, 3, key); },
         true,
         {104010},
         {unreadable(main)},
         5},
        {"line section cut short",
         [&](qvasm::FileMap& f) { return forge::truncateSection(f, 0, Section::Lines, 19, key); },
         true,
         {104010},
         {unreadable(main)},
         5},
        {"file cut inside the header",
         [&](qvasm::FileMap& f) { return forge::truncateFile(f, main, 20); },
         true,
         {104010},
         {unreadable(main)},
         5},
        {"instruction count lies",
         [&](qvasm::FileMap& f) { return forge::setScriptHeaderWord(f, 0, 2, 0xFFFFFFFF); },
         true,
         {104010},
         {unreadable(main)},
         5},
        {"expression section size lies",
         [&](qvasm::FileMap& f) { return forge::setScriptHeaderWord(f, 0, 5, 0x7FFFFFFF); },
         true,
         {104010},
         {unreadable(main)},
         5},
        {"argument count lies",
         [&](qvasm::FileMap& f) { return forge::setArgumentCount(f, 0, 4, 255, key); },
         true,
         {104010},
         {unreadable(main)},
         5},
        // Records that point outside the expression section: the instruction reports when it runs.
        {"expression length past the section",
         [&](qvasm::FileMap& f) { return forge::setArgumentRecord(f, 0, 1, 1, {.length = 0xFFFFFFF0}, key); },
         true,
         {900030},
         {located + "5 行目\n\n[内容]\n\n[internal error] Unknown operation in a compiled expression."},
         6},
        {"expression offset past the section",
         [&](qvasm::FileMap& f) { return forge::setArgumentRecord(f, 0, 1, 1, {.offset = 0xFFFFFFFF}, key); },
         true,
         {900030},
         {located + "5 行目\n\n[内容]\n\n[internal error] Unknown operation in a compiled expression."},
         6},
        {"unknown operation code",
         [&](qvasm::FileMap& f) { return forge::setOperationCode(f, 0, 1, 1, 0, 0x7E, key); },
         true,
         {900030},
         {located + "5 行目\n\n[内容]\n\n[internal error] Unknown operation in a compiled expression."},
         6},
        {"unknown command",
         [&](qvasm::FileMap& f) { return forge::setCommand(f, 0, 1, 117, key); },
         true,
         {900050},
         {located + "5 行目\n\n[内容]\n\n[internal error] Unknown command."},
         6},
        // Label tables.
        {"start label past the end of its script",
         [&](qvasm::FileMap& f) { return forge::setLabel(f, start, {.instruction = 500}); },
         true,
         {},
         {},
         5},
        {"start label in a script that does not exist",
         [&](qvasm::FileMap& f) { return forge::setLabel(f, start, {.script = 9}); },
         true,
         {104060},
         {missing("qvbin\\qvt00009.qbn")},
         5},
        {"start label with another hash",
         [&](qvasm::FileMap& f) { return forge::setLabel(f, start, {.hash = startHash ^ 1}); },
         false,
         {108180},
         {"The label [SYSTEM_START] does not exist."},
         5},
        {"start label's hash group starting past the table",
         [&](qvasm::FileMap& f) { return forge::setLabelBucket(f, startHash >> 24, 3); },
         false,
         {108180},
         {"The label [SYSTEM_START] does not exist."},
         5},
        {"jump target in a script that does not exist",
         [&](qvasm::FileMap& f) { return forge::setLabel(f, other, {.script = 9}); },
         true,
         {104060},
         {located + "9 行目\n\n[内容]\n\n" + missing("qvbin\\qvt00009.qbn")},
         10},
        {"jump target's script cut short",
         [&](qvasm::FileMap& f) { return forge::truncateSection(f, 1, Section::Arguments, 5, key); },
         true,
         {104010},
         {located + "9 行目\n\n[内容]\n\n" + unreadable("qvbin\\qvt00001.qbn")},
         10},
        {"jump target's script missing",
         [&](qvasm::FileMap& f) { return forge::removeFile(f, "qvbin\\qvt00001.qbn"); },
         true,
         {104060},
         {located + "9 行目\n\n[内容]\n\n" + missing("qvbin\\qvt00001.qbn")},
         10},
        {"label file cut short",
         [&](qvasm::FileMap& f) { return forge::truncateFile(f, "qvbin\\qvl.qbn", 1040); },
         false,
         {104010},
         {unreadable("qvbin\\qvl.qbn")},
         5},
        {"label count lies",
         [&](qvasm::FileMap& f) { return forge::patchU32(f, "qvbin\\qvl.qbn", 8, 0xFFFFFFFF); },
         false,
         {104010},
         {unreadable("qvbin\\qvl.qbn")},
         5},
        // The other files of the set.
        {"script list count lies",
         [&](qvasm::FileMap& f) { return forge::patchU32(f, "qvbin\\qvt_list.qbn", 8, 0x7FFFFFFF); },
         false,
         {104010},
         {unreadable("qvbin\\qvt_list.qbn")},
         0},
        {"script list names a number beyond its count",
         [&](qvasm::FileMap& f) { return forge::patchU32(f, "qvbin\\qvt_list.qbn", 12, 7); },
         false,
         {901030},
         {"qvt_list.qbn holds a script number out of range."},
         0},
        {"definition count lies",
         [&](qvasm::FileMap& f) {
             const std::uint8_t all[] = {0xFF, 0xFF};
             return forge::patchBytes(f, "qvbin\\qvv.qbn", 8, all);
         },
         false,
         {104010},
         {unreadable("qvbin\\qvv.qbn")},
         0},
        {"definition of a slot the slot count does not make",
         [&](qvasm::FileMap& f) { return forge::patchU32(f, "qvbin\\qvt.qbn", 8, 999); },
         false,
         {900070},
         {"[internal error] A variable number is outside the variable slots."},
         0},
        {"slot count of another version",
         [&](qvasm::FileMap& f) { return forge::setVersion(f, "qvbin\\qvt.qbn", 554); },
         false,
         {105000},
         {"qvt.qbn has a version this engine cannot read."},
         0},
        {"command count lies",
         [&](qvasm::FileMap& f) { return forge::patchU32(f, "qvbin\\qvc.qbn", 8, 0xFFFFFFFF); },
         false,
         {104010},
         {unreadable("qvbin\\qvc.qbn")},
         0},
        {"error texts cut short",
         [&](qvasm::FileMap& f) { return forge::truncateFile(f, "qvbin\\qve.qbn", 21); },
         false,
         {},  // reported by the error-text loader alone
         {unreadable("qvbin\\qve.qbn")},
         0},
        {"missing label file",
         [&](qvasm::FileMap& f) { return forge::removeFile(f, "qvbin\\qvl.qbn"); },
         false,
         {104060},
         {missing("qvbin\\qvl.qbn")},
         5},
    };
    for (const Case& c : cases) runAssembledCase(script, damagedSet(c));
}

// Initial values of text variables are compiled expressions too: damaged ones are errors when the
// definitions are applied, at start-up for the game's variables and when its script loads for a script's own.
TEST(HostileSets, DamagedInitialValuesAreNumberedErrors) {
    constexpr const char* kUnknown = "[internal error] Unknown operation in a compiled expression.";
    struct Case {
        const char* global;  // initial value of a global text variable
        const char* local;   // of a variable of the script the jump loads
        bool startsUp;
        std::string text;
        std::int64_t ib;
    };
    const std::string atJump = "[対象ファイル]\nmain.src\n\n[場所]\n6 行目\n\n[内容]\n\n";
    const Case cases[] = {
        {"x\"7E0000\"", "\"\"", false, kUnknown, 5},        // an unknown operation
        {"x\"4D0500226122\"", "\"\"", false, kUnknown, 5},  // a record longer than the expression
        {"x\"4D03002261\"", "\"\"", false, kUnknown, 5},    // cut inside its record
        {"x\"4D020022 61\"", "\"\"", false, kUnknown, 5},   // a literal without its delimiter
        {"\"ok\"", "x\"7E0000\"", true, atJump + kUnknown, 6},
    };
    for (const Case& c : cases) {
        const std::string declarations =
            std::string("var int ib @1000 = 5\nvar text gt = ") + c.global + "\n";
        const std::string what = std::string(c.global) + " " + c.local;
        runAssembledCase(AssembledScript{declarations},
                         {what.c_str(),
                          std::string("    ib = 6\n    goto OTHER\nscript \"other.src\"\nlocal text lt = ") +
                              c.local + "\nOTHER:\n    ib = 20\n    wait frames=1000\n",
                          {{1000, 0, c.ib}},
                          {{900030}},
                          {},
                          2,
                          {},
                          {},
                          c.startsUp,
                          std::vector<std::string>{c.text}});
    }
}

}  // namespace
}  // namespace qalen::test
