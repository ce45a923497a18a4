/*
 * Builds scenes in a LayerScene and checks what a frame composes. The cases cover layers that are
 * skipped, an opaque cover ending the walk, set clipping and hiding, adjusted pixels rebuilt once
 * per frame, and a set composed into its own canvas. RandomScene applies random edits, marking
 * each as the layer command would. After every frame the window's canvas must equal
 * render_from_scratch, with one and with four workers.
 */
#include "graphics/composition.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/layer_scene.hpp"

namespace qalen::graphics {
namespace {

using testing::LayerScene;

// Opaque colours with alpha in the top byte.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

TEST(Composition, ALayerThatIsNotDrawnNeitherShowsNorCovers) {
    struct Case {
        const char* what;
        void (*apply)(LayerRecord&);
    };
    // Each case changes only the blue layer "top"; the pixel must stay the red of the layer below,
    // so the changed layer neither drew nor hid anything.
    const Case cases[] = {
        {"invisible", [](LayerRecord& r) { r.visible = false; }},
        {"opacity 0", [](LayerRecord& r) { r.opacity = 0; }},
        {"masked with level 0",
         [](LayerRecord& r) {
             r.maskName = "mask";
             r.maskLevel = 0;
         }},
        {"drawn by the GPU", [](LayerRecord& r) { r.gpuMode = GpuMode::Texture; }},
    };
    for (const Case& c : cases) {
        LayerScene scene(1, 8, 8);
        scene.addSolid("mask", 0, 0, 8, 8, 0xFFFFFFFF).name();
        // The mask layer is hidden so that it does not draw into the window itself.
        layer_of(*scene.layers.tree().find_node("W0/mask", false))->visible = false;
        scene.addSolid("below", 0, 0, 8, 8, kRed);
        c.apply(*layer_of(scene.addSolid("top", 0, 0, 8, 8, kBlue)));
        ASSERT_TRUE(scene.frame());
        EXPECT_EQ(scene.at(3, 3), kRed) << c.what;
    }
}

TEST(Composition, AnOpaqueCoverStopsTheWalkAndNothingCoversAClearedArea) {
    // A layer below the cover whose mask has the wrong size would fail the composition if it were drawn.
    LayerScene scene(1, 8, 8);
    // The mask is 2 x 2 while the masked layer is 8 x 8, a size mismatch the composition refuses
    // whenever it reaches that layer.
    scene.addSolid("mask", 0, 0, 2, 2, 0xFFFFFFFF);
    LayerRecord& broken = *layer_of(scene.addSolid("broken", 0, 0, 8, 8, kRed));
    broken.maskName = "mask";
    broken.maskLevel = 100;
    scene.addSolid("cover", 0, 0, 8, 8, kBlue);
    // The full-size opaque cover hides everything below it, so the broken layer is never visited
    // and no error is reported.
    EXPECT_TRUE(scene.frame());
    EXPECT_TRUE(scene.errors.reports.empty());
    EXPECT_EQ(scene.at(0, 0), kBlue);

    // Without the cover the masked layer is drawn and its mask is refused.
    scene.layers.remove_layer(*scene.layers.tree().find_node("W0/cover", false));
    // Removing the cover does not repaint the broken layer's area by itself, so the layer is
    // marked to be drawn again in the next frame.
    scene.mark(*scene.layers.tree().find_node("W0/broken", false));
    EXPECT_FALSE(scene.frame());
    ASSERT_EQ(scene.errors.reports.size(), 1u);
    const auto& report = scene.errors.reports[0];
    EXPECT_EQ(report.code, 100310);
    EXPECT_TRUE(report.stop);
    // The arguments include the layer's name and width 8 at 1, and the mask's name and width 2 at
    // 4; indices 2 and 5 are not checked.
    ASSERT_EQ(report.args.size(), 6u);
    EXPECT_EQ(std::get<std::string>(report.args[0]), "broken");
    EXPECT_EQ(std::get<std::int64_t>(report.args[1]), 8);
    EXPECT_EQ(std::get<std::string>(report.args[3]), "mask");
    EXPECT_EQ(std::get<std::int64_t>(report.args[4]), 2);
}

TEST(Composition, AHiddenSetHidesWhatIsInItAndSetsClipToTheirSize) {
    LayerScene scene(1, 16, 16);
    ObjectNode* set = scene.layers.create_layer_set("W0/s", 4, 4, 0);
    layer_of(*set)->x = 2;
    // The set sits at x = 2, so the child at (2, 2) lands at window x 4. The set's 4 x 4 clips it
    // at x 6, although the child reaches to x 10.
    scene.addSolid("s/a", 2, 2, 6, 6, kRed);  // reaches past the set's 4 x 4
    ASSERT_TRUE(scene.frame());
    EXPECT_EQ(scene.at(4, 2), kRed);
    EXPECT_EQ(scene.at(5, 3), kRed);
    EXPECT_EQ(scene.at(6, 3), 0u);  // outside the set
    // scene.change applies the edit and marks the set, so the next frame repaints its area without
    // the child.
    scene.change(*set, [](LayerRecord& r) { r.visible = false; });
    ASSERT_TRUE(scene.frame());
    EXPECT_EQ(scene.at(4, 2), 0u);
}

TEST(Composition, AdjustedPixelsAreMadeOncePerFrame) {
    LayerScene scene(1, 4, 4);
    LayerRecord& layer = *layer_of(scene.addSolid("a", 0, 0, 4, 4, 0xFF204060));
    layer.saturation = 0;
    ASSERT_TRUE(scene.frame());
    // Saturation 0 turns the pixel grey, and adjustmentStamp records the frame in which the
    // adjusted pixels were made.
    EXPECT_EQ(scene.at(1, 1), 0xFF404040u);  // (0x20 + 0x40 + 0x60) / 3
    EXPECT_EQ(layer.adjustmentStamp, scene.frameNumber);
    EXPECT_EQ(layer.ownBuffer.row(0)[0], 0xFF204060u);  // the own pixels stay
    scene.change(*scene.layers.tree().find_node("W0/a", false), [](LayerRecord& r) { r.saturation = 128; });
    ASSERT_TRUE(scene.frame());
    // Changing the saturation back to 128 draws the layer's own pixels unchanged.
    EXPECT_EQ(scene.at(1, 1), 0xFF204060u);
}

TEST(Composition, ASetComposedIntoItsOwnCanvasIsOpaqueBelowTheTop) {
    LayerScene scene(1, 16, 16);
    ObjectNode* set = scene.layers.create_layer_set("W0/s", 6, 6, 0);
    ObjectNode* inner = scene.layers.create_layer_set("W0/s/in", 3, 3, 0);
    // The inner set is offset by 1, so its pixel (0, 0) lands at column 1 of the outer canvas.
    layer_of(*inner)->x = 1;
    scene.addSolid("s/in/a", 0, 0, 2, 2, 0x80FF0000, true);
    ASSERT_TRUE(scene.layers.compose_set(*set, 1));
    const LayerRecord& canvas = *layer_of(*set);
    EXPECT_FALSE(layer_of(*inner)->hasAlpha);
    // The inner set's canvas (red moved half-way onto transparent black) is copied with its alpha.
    const std::uint32_t inside = layer_of(*inner)->ownBuffer.row(0)[0];
    EXPECT_EQ(canvas.ownBuffer.row(0)[1], inside);
    // Canvas (3, 2) lies inside the inner set but outside the 2 x 2 child, and (4, 4) lies outside
    // the inner set; both hold transparent black.
    EXPECT_EQ(canvas.ownBuffer.row(2)[3], 0u);
    EXPECT_EQ(canvas.ownBuffer.row(4)[4], 0u);
}

// Random changes to a random tree, marked as the layer command marks them; after every frame the window's
// canvas must equal a composition from scratch. Finds stale pixels (marks too small, regions too narrow)
// and clipping faults.
class RandomScene {
  public:
    // The window is 48 x 40, the width the failure message uses to turn an index into coordinates.
    // The compositor's inline draw pixels are set to 0 before any frame, and "" in sets_ stands
    // for W0 itself.
    RandomScene(unsigned seed, int workers) : random_(seed), scene_(workers, 48, 40) {
        scene_.layers.compositor().set_inline_draw_pixels(0);
        sets_.push_back("");
    }

    void step() {
        // Each step makes one to three changes before the caller draws a frame.
        const int changes = 1 + pick(3);
        for (int i = 0; i < changes; ++i) change();
    }
    LayerScene& scene() { return scene_; }
    const std::string& log() const { return log_; }

  private:
    // Uniform in 0..n-1, so n must be positive; between includes both ends.
    int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    int between(int lo, int hi) { return lo + pick(hi - lo + 1); }
    std::string full(const std::string& relative) const { return "W0/" + relative; }
    // Set paths end in '/', which is stripped before the lookup, and the flag tells find_node that
    // a set is meant.
    ObjectNode* node(const std::string& relative, bool set) {
        return scene_.layers.tree().find_node(
            set ? full(relative).substr(0, full(relative).size() - 1) : full(relative), set);
    }
    // "" is always a candidate, so new layers and sets can go directly into W0.
    std::string anySet() { return sets_[static_cast<std::size_t>(pick(static_cast<int>(sets_.size())))]; }

    // The pixel function depends only on x, y and a seed drawn now, so it can be called again
    // later with the same result. Style 0 makes every pixel opaque, and style 2 leaves the hash as
    // it is.
    std::function<std::uint32_t(int, int)> noise() {
        const unsigned seed = static_cast<unsigned>(random_());
        const int style = pick(3);
        return [seed, style](int x, int y) {
            std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 73856093u) ^
                              (static_cast<std::uint32_t>(y) * 19349663u);
            h *= 0x9E3779B1u;
            h ^= h >> 15;
            if (style == 0)
                h |= 0xFF000000u;  // opaque
            else if (style == 1)
                h &= 0x00FFFFFFu | ((h & 1) ? 0xFF000000u : 0u);  // all or nothing
            return h;
        };
    }

    void change() {
        // Values 0 and 1, or any value while there are no images yet, add an image; 2 adds a set
        // when fewer than 8 exist; 3 adds a mask; 4 removes; everything else edits. A 2 with 8
        // sets already reaches the edit branch and its default case.
        const int what = pick(12);
        std::ostringstream line;
        if (what <= 1 || images_.empty()) {
            const std::string path = anySet() + "i" + std::to_string(counter_++);
            const int w = between(1, 30), h = between(1, 30);
            ObjectNode& n = scene_.addImage(path, between(-12, 50), between(-12, 44), w, h, noise(),
                                            pick(2) == 0, between(-2, 2));
            // A third of new images get a random blend mode from 0 to 18; the rest use mode 0.
            layer_of(n)->blendMode = static_cast<std::uint8_t>(pick(3) == 0 ? pick(19) : 0);
            images_.push_back(path);
            line << "add " << path << " " << w << "x" << h;
        } else if (what == 2 && sets_.size() < 8) {
            const std::string parent = anySet();
            // Parents three or more levels deep are skipped; this return leaves the change out of
            // the log.
            if (std::count(parent.begin(), parent.end(), '/') >= 3) return;
            const std::string path = parent + "s" + std::to_string(counter_++) + "/";
            const bool passThrough = pick(4) == 0;
            // Pass-through sets get a size of 0 x 0; other sets get a size from 4 to 40.
            ObjectNode* n = scene_.layers.create_layer_set(full(path).substr(0, full(path).size() - 1),
                                                           passThrough ? 0 : between(4, 40),
                                                           passThrough ? 0 : between(4, 40), between(-2, 2));
            ASSERT_NE(n, nullptr);
            scene_.change(*n, [&](LayerRecord& r) {
                r.x = between(-8, 30);
                r.y = between(-8, 30);
            });
            sets_.push_back(path);
            line << "set " << path;
        } else if (what == 3) {
            addMask(line);
        } else if (what == 4) {
            removeSomething(line);
        } else {
            // Index 0 of sets_ is W0, which is never edited, so set choices start at 1.
            const bool set = pick(3) == 0 && sets_.size() > 1;
            const std::string path =
                set ? sets_[1 + static_cast<std::size_t>(pick(static_cast<int>(sets_.size()) - 1))]
                    : images_[static_cast<std::size_t>(pick(static_cast<int>(images_.size())))];
            ObjectNode* n = node(path, set);
            ASSERT_NE(n, nullptr) << path;
            line << "change " << what << " " << path;
            switch (what) {
                case 5:
                    scene_.change(*n, [&](LayerRecord& r) {
                        r.x = between(-15, 50);
                        r.y = between(-15, 44);
                    });
                    break;
                case 6:
                    scene_.change(*n, [&](LayerRecord& r) { r.visible = !r.visible; });
                    break;
                case 7:
                    scene_.change(*n, [&](LayerRecord& r) {
                        const int o = pick(3);
                        r.opacity = static_cast<std::int16_t>(o == 0 ? 0 : o == 1 ? 256 : between(1, 255));
                    });
                    break;
                case 8:
                    // Marking both before and after the reorder repaints the layer's area at its
                    // old position and at its new one.
                    LayerScene::mark(*n);
                    scene_.layers.tree().set_order(*n, between(-3, 3));
                    LayerScene::mark(*n);
                    break;
                case 9:
                    scene_.change(*n, [&](LayerRecord& r) {
                        r.blendMode = static_cast<std::uint8_t>(pick(19));
                        r.hasAlpha = pick(2) == 0;
                    });
                    break;
                case 10:
                    scene_.change(*n, [&](LayerRecord& r) {
                        r.colourBalance = pick(2) == 0 ? kNeutralColourBalance
                                                       : static_cast<std::int32_t>(random_() & 0xFFFFFF);
                        r.saturation = pick(2) == 0 ? kNeutralSaturation : between(0, 256);
                    });
                    break;
                default:
                    // Only images get new pixels; a set that lands here is left unchanged.
                    if (set) break;
                    scene_.change(*n, [&](LayerRecord& r) {
                        const auto pixel = noise();
                        for (int y = 0; y < r.height; ++y)
                            for (int x = 0; x < r.width; ++x) r.ownBuffer.row(y)[x] = pixel(x, y);
                        // The cached adjusted copy is dropped after the pixels are rewritten, so
                        // it is rebuilt from the new pixels.
                        r.invalidateAdjustedCopy();
                    });
                    break;
            }
        }
        // The log is printed with every failed comparison so that the run can be replayed by hand.
        log_ += line.str() + "\n";
    }

    // A mask of a layer's size, never changed afterwards (a mask's own changes repaint only the mask).
    void addMask(std::ostringstream& line) {
        // The mask has exactly the layer's size, and the scene refuses a mask of any other size,
        // as the cover test shows. It is placed at a random position with order -5 and is visible
        // half of the time.
        const std::string path = images_[static_cast<std::size_t>(pick(static_cast<int>(images_.size())))];
        ObjectNode* n = node(path, false);
        const LayerRecord& r = *layer_of(*n);
        const std::string maskPath = "m" + std::to_string(counter_++);
        ObjectNode& mask =
            scene_.addImage(maskPath, between(0, 40), between(0, 30), r.width, r.height, noise(), false, -5);
        scene_.change(mask, [&](LayerRecord& m) { m.visible = pick(2) == 0; });
        scene_.change(*n, [&](LayerRecord& layer) {
            layer.maskName = maskPath;
            layer.maskLevel = static_cast<std::int16_t>(between(0, 256));
            // A third of masks are hard, with softness 256; the others have a random softness.
            layer.maskSoftness = static_cast<std::int16_t>(pick(3) == 0 ? 256 : between(0, 256));
        });
        masked_.push_back(path);
        line << "mask " << path << " by " << maskPath;
    }

    void removeSomething(std::ostringstream& line) {
        const bool set = pick(3) == 0 && sets_.size() > 1;
        const std::string path =
            set ? sets_[1 + static_cast<std::size_t>(pick(static_cast<int>(sets_.size()) - 1))]
                : images_[static_cast<std::size_t>(pick(static_cast<int>(images_.size())))];
        ObjectNode* n = node(path, set);
        // The layer is marked before removal, while it is still in the tree, so its area is
        // repainted.
        LayerScene::mark(*n);
        scene_.layers.remove_layer(*n);
        // Removing a set also drops every image and set whose path starts with its path; the ""
        // entry for W0 is never dropped.
        const auto inside = [&](const std::string& p) { return set ? p.rfind(path, 0) == 0 : p == path; };
        std::erase_if(images_, inside);
        std::erase_if(sets_, [&](const std::string& p) { return !p.empty() && inside(p); });
        line << "remove " << path;
    }

    std::mt19937 random_;
    LayerScene scene_;
    std::vector<std::string> sets_;  // relative paths ending in '/', "" for W0
    std::vector<std::string> images_;
    std::vector<std::string> masked_;
    int counter_ = 0;
    std::string log_;
};

TEST(Composition, IncrementalRecompositionEqualsCompositionFromScratch) {
    for (const int workers : {1, 4})
        for (unsigned seed = 1; seed <= 6; ++seed) {
            RandomScene random(seed, workers);
            for (int frame = 0; frame < 60; ++frame) {
                random.step();
                // An ASSERT that fails inside step() only leaves that function, so the fatal
                // failure is checked here before a frame is drawn.
                if (::testing::Test::HasFatalFailure()) return;
                ASSERT_TRUE(random.scene().frame()) << random.log();
                const auto expected =
                    testing::render_from_scratch(random.scene().layers, random.scene().main());
                const auto actual = random.scene().canvas();
                ASSERT_EQ(actual.size(), expected.size());
                std::size_t differing = 0, first = 0;
                for (std::size_t i = 0; i < actual.size(); ++i)
                    if (actual[i] != expected[i] && differing++ == 0) first = i;
                ASSERT_EQ(differing, 0u)
                    << "workers " << workers << " seed " << seed << " frame " << frame << ": first at ("
                    << first % 48 << ", " << first / 48 << ") " << std::hex << actual[first] << " instead of "
                    << expected[first] << "\n"
                    << random.log();
            }
            // Over the whole run of 60 frames, no composition may report an error.
            EXPECT_TRUE(random.scene().errors.reports.empty());
        }
}

}  // namespace
}  // namespace qalen::graphics
