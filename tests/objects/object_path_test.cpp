/*
 * Tests layer-path normalisation and path splitting. parse_layer_path takes a name, a base set
 * path and a flag allowing spaces; it writes the normalised path to out, returns whether the
 * result is a leaf, a set or invalid, and reports problems to an error reporter. splitObjectPath
 * cuts a path into components at slashes. Both treat a lead byte and the byte after it as one
 * unit.
 */
#include "objects/object_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_error_reporter.hpp"

namespace qalen {
namespace {

// One row per name: input, base, whether spaces are allowed, expected output and expected kind.
struct PathCase {
    std::string name;
    std::string base;
    bool allowSpaces;
    std::string expected;
    PathKind kind;
};

TEST(ParseLayerPath, NormalisesNames) {
    // A trailing slash marks a set and is dropped; "." vanishes and "../" drops the previous
    // component; a leading ":" discards the base, while a leading "/" still joins it.
    const std::vector<PathCase> cases = {
        {"bg", "W0", false, "W0/bg", PathKind::Leaf},
        {"bg/", "W0", false, "W0/bg", PathKind::Set},
        {"bg/sky", "W0", false, "W0/bg/sky", PathKind::Leaf},
        {"a/../b", "W0", false, "W0/b", PathKind::Leaf},
        {"./b", "W0", false, "W0/b", PathKind::Leaf},
        {"a/./b/", "W0", false, "W0/a/b", PathKind::Set},
        {"a/..", "W0", false, "W0/a/..", PathKind::Leaf},  // a final ".." is an ordinary name
        {"a/../", "W0", false, "W0", PathKind::Set},
        {":c", "W0", false, "c", PathKind::Leaf},
        {":/c", "W0", false, "c", PathKind::Leaf},
        {":", "W0", false, "", PathKind::Leaf},
        {"/x", "W0", false, "W0/x", PathKind::Leaf},
        {"/", "W0", false, "W0", PathKind::Set},
        {"../../x", "W0", false, "x", PathKind::Leaf},  // "../" at the root takes nothing back
        {"W0/a/../b", "", false, "W0/b", PathKind::Leaf},
        {"x", "", false, "x", PathKind::Leaf},
        {"", "", false, "", PathKind::Leaf},
        {"", "W0", false, "W0/", PathKind::Leaf},  // no special character: base + "/" + name, as it stands
        {"a b", "W0", false, "W0/a b", PathKind::Leaf},  // simple names are not checked for spaces
        {"a b/c", "W0", true, "W0/a b/c", PathKind::Leaf},
        {"bg.1", "W0", false, "W0/bg.1", PathKind::Leaf},
        // A lead byte and the byte after it are one unit, never a separator or special character.
        {"\x81/b", "W0", false, "W0/\x81/b", PathKind::Leaf},
        {"\x82.", "W0", false, "W0/\x82.", PathKind::Leaf},
        {"a/\x81/", "W0", false, "W0/a/\x81/", PathKind::Leaf},
        {"a/b\x81", "W0", false, "W0/a/b\x81", PathKind::Leaf},  // a lone final lead byte
    };
    for (const PathCase& c : cases) {
        testing::RecordingErrorReporter errors;
        std::string out;
        EXPECT_EQ(parse_layer_path(out, c.name, c.base, c.allowSpaces, errors), c.kind) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
        // None of these inputs reports an error, not even the simple name with a space.
        EXPECT_TRUE(errors.reports.empty()) << c.name;
    }
}

// When a component with a space is refused, the error carries the path as built so far (base
// included, unless ":" dropped it), out is cleared, and the report asks to stop.
TEST(ParseLayerPath, SpaceInComponentReportsWorkingString) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a b/c", "W0/a b/c"},
        {"a/b c", "W0/a/b c"},
        {":x/y z", "x/y z"},
    };
    for (const auto& [name, working] : cases) {
        testing::RecordingErrorReporter errors;
        // Prefilled so that the test can see out emptied on failure.
        std::string out = "stale";
        EXPECT_EQ(parse_layer_path(out, name, "W0", false, errors), PathKind::Invalid);
        EXPECT_EQ(out, "");
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].code, 100242);
        EXPECT_TRUE(errors.reports[0].stop);
        EXPECT_EQ(errors.reports[0].args, std::vector<ErrorArg>{working});
    }
}

TEST(SplitObjectPath, SplitsAtSingleByteSlashes) {
    using V = std::vector<std::string_view>;
    // An empty path is one empty component, and an empty component between two slashes is kept.
    EXPECT_EQ(splitObjectPath(""), V{""});
    EXPECT_EQ(splitObjectPath("W0/bg/sky"), (V{"W0", "bg", "sky"}));
    EXPECT_EQ(splitObjectPath("a//b"), (V{"a", "", "b"}));
    // The slash after the lead byte belongs to that unit, so no split happens there.
    EXPECT_EQ(splitObjectPath("W0/\x81/b"), (V{"W0", "\x81/b"}));
    EXPECT_EQ(splitObjectPath("a/\x81"), (V{"a", "\x81"}));
}

}  // namespace
}  // namespace qalen
