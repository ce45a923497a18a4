// docs/qvasm.md against qvasm: every example assembles, and the page's command table names the catalogue's
// commands.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qvasm/qvasm.hpp"
#include "script/command_rows.hpp"

namespace qalen::qvasm {
namespace {

// Reads the whole page in binary mode, so line endings stay as stored. If the file cannot be
// opened, nothing is streamed in and the result is empty; the first test asserts on that instead
// of failing here.
std::string documentation() {
    std::ifstream in(std::string(QALEN_SOURCE_DIR) + "/docs/qvasm.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ```qvasm blocks, each with the line it starts at.
std::vector<std::pair<int, std::string>> exampleBlocks(const std::string& page) {
    // Each pair holds the 1-based line number of the opening fence (not the first source line) and
    // the block's text.
    std::vector<std::pair<int, std::string>> blocks;
    std::istringstream lines(page);
    std::string line;
    int number = 0;
    bool inside = false;
    while (std::getline(lines, line)) {
        ++number;
        // Only a line that is exactly "```qvasm" opens a block. Other fenced languages, and fences
        // with trailing spaces, are skipped or kept as content.
        if (!inside && line == "```qvasm") {
            inside = true;
            blocks.emplace_back(number, "");
        } else if (inside && line == "```") {
            inside = false;
        } else if (inside) {
            // The newline is put back on each line, so every block ends with "\n", as a source
            // file would.
            blocks.back().second += line + "\n";
        }
    }
    // A block still open at the end of the page is returned with whatever it gathered, and this
    // check also fails.
    EXPECT_FALSE(inside) << "an example block is not closed";
    return blocks;
}

TEST(QvasmDocumentation, EveryExampleAssembles) {
    const std::string page = documentation();
    ASSERT_FALSE(page.empty()) << "docs/qvasm.md not found";
    const auto blocks = exampleBlocks(page);
    // Requiring at least three blocks catches a page whose fences were renamed, which would
    // otherwise leave nothing to check.
    EXPECT_GE(blocks.size(), 3u);
    for (const auto& [line, source] : blocks) {
        Assembly a = assembleToMemory(source);
        // The failure names the fence line, so an error inside the block points back to the page.
        EXPECT_TRUE(a.ok) << "docs/qvasm.md:" << line << ":\n" << a.errorText();
    }
}

TEST(QvasmDocumentation, TheCommandTableNamesTheCatalogueCommands) {
    const std::string page = documentation();
    // Scanning starts at this heading. Everything after it is scanned, later sections included, so
    // any later row shaped like a table row is checked too.
    const std::size_t table = page.find("## The command catalogue");
    ASSERT_NE(table, std::string::npos);
    std::istringstream lines(page.substr(table));
    std::string line;
    std::vector<bool> listed(kCommandCount, false);
    while (std::getline(lines, line)) {
        // | ID | `NAME` | ...
        if (line.size() < 4 || line[0] != '|' || line[2] < '0' || line[2] > '9') continue;
        const std::size_t idEnd = line.find(' ', 2);
        // For "| 12 | `NAME` |", idEnd is 4 and substr(2, 2) gives "12".
        const int id = std::stoi(line.substr(2, idEnd - 2));
        // The first backtick pair on the row is taken as the name; any later backticks are
        // ignored.
        const std::size_t open = line.find('`'), close = line.find('`', open + 1);
        // Asserting here stops the test before an out-of-range id can index listed or
        // kCommandRows.
        ASSERT_LT(static_cast<std::size_t>(id), kCommandCount) << line;
        ASSERT_NE(close, std::string::npos) << line;
        EXPECT_EQ(line.substr(open + 1, close - open - 1), kCommandRows[id].name) << line;
        // A row repeating an id just marks it again; duplicates are not reported.
        listed[static_cast<std::size_t>(id)] = true;
    }
    // Each id from 0 to kCommandCount - 1 must appear on at least one row.
    for (std::size_t id = 0; id < kCommandCount; ++id)
        EXPECT_TRUE(listed[id]) << "command " << id << " not listed";
}

}  // namespace
}  // namespace qalen::qvasm
