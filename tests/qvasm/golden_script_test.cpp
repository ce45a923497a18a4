// One small set checked byte by byte against bytes worked out by hand: the script header, the scrambling of
// each section, argument records, expression records and the label table.
#include <gtest/gtest.h>

#include <string>

#include "qvasm/qvasm.hpp"

namespace qalen::qvasm {
namespace {

Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

constexpr const char* kSource =
    "sysvars none\n"
    "var int n\n"
    "script \"g.src\"\n"
    "SYSTEM_START:\n"
    "    n = 2 + 300\n"
    "    goto SYSTEM_START\n";

TEST(QvasmGolden, ScriptKeyIsCrcOfTheKeyTextMostSignificantByteFirst) {
    // CRC-32 of "QA-LEN0502" is 0xE0213F90.
    EXPECT_EQ(DataKeys{}.scriptKey(), (std::array<std::uint8_t, 4>{0xE0, 0x21, 0x3F, 0x90}));
}

TEST(QvasmGolden, SmallScriptFile) {
    Assembly a = assembleToMemory(kSource);
    ASSERT_TRUE(a.ok) << a.errorText();
    // Plain sections:
    //   instructions  35 02 0000 (assignment, 2 arguments)   2A 01 0000 (jump, 1 argument)
    //   arguments     id0 sel1 len 6 off 0 | id1 sel1 len 12 off 6 | id0 sel3 len 17 off 18
    //   expressions   H 0 1000 | B 2 | W 300 | + | M "SYSTEM_START"
    //   lines         5, 6
    // each XORed with E0 21 3F 90 from its own first byte.
    const std::string expected =
        "51565453"  // tag "QVTS"
        "2b020000"  // version 555
        "02000000"  // 2 instructions
        "08000000"  // instruction section 8 bytes
        "24000000"  // argument section 36 bytes
        "23000000"  // expression section 35 bytes
        "08000000"  // line section 8 bytes
        "00000000"  // reserved
        "d5233f90ca203f90"
        "e0213e90e6213f90e0213f90"
        "e1213e90ec213f90e6213f90"
        "e0213c90f1213f90f2213f90"
        "a8223f9008227d91e0236892e00d3ebbe021729ee0036cc9b3757addbf726bd1b2751d"
        "e5213f90e6213f90";
    EXPECT_EQ(a.files.at("qvbin\\qvt00000.qbn"), fromHex(expected));
}

TEST(QvasmGolden, LabelTable) {
    Assembly a = assembleToMemory(kSource);
    ASSERT_TRUE(a.ok) << a.errorText();
    const Bytes& qvl = a.files.at("qvbin\\qvl.qbn");
    ASSERT_EQ(qvl.size(), 12u + 1024 + 1 + 12 + 12);
    EXPECT_EQ(Bytes(qvl.begin(), qvl.begin() + 12), fromHex("51564c202b02000001000000"));
    // MurmurHash2("SYSTEM_START") = 0x674E0092: bucket 0x67 starts at label 0, empty buckets hold the count
    // 1, and bucket 0 is 0 as the engine assumes.
    for (int top = 0; top < 256; ++top) {
        std::uint32_t start =
            qvl[12 + 4 * top] | qvl[13 + 4 * top] << 8 | qvl[14 + 4 * top] << 16 | qvl[15 + 4 * top] << 24;
        EXPECT_EQ(start, top == 0 || top == 0x67 ? 0u : 1u) << "bucket " << top;
    }
    EXPECT_EQ(Bytes(qvl.begin() + 1036, qvl.end()),
              fromHex("0c53595354454d5f535441525492004e670000000000000000"));
}

TEST(QvasmGolden, VariableAndListFiles) {
    Assembly a = assembleToMemory(kSource);
    ASSERT_TRUE(a.ok) << a.errorText();
    // scope 1, class 1, owner 0, number 1000, integer, no dimensions, initial value 0
    EXPECT_EQ(a.files.at("qvbin\\qvv.qbn"), fromHex("515656202b0200000100"
                                                    "010100"
                                                    "00e80301000000000000000000"));
    EXPECT_EQ(a.files.at("qvbin\\qvt.qbn"), fromHex("515654202b020000e803000001000000"));
    EXPECT_EQ(a.files.at("qvbin\\qvt_list.qbn"), fromHex("5156544c2b02000001000000"
                                                         "00000000"
                                                         "05000000"
                                                         "672e737263"
                                                         "0000000000000000000000000000000000000000"));
}

}  // namespace
}  // namespace qalen::qvasm
