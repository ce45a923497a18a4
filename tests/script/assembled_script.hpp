// Games written in the assembler's source language, assembled in memory and run by a script machine on the
// fake host; what they leave is checked through their variables, and their errors as the engine composes
// them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "qvasm/qvasm.hpp"
#include "script/machine_fixture.hpp"
#include "text/cp932.hpp"

namespace qalen::test {

using Value = std::variant<std::int64_t, double, std::string>;

// An element and the value it must hold: a text in UTF-8; a double compared exactly.
struct Check {
    std::uint32_t number;
    std::int64_t element;
    Value expected;
};

class ScriptRun : public MachineRig {
  public:
    // Assembles the source; false (with the assembler's messages as a test failure) when it does not
    // assemble.
    bool assemble(const std::string& source) {
        assembly = qvasm::assembleToMemory(source);
        if (!assembly.ok) {
            ADD_FAILURE() << assembly.errorText();
            return false;
        }
        return true;
    }
    // Loads the assembled files as they are now (a test may have forged them); false when start-up fails.
    bool loadAssembled() {
        for (const auto& [name, bytes] : assembly.files) files.files[name] = bytes;
        return machine.loadAll();
    }
    // Assembles, loads and runs one frame.
    bool run(const std::string& source) {
        if (!assemble(source) || !loadAssembled()) return false;
        frame();
        return true;
    }

    Value valueOf(const Check& c) {
        const VariableRecord* record = machine.variables.find(c.number);
        if (record && record->kind == ValueKind::Text)
            return cp932::toUtf8(machine.variables.readText(c.number, c.element));
        if (std::holds_alternative<double>(c.expected))
            return machine.variables.readDouble(c.number, c.element);
        return machine.variables.readInteger(c.number, c.element);
    }
    // The texts of the message boxes shown, in UTF-8.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const std::string& m : host.messages) out.push_back(cp932::toUtf8(m.substr(m.find('|') + 1)));
        return out;
    }

    qvasm::Assembly assembly;
};

// The location header the engine puts before the text of an error reported while a script runs.
inline std::string locatedText(const std::string& file, int line, const std::string& text) {
    return "[対象ファイル]\n" + file + "\n\n[場所]\n" + std::to_string(line) + " 行目\n\n[内容]\n\n" + text;
}

}  // namespace qalen::test
