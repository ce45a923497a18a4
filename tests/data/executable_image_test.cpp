/*
 * Tests how the size of an ELF image is measured so that bytes appended after it can be told
 * apart, and how the block that locates an appended pack is read. elfImageSize takes either a read
 * callback with a file size or a byte buffer. It returns the furthest end among the header,
 * segments, sections with file bytes and the section table. It returns nothing when any of these
 * lies outside the file, or when the header is not 64-bit little-endian ELF. readAppendedBlock
 * looks directly behind the image end for a magic text, a pack offset and a flag.
 */
#include "data/executable_image.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "data/elf_fixture.hpp"
#include "platform/posix/posix_file_system.hpp"

namespace qalen::data {
namespace {

using test::ElfSection;
using test::makeElf;

TEST(ElfImageSize, TheRunningTestProgram) {
    platform::PosixFileSystem fs;
    std::unique_ptr<platform::ReadableFile> file;
    // On Linux, /proc/self/exe opens the running test binary.
    ASSERT_EQ(fs.openRead(HostPath("/proc/self/exe"), file), platform::FsError::None);
    auto size =
        elfImageSize([&](std::uint64_t at, void* out,
                         std::size_t n) { return file->readAt(at, out, n) == platform::FsError::None; },
                     file->size());
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, file->size());  // nothing is appended to a freshly linked program
    // With nothing behind the image, no appended pack is found either.
    EXPECT_FALSE(findAppendedPack(fs, HostPath("/proc/self/exe")).has_value());
}

TEST(ElfImageSize, Layouts) {
    struct Case {
        const char* what;
        Bytes file;
        std::optional<std::uint64_t> expected;
    };
    auto truncated = [](Bytes b, std::size_t n) {
        b.resize(n);
        return b;
    };
    auto withPadding = [](Bytes b) {
        b.resize(b.size() + 100, 0xEE);
        return b;
    };
    // The section table at 304 with two 64-byte headers ends at 432. That is past both the segment
    // end (200) and the section end (300), so the size is 432.
    Bytes basic = makeElf(200, {{0, 0, 0}, {1, 200, 100}}, 304);
    // Section count too large for the header: 0 there, the real count in section 0's size field.
    Bytes extended = makeElf(200, {{0, 0, 3}, {1, 200, 100}, {1, 1200, 50}}, 304, 0);
    // The last section ends at 1200 + 50 = 1250, beyond the table end of 304 + 3 * 64 = 496.
    extended.resize(1250);
    // The section end 600 + 80 = 680 exceeds the table end of 432, so it sets the size.
    Bytes laterSection = makeElf(200, {{0, 0, 0}, {1, 600, 80}}, 304);
    laterSection.resize(680);
    // Byte 4 holds the ELF class and byte 5 the byte order, where 2 means big-endian; either
    // change makes the file unmeasurable.
    Bytes wrongClass = basic;
    wrongClass[4] = 7;
    Bytes bigEndian = basic;
    bigEndian[5] = 2;
    // Type 8 is NOBITS, which occupies no file bytes, so its huge size is ignored.
    const Case cases[] = {
        {"header, segment, section and table", basic, 304 + 2 * 64},
        {"appended bytes are not part of the image", withPadding(basic), 304 + 2 * 64},
        {"a section without file bytes is left out", makeElf(200, {{0, 0, 0}, {8, 400, 100000}}, 304),
         304 + 2 * 64},
        {"a section behind the section table", laterSection, 680},
        {"extended section count", extended, 1250},
        {"a section past the end of the file", makeElf(200, {{0, 0, 0}, {1, 300, 1 << 20}}, 304),
         std::nullopt},
        {"a segment past the end of the file", makeElf(1 << 20, {{0, 0, 0}}, 304), std::nullopt},
        {"section table past the end", truncated(basic, 400), std::nullopt},
        {"cut inside the header", truncated(basic, 40), std::nullopt},
        {"not ELF", Bytes(600, 0x41), std::nullopt},
        {"unknown class", wrongClass, std::nullopt},
        {"big-endian", bigEndian, std::nullopt},
        {"empty", Bytes(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(elfImageSize(c.file), c.expected);
    }
}

TEST(AppendedBlock, FoundOnlyBehindTheImage) {
    Bytes image = makeElf(200, {{0, 0, 0}}, 256);
    // The block is the magic text, a 32-bit offset from the image end to the pack, a 32-bit flag,
    // then filler.
    auto withBlock = [&](std::string_view magic, std::uint32_t offset, std::uint32_t flag,
                         std::size_t extra) {
        ByteWriter w;
        w.bytes(image).text(magic).u32(offset).u32(flag).zeros(extra);
        return w.take();
    };
    Bytes cutBlock = withBlock("QVER", 12, 0, 0);
    // Cut two bytes short, the flag field is incomplete and no block is returned.
    cutBlock.resize(cutBlock.size() - 2);
    struct Case {
        const char* what;
        Bytes file;
        std::optional<std::uint64_t> packStart;
        bool screenSaver;
    };
    // The pack starts at the image size plus the stored offset, and a non-zero flag marks
    // screen-saver mode. A different magic, or an offset past the end of the file, yields nothing.
    const Case cases[] = {
        {"nothing appended", image, std::nullopt, false},
        {"a block and a pack", withBlock("QVER", 12, 0, 40), image.size() + 12, false},
        {"screen-saver flag", withBlock("QVER", 12, 7, 40), image.size() + 12, true},
        {"pack further behind", withBlock("QVER", 30, 0, 40), image.size() + 30, false},
        {"other magic", withBlock("QVEX", 12, 0, 40), std::nullopt, false},
        {"offset past the end", withBlock("QVER", 1000, 0, 40), std::nullopt, false},
        {"block cut short", cutBlock, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = [&](std::uint64_t at, void* out, std::size_t n) {
            // Comparing n with size - at keeps at + n from overflowing.
            if (at > c.file.size() || n > c.file.size() - at) return false;
            std::memcpy(out, c.file.data() + at, n);
            return true;
        };
        // image.size() is the image end, where the block is looked for.
        auto block = readAppendedBlock(read, c.file.size(), image.size());
        ASSERT_EQ(block.has_value(), c.packStart.has_value());
        if (block) {
            EXPECT_EQ(block->packStart, *c.packStart);
            EXPECT_EQ(block->screenSaver, c.screenSaver);
        }
    }
}

}  // namespace
}  // namespace qalen::data
