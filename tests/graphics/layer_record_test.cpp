/*
 * Tests the pixel allocation limits, the defaults of a new layer record and the lifetime of a
 * shared record. It also covers the main set of the layer service. Sizes are checked by
 * `try_allocate_pixels` directly and through a `PixelAllocator`. The allocator reports a refused
 * size twice, as a message and as a stopping error, while leaving the buffer it was given as it
 * was.
 */
#include "graphics/layer_record.hpp"

#include <gtest/gtest.h>

#include "base/cp932.hpp"
#include "graphics/layer_scene.hpp"
#include "graphics/pixel_buffer.hpp"
#include "support/recording_error_reporter.hpp"
#include "support/recording_message_sink.hpp"

namespace qalen::graphics {
namespace {

// Widths from 1 to 8192 are accepted. Heights have no such cap, but zero, negative and overlarge
// sizes are refused.
TEST(PixelBuffer, SizesAreCheckedInSixtyFourBits) {
    struct Case {
        std::int64_t width, height;
        PixelAllocationFailure expected;
    };
    const Case cases[] = {
        {8192, 1, PixelAllocationFailure::None},
        {1, 100000, PixelAllocationFailure::None},  // tall layers stay legal
        {8193, 1, PixelAllocationFailure::TooLarge},
        {0, 10, PixelAllocationFailure::TooLarge},
        {10, 0, PixelAllocationFailure::TooLarge},
        {-5, 10, PixelAllocationFailure::TooLarge},
        {10, -5, PixelAllocationFailure::TooLarge},
        // The 32-bit product of the original wraps here; the picture cannot be held at all.
        {8192, 200000, PixelAllocationFailure::TooLarge},
        {4096, std::int64_t{1} << 40, PixelAllocationFailure::TooLarge},
    };
    for (const Case& c : cases) {
        PixelBuffer buffer;
        EXPECT_EQ(try_allocate_pixels(buffer, c.width, c.height), c.expected) << c.width << "x" << c.height;
        // A refused size leaves the buffer empty. An accepted size never does.
        EXPECT_EQ(buffer.empty(), c.expected != PixelAllocationFailure::None);
        if (!buffer.empty()) {
            // The spare row and the spare pixel are there to be read.
            buffer.row(c.height)[c.width] = 7;
            EXPECT_EQ(buffer.width(), c.width);
        }
    }
}

// The failed call for 8193 x 600 returns false, leaving the earlier 4 x 4 buffer with its fill
// value intact.
TEST(PixelBuffer, ARefusedSizeShowsTheMessageThenErrorAndKeepsTheOldBuffer) {
    qalen::testing::RecordingErrorReporter errors;
    qalen::testing::RecordingMessageSink messages;
    PixelAllocator allocator(errors, messages);
    PixelBuffer buffer;
    ASSERT_TRUE(allocator.allocate(buffer, 4, 4));
    buffer.clear(0x12345678);
    EXPECT_FALSE(allocator.allocate(buffer, 8193, 600));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(cp932::toUtf8(messages.messages[0].text), "ＣＧサイズが大きすぎます。X=8193, Y=600");
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].code, 100010);
    // `stop` is set on the report, so this size error is one that stops the run.
    EXPECT_TRUE(errors.reports[0].stop);
    EXPECT_EQ(buffer.width(), 4);
    EXPECT_EQ(buffer.row(3)[3], 0x12345678u);
}

// The checks follow `scene.frame()` after each removal. The weak pointer owns nothing, so it
// expires only once no node holds the record.
TEST(LayerRecord, DefaultsAndSharing) {
    testing::LayerScene scene;
    ObjectNode* node = scene.layers.tree().create_node("W0/a", false, 0);
    const LayerRecord& r = attach_new_layer_record(*node);
    EXPECT_EQ(r.saturation, 128);
    EXPECT_EQ(r.colourBalance, 0x808080);
    EXPECT_EQ(r.width, 1);
    EXPECT_EQ(r.height, 1);
    EXPECT_EQ(r.opacity, 256);
    EXPECT_EQ(r.maskLevel, 256);
    EXPECT_EQ(r.maskSoftness, 0);
    EXPECT_TRUE(r.visible);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.zoomX, 10000);
    EXPECT_EQ(r.secondColourBalance, 0x808080);
    EXPECT_EQ(r.frameBounds, kEmptyFrameBounds);
    EXPECT_FALSE(r.hasPixels());

    // A shared record goes with its last node.
    ObjectNode* twin = scene.layers.tree().create_node("W0/b", false, 0);
    share_layer_record(*twin, *node);
    // The count is the number of nodes holding the record: node and twin.
    EXPECT_EQ(share_count(*node), 2);
    std::weak_ptr<LayerRecord> watch = node->payloadAs<LayerPayload>()->shared();
    scene.layers.remove_layer(*node);
    scene.frame();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(share_count(*twin), 1);
    scene.layers.remove_layer(*twin);
    scene.frame();
    EXPECT_TRUE(watch.expired());
}

// A 32 x 16 scene gives a main set named W0 with order 1. Its dirty rectangle uses inclusive
// bounds, so it ends at 31 and 15.
TEST(LayerService, TheMainSetIsDisplayedWholeAndRemovingADisplayedSetClearsTheWindow) {
    testing::LayerScene scene(1, 32, 16);
    ObjectNode& main = scene.main();
    EXPECT_EQ(main.name(), "W0");
    EXPECT_EQ(main.order(), 1);
    const LayerRecord& record = scene.mainRecord();
    EXPECT_FALSE(record.displayed);
    EXPECT_TRUE(record.presentWhole);
    EXPECT_EQ(record.dirty, (PixelRect{0, 0, 31, 15}));
    EXPECT_EQ(scene.at(31, 15), 0u);

    ObjectNode* sub = scene.layers.create_layer_set("W0/sub", 8, 8, 0);
    ASSERT_NE(sub, nullptr);
    scene.layers.setDisplayedSet(1, sub);
    // Window 1 shows W0/sub, which lies inside W0, so removing W0 clears both windows.
    scene.layers.remove_layer(main);  // the window showing a set inside a removed set lets go too
    EXPECT_EQ(scene.layers.displayedSet(0), nullptr);
    EXPECT_EQ(scene.layers.displayedSet(1), nullptr);
    EXPECT_TRUE(scene.frame());
}

}  // namespace
}  // namespace qalen::graphics
