// What qvasm reports about a command's arguments against the catalogue, and the order it reports in.
#include <gtest/gtest.h>

#include "qvasm/qvasm.hpp"

namespace qalen::qvasm {
namespace {

std::string withStart(const std::string& body) {
    return "script \"main.src\"\nSYSTEM_START:\n" + body;
}

// An unknown argument name is an error, and the message lists the names the command does accept,
// or says that it accepts none.
TEST(QvasmArgumentChecks, AnUnknownArgumentNameListsTheRealOnes) {
    Assembly a = assembleToMemory(withStart("    wait frame=1\n"));
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.errorText().find("main.qvs:3: wait has no argument 'frame'; its arguments: frames, ms"),
              std::string::npos)
        << a.errorText();

    Assembly none = assembleToMemory(withStart("    blockskip depth=1\n"));
    EXPECT_NE(none.errorText().find("blockskip has no argument 'depth'; it takes no arguments"),
              std::string::npos)
        << none.errorText();
}

// One source line and the warning text expected after the "main.qvs:3: warning: " prefix.
struct WarningCase {
    const char* line;
    const char* warning;  // empty: no warning
};

// Every line must still assemble, because warnings leave ok true. Range warnings come from the
// argument's check kind in the catalogue. A duplicate is reported under its catalogue name even
// when it is written as #0. An empty warning means errorText must be wholly empty.
TEST(QvasmArgumentChecks, DuplicatesAndConstantsOutsideTheCheckKindAreWarnings) {
    const WarningCase cases[] = {
        {"framerate fps=0", "framerate: fps = 0 is outside >= 1"},
        {"framerate fps=1, skip=2", "framerate: skip = 2 is outside 0..1"},
        {"framerate fps=-5", "framerate: fps = -5 is outside >= 1"},
        {"check15 flag=-1", "check15: flag = -1 is outside 0..1"},
        {"wait frames=1, frames=2", "wait: argument 'frames' is given more than once"},
        {"wait #0=1, #0=2", "wait: argument 'frames' is given more than once"},
        {"framerate fps=1, skip=1", ""},
        {"framerate fps=60, skip", ""},  // a switch is 1
        {"check15 value=-1000000", ""},  // no check
        {"framerate fps=0 + 1", ""},     // only constants are checked
    };
    for (const WarningCase& k : cases) {
        SCOPED_TRACE(k.line);
        Assembly a = assembleToMemory(withStart(std::string("    ") + k.line + "\n"));
        EXPECT_TRUE(a.ok) << a.errorText();
        // *k.warning is non-zero only for a non-empty C string.
        if (*k.warning) {
            EXPECT_NE(a.errorText().find(std::string("main.qvs:3: warning: ") + k.warning), std::string::npos)
                << a.errorText();
        } else {
            EXPECT_EQ(a.errorText(), "");
        }
    }
}

TEST(QvasmArgumentChecks, ProblemsAreListedInSourceOrder) {
    // The unknown label is found only when the set is finished, yet it is listed at its line.
    Assembly a = assembleToMemory(withStart("    goto NOWHERE\n    framerate fps=0\n    nosuchcommand\n"));
    EXPECT_FALSE(a.ok);
    const std::string text = a.errorText();
    const std::size_t label = text.find("main.qvs:3: unknown label");
    const std::size_t warning = text.find("main.qvs:4: warning:");
    const std::size_t unknown = text.find("main.qvs:5:");
    ASSERT_NE(label, std::string::npos) << text;
    ASSERT_NE(warning, std::string::npos) << text;
    ASSERT_NE(unknown, std::string::npos) << text;
    EXPECT_LT(label, warning);
    EXPECT_LT(warning, unknown);
}

}  // namespace
}  // namespace qalen::qvasm
