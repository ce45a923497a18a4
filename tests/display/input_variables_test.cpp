// The input system variables: key counters, press counts and input numbers through the key map, the joystick
// element forms, the sign rule of counter writes, and elements outside every range.
#include "display/input_variables.hpp"

#include <gtest/gtest.h>

#include "base/show_message.hpp"
#include "core/engine.hpp"
#include "display/dropped_files.hpp"
#include "display/key_counters.hpp"
#include "support/recording_message_sink.hpp"
#include "support/test_platform.hpp"

namespace qalen {
namespace {

class InputVariables : public ::testing::Test {
  protected:
    test::TestPlatform platform;
    testing::RecordingMessageSink sink;
    Engine engine{platform, sink, EngineOptions{}};
    SystemVariables table;
    std::array<std::uint8_t, 256> keyMap{};

    void SetUp() override {
        keyMap[0] = 1;     // key number 0: the left mouse button
        keyMap[5] = 0x41;  // key number 5: A
        keyMap[128] = 0x42;
        display::defineInputVariables(table, engine.display(), keyMap);
    }
    display::InputState& input() { return engine.display().state().input; }
    // Holds (or releases) an input for one frame of the state machine.
    void pass(int index, bool down) {
        input().keyStates[static_cast<std::size_t>(index)] = down ? 0x80 : 0;
        display::advanceInput(input(), index);
    }
    std::int64_t read(std::uint32_t number, std::int64_t element = 0) {
        return table.readInteger(number, element);
    }
    void write(std::uint32_t number, std::int64_t element, std::int64_t value) {
        const auto* writer = table.integerWriter(number, AssignOperator::Set);
        ASSERT_NE(writer, nullptr) << number;
        (*writer)(element, value);
    }
};

TEST_F(InputVariables, ReadsThroughTheKeyMapAndTheJoystickForms) {
    pass(1, true);
    pass(1, true);
    pass(0x41, true);
    input().counter[388 + 36 + 3] = 9;
    input().pressCount[384 + 36 * 2 + 1] = 4;
    struct Case {
        std::uint32_t number;
        std::int64_t element;
        std::int64_t value;
    };
    const Case cases[] = {
        {147, 0, 2},                                                 // key number 0 maps to the left button
        {152, 0, 1},                                                 // key number 5: A
        {144, 0x41, 1},                                              // by input number
        {144, 0, 0},    {144, -3, 0},  {144, 1024, 0}, {281, 0, 1},  // press counts
        {409, 0, 0},                                                 // key number 128 reads 0
        {280, 35, 9},                                                // joystick 1, button 3
        {411, 2, 4},                                                 // joystick 2, down
        {276, 16, 0},   {280, 512, 0}, {280, -1, 0},                 // outside the joysticks
        {547, 35, 427}, {543, 1, 420}, {547, 600, 0},  {415, 0, 1}, {420, 0, 0x41}, {143, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.number, c.element), c.value) << c.number << "[" << c.element << "]";
}

TEST_F(InputVariables, CounterWritesKeepTheSignOfThePhase) {
    pass(0x41, true);  // down
    struct Case {
        std::int64_t value, stored;
    };
    for (const Case& c : {Case{-5, 0}, Case{7, 7}, Case{0, 0}}) {
        write(152, 0, c.value);
        EXPECT_EQ(read(152), c.stored) << c.value;
    }
    pass(0x41, true);  // writing 0 to a held key: the next frame reads 1 again
    EXPECT_EQ(read(152), 1);
    pass(0x41, false);
    write(152, 0, 3);  // up: a positive value is refused
    EXPECT_EQ(read(152), 0);
    pass(0x41, false);
    EXPECT_EQ(read(152), -1);
    write(409, 0, 12);  // 409 writes key number 128's press count but reads 0
    EXPECT_EQ(input().pressCount[0x42], 12);
    EXPECT_EQ(read(409), 0);
    write(144, 2000, 5);  // outside: ignored
    write(280, -1, 5);
}

TEST_F(InputVariables, WindowEventsAndCursorPositions) {
    input().closeRequested = 1;
    input().maximizeRequested = 1;
    engine.display().state().windows[0].cursorX = 33;
    engine.display().state().windows[2].cursorY = 44;
    EXPECT_EQ(read(119), 1);
    EXPECT_EQ(read(117), 1);
    write(119, 0, 0x100);  // the low byte
    EXPECT_EQ(read(119), 0);
    EXPECT_EQ(read(133), 33);
    EXPECT_EQ(read(134), 33);
    EXPECT_EQ(read(141), 44);
}

TEST(DroppedFiles, NamesAreCp932AndCutOnACharacterBoundary) {
    const std::string longName =
        "/" + std::string(518, 'a') + "あい";  // 519 bytes, then two 2-byte characters
    const std::vector<std::string> names =
        display::droppedFileNames({"/tmp/画像.png", "/tmp/folder/", longName, "/tmp/\xF0\x9F\x98\x80.txt"});
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], builtInText("/tmp/画像.png"));
    EXPECT_EQ(names[1], "/tmp/folder/");
    EXPECT_EQ(names[2].size(), 519u);   // the first double-byte character would end at 521
    EXPECT_EQ(names[3], "/tmp/?.txt");  // no CP932 spelling
    EXPECT_EQ(display::droppedFileNames(std::vector<std::string>(70000, "x")).size(), 65536u);
}

TEST_F(InputVariables, DroppedNamesPastTheListReadEmpty) {
    input().droppedFiles = {"a", "b"};
    input().droppedCount = 2;
    std::string name;
    table.readText(14, 1, name);
    EXPECT_EQ(name, "b");
    write(15, 0, 5);  // a script may raise the count; there are still two names
    table.readText(14, 4, name);
    EXPECT_EQ(name, "");
    table.readText(14, -1, name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(read(15), 5);
}

}  // namespace
}  // namespace qalen
