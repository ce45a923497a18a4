// The save, load and discard commands in assembled scripts on a temporary save folder: the scenarios of the
// save data as one table, then what a table row cannot show (rows, bundle, layers, the file's bytes).
#include <gtest/gtest.h>

#include "save/save_image.hpp"
#include "save/save_rig.hpp"

namespace qalen::test {
namespace {

// Runs save, load and discard in scripts through runSaveCases. Each case declares the variables
// below in a fresh rig, runs its script, and checks element values, error codes and, optionally,
// the rig's files or rows. A save without a destination stays pending until a save with only a
// file name writes it. Rows are in-memory slots addressed with row=, and DNO 1024 of a file is the
// bundle of rows. The int:2 and text:2 declarations feed the group cases.
constexpr const char* kDeclarations = R"(var int a @1000 = 11
var int b @1001 = 22
var int c @1002
var int arr[3] @1003
var double d[2] @1004
var text t[2] @1005
var text u[3] @1006
var text v[2][1] @1007
var int:2 g1 @1008 = 5
var int:2 g2[2] @1009 = 6
var text:2 gt @1010 = "not in the group"
)";

constexpr std::uint32_t A = 1000, B = 1001, C = 1002, ARR = 1003, D = 1004, T = 1005, U = 1006, V = 1007,
                        G1 = 1008, G2 = 1009;

// Reads the image's index and returns its record count; the EXPECT fails the test if the bytes are
// not a valid image.
std::uint32_t recordCountOf(const Bytes& image) {
    save::ImageIndex index;
    EXPECT_EQ(save::readImageIndex(image, index), save::ImageStatus::Ok);
    return index.recordCount;
}

// Each case gives a name, a script, expected values as variable, index and value, and expected
// error codes; some add a prepare step and a check on the rig. File names match in any case, with
// or without ".sd". Saving a DNO again rebuilds the file with one record per DNO, as the counts of
// 2 and 3 show.
TEST(SaveCommandScripts, Scenarios) {
    // name33 is one character over the 32 that a later case saves and loads, so saving under it
    // gives 102160.
    const std::string name33(33, 'n');
    // DNO 0 and 1025, DNO 1024 for a variable, row 500 and row -1 all give 101000. A save into a
    // row replaces the whole row: after DNO 3 goes into row 5, the earlier DNO 2 gives 102110, and
    // an empty row gives 108030.
    runSaveCases(
        kDeclarations,
        {
            {{"records saved without a destination are written by a later save with a file name",
              "save dno=3, source=a\n save dno=5, source=b\n save file=\"f\"\n a = 0\n b = 0\n"
              " load file=\"f\", dno=3, target=a\n load file=\"f\", dno=5, target=b",
              {{A, 0, 11}, {B, 0, 22}}},
             {},
             [](SaveRig& s) { EXPECT_EQ(recordCountOf(s.read("f.sd")), 2u); }},
            {{"a record already pending", "save dno=3, source=a\n save dno=3, source=b", {}, {{102170}}}},
            {{"discard releases the pending records",
              "save dno=3, source=a\n discard\n save dno=3, source=b\n save file=\"f\"\n load file=\"f\", "
              "dno=3, "
              "target=c",
              {{C, 0, 22}}}},
            {{"a record saved again rebuilds the file",
              "save file=\"f\", dno=1, source=a\n save file=\"f\", dno=7, source=b\n b = 99\n"
              " save file=\"f\", dno=7, source=b\n load file=\"f\", dno=7, target=c\n load file=\"f\", "
              "dno=1, "
              "target=arr[0]",
              {{C, 0, 99}, {ARR, 0, 11}}},
             {},
             [](SaveRig& s) { EXPECT_EQ(recordCountOf(s.read("f.sd")), 2u); }},
            {{"records appended to a file that holds neither",
              "save file=\"f\", dno=1, source=a\n save dno=8, source=b\n save dno=9, source=a\n save "
              "file=\"F.SD\"\n"
              " load file=\"f\", dno=8, target=arr[1]\n load file=\"f.sd\", dno=9, target=arr[2]\n"
              " load file=\"f\", dno=1, target=arr[0]",
              {{ARR, 0, 11}, {ARR, 1, 22}, {ARR, 2, 11}}},
             {},
             [](SaveRig& s) { EXPECT_EQ(recordCountOf(s.read("f.sd")), 3u); }},
            {{"whole arrays of every kind",
              "arr[0] = 1\n arr[2] = -3\n d[1] = 2.5\n t[0] = \"あ\"\n t[1] = \"xyz\"\n"
              " save file=\"f\", dno=1, source=arr[]\n save file=\"f\", dno=2, source=d[]\n save file=\"f\", "
              "dno=3, "
              "source=t[]\n arr[0] = 0\n arr[2] = 0\n d[1] = 0.0\n t[0] = \"\"\n t[1] = \"\"\n"
              " load file=\"f\", dno=1, target=arr[]\n load file=\"f\", dno=2, target=d[]\n load file=\"f\", "
              "dno=3, "
              "target=t[]",
              {{ARR, 0, 1}, {ARR, 2, -3}, {D, 1, 2.5}, {T, 0, "あ"}, {T, 1, "xyz"}}}},
            {{"one element into another element",
              "arr[1] = 42\n t[1] = \"el\"\n save file=\"f\", dno=1, source=arr[1]\n save file=\"f\", dno=2, "
              "source=t[1]\n load file=\"f\", dno=1, target=arr[2]\n load file=\"f\", dno=2, target=u[0]",
              {{ARR, 2, 42}, {U, 0, "el"}}}},
            {{"a text array into other sizes is refused and left as it was",
              "t[0] = \"one\"\n u[0] = \"keep\"\n save file=\"f\", dno=1, source=t[]\n load file=\"f\", "
              "dno=1, "
              "target=u[]",
              {{U, 0, "keep"}},
              {{108090}}}},
            {{"a text array into another dimension count is refused and left as it was",
              "t[0] = \"one\"\n v[0][0] = \"keep\"\n save file=\"f\", dno=1, source=t[]\n load file=\"f\", "
              "dno=1, "
              "target=v[]",
              {{V, 0, "keep"}},
              {{108080}}}},
            {{"a whole array into one element",
              "save file=\"f\", dno=1, source=arr[]\n load file=\"f\", dno=1, target=c",
              {},
              {{108080}}}},
            {{"another kind",
              "save file=\"f\", dno=1, source=d[]\n load file=\"f\", dno=1, target=arr",
              {},
              {{102120}}}},
            {{"a variable record loaded into a layer",
              "save file=\"f\", dno=1, source=a\n load file=\"f\", dno=1, layer=\"bg\"",
              {},
              {{108100}}}},
            {{"a file name of 33 characters",
              "save file=\"" + name33 + "\", dno=1, source=a",
              {},
              {{102160}}}},
            {{"a file name of 32 characters",
              "save file=\"" + std::string(32, 'n') +
                  "\", dno=1, source=a\n"
                  " load file=\"" +
                  std::string(32, 'n') + "\", dno=1, target=c",
              {{C, 0, 11}}}},
            {{"a name with a folder", "save file=\"sub/f\", dno=1, source=a", {}, {{102150}}}},
            {{"a name with a backslash", "load file=\"..\\\\f\", dno=1, target=a", {}, {{102150}}}},
            {{"a missing file", "load file=\"none\", dno=1, target=a", {}, {{102100}}}},
            {{"a missing record",
              "save file=\"f\", dno=1, source=a\n load file=\"f\", dno=2, target=a",
              {},
              {{102110}}}},
            {{"DNO 0, 1025 and rows beyond the table", "save dno=0, source=a", {}, {{101000}}}},
            {{"DNO 1025 on load", "load file=\"f\", dno=1025, target=a", {}, {{101000}}}},
            {{"DNO 1024 is the bundle's only", "save dno=1024, source=a", {}, {{101000}}}},
            {{"row 500", "save row=500, dno=1, source=a", {}, {{101000}}}},
            {{"a negative row on load", "load row=-1, dno=1, target=a", {}, {{101000}}}},
            {{"a record into a row and back",
              "save row=5, dno=2, source=a\n load row=5, dno=2, target=c",
              {{C, 0, 11}}}},
            {{"a row is rebuilt from scratch",
              "save row=5, dno=2, source=a\n save row=5, dno=3, source=b\n load row=5, dno=3, target=c\n"
              " load row=5, dno=2, target=c",
              {{C, 0, 22}},
              {{102110}}}},
            {{"an empty row is no save data", "load row=7, dno=1, target=c", {}, {{108030}}}},
            {{"a group of one class and kind, restored in the next frame",
              "save file=\"f\", dno=4, int2\n g1 = 0\n g2[1] = 0\n gt = \"changed\"\n load file=\"f\", "
              "dno=4\n c = 1",
              {{G1, 0, 5}, {G2, 1, 6}, {1010, 0, "changed"}, {C, 0, 1}},
              {},
              {},
              2}},
            {{"the last group selector decides",
              "save file=\"f\", dno=4, text2, int2\n g1 = 0\n gt = \"changed\"\n load file=\"f\", dno=4",
              {{G1, 0, 0}, {1010, 0, "not in the group"}},
              {},
              {},
              2}},
            {{"the save folder and its choice", "u[0] = $105\n c = $112", {{U, 0, "save\\"}, {C, 0, 0}}}},
        });
}

// Row 5 is saved and bundled into file "b", then rows 5 and 9 are written again. Loading DNO 1024
// puts the bundled rows back, so row 9 is empty again and row 5 yields DNO 2 once more.
TEST(SaveCommandScripts, BundleRestoresEveryRow) {
    runSaveCases(kDeclarations,
                 {{{"rows bundled into a file and loaded back",
                    "save row=5, dno=2, source=a\n save row=99999\n save file=\"b\"\n save row=5, dno=3, "
                    "source=b\n save row=9, dno=1, source=b\n load file=\"b\", dno=1024\n load row=5, dno=2, "
                    "target=c",
                    {{C, 0, 11}}},
                   {},
                   [](SaveRig& s) {
                       // After the bundle load, row 5 is the only row among all kMemoryRowCount
                       // rows that holds data.
                       for (std::size_t r = 0; r < save::kMemoryRowCount; ++r)
                           EXPECT_EQ(s.saves.rows()[r].empty(), r != 5) << r;
                   }}});
}

TEST(SaveCommandScripts, LayerSnapshots) {
    // The rig's layer map gets a 3 x 2 picture named "bg.2", which the first case reaches as layer
    // "bg" with layernumber 2.
    const auto prepare = [](SaveRig& s) { s.layers.layers["bg.2"] = testPicture(3, 2); };
    // A layer record loaded into a variable gives 108050. A missing layer on save, or a missing
    // parent on load, gives 101250.
    runSaveCases(
        kDeclarations,
        {
            {{"a layer saved and loaded into another",
              "save file=\"f\", dno=1, layer=\"bg\", layernumber=2\n load file=\"f\", dno=1, "
              "layer=\"copy\""},
             prepare,
             [](SaveRig& s) {
                 // The loaded layer "copy" must carry the same pixels and width as the saved
                 // picture.
                 ASSERT_TRUE(s.layers.layers.count("copy"));
                 EXPECT_EQ(s.layers.layers["copy"].pixels, testPicture(3, 2).pixels);
                 EXPECT_EQ(s.layers.layers["copy"].width, 3);
             }},
            {{"a layer that does not exist", "save file=\"f\", dno=1, layer=\"none\"", {}, {{101250}}},
             prepare},
            {{"a layer record without a layer",
              "save file=\"f\", dno=1, layer=\"bg.2\"\n load file=\"f\", dno=1, target=a",
              {},
              {{108050}}},
             prepare},
            {{"a layer with no parent to be made in",
              "save file=\"f\", dno=1, layer=\"bg.2\"\n load file=\"f\", dno=1, layer=\"missing.x\"",
              {},
              {{101250}}},
             prepare},
        });
}

}  // namespace
}  // namespace qalen::test
