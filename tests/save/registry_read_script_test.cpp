// The registry read command on the emulated registry, in assembled scripts.
#include <gtest/gtest.h>

#include "save/save_commands.hpp"
#include "save/save_rig.hpp"

namespace qalen::test {
namespace {

// Runs the regread command in scripts against the rig's emulated registry. fill writes the values,
// and each table case declares the four variables below, runs its script and checks what the
// targets hold afterwards. The second namespace block calls runRegistryRead directly with no
// registry at all.
constexpr const char* kDeclarations = R"(var text t @1000 = "before"
var int i @1001 = 5
var double d @1002 = 1.5
var text ta[2] @1003 = "before"
)";
constexpr std::uint32_t T = 1000, I = 1001, D = 1002, TA = 1003;

// Adds a terminating 0 after the bytes unless terminated is false, which the "Unterminated" value
// relies on.
platform::RegistryValue text(const std::string& bytes, bool terminated = true) {
    platform::RegistryValue v;
    v.type = platform::RegistryValue::Type::String;
    v.data.assign(bytes.begin(), bytes.end());
    if (terminated) v.data.push_back(0);
    return v;
}

void fill(SaveRig& s) {
    s.registry.write("HKEY_CURRENT_USER\\Software\\Maker\\Game", "Path", text("c:\\games\\x"));
    s.registry.write("HKEY_CURRENT_USER\\Software\\Maker\\Game", "", text("default"));
    s.registry.write("HKEY_CURRENT_USER\\Software\\Maker\\Game", "Unterminated", text("abc", false));
    // "Long" is 1024 x's plus the terminator, 1025 bytes, and a read of it clears the target.
    // "Longest" is 1023 y's plus the terminator, 1024 bytes, which is read in full.
    s.registry.write("HKEY_CURRENT_USER\\Software\\Maker\\Game", "Long", text(std::string(1024, 'x')));
    s.registry.write("HKEY_CURRENT_USER\\Software\\Maker\\Game", "Longest", text(std::string(1023, 'y')));
    platform::RegistryValue number;
    number.type = platform::RegistryValue::Type::Dword;
    // A DWORD of 1 in little-endian order; the table expects it never to be read into a text.
    number.data = {1, 0, 0, 0};
    s.registry.write("HKEY_CURRENT_USER\\Software\\Maker\\Game", "Number", number);
    s.registry.write("HKEY_PERFORMANCE_DATA\\Counters", "X", text("never"));
    s.registry.write("HKEY_LOCAL_MACHINE\\Software\\Maker", "Name", text(cp("ゲーム")));
}

TEST(RegistryReadScripts, Table) {
    // The expectations show the rules: key paths may use backslashes or slashes, value names match
    // in any case but root names do not, and a failed read clears a text to "" and an int or
    // double to 0. A text value read into an int leaves it unchanged, and a read without a target
    // changes nothing.
    std::vector<SaveCase> cases = {
        {{"a value",
          "regread key=\"HKEY_CURRENT_USER\\\\Software\\\\Maker\\\\Game\", value=\"Path\", target=t",
          {{T, 0, "c:\\games\\x"}}}},
        {{"slashes read the same value",
          "regread key=\"HKEY_CURRENT_USER/Software/Maker/Game\", value=\"path\", target=t",
          {{T, 0, "c:\\games\\x"}}}},
        {{"the key's default value",
          "regread key=\"HKEY_CURRENT_USER/Software/Maker/Game\", target=t",
          {{T, 0, "default"}}}},
        {{"a value written without its terminator",
          "regread key=\"HKEY_CURRENT_USER/Software/Maker/Game\", value=\"Unterminated\", target=t",
          {{T, 0, "abc"}}}},
        {{"the longest value the buffer takes",
          "regread key=\"HKEY_CURRENT_USER/Software/Maker/Game\", value=\"Longest\", target=t",
          {{T, 0, std::string(1023, 'y')}}}},
        {{"a value too long for the buffer clears a text",
          "regread key=\"HKEY_CURRENT_USER/Software/Maker/Game\", value=\"Long\", target=t",
          {{T, 0, ""}}}},
        {{"a number value is not read as text",
          "regread key=\"HKEY_CURRENT_USER/Software/Maker/Game\", value=\"Number\", target=t",
          {{T, 0, ""}}}},
        {{"a missing value clears a text",
          "regread key=\"HKEY_CURRENT_USER/Software/Maker/Game\", value=\"None\", target=t",
          {{T, 0, ""}}}},
        {{"a missing value clears an integer and a double",
          "regread key=\"HKEY_CURRENT_USER/Software/None\", value=\"x\", target=i\n"
          " regread key=\"HKEY_CURRENT_USER/Software/None\", value=\"x\", target=d",
          {{I, 0, 0}, {D, 0, 0.0}}}},
        {{"a value read leaves an integer as it was",
          "regread key=\"HKEY_CURRENT_USER/Software/Maker/Game\", value=\"Path\", target=i",
          {{I, 0, 5}}}},
        {{"a root in small letters matches nothing",
          "regread key=\"hkey_current_user/Software/Maker/Game\", value=\"Path\", target=t\n"
          " regread key=\"hkey_current_user/Software/Maker/Game\", value=\"Path\", target=i",
          {{T, 0, "before"}, {I, 0, 5}}}},
        {{"without a key the read fails",
          "regread value=\"Path\", target=t\n regread target=i",
          {{T, 0, ""}, {I, 0, 0}}}},
        {{"without a target nothing happens",
          "regread key=\"HKEY_CURRENT_USER/Software/Maker/Game\", value=\"Path\"",
          {{T, 0, "before"}}}},
        {{"performance data has nothing behind it",
          "regread key=\"HKEY_PERFORMANCE_DATA/Counters\", value=\"X\", "
          "target=t",
          {{T, 0, ""}}}},
        {{"an element outside the variable is left alone",
          "regread key=\"HKEY_CURRENT_USER/Software/None\", value=\"x\", target=ta[1]",
          {{TA, 0, "before"}, {TA, 1, ""}}}},
        {{"double-byte text",
          "regread key=\"HKEY_LOCAL_MACHINE\\\\Software\\\\Maker\", value=\"Name\", target=t",
          {{T, 0, "ゲーム"}}}},
    };
    // Every case starts from the same registry contents.
    for (SaveCase& c : cases) c.prepare = fill;
    runSaveCases(kDeclarations, cases);
}

}  // namespace
}  // namespace qalen::test

namespace qalen::test {
namespace {

class RegistryReadWithoutRegistry : public CommandFixture {};

TEST_F(RegistryReadWithoutRegistry, EveryReadFails) {
    texts(1000, {"before"});
    ints(1001, {5});
    save::RegistryReadRequest request;
    request.keyPath = "HKEY_CURRENT_USER\\Software";
    request.target = VariableRef{1000};
    // With a null registry every read fails yet still returns 0; the failure shows only in the
    // cleared targets.
    EXPECT_EQ(save::runRegistryRead(request, nullptr, vars), 0);
    request.target = VariableRef{1001};
    EXPECT_EQ(save::runRegistryRead(request, nullptr, vars), 0);
    EXPECT_EQ(textsOf(1000), std::vector<std::string>{""});
    EXPECT_EQ(intsOf(1001), std::vector<std::int64_t>{0});
}

}  // namespace
}  // namespace qalen::test
