// load_image end to end: names through the data-file lookup, the placeholder, the refused types, what the
// layer record holds afterwards.
#include <gtest/gtest.h>

#include "base/error_codes.hpp"
#include "data/data_files.hpp"
#include "data/pack_fixture.hpp"
#include "graphics/image_fixtures.hpp"
#include "graphics/qcg_writer.hpp"

namespace qalen::graphics {
namespace {

using data::FileType;
using testing::pixels_of;

// A game folder in memory with a few pictures, its data files and a decoding rig.
struct ImageGame : test::PackFixture {
    HostPathMapper paths{fs};
    std::optional<data::DataFiles> files;
    testing::DecodeRig rig;
    LayerRecord record;

    // Tests add their files and packs before calling this, which builds the data files and their
    // pack set. ASSERT_EQ inside this void helper only ends the helper, not the calling test.
    void start() {
        fs.addFolder(kGame);
        paths.setGameFolder(HostPath(kGame));
        files.emplace(fs, paths, errors, libs, keys);
        ASSERT_EQ(files->buildPackSet(), 0);
    }
    void add(const std::string& name, const Bytes& data) {
        fs.addFile(std::string(kGame) + "/" + name, data);
    }
    ImageLoadResult load(std::string_view name) {
        // Resolves `name` through the data files and writes the result into the shared `record`,
        // with "LAYER" as the command name.
        return load_image(rig.context, *files, record, name, "LAYER");
    }
    std::vector<int> codes() const {
        // The fixture's own reported codes come first, then the decoding rig's.
        std::vector<int> out = errors.codes();
        for (int c : rig.errors.codes()) out.push_back(c);
        return out;
    }
};

TEST(LoadImage, EmptyAndUnknownNamesGiveThePlaceholderSilently) {
    for (std::string_view name : {"", "missing.png", "missing"}) {
        SCOPED_TRACE(name);
        ImageGame game;
        game.start();
        // The record is primed with values the placeholder must overwrite.
        game.record.width = 5;
        game.record.hasAlpha = true;
        EXPECT_EQ(game.load(name), ImageLoadResult::Loaded);
        EXPECT_EQ(game.record.width, 1);
        EXPECT_EQ(game.record.height, 1);
        EXPECT_EQ(game.record.loadedWidth, 1);
        EXPECT_FALSE(game.record.hasAlpha);
        // The placeholder is one pixel of kTransparentGrey. None of the three names produces a
        // report or a message.
        EXPECT_EQ(game.record.ownBuffer.data()[0], kTransparentGrey);
        EXPECT_TRUE(game.codes().empty());
        EXPECT_TRUE(game.rig.messages.messages.empty());
    }
}

TEST(LoadImage, EveryTypeLoadsWithNoTransparentPixelLeftColoured) {
    testing::BmpLayout bmp32;
    bmp32.bits = 32;
    testing::PngLayout png;
    png.value = [](int x, int y) { return testing::test_pixel(x, y); };
    testing::GifLayout gif;
    gif.globalColours = testing::gif_palette(16);
    // The default index pattern gives (1, 0) index 3, so at least one pixel is transparent.
    gif.frames[0].transparentIndex = 3;
    const auto pixels = testing::test_picture(9, 7);
    Bytes qcg;
    ASSERT_TRUE(
        encode_qcg(data::linkedSupportLibraries(), pixels.data(), 9, 7, QcgCompression::Zlib, 77, qcg));
    struct Case {
        std::string name;
        Bytes file;
        int width, height;
        bool hasAlpha;
    };
    const Case cases[] = {
        {"a.bmp", testing::make_bmp(bmp32), 4, 3, true},
        {"a.png", testing::make_png(png), 5, 4, true},
        {"a.jpg", testing::make_jpeg(6, 5, false), 6, 5, false},
        {"a.gif", testing::make_gif(gif), 4, 3, true},
        {"a.webp", testing::make_webp(pixels, 9, 7, true), 9, 7, true},
        {"a.psb", Bytes{'P', 'S', 'B'}, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageGame game;
        // Files are added before start, which builds the data files.
        game.add(c.name, c.file);
        game.start();
        EXPECT_EQ(game.load(c.name), ImageLoadResult::Loaded);
        EXPECT_TRUE(game.codes().empty());
        EXPECT_EQ(game.record.width, c.width);
        EXPECT_EQ(game.record.height, c.height);
        EXPECT_EQ(game.record.loadedWidth, c.width);
        EXPECT_EQ(game.record.loadedHeight, c.height);
        EXPECT_EQ(game.record.ownBuffer.width(), c.width);
        EXPECT_EQ(game.record.ownBuffer.height(), c.height);
        EXPECT_EQ(game.record.hasAlpha, c.hasAlpha);
        EXPECT_EQ(game.record.gifFrames != nullptr, c.name == "a.gif");
        // test_pixel(0, 0) has alpha 0, so every case with alpha has at least one pixel to check.
        for (std::uint32_t p : pixels_of(game.record.ownBuffer))
            if ((p >> 24) == 0) {
                ASSERT_EQ(p, kTransparentGrey);
            }
    }
}

TEST(LoadImage, RefusedTypesReportAndKeepTheOldPicture) {
    ImageGame game;
    // The default BMP is 4×3 and becomes the picture that the failed loads must leave alone.
    game.add("old.bmp", testing::make_bmp({}));
    game.add("bad.bmp", Bytes{'B', 'X'});
    // A PSD reaches the loader from a pack, stored under an image name with its own type.
    auto psd = test::packFile("a.png", Bytes{'8', 'B', 'P', 'S'});
    // The pack entry's recorded type is PSD, although its name ends in .png.
    psd.fileType = static_cast<std::uint8_t>(FileType::Psd);
    game.addPack("data.qpf", {psd});
    game.start();
    ASSERT_EQ(game.load("old.bmp"), ImageLoadResult::Loaded);
    const std::vector<std::uint32_t> old = pixels_of(game.record.ownBuffer);
    struct Case {
        const char* name;
        std::vector<int> codes;
    };
    for (const Case& c :
         {Case{"a.png", {error_code::kPsdUnsupported}}, Case{"bad.bmp", {error_code::kBmpSignature}}}) {
        SCOPED_TRACE(c.name);
        // Only the rig's reports are cleared, so the fixture's reporter must stay empty for the
        // codes to match.
        game.rig.errors.reports.clear();
        EXPECT_EQ(game.load(c.name), ImageLoadResult::Failed);
        EXPECT_EQ(game.codes(), c.codes);
        EXPECT_EQ(game.record.width, 4);
        EXPECT_EQ(game.record.height, 3);
        // The failed load leaves the size and every pixel of the earlier picture.
        EXPECT_EQ(pixels_of(game.record.ownBuffer), old);
    }
}

TEST(LoadImage, APackedPictureKeepsItsRecordedTypeWhateverItsName) {
    const auto pixels = testing::test_picture(6, 4);
    Bytes qcg;
    ASSERT_TRUE(
        encode_qcg(data::linkedSupportLibraries(), pixels.data(), 6, 4, QcgCompression::Snappy, 45, qcg));
    ImageGame game;
    auto asQcg = test::packFile("face.png", qcg);
    // The type recorded in the pack decides how the file is read: QCG here, a sound for the next
    // entry, whatever their names.
    asQcg.fileType = static_cast<std::uint8_t>(FileType::Qcg);
    auto asSound = test::packFile("voice.png", testing::make_bmp({}));
    asSound.fileType = static_cast<std::uint8_t>(FileType::Wav);
    game.addPack("data.qpf", {asQcg, asSound});
    game.start();
    EXPECT_EQ(game.load("face.png"), ImageLoadResult::Loaded);
    EXPECT_EQ(game.record.width, 6);
    EXPECT_TRUE(game.record.hasAlpha);
    EXPECT_EQ(game.load("voice.png"), ImageLoadResult::Failed);
    ASSERT_EQ(game.rig.errors.reports.size(), 1u);
    EXPECT_EQ(game.rig.errors.reports[0].code, error_code::kUnusableFileKind);
    // The arguments are the command name given to load_image and the requested name.
    EXPECT_EQ(game.rig.errors.reports[0].args,
              (std::vector<ErrorArg>{std::string("LAYER"), std::string("voice.png")}));
}

TEST(LoadImage, ANewPictureReplacesTheFramesOfAnOldGif) {
    testing::GifLayout gif;
    gif.globalColours = testing::gif_palette(16);
    // A copy of the default frame makes a two-frame GIF.
    gif.frames.push_back(gif.frames[0]);
    ImageGame game;
    game.add("a.gif", testing::make_gif(gif));
    game.add("b.bmp", testing::make_bmp({}));
    game.start();
    ASSERT_EQ(game.load("a.gif"), ImageLoadResult::Loaded);
    ASSERT_TRUE(game.record.gifFrames);
    EXPECT_EQ(game.record.gifFrames->size(), 2u);
    ASSERT_EQ(game.load("b.bmp"), ImageLoadResult::Loaded);
    // Loading a non-GIF clears the frames the previous GIF left on the record.
    EXPECT_FALSE(game.record.gifFrames);
}

TEST(NormaliseTransparentPixels, OnlyAlphaZeroChanges) {
    // Alpha 1 with black (0x01000000) must stay as it is; only the three pixels with alpha 0 are
    // replaced.
    std::vector<std::uint32_t> p{0x00000000u, 0x00FFFFFFu, 0x01000000u, 0xFF123456u, 0x00808080u};
    normalise_transparent_pixels(p.data(), p.size());
    EXPECT_EQ(p, (std::vector<std::uint32_t>{kTransparentGrey, kTransparentGrey, 0x01000000u, 0xFF123456u,
                                             kTransparentGrey}));
}

}  // namespace
}  // namespace qalen::graphics
