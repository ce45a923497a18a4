// Golden files: expected outputs kept in tests/golden/. Run the tests with QALEN_UPDATE_GOLDEN=1 to write the
// current output instead of comparing (then review the difference before committing it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qalen::test {

inline std::filesystem::path goldenPath(const std::string& name) {
    return std::filesystem::path(QALEN_SOURCE_DIR) / "tests" / "golden" / name;
}

inline bool updatingGoldenFiles() {
    const char* flag = std::getenv("QALEN_UPDATE_GOLDEN");
    return flag && std::string(flag) == "1";
}

// Compares `actual` with the golden file `name` (a path below tests/golden/).
inline ::testing::AssertionResult matchesGolden(const std::string& name, const std::string& actual) {
    const std::filesystem::path path = goldenPath(name);
    if (updatingGoldenFiles()) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << actual;
        return ::testing::AssertionSuccess() << "updated " << path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure()
               << "no golden file " << path << " (run with QALEN_UPDATE_GOLDEN=1 to create it)";
    std::ostringstream expected;
    expected << in.rdbuf();
    if (expected.str() == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs from " << path << "\n--- expected\n"
                                         << expected.str() << "\n--- actual\n"
                                         << actual;
}

}  // namespace qalen::test
