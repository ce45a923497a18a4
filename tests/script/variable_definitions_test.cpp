/*
 * Tests how a binary variable definitions image is parsed, applied and reset. DefinitionsWriter
 * builds the image one record at a time, and VariableDefinitions::parse checks it against the slot
 * count. apply and reset then write each record's value into Variables, evaluating text
 * expressions through an Evaluator. The tests check which records apply by scope and owner, which
 * ones reset selects by class and kind masks, that shape errors are reported while applying goes
 * on, and that truncated or malformed images fail parsing with one stopping error.
 */
#include "script/variable_definitions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_test_support.hpp"

namespace qalen {
namespace {

// Writes a definitions file.
class DefinitionsWriter {
  public:
    // The 16-bit record count starts at 0, and bytes() overwrites it, so it sits at offsets 8 and
    // 9, just after the two 32-bit header fields.
    DefinitionsWriter() { w_.u32(0x00565651).u32(1).u16(0); }  // tag, version, count
    // Record kind 1 is followed by a 64-bit integer payload.
    DefinitionsWriter& integer(std::uint8_t scope, std::uint8_t cls, std::uint16_t owner,
                               std::uint16_t number, std::vector<std::uint32_t> dims, std::int64_t value) {
        head(scope, cls, owner, number, 1, dims).w_.i64(value);
        return *this;
    }
    // Record kind 2 is followed by a 64-bit floating payload.
    DefinitionsWriter& real(std::uint8_t scope, std::uint8_t cls, std::uint16_t owner, std::uint16_t number,
                            std::vector<std::uint32_t> dims, double value) {
        head(scope, cls, owner, number, 2, dims).w_.f64(value);
        return *this;
    }
    // Record kind 3 carries a 16-bit length and then the expression compiled by
    // test::expressionBytes; the cast keeps only the low 16 bits of the length.
    DefinitionsWriter& text(std::uint8_t scope, std::uint8_t cls, std::uint16_t owner, std::uint16_t number,
                            std::vector<std::uint32_t> dims, const char* expression) {
        Bytes e = test::expressionBytes(expression);
        head(scope, cls, owner, number, 3, dims).w_.u16(static_cast<std::uint16_t>(e.size())).bytes(e);
        return *this;
    }
    // Every record starts with scope, class, owner, number, kind and dimension count, then one
    // 32-bit size per dimension. head is public so that tests can write kinds or payloads that the
    // typed helpers would not produce, appending them through raw().
    DefinitionsWriter& head(std::uint8_t scope, std::uint8_t cls, std::uint16_t owner, std::uint16_t number,
                            std::uint8_t kind, const std::vector<std::uint32_t>& dims) {
        // The count covers every header written, including records finished by hand through raw().
        ++count_;
        w_.u8(scope).u8(cls).u16(owner).u16(number).u8(kind).u8(static_cast<std::uint8_t>(dims.size()));
        for (std::uint32_t d : dims) w_.u32(d);
        return *this;
    }
    ByteWriter& raw() { return w_; }
    Bytes bytes() {
        Bytes b = w_.buffer();
        // The count is written low byte first into the reserved field. For 5 records, offset 8
        // becomes 5 and offset 9 becomes 0.
        b[8] = static_cast<std::uint8_t>(count_);
        b[9] = static_cast<std::uint8_t>(count_ >> 8);
        return b;
    }

  private:
    ByteWriter w_;
    std::uint16_t count_ = 0;
};

class VariableDefinitionsTest : public ::testing::Test {
  protected:
    // Slots 0 through 1099 exist, so number 1100 is the first one without a slot.
    void SetUp() override { vars.createSlots(1099); }
    test::RecordingErrors errors;
    Variables vars{errors};
    Evaluator eval{vars, errors};
};

TEST_F(VariableDefinitionsTest, AppliesGlobalsAndScriptOwnedDefinitions) {
    DefinitionsWriter f;
    // Scopes 1 and 3 apply without an owner. The two scope 2 records belong to owners 5 and 6.
    f.integer(1, 1, 0, 1000, {3, 4}, 7)
        .real(3, 2, 0, 1001, {}, 0.5)
        .text(1, 3, 0, 1002, {2}, "M\"a\" M\"b\" +")
        .integer(2, 1, 5, 1003, {2}, 9)
        .integer(2, 1, 6, 1004, {1}, 8);
    Bytes image = f.bytes();
    auto defs = VariableDefinitions::parse(image, vars.slotCount(), errors);
    ASSERT_TRUE(defs.has_value());
    ASSERT_EQ(defs->all().size(), 5u);
    // With owner -1, only the records that need no owner are applied. Dimensions {3, 4} give 12
    // elements of 7, and the text expression joins "a" and "b" in each of its 2 elements.
    ASSERT_TRUE(defs->apply(vars, eval, -1));
    EXPECT_EQ(vars.find(1000)->integers, std::vector<std::int64_t>(12, 7));
    EXPECT_EQ(vars.find(1000)->varClass, 1);
    EXPECT_EQ(vars.find(1001)->doubles, std::vector<double>{0.5});
    EXPECT_EQ(vars.find(1001)->varClass, 2);
    EXPECT_EQ(vars.find(1002)->texts, (std::vector<std::string>{"ab", "ab"}));
    EXPECT_EQ(vars.find(1003)->kind, ValueKind::Undefined);
    // Owner 5 applies only record 1003, while 1004, owned by 6, stays undefined.
    ASSERT_TRUE(defs->apply(vars, eval, 5));
    EXPECT_EQ(vars.find(1003)->integers, (std::vector<std::int64_t>{9, 9}));
    EXPECT_EQ(vars.find(1004)->kind, ValueKind::Undefined);
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(VariableDefinitionsTest, ResetSelectsGlobalsByClassAndKind) {
    DefinitionsWriter f;
    f.integer(1, 1, 0, 1000, {}, 1)
        .integer(1, 2, 0, 1001, {}, 2)
        .real(1, 1, 0, 1002, {}, 3.0)
        .text(1, 4, 0, 1003, {}, "M\"t\"")
        .integer(3, 1, 0, 1004, {}, 5)
        .integer(1, 0, 0, 1005, {}, 6);
    Bytes image = f.bytes();
    auto defs = VariableDefinitions::parse(image, vars.slotCount(), errors);
    ASSERT_TRUE(defs && defs->apply(vars, eval, -1));
    // Clearing element 0 of each variable makes the values written back by reset visible.
    for (std::uint32_t n = 1000; n <= 1005; ++n) vars.clearElement(n, 0);
    // Bit n of a mask selects class n + 1, so 0b0001 picks integer class 1 and 0b1000 picks text
    // class 4. The double mask selects nothing.
    ASSERT_TRUE(defs->reset(vars, eval, 0b0001, 0b0000, 0b1000));
    EXPECT_EQ(vars.readInteger(1000, 0), 1);   // integer class 1: reset
    EXPECT_EQ(vars.readInteger(1001, 0), 0);   // integer class 2: not selected
    EXPECT_EQ(vars.readDouble(1002, 0), 0.0);  // double class 1: not selected
    EXPECT_EQ(vars.readText(1003, 0), "t");    // text class 4: reset
    EXPECT_EQ(vars.readInteger(1004, 0), 0);   // scope 3 is never reset
    EXPECT_EQ(vars.readInteger(1005, 0), 0);   // class 0 matches no bit
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(VariableDefinitionsTest, ApplyingReportsShapeErrorsAndGoesOn) {
    DefinitionsWriter f;
    // 4000001 elements exceeds the limit (101100), and a zero dimension holds no element (101110);
    // the third record is still applied.
    f.integer(1, 1, 0, 1000, {4000001}, 1).integer(1, 1, 0, 1001, {2, 0}, 1).integer(1, 1, 0, 1002, {}, 3);
    Bytes image = f.bytes();
    auto defs = VariableDefinitions::parse(image, vars.slotCount(), errors);
    ASSERT_TRUE(defs.has_value());
    EXPECT_FALSE(defs->apply(vars, eval, -1));
    EXPECT_EQ(errors.codes(), (std::vector<int>{101100, 101110}));
    EXPECT_EQ(vars.readInteger(1002, 0), 3);
}

TEST_F(VariableDefinitionsTest, HostileFilesAreNumberedErrors) {
    DefinitionsWriter good;
    good.integer(1, 1, 0, 1000, {3}, 7).real(1, 1, 0, 1001, {2, 2}, 1.0).text(1, 1, 0, 1002, {}, "M\"abc\"");
    Bytes image = good.bytes();
    ASSERT_TRUE(VariableDefinitions::parse(image, vars.slotCount(), errors).has_value());
    // Every proper prefix of a valid image, the empty one included, must fail with 104010 naming
    // the file as its first argument.
    for (std::size_t cut = 0; cut < image.size(); ++cut) {
        errors.clear();
        Bytes truncated(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(VariableDefinitions::parse(truncated, vars.slotCount(), errors).has_value()) << cut;
        ASSERT_EQ(errors.codes(), std::vector<int>{104010}) << cut;
        EXPECT_EQ(std::get<std::string>(errors.errors[0].args.at(0)), "qvbin\\qvv.qbn");
    }
    struct Case {
        const char* what;
        Bytes image;
        int code;
    };
    DefinitionsWriter nineDims, badKind, zeroKind, lyingCount, lyingText, pastSlots;
    // Nine dimensions is one more than the eight a record may carry.
    nineDims.integer(1, 1, 0, 1000, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0);
    badKind.head(1, 1, 0, 1000, 4, {}).raw().i64(0);
    zeroKind.head(1, 1, 0, 1000, 0, {}).raw().i64(0);
    lyingCount.integer(1, 1, 0, 1000, {}, 0);
    Bytes lying = lyingCount.bytes();
    // The count claims 65535 records while the data holds one.
    lying[8] = 0xFF;
    lying[9] = 0xFF;
    // The text length claims 65535 bytes, but only a single byte follows.
    lyingText.head(1, 1, 0, 1000, 3, {}).raw().u16(0xFFFF).text("M");
    // Number 1100 lies past the 1100 slots created in SetUp, which gives a different code from the
    // format errors.
    pastSlots.integer(1, 1, 0, 1100, {}, 0);
    const Case cases[] = {
        {"nine dimensions", nineDims.bytes(), 104010},
        {"value kind 4", badKind.bytes(), 104010},
        {"value kind 0", zeroKind.bytes(), 104010},
        {"count beyond the data", lying, 104010},
        {"text length beyond the data", lyingText.bytes(), 104010},
        {"variable without a slot", pastSlots.bytes(), 900070},
    };
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_FALSE(VariableDefinitions::parse(c.image, vars.slotCount(), errors).has_value()) << c.what;
        EXPECT_EQ(errors.codes(), std::vector<int>{c.code}) << c.what;
        ASSERT_FALSE(errors.errors.empty());
        EXPECT_TRUE(errors.errors[0].stop) << c.what;
    }
}

}  // namespace
}  // namespace qalen
