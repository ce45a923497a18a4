/*
 * Tests the registry stores: case-insensitive lookup in MemoryRegistry, the text file format's
 * round trip and its skipping of damaged lines, and FileRegistry keeping a value on disk from one
 * instance to the next.
 */
#include <gtest/gtest.h>

#include "platform/file_registry.hpp"
#include "platform/memory_registry.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "support/temp_folder.hpp"

namespace qalen::platform {
namespace {

// Packs the value little-endian, so dword(80) is {80, 0, 0, 0} and 0x01020304 would be {4, 3, 2,
// 1}.
RegistryValue dword(std::uint32_t v) {
    return {RegistryValue::Type::Dword,
            {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}};
}

TEST(MemoryRegistry, KeysAndNamesIgnoreAsciiCase) {
    MemoryRegistry registry;
    EXPECT_FALSE(registry.read("HKEY_CURRENT_USER\\Software\\Game", "Volume"));
    ASSERT_TRUE(registry.write("HKEY_CURRENT_USER\\Software\\Game", "Volume", dword(80)));
    auto v = registry.read("hkey_current_user\\software\\GAME", "VOLUME");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->data, dword(80).data);
    // A write spelled in another case updates the one existing entry instead of adding a second.
    registry.write("HKEY_CURRENT_USER\\SOFTWARE\\GAME", "volume", dword(5));
    ASSERT_EQ(registry.entries().size(), 1u);
    EXPECT_EQ(registry.entries()[0].valueName, "Volume");  // the first spelling is kept
    EXPECT_EQ(registry.entries()[0].value.data, dword(5).data);
}

TEST(RegistryFile, RoundTripsAwkwardNamesAndSkipsBadLines) {
    // Names hold a tab, '%', a newline and a carriage return, and one value is empty, all of which
    // the format must carry.
    std::vector<RegistryEntry> entries = {
        {"HKEY_CURRENT_USER\\Software\\ゲーム", "tab\there%", {RegistryValue::Type::String, {'h', 'i', 0}}},
        {"HKEY_LOCAL_MACHINE\\x", "line\nbreak\r", {RegistryValue::Type::Binary, {}}},
    };
    std::string text = formatRegistryFile(entries);
    // Junk and malformed lines around the formatted text must be dropped, leaving just the two
    // entries.
    std::string damaged = "junk\n" + text + "a\tb\t4\t0G\nshort\tline\n\t\tx\t\n";
    std::vector<RegistryEntry> back = parseRegistryFile(damaged);
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].key, entries[i].key);
        EXPECT_EQ(back[i].valueName, entries[i].valueName);
        EXPECT_EQ(back[i].value.type, entries[i].value.type);
        EXPECT_EQ(back[i].value.data, entries[i].value.data);
    }
}

TEST(RegistryFile, ValuesSurviveARestart) {
    test::TempFolder folder;
    ASSERT_TRUE(folder.ok());
    PosixFileSystem files;
    HostPath file = folder / "config/qalen/registry.txt";  // neither folder exists yet
    {
        FileRegistry registry(files, file);
        EXPECT_TRUE(registry.write("HKEY_CURRENT_USER\\Software\\Game", "Count", dword(3)));
    }
    FileRegistry reloaded(files, file);
    auto v = reloaded.read("HKEY_CURRENT_USER\\Software\\Game", "Count");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, RegistryValue::Type::Dword);
    EXPECT_EQ(v->data, dword(3).data);
}

}  // namespace
}  // namespace qalen::platform
