// A variable store with recorded errors and message boxes, and helpers that make arrays from lists of values,
// for the tests of the commands that work on variables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/cp932.hpp"
#include "script/evaluator.hpp"
#include "script/fake_script_host.hpp"
#include "script/script_test_support.hpp"
#include "script/variables.hpp"

namespace qalen::test {

// The CP932 bytes of a text written in UTF-8.
inline std::string cp(std::string_view utf8) {
    return cp932::fromUtf8(utf8).value();
}

class CommandFixture : public ::testing::Test {
  protected:
    void SetUp() override { vars.createSlots(1099); }

    // One-dimensional arrays with the given elements.
    void ints(std::uint32_t number, std::initializer_list<std::int64_t> values) {
        ASSERT_TRUE(vars.defineInteger(number, 1, Dimensions{static_cast<std::uint32_t>(values.size())}, 0));
        std::int64_t e = 0;
        for (std::int64_t v : values) vars.storeInteger(number, e++, v);
    }
    void doubles(std::uint32_t number, std::initializer_list<double> values) {
        ASSERT_TRUE(vars.defineDouble(number, 1, Dimensions{static_cast<std::uint32_t>(values.size())}, 0.0));
        std::int64_t e = 0;
        for (double v : values) vars.storeDouble(number, e++, v);
    }
    void texts(std::uint32_t number, std::initializer_list<std::string> values) {
        ASSERT_TRUE(vars.defineText(number, 1, Dimensions{static_cast<std::uint32_t>(values.size())}, ""));
        std::int64_t e = 0;
        for (const std::string& v : values) vars.storeText(number, e++, v);
    }

    std::vector<std::int64_t> intsOf(std::uint32_t number) const { return vars.find(number)->integers; }
    std::vector<double> doublesOf(std::uint32_t number) const { return vars.find(number)->doubles; }
    std::vector<std::string> textsOf(std::uint32_t number) const { return vars.find(number)->texts; }

    RecordingErrors errors;
    Variables vars{errors};
    Evaluator eval{vars, errors};
    FakeScriptHost host;  // keeps every message box as "caption|text"
};

}  // namespace qalen::test
