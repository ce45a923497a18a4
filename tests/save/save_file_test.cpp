// Save files byte by byte: the layout of a new file, rebuilds that keep other records as they were, rebuilds
// that shrink the file, and a write that fails on the disk.
#include <gtest/gtest.h>

#include <snappy-c.h>

#include "base/cp932.hpp"
#include "save/save_commands.hpp"
#include "save/save_image.hpp"
#include "save/save_rig.hpp"

namespace qalen::test {
namespace {

constexpr std::uint32_t kFirst = 1000;

// Reads a little-endian 32-bit word that starts at byte `at`. For example, the bytes 0x10 0x10
// 0x00 0x00 give 4112. Each byte goes through `at`, so a file too short for the word throws and
// fails the test instead of reading past the end.
std::uint32_t u32At(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | b.at(at + 3) << 24);
}

// Each test gets its own SaveRig. The helpers save or load one record through the plain command
// functions on the fixture's variables and return the command's status, which the tests expect to
// be 0 on success.
class SaveFileTest : public CommandFixture {
  protected:
    save::CommandContext context() { return {vars, errors, host, "save"}; }

    int save(const std::string& file, std::int64_t dno, std::uint32_t number, bool whole = true) {
        save::SaveRequest r;
        r.fileName = save::NamedArgument<std::string>{file, "file"};
        r.dno = save::NamedArgument<std::int64_t>{dno, "dno"};
        r.source = VariableRef{number, 0, 0, whole};
        save::CommandContext c = context();
        return save::runSave(r, saveRig.saves, c);
    }
    // Always passes true as the reference's last flag, the same value `save` uses by default.
    int load(const std::string& file, std::int64_t dno, std::uint32_t number) {
        save::LoadRequest r;
        r.fileName = save::NamedArgument<std::string>{file, "file"};
        r.dno = save::NamedArgument<std::int64_t>{dno, "dno"};
        r.target = VariableRef{number, 0, 0, true};
        save::CommandContext c = context();
        return save::runLoad(r, saveRig.saves, c);
    }
    // The bytes of record `dno` (its DNO field and body) in a save file.
    Bytes recordBytes(const Bytes& image, std::uint32_t dno) {
        save::ImageIndex index;
        save::RecordView view;
        EXPECT_EQ(save::readImageIndex(image, index), save::ImageStatus::Ok);
        EXPECT_EQ(save::findRecord(image, index, dno, view), save::RecordLookup::Found);
        // Both lookups use EXPECT, so a bad index and a missing record are both reported. The body
        // starts just after the record's 4-byte DNO field, so the range begins 4 bytes before the
        // body and takes in that field.
        return Bytes(view.body.data() - 4, view.body.data() + view.body.size());
    }

    SaveRig saveRig;
};

TEST_F(SaveFileTest, IntegerFortyTwoIntoANewFileHasTheLayoutOfASaveFile) {
    ASSERT_TRUE(vars.defineInteger(kFirst, 0, {}, 42));
    ASSERT_EQ(save(std::string("g"), 1, kFirst), 0);
    const Bytes file = saveRig.read("g.sd");
    // A file with one record is larger than 4128 bytes. The 16-byte header ends at byte 16, and
    // 1024 index entries of 4 bytes end at 16 + 4096 = 4112. A 16-byte record header runs from
    // 4112 to 4128, and the packed body follows it.
    ASSERT_GT(file.size(), 4128u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "QVSD");
    EXPECT_EQ(u32At(file, 4), 480u);
    // This word counts the records: 1 here, and 2 once a second DNO is saved in the later tests.
    EXPECT_EQ(u32At(file, 8), 1u);
    EXPECT_EQ(u32At(file, 12), 1024u);
    // Index slot DNO − 1 holds the record's offset. DNO 1 uses slot 0 and points at 4112, the
    // first byte after the index.
    EXPECT_EQ(u32At(file, 16), 4112u);
    for (std::size_t entry = 1; entry < 1024; ++entry) ASSERT_EQ(u32At(file, 16 + 4 * entry), 0u) << entry;
    EXPECT_EQ(u32At(file, 4112), 1u);  // DNO
    EXPECT_EQ(file[4116], 0);          // kind: one variable
    EXPECT_EQ(file[4117], 1);          // marker
    EXPECT_EQ(file[4118] | file[4119] << 8, 1000);
    // The stored size counts only the packed body, which runs to the end of the file.
    const std::uint32_t storedSize = u32At(file, 4120);
    EXPECT_EQ(storedSize, file.size() - 4128);
    // The unpacked length, 20, is the size of `expected`.
    EXPECT_EQ(u32At(file, 4124), 20u);
    Bytes payload;
    ASSERT_EQ(save::unpackSnappy(saveRig.libraries, ByteSpan(file).subspan(4128), 20, payload),
              save::UnpackStatus::Ok);
    const Bytes expected = {1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 42, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(payload, expected);
}

// A file written by another writer of the same layout, byte by byte here, with records at offsets of its
// choosing and the stream made by the Snappy library itself.
TEST_F(SaveFileTest, AFileOfTheSameLayoutFromAnotherWriterLoads) {
    ByteWriter payload;
    payload.u32(3).u32(0).u32(4 + 4).u32(4).text("hand");
    // snappy_max_compressed_length sizes the buffer for the worst case. snappy_compress then sets
    // packedLength to the real length, and the buffer is trimmed to it.
    std::size_t packedLength = snappy_max_compressed_length(payload.size());
    Bytes packed(packedLength);
    ASSERT_EQ(snappy_compress(reinterpret_cast<const char*>(payload.buffer().data()), payload.size(),
                              reinterpret_cast<char*>(packed.data()), &packedLength),
              SNAPPY_OK);
    packed.resize(packedLength);
    ByteWriter file;
    file.text("QVSD").u32(480).u32(1).u32(1024);
    // Only slot 4, which is DNO 5, points anywhere: at 4200. The bytes between the end of the
    // index at 4112 and 4200 are padded with zeros.
    for (int entry = 0; entry < 1024; ++entry) file.u32(entry == 4 ? 4200 : 0);
    file.zeros(4200 - file.size());  // a gap no record owns
    file.u32(5)
        .u8(0)
        .u8(1)
        .u16(1000)
        .u32(static_cast<std::uint32_t>(packed.size()))
        .u32(static_cast<std::uint32_t>(payload.size()));
    file.bytes(packed);
    saveRig.write("other.sd", file.buffer());
    ASSERT_TRUE(vars.defineText(kFirst, 0, {}, ""));
    save::LoadRequest r;
    r.fileName = save::NamedArgument<std::string>{"other", "file"};
    r.dno = save::NamedArgument<std::int64_t>{5, "dno"};
    r.target = VariableRef{kFirst, 0, 0, false};
    save::CommandContext c = context();
    ASSERT_EQ(save::runLoad(r, saveRig.saves, c), 0);
    EXPECT_EQ(vars.readText(kFirst, 0), "hand");
    // Appending to it keeps its bytes and its gap.
    ints(kFirst + 1, {3});
    ASSERT_EQ(save("other", 6, kFirst + 1), 0);
    const Bytes after = saveRig.read("other.sd");
    ASSERT_GT(after.size(), file.size());
    // Everything from 4112 on, the gap and record 5, must be unchanged. The new record's slot 5
    // (DNO 6) points at the old end of the file, so the record was appended and the gap was not
    // reused.
    EXPECT_TRUE(std::equal(file.buffer().begin() + 4112, file.buffer().end(), after.begin() + 4112));
    EXPECT_EQ(u32At(after, 8), 2u);
    EXPECT_EQ(u32At(after, 16 + 4 * 5), file.size());
}

TEST_F(SaveFileTest, ARebuildKeepsOtherRecordsByteForByte) {
    ints(kFirst, {1, 2, 3, 4, 5, 6, 7, 8});
    ints(kFirst + 1, {9});
    ASSERT_EQ(save("f", 1, kFirst), 0);
    ASSERT_EQ(save("f", 7, kFirst + 1), 0);
    const Bytes before = recordBytes(saveRig.read("f.sd"), 1);
    vars.storeInteger(kFirst + 1, 0, 10);
    // Saving DNO 7 again replaces that record. The count stays 2, and record 1 must keep every
    // byte it had.
    ASSERT_EQ(save("f", 7, kFirst + 1), 0);
    const Bytes after = saveRig.read("f.sd");
    EXPECT_EQ(recordBytes(after, 1), before);
    EXPECT_EQ(u32At(after, 8), 2u);
    // The value is zeroed first, so the check can pass only if the load really wrote it.
    vars.storeInteger(kFirst + 1, 0, 0);
    ASSERT_EQ(load("f", 7, kFirst + 1), 0);
    EXPECT_EQ(intsOf(kFirst + 1), std::vector<std::int64_t>{10});
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(SaveFileTest, RebuildsThatShrinkTheFileLeaveNoStaleTail) {
    texts(kFirst, {std::string(3000, 'x'), std::string(3000, 'y')});
    ints(kFirst + 1, {5});
    ASSERT_EQ(save("f", 1, kFirst), 0);
    ASSERT_EQ(save("f", 2, kFirst + 1), 0);
    // Record 1 starts with two 3000-byte texts and is later cut to one letter each. The rebuilt
    // file must be smaller.
    const std::size_t large = saveRig.read("f.sd").size();
    texts(kFirst, {"a", "b"});
    ASSERT_EQ(save("f", 1, kFirst), 0);
    vars.storeInteger(kFirst + 1, 0, 6);
    ASSERT_EQ(save("f", 2, kFirst + 1), 0);
    const Bytes file = saveRig.read("f.sd");
    EXPECT_LT(file.size(), large);
    // Clearing the variables before loading shows that the values come from the file.
    texts(kFirst, {"", ""});
    vars.storeInteger(kFirst + 1, 0, 0);
    ASSERT_EQ(load("f", 1, kFirst), 0);
    ASSERT_EQ(load("f", 2, kFirst + 1), 0);
    EXPECT_EQ(textsOf(kFirst), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(intsOf(kFirst + 1), std::vector<std::int64_t>{6});
    EXPECT_TRUE(errors.errors.empty());
    // The file is exactly the 4112 bytes of header and index plus the two records, with no stale
    // tail and no gap.
    EXPECT_EQ(file.size(), recordBytes(file, 1).size() + recordBytes(file, 2).size() + 4112);
}

TEST_F(SaveFileTest, AFailedWriteLeavesTheSaveAsItWasAndKeepsTheRecordsPending) {
    struct Fault {
        const char* what;
        platform::FsCall call;
        platform::FsError error;
        std::string name;          // a file saved before the fault, or a new one
        std::int64_t errorNumber;  // as the C run-time numbers it
    };
    const std::vector<Fault> faults = {
        {"full disk", platform::FsCall::WriteFileAtomic, platform::FsError::NoSpace, "f", 28},
        {"failed rename or flush", platform::FsCall::WriteFileAtomic, platform::FsError::Io, "f", 5},
        {"save folder that cannot be made", platform::FsCall::MakeDirectory, platform::FsError::AccessDenied,
         "new", 13},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        SaveRig rig;
        ints(kFirst, {1});
        save::CommandContext c = context();
        // For "f", a first save creates the file, so `before` holds its bytes. For "new", nothing
        // is saved first, and `before` is whatever read gives for a file that was never written.
        if (f.name == "f") {
            save::SaveRequest first{
                .fileName = {{"f", "file"}}, .dno = {{1, "dno"}}, .source = VariableRef{kFirst}};
            ASSERT_EQ(save::runSave(first, rig.saves, c), 0);
        }
        const Bytes before = rig.read(f.name + ".sd");
        platform::FsFault fault;
        fault.call = f.call;
        fault.error = f.error;
        rig.files.addFault(fault);
        vars.storeInteger(kFirst, 0, 2);
        // Clearing the log leaves only the failed save's report for the checks below.
        errors.errors.clear();
        save::SaveRequest second{
            .fileName = {{f.name, "file"}}, .dno = {{1, "dno"}}, .source = VariableRef{kFirst}};
        EXPECT_EQ(save::runSave(second, rig.saves, c), -1);
        ASSERT_EQ(errors.codes(), std::vector<int>{102140});
        ASSERT_EQ(errors.errors[0].args.size(), 3u);
        // The reported path joins folder and file with a backslash on every host. The second
        // argument is the C run-time error number given in the table.
        EXPECT_EQ(std::get<std::string>(errors.errors[0].args[0]), "save\\" + f.name + ".sd");
        EXPECT_EQ(std::get<std::int64_t>(errors.errors[0].args[1]), f.errorNumber);
        EXPECT_EQ(rig.read(f.name + ".sd"), before);
        // The failed save leaves the record pending, and the file keeps its earlier bytes.
        EXPECT_FALSE(rig.saves.pending()[0].empty());
        // Once the disk works again the pending record is written.
        rig.files.clearFaults();
        // This request gives only the file name, with no DNO and no source. It writes what is
        // still pending, which empties the pending list.
        save::SaveRequest retry{.fileName = {{f.name, "file"}}};
        EXPECT_EQ(save::runSave(retry, rig.saves, c), 0);
        EXPECT_NE(rig.read(f.name + ".sd"), before);
        EXPECT_TRUE(rig.saves.pending()[0].empty());
    }
}

}  // namespace
}  // namespace qalen::test
