/*
 * Checks the built-in command catalogue that qvasm assembles against. All 121 command ids must
 * have distinct non-empty names, distinct argument names and check kinds in range. The argument
 * ids, value types and check kinds in kArgs must match what defaultCatalogue builds.
 * encodeCatalogue and decodeCatalogue must round-trip a catalogue byte for byte, and must refuse
 * truncated files and an impossible command count. Each test builds a fresh catalogue, so an edit
 * such as the keyMap entry stays inside its own test.
 */
#include "qvasm/catalogue.hpp"

#include <gtest/gtest.h>

#include <set>

namespace qalen::qvasm {
namespace {

// Duplicates are caught by insert().second: one set holds command names, and a fresh set per
// command holds its argument names.
TEST(QvasmCatalogue, EveryIdHasOneUniqueName) {
    Catalogue c = defaultCatalogue();
    ASSERT_EQ(c.commands.size(), 121u);
    std::set<std::string> names;
    for (const CommandDef& cmd : c.commands) {
        EXPECT_FALSE(cmd.name.empty());
        EXPECT_TRUE(names.insert(cmd.name).second) << cmd.name;
        std::set<std::string> args;
        for (const ArgumentDef& a : cmd.args) {
            EXPECT_TRUE(args.insert(a.name).second) << cmd.name << "." << a.name;
            // checkKind selects one of the check kinds, so it must stay below kCheckKindCount.
            EXPECT_LT(a.checkKind, kCheckKindCount);
        }
    }
    EXPECT_EQ(c.errnoTexts.size(), 37u);
}

// One expected catalogue entry: command id, argument name, the id it must resolve to, its value
// type and its check kind.
struct ArgCase {
    int command;
    const char* arg;
    int id;
    ValueType type;
    int check;
};

// Argument ids and kinds the engine's handlers depend on.
const ArgCase kArgs[] = {
    {42, "label", 0, ValueType::Raw, 0},
    {43, "label", 0, ValueType::Text, 0},
    {43, "i1", 1, ValueType::Numeric, 0},
    {43, "i16", 16, ValueType::Numeric, 0},
    {43, "d1", 17, ValueType::Raw, 0},
    {43, "t1", 33, ValueType::Text, 0},
    {43, "t16", 48, ValueType::Text, 0},
    {79, "i1", 0, ValueType::Numeric, 0},
    {79, "d1", 16, ValueType::Raw, 0},
    {79, "t16", 47, ValueType::Text, 0},
    {44, "cond", 0, ValueType::Numeric, 0},
    {44, "next", 1, ValueType::Raw, 0},
    {44, "end", 2, ValueType::Raw, 0},
    {11, "next", 1, ValueType::Raw, 0},
    {55, "count", 0, ValueType::Numeric, 0},
    {55, "end", 1, ValueType::Raw, 0},
    {53, "target", 0, ValueType::Raw, 0},
    {53, "value", 1, ValueType::Raw, 0},
    {25, "value", 1, ValueType::Raw, 0},
    {50, "value", 1, ValueType::Numeric, 0},
    {92, "value", 1, ValueType::Text, 0},
    {95, "label", 34, ValueType::Text, 0},
    {95, "state", 35, ValueType::Text, 0},
    {95, "runnow", 37, ValueType::Numeric, 0},
    {95, "d10", 23, ValueType::Numeric, 0},
    {97, "state", 19, ValueType::Numeric, 0},
    {104, "frames", 0, ValueType::Numeric, 0},
    {104, "ms", 1, ValueType::Numeric, 0},
    {28, "fps", 0, ValueType::Numeric, 2},
    {28, "skip", 1, ValueType::Numeric, 3},
    {60, "a", 1, ValueType::Raw, 0},
    {60, "calc", 22, ValueType::Numeric, 0},
    {102, "text4", 28, ValueType::Numeric, 0},
    {103, "to", 21, ValueType::Numeric, 0},
    {108, "text", 0, ValueType::Raw, 0},
    {112, "value", 0, ValueType::Raw, 0},
    {116, "function", 0, ValueType::Numeric, 0},
    {116, "i4", 5, ValueType::Numeric, 0},
    {116, "s1", 6, ValueType::Text, 0},
    {116, "s3", 8, ValueType::Text, 0},
    {14, "cmd1", 3, ValueType::Numeric, 0},
    {14, "cmd121", 123, ValueType::Numeric, 0},
    {88, "flag", 1, ValueType::Numeric, 3},
    {1, "opacity", 3, ValueType::Numeric, 12},
};

// argumentId returns an optional-like id that also indexes cmd.args, so an id must equal its
// position in the vector. The ASSERT stops the test before a missing id is dereferenced.
TEST(QvasmCatalogue, ArgumentIdsTypesAndChecks) {
    Catalogue c = defaultCatalogue();
    for (const ArgCase& k : kArgs) {
        const CommandDef& cmd = c.commands.at(k.command);
        auto id = cmd.argumentId(k.arg);
        ASSERT_TRUE(id) << cmd.name << "." << k.arg;
        EXPECT_EQ(*id, k.id) << cmd.name << "." << k.arg;
        EXPECT_EQ(cmd.args[*id].type, k.type) << cmd.name << "." << k.arg;
        EXPECT_EQ(cmd.args[*id].checkKind, k.check) << cmd.name << "." << k.arg;
    }
    // Symbolic names resolve too: * is 42 and + is 43, the two commands whose label argument has
    // id 0.
    EXPECT_EQ(c.commandId("*"), 42);
    EXPECT_EQ(c.commandId("+"), 43);
    EXPECT_EQ(c.commands[1].args[11].name, "arg11");  // unused ids keep their place
    EXPECT_TRUE(c.commands[16].args.empty());
}

TEST(QvasmCatalogue, FileRoundTripAndDamage) {
    Catalogue c = defaultCatalogue();
    // A non-default keyMap entry shows that the map survives the encode and decode.
    c.keyMap[5] = 77;
    Bytes file = encodeCatalogue(c, 0x11223344, 7);
    DecodedCatalogue d = decodeCatalogue(file);
    ASSERT_TRUE(d.complete) << d.problem;
    EXPECT_EQ(d.tag, 0x11223344u);
    EXPECT_EQ(d.version, 7u);
    EXPECT_EQ(encodeCatalogue(d.catalogue, d.tag, d.version), file);

    // Every prefix shorter than the file must come back incomplete with a reason: empty, 15 and 16
    // bytes, half the file, and all but the last byte.
    for (std::size_t cut :
         {std::size_t{0}, std::size_t{15}, std::size_t{16}, file.size() / 2, file.size() - 1}) {
        DecodedCatalogue partial = decodeCatalogue(ByteSpan(file).first(cut));
        EXPECT_FALSE(partial.complete) << cut;
        EXPECT_FALSE(partial.problem.empty());
    }
    Bytes lying = file;
    // The decoder must report this as incomplete rather than try to read that many commands.
    lying[8] = lying[9] = lying[10] = lying[11] = 0xFF;  // command count 4294967295
    EXPECT_FALSE(decodeCatalogue(lying).complete);
}

}  // namespace
}  // namespace qalen::qvasm
