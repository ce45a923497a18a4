// Damaged and forged save data: every size, offset, count and index a save image holds lies in turn, and the
// load must refuse it with an error or a message (never read outside the data, never allocate what the data
// claims) and leave the variables, layers and rows as they were.
#include <gtest/gtest.h>

#include "save/layer_payload.hpp"
#include "save/save_commands.hpp"
#include "save/save_image.hpp"
#include "save/save_rig.hpp"
#include "support/hostile_input.hpp"

namespace qalen::test {
namespace {

// Builds save images with the same packing helpers the saver uses, then corrupts one field or byte
// at a time and loads the result through runLoad into the int[4] variable 1000, the text[2]
// variable 1001 or the layer "bg". In the first four tests every load must return -1 and produce
// an error code or a host message. The variables must keep their 7s and "keep"s, and no layer may
// appear; expectRefused checks all of this. The last test sweeps truncated prefixes and extreme
// header values across a three-record image, and there a load may also succeed.
constexpr std::uint32_t kTarget = 1000;      // int[4]
constexpr std::uint32_t kTextTarget = 1001;  // text[2]

class HostileSaveTest : public CommandFixture {
  protected:
    // Known starting values make any write by a refused load show up in expectRefused.
    void SetUp() override {
        CommandFixture::SetUp();
        ints(kTarget, {7, 7, 7, 7});
        texts(kTextTarget, {"keep", "keep"});
    }
    save::CommandContext context() { return {vars, errors, host, "load"}; }

    // Loads record `dno` of `image` (put into row 0, or a file for the bundle) into the int array, or the
    // layer "bg".
    int loadImage(const Bytes& image, std::uint32_t dno, bool intoLayer = false, bool fromFile = false,
                  std::uint32_t target = kTarget) {
        // The image is the only save data the load can see: it is either row 0 of the in-memory
        // saves or file "h.sd", which the request names without the extension. The helper returns
        // runLoad's result, 0 on success and -1 on refusal.
        save::LoadRequest r;
        r.dno = save::NamedArgument<std::int64_t>{dno, "dno"};
        if (fromFile) {
            saveRig.write("h.sd", image);
            r.fileName = save::NamedArgument<std::string>{"h", "file"};
        } else {
            // Row 0 is assigned directly and bypasses every save command, so forged bytes reach
            // the loader as they are.
            saveRig.saves.rows()[0] = image;
            r.row = save::NamedArgument<std::int64_t>{0, "row"};
        }
        // The request gets either a layer or a variable target, never both.
        if (intoLayer)
            r.layer = "bg";
        else
            r.target = VariableRef{target, 0, 0, true};
        save::CommandContext c = context();
        return save::runLoad(r, saveRig.saves, c);
    }
    // Nothing was restored, and the load said so.
    void expectRefused(int result, const std::string& what) {
        // SCOPED_TRACE labels every failure below with the case name.
        SCOPED_TRACE(what);
        EXPECT_EQ(result, -1);
        // Passes only if at least one error or one host message exists; if both are empty, the
        // refusal was silent.
        EXPECT_FALSE(errors.errors.empty() && host.messages.empty());
        EXPECT_EQ(intsOf(kTarget), (std::vector<std::int64_t>{7, 7, 7, 7}));
        EXPECT_EQ(textsOf(kTextTarget), (std::vector<std::string>{"keep", "keep"}));
        EXPECT_TRUE(saveRig.layers.layers.empty());
        // Clearing both lists lets the next case in a loop compare errors.codes() with its own
        // code alone.
        errors.errors.clear();
        host.messages.clear();
    }

    // The EXPECT fails the test if packing itself rejects the payload, so a later refusal comes
    // from the load and not from building the record.
    Bytes variableBody(const Bytes& payload, std::uint16_t index = kTarget) {
        Bytes body;
        EXPECT_EQ(save::packVariableRecord(saveRig.libraries, payload, index, body), save::PackStatus::Ok);
        return body;
    }
    Bytes layerBody(const Bytes& payload) {
        Bytes body;
        EXPECT_EQ(save::packLayerRecord(saveRig.libraries, payload, body), save::PackStatus::Ok);
        return body;
    }
    // PendingBodies slots are zero-based, so DNO 1 goes into slot 0; buildImage turns the filled
    // slots into a whole image.
    static Bytes imageWith(std::uint32_t dno, const Bytes& body) {
        auto pending = std::make_unique<save::PendingBodies>();
        (*pending)[dno - 1] = body;
        return save::buildImage(*pending);
    }

    SaveRig saveRig;
};

// An int[4] payload, optionally with lying fields.
Bytes intArrayPayload(std::uint32_t dimCount = 1, std::uint32_t size = 4, std::uint32_t dataLength = 32,
                      std::size_t elements = 4) {
    // Writes kind 1, the dimension count, one size per dimension, the data length in bytes, then
    // the elements as 64-bit values. With the defaults that is 4 elements of 8 bytes, so a data
    // length of 32 is the honest one.
    ByteWriter w;
    w.u32(1).u32(dimCount);
    for (std::uint32_t d = 0; d < dimCount; ++d) w.u32(size);
    w.u32(dataLength);
    for (std::size_t i = 0; i < elements; ++i) w.i64(static_cast<std::int64_t>(i));
    return w.take();
}

// Writes 1680, the pixel byte count and a 1680-byte zero block holding the width at 136 and the
// height at 140, followed by pixelsPresent zero bytes. An honest 2x2 layer needs 2 x 4 x 2 = 16
// pixel bytes.
Bytes layerPayload(std::int32_t width, std::int32_t height, std::uint32_t pixelBytes,
                   std::size_t pixelsPresent) {
    ByteWriter w;
    w.u32(1680).u32(pixelBytes);
    const std::size_t snapshot = w.size();
    w.zeros(1680);
    w.patchU32(snapshot + 136, static_cast<std::uint32_t>(width));
    w.patchU32(snapshot + 140, static_cast<std::uint32_t>(height));
    w.zeros(pixelsPresent);
    return w.take();
}

TEST_F(HostileSaveTest, AValidImageLoads) {
    // intArrayPayload writes its elements as 0, 1, 2, 3, so a successful load replaces the 7s with
    // those values.
    EXPECT_EQ(loadImage(imageWith(1, variableBody(intArrayPayload())), 1), 0);
    EXPECT_EQ(intsOf(kTarget), (std::vector<std::int64_t>{0, 1, 2, 3}));
}

TEST_F(HostileSaveTest, LyingFieldsAreRefused) {
    // Every patched case starts from this image, whose only record is DNO 1.
    const Bytes good = imageWith(1, variableBody(intArrayPayload()));
    struct Case {
        const char* what;
        Bytes image;
        std::uint32_t dno = 1;
        bool intoLayer = false;
        std::optional<int> code = std::nullopt;  // else a message
    };
    // Copies good and overwrites four bytes at `at` in ByteWriter's byte order. Offsets 0 and 4
    // hold the magic and version, and 16 holds the first record offset. 4112, 4116, 4120 and 4124
    // are the record's DNO, kind, stored size and unpacked size, at the same header offsets 0, 4,
    // 8 and 12 the truncation test lists.
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes b = good;
        ByteWriter w;
        w.u32(value);
        std::copy(w.buffer().begin(), w.buffer().end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // A data length of 40 claims five 8-byte elements where only four exist. A length of 24 with
    // three elements is consistent in itself but contradicts the dimension size of 4. Cases
    // without a code, such as the bad unpacked sizes and the broken streams, expect exactly one
    // host message instead.
    const std::vector<Case> cases = {
        {"offset past the end", patched(16, 1u << 30), 1, false, 900000},
        {"offset inside the table", patched(16, 20), 1, false, 900000},
        {"DNO field of another record", patched(4112, 2), 1, false, 900000},
        {"stored size beyond the file", patched(4120, 1u << 20), 1, false, 900000},
        {"unpacked size of 4 GiB", patched(4124, 0xFFFFFFFFu)},
        {"unpacked size smaller than the payload", patched(4124, 8)},
        {"wrong magic", patched(0, 0x12345678), 1, false, 108030},
        {"wrong version", patched(4, 481), 1, false, 108040},
        {"data length beyond the payload", imageWith(1, variableBody(intArrayPayload(1, 4, 40, 4))), 1, false,
         900000},
        {"data length above the limit", imageWith(1, variableBody(intArrayPayload(1, 4, 40'000'008, 4))), 1,
         false, 108070},
        {"dimensions that do not match the data", imageWith(1, variableBody(intArrayPayload(1, 4, 24, 3))), 1,
         false, 900000},
        {"a dimension count of 9", imageWith(1, variableBody(intArrayPayload(9, 4, 32, 4))), 1, false,
         900000},
        {"a value kind of 4",
         imageWith(1, variableBody(Bytes{4, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})), 1,
         false, 900000},
        {"a record kind of 3",
         [&] {
             // Byte 4116 is the record's kind field.
             Bytes b = good;
             b[4116] = 3;
             return b;
         }(),
         1, false, 900000},
        {"a layer of width 0", imageWith(1, layerBody(layerPayload(0, 1, 0, 0))), 1, true, 108110},
        {"a layer of width -1", imageWith(1, layerBody(layerPayload(-1, 1, 0, 0))), 1, true, 108110},
        {"a layer of width 8193", imageWith(1, layerBody(layerPayload(8193, 1, 8193 * 4, 0))), 1, true,
         100010},
        {"a layer of height 2^30", imageWith(1, layerBody(layerPayload(1, 1 << 30, 0, 0))), 1, true, 100010},
        {"a layer of height -1", imageWith(1, layerBody(layerPayload(1, -1, 0, 0))), 1, true, 108110},
        {"a pixel count that is not width x 4 x height", imageWith(1, layerBody(layerPayload(2, 2, 12, 12))),
         1, true, 108110},
        {"fewer pixels than the count", imageWith(1, layerBody(layerPayload(2, 2, 16, 12))), 1, true, 108110},
        {"a layer record size other than 1680",
         [&] {
             // Byte 0 is the first byte of the 1680 size field, so the payload claims another
             // block size.
             Bytes payload = layerPayload(2, 2, 16, 16);
             payload[0] = 0x91;
             return imageWith(1, layerBody(payload));
         }(),
         1, true, 108110},
        {"a layer stream that is not zlib",
         [&] {
             // Byte 12 is the first byte after the 12-byte record header, so flipping it breaks
             // the start of the compressed stream.
             Bytes body = layerBody(layerPayload(2, 2, 16, 16));
             body[12] ^= 0xFF;
             return imageWith(1, body);
         }(),
         1, true},
        {"a variable stream that is not Snappy",
         [&] {
             Bytes body = variableBody(intArrayPayload());
             // Overwrites the first two stream bytes after the 12-byte header.
             body[12] = 0xFF;
             body[13] = 0xFF;
             return imageWith(1, body);
         }()},
    };
    for (const Case& c : cases) {
        // Resetting the target each round keeps each case's check independent of what earlier
        // cases did.
        ints(kTarget, {7, 7, 7, 7});
        const int result = loadImage(c.image, c.dno, c.intoLayer);
        if (c.code) {
            EXPECT_EQ(errors.codes(), std::vector<int>{*c.code}) << c.what;
        } else {
            EXPECT_EQ(host.messages.size(), 1u) << c.what;
        }
        expectRefused(result, c.what);
    }
}

TEST_F(HostileSaveTest, GroupMembersThatLieAreRefusedBeforeAnyIsRestored) {
    // Variable 1002 holds one int, so a member shaped int[4] for it cannot fit. It must still read
    // 1 after every case, as kTarget must keep its 7s, which shows that no member is restored
    // before all of them pass.
    ints(1002, {1});
    const Bytes first = variableBody(
        Bytes{1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 32, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        kTarget);
    const Bytes second = variableBody(intArrayPayload(1, 4, 32, 4), 1002);  // the wrong size for 1002
    // Packs the members, cuts `cut` bytes off the end and rewrites the stored size at body offset
    // 4 as the shortened length minus the 12-byte header. The record then looks consistent, and
    // only the last member overruns it: with cut 3, the second member claims 3 bytes that are not
    // there.
    const auto group = [](const std::vector<Bytes>& bodies, std::size_t cut) {
        std::vector<save::GroupMember> members;
        for (const Bytes& b : bodies) members.push_back({b, 64});
        Bytes body = save::packGroupRecord(members);
        body.resize(body.size() - cut);
        // The stored size still claims every byte.
        ByteWriter w;
        w.u32(static_cast<std::uint32_t>(body.size() - 12));
        std::copy(w.buffer().begin(), w.buffer().end(), body.begin() + 4);
        return body;
    };
    struct Case {
        const char* what;
        Bytes body;
        int code;
    };
    // The wrong-shape member comes after a good one, so a load that restored members one at a time
    // would already have changed kTarget.
    const std::vector<Case> cases = {
        {"a member that overruns the record", group({first, first}, 3), 900000},
        {"a member for a variable that does not exist",
         group({first, variableBody(intArrayPayload(), 1500)}, 0), 900000},
        {"a member of the wrong shape after a good one", group({first, second}, 0), 108090},
        {"a member for a system variable", group({variableBody(intArrayPayload(), 70)}, 0), 900000},
    };
    for (const Case& c : cases) {
        // The group sits at DNO 3 and is the image's only record.
        const int result = loadImage(imageWith(3, c.body), 3);
        EXPECT_EQ(errors.codes(), std::vector<int>{c.code}) << c.what;
        expectRefused(result, c.what);
        EXPECT_EQ(intsOf(1002), std::vector<std::int64_t>{1});
    }
}

TEST_F(HostileSaveTest, TextsLongerThanALoadTakesStopTheLoad) {
    ByteWriter w;
    // Kind 3, one dimension of size 2, and a data length of 5009 = (4 + 5000) + (4 + 1) for two
    // length-prefixed texts: 5000 zero bytes, then "x".
    w.u32(3).u32(1).u32(2).u32(4 + 5000 + 4 + 1).u32(5000).zeros(5000).u32(1).u8('x');
    const int result = loadImage(imageWith(1, variableBody(w.take())), 1, false, false, kTextTarget);
    ASSERT_EQ(host.messages.size(), 1u);
    // The message only has to contain the character '0' somewhere.
    EXPECT_NE(host.messages[0].find("0"), std::string::npos);
    expectRefused(result, "a text of 5000 bytes");
}

TEST_F(HostileSaveTest, ABundleThatLiesRestoresNoRow) {
    // Row 3 holds a marker that any bundle restore would overwrite.
    saveRig.saves.rows()[3] = Bytes{1, 2, 3};
    // The body is bytes 0 and 1, a zero u16, the size of the row table, a zero u32, then 500
    // entries of row size and compressed size. The first entry is followed by its stream, and the
    // other 499 are empty.
    const auto bundle = [](std::uint32_t rowSize, std::uint32_t compressedSize, const Bytes& data) {
        ByteWriter rows;
        rows.u32(rowSize).u32(compressedSize).bytes(data);
        for (int r = 1; r < 500; ++r) rows.u32(0).u32(0);
        ByteWriter body;
        body.u8(0).u8(1).u16(0).u32(static_cast<std::uint32_t>(rows.size())).u32(0).bytes(rows.buffer());
        return body.take();
    };
    Bytes compressed;
    // The stream inflates to 100 bytes of 9, so 100 is the only honest row size among the cases.
    ASSERT_EQ(data::zlibDeflate(saveRig.libraries, Bytes(100, 9), 1, compressed), data::kZlibOk);
    struct Case {
        const char* what;
        Bytes body;
    };
    const std::vector<Case> cases = {
        {"a row of 4 GiB", bundle(0xFFFFFFFFu, static_cast<std::uint32_t>(compressed.size()), compressed)},
        {"a row larger than its stream",
         bundle(200, static_cast<std::uint32_t>(compressed.size()), compressed)},
        {"a row smaller than its stream",
         bundle(50, static_cast<std::uint32_t>(compressed.size()), compressed)},
        {"a compressed size beyond the record", bundle(100, 1u << 20, compressed)},
        {"fewer than 500 rows",
         [&] {
             // Dropping the last empty entry removes 8 bytes, and the first byte of the table size
             // at body offset 4 drops by 8 to match, so only the row count is short.
             Bytes b = bundle(100, static_cast<std::uint32_t>(compressed.size()), compressed);
             b.resize(b.size() - 8);
             b[4] = static_cast<std::uint8_t>(b[4] - 8);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        // DNO 1024 addresses the bundle, which is read from the file here.
        const int result = loadImage(imageWith(1024, c.body), 1024, false, true);
        EXPECT_EQ(saveRig.saves.rows()[3], (Bytes{1, 2, 3})) << c.what;
        // A load from a file never writes row 0 in the helper, so row 0 must stay empty.
        EXPECT_TRUE(saveRig.saves.rows()[0].empty()) << c.what;
        expectRefused(result, c.what);
    }
}

TEST_F(HostileSaveTest, EveryTruncationAndExtremeFieldIsHandled) {
    // A file with a variable, a text array, a group and a layer.
    std::vector<save::GroupMember> members = {{variableBody(intArrayPayload()), 48}};
    // DNO 1 is a variable, DNO 2 a group with one member and DNO 3 a layer built from a 2x2 test
    // picture.
    auto pending = std::make_unique<save::PendingBodies>();
    (*pending)[0] = variableBody(intArrayPayload());
    (*pending)[1] = save::packGroupRecord(members);
    (*pending)[2] = layerBody(save::encodeLayerPayload(testPicture(2, 2)));
    const Bytes image = save::buildImage(*pending);
    std::vector<Field> fields = {
        {8, 4, "record count"}, {16, 4, "offset 1"}, {20, 4, "offset 2"}, {24, 4, "offset 3"}};
    save::ImageIndex index;
    ASSERT_EQ(save::readImageIndex(image, index), save::ImageStatus::Ok);
    // Each record's header fields sit at its offset plus 0, 4, 6, 8 and 12.
    for (std::uint32_t dno = 1; dno <= 3; ++dno) {
        const std::size_t at = index.offsets[dno - 1];
        fields.push_back({at, 4, "DNO"});
        fields.push_back({at + 4, 1, "kind"});
        fields.push_back({at + 6, 2, "variable index"});
        fields.push_back({at + 8, 4, "stored size"});
        fields.push_back({at + 12, 4, "unpacked size"});
    }
    // Loads every DNO of the damaged image, with DNO 3 going into a layer. A refusal must leave
    // the state untouched. A load that still succeeds has its effects undone, so the next load
    // starts from the 7s, no layers and no errors.
    const auto loadAll = [&](const Bytes& damaged, const std::string& what) {
        for (std::uint32_t dno = 1; dno <= 3; ++dno) {
            const int result = loadImage(damaged, dno, dno == 3);
            if (result == -1) {
                expectRefused(result, what);
            } else {
                ints(kTarget, {7, 7, 7, 7});
                saveRig.layers.layers.clear();
                errors.errors.clear();
            }
        }
    };
    forEachTruncation(image, [&](const Bytes& prefix, std::size_t length) {
        // Only every seventh length, the last 64 lengths and the lengths below 4200 are loaded,
        // which keeps the sweep small while covering both ends of the image.
        if (length % 7 == 0 || length > image.size() - 64 || length < 4200) loadAll(prefix, "truncated");
    });
    forEachFieldExtreme(image, fields,
                        [&](const Bytes& damaged, const std::string& what) { loadAll(damaged, what); });
}

}  // namespace
}  // namespace qalen::test
