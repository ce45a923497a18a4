/*
 * Assembles qvasm source in memory into engine file images for test games, leaving out the
 * configuration file so the game folder writes its own.
 */
#include "support/idle_scripts.hpp"

#include <gtest/gtest.h>

#include "qvasm/qvasm.hpp"

namespace qalen::test {

std::map<std::string, Bytes> assembledScriptFiles(const std::string& qvasmSource, const DataKeys& keys) {
    qvasm::AssemblyOptions options;
    options.keys = keys;
    qvasm::Assembly assembly = qvasm::assembleToMemory(qvasmSource, options);
    // A failed assembly only marks the test failed; whatever files it produced are still returned.
    EXPECT_TRUE(assembly.ok) << assembly.errorText();
    std::map<std::string, Bytes> files(assembly.files.begin(), assembly.files.end());
    files.erase("qvbin\\qvcfg.qbn");
    return files;
}

std::map<std::string, Bytes> idleScriptFiles(const DataKeys& keys) {
    return assembledScriptFiles(
        "script \"idle.src\"\nSYSTEM_START:\n    wait frames=1\n    goto SYSTEM_START\n", keys);
}

}  // namespace qalen::test
