// Payloads a load would refuse are refused when saved; save file names.
#include <gtest/gtest.h>

#include "save/save_names.hpp"
#include "save/variable_payload.hpp"

namespace qalen::save {
namespace {

// Builds a one-dimensional text array of `count` elements, each `length` bytes of 'x'.
VariableRecord textArray(std::size_t count, std::size_t length) {
    VariableRecord v;
    fillText(v, 1, Dimensions{static_cast<std::uint32_t>(count)}, static_cast<std::int64_t>(count),
             std::string(length, 'x'));
    return v;
}

// Limits the tests show: 4096 bytes per text pass and 4097 fail, whether the whole variable is
// saved or one element. 10,000 × 3996 is 39,960,000 bytes; reaching the label's 40,000,000 takes 4
// more bytes per element, and one more byte per element is refused. Element 2 of a two-element
// array is Damaged.
TEST(SavePayload, WhatALoadWouldRefuseIsNotSaved) {
    struct Case {
        const char* what;
        VariableRecord variable;
        std::int64_t element;  // -1: the whole variable
        PayloadFault expected;
    };
    const std::vector<Case> cases = {
        {"a text of 4096 bytes", textArray(1, 4096), -1, PayloadFault::None},
        {"a text of 4097 bytes", textArray(2, 4097), -1, PayloadFault::TooLarge},
        {"one element of 4097 bytes", textArray(2, 4097), 1, PayloadFault::TooLarge},
        {"texts of 40,000,000 bytes of data", textArray(10'000, 3996), -1, PayloadFault::None},
        {"texts of more than 40,000,000 bytes of data", textArray(10'000, 3997), -1, PayloadFault::TooLarge},
        {"an element outside the variable", textArray(2, 1), 2, PayloadFault::Damaged},
    };
    for (const Case& c : cases) {
        Bytes payload;
        const PayloadFault fault = c.element < 0 ? encodeVariable(c.variable, payload)
                                                 : encodeElement(c.variable, c.element, payload);
        EXPECT_EQ(fault, c.expected) << c.what;
        // Only payloads that were accepted are decoded again, to check that the texts come back
        // whole.
        if (fault != PayloadFault::None) continue;
        DecodedVariable decoded;
        EXPECT_EQ(decodeVariable(payload, decoded), PayloadFault::None) << c.what;
        EXPECT_FALSE(decoded.textTooLong) << c.what;
        EXPECT_EQ(decoded.texts, c.variable.texts) << c.what;
    }
}

// Names are lowercased and get a single ".sd", whatever its case. At most 32 bytes are allowed,
// and '/' and '\\' are refused as folder separators. A 0x5C that is the second byte of a
// double-byte character does not count as a separator.
TEST(SaveNames, NamesAreCheckedAndPlacedInTheSaveFolder) {
    struct Case {
        std::string name;
        SaveName::Status status;
        std::string fileName;
    };
    const std::vector<Case> cases = {
        {"Slot1", SaveName::Status::Ok, "slot1.sd"},
        {"slot1.SD", SaveName::Status::Ok, "slot1.sd"},
        {std::string(32, 'a'), SaveName::Status::Ok, std::string(32, 'a') + ".sd"},
        {std::string(33, 'a'), SaveName::Status::TooLong, ""},
        {"a/b", SaveName::Status::HasFolder, ""},
        {"..\\b", SaveName::Status::HasFolder, ""},
        // The second byte of this double-byte character is 0x5C, which is no folder separator.
        {"\x95\x5C", SaveName::Status::Ok, "\x95\x5C.sd"},
    };
    for (const Case& c : cases) {
        const SaveName name = saveFileName(c.name);
        EXPECT_EQ(name.status, c.status) << c.name;
        EXPECT_EQ(name.fileName, c.fileName) << c.name;
    }
}

}  // namespace
}  // namespace qalen::save
