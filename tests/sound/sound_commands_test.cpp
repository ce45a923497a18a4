// The sound commands in assembled scripts against a sound service on a virtual clock: what a command queues
// and waits for, what the query reads, the errors, and deleting sets while they play.
#include <gtest/gtest.h>

#include <memory>

#include "script/assembled_script_fixture.hpp"
#include "sound/commands/sound_commands.hpp"
#include "sound_test_host.hpp"
#include "wav_builder.hpp"

namespace qalen::test {
namespace {

using sound::test::SoundRig;

// Script variables at fixed addresses: r at 1000, q of eight at 1001, t at 1002. R, Q and T name
// those addresses in each case's expectations as address, index and value.
constexpr const char* kVariables = R"(var int r @1000
var int q[8] @1001
var text t @1002
)";
// kScript pairs these declarations with a wait of 1000 frames.
constexpr AssembledScript kScript{kVariables, "    wait frames=1000\n"};
constexpr std::uint32_t R = 1000, Q = 1001, T = 1002;

// A case on a fresh sound service holding "a.wav" (300 ms of 16-bit DC 1000 at 8000 Hz), "b.wav" (8-bit DC
// +64) and "picture.bmp".
AssembledCase soundCase(AssembledCase c, std::function<void(SoundRig&)> check = {}) {
    // The rig is shared by both hooks, so the commands installed before loading and the check
    // after the frames see the same service and clock.
    auto sound = std::make_shared<SoundRig>();
    sound->host.files["a.wav"] = sound::test::pcmWav({1, 8000, 16}, sound::test::dcSegments16({1000}, 2400));
    sound->host.files["b.wav"] = sound::test::pcmWav({1, 8000, 8}, Bytes(2400, 0xC0));
    sound->host.files["picture.bmp"] = Bytes(10, 0);
    c.beforeLoading = [sound](AssembledScriptRig& rig) {
        sound::installSoundCommands(rig.machine.commands, rig.machine.services, sound->service);
    };
    c.afterFrames = [sound, check](AssembledScriptRig&) {
        if (check) check(*sound);
    };
    return c;
}

// Looks up the node under the host lock and gives its channel payload, or nullptr when no node
// exists at the path.
sound::SoundChannel* channelAt(SoundRig& s, const char* path, bool isSet = false) {
    std::lock_guard lock(s.host.lock);
    ObjectNode* node = s.service.tree().find_node(path, isSet);
    return node ? node->payloadAs<sound::SoundChannel>() : nullptr;
}

// Every query right after the sound line already sees the file loaded and playing. File "a"
// resolves to a.wav, and duration reads 300 ms.
TEST(SoundCommands, PlayLoadsAndStartsBeforeTheNextInstruction) {
    runAssembledCases(
        kScript,
        {
            soundCase({"a file named without extension plays at once",
                       "    sound path=\"bgm\", file=\"a\", play=1\n"
                       "    soundinfo path=\"bgm\", playing, result=q[0]\n"
                       "    soundinfo path=\"bgm\", format, result=q[1]\n"
                       "    soundinfo path=\"bgm\", rate, result=q[2]\n"
                       "    soundinfo path=\"bgm\", bits, result=q[3]\n"
                       "    soundinfo path=\"bgm\", duration, result=q[4]\n"
                       "    soundinfo path=\"bgm\", channels, rate, result=q[5]\n"
                       "    soundinfo path=\"bgm\", file, result=t\n",
                       {{Q, 0, 1},
                        {Q, 1, 2},
                        {Q, 2, 8000},
                        {Q, 3, 16},
                        {Q, 4, 300},
                        {Q, 5, 8000},
                        {T, 0, "a.wav"}}}),
            soundCase({"of 1..7 the first given is read alone",
                       "    sound path=\"bgm\", file=\"a\", audible=1\n"
                       "    soundinfo path=\"bgm\", hasformat, volume, result=r\n",
                       {{R, 0, 1}}}),
            soundCase({"a volume alone applies at once",
                       "    sound path=\"bgm\", file=\"a\", play=1\n"
                       "    sound path=\"bgm\", volume=128, pause=0\n"
                       "    soundinfo path=\"bgm\", volume, result=r\n",
                       {{R, 0, 128}}}),
            soundCase({"a volume with play is where the fade goes",
                       "    sound path=\"bgm\", file=\"a\", volume=128, play=1, fade=1000\n"
                       "    soundinfo path=\"bgm\", volume, result=r\n",
                       {{R, 0, 0}}},
                      [](SoundRig& s) { EXPECT_EQ(channelAt(s, "S0/bgm")->fadeTo, 128); }),
            soundCase({"start, loop start, end and passes reach the channel",
                       "    sound path=\"x\", file=\"a\", start=100, loopstart=50, end=250, passes=3, pan=0, "
                       "frequency=512, pause=0\n"
                       "    soundinfo path=\"x\", start, result=q[0]\n"
                       "    soundinfo path=\"x\", loopstart, result=q[1]\n"
                       "    soundinfo path=\"x\", end, result=q[2]\n"
                       "    soundinfo path=\"x\", looptarget, result=q[3]\n"
                       "    soundinfo path=\"x\", pan, result=q[4]\n"
                       "    soundinfo path=\"x\", frequency, result=q[5]\n",
                       {{Q, 0, 100}, {Q, 1, 50}, {Q, 2, 250}, {Q, 3, 3}, {Q, 4, 0}, {Q, 5, 512}}},
                      [](SoundRig& s) { EXPECT_EQ(channelAt(s, "S0/x")->buffer.frequency(), 12000u); }),
            soundCase({"a new file for a playing channel stops it and loads the file",
                       "    sound path=\"bgm\", file=\"a\", play=1\n"
                       "    sound path=\"bgm\", file=\"b\"\n"
                       "    soundinfo path=\"bgm\", playing, result=q[0]\n"
                       "    soundinfo path=\"bgm\", bits, result=q[1]\n",
                       {{Q, 0, 0}, {Q, 1, 8}}}),
        });
}

// The expected values overwrite the 5 and "x" set before the queries. Of loopstart and start, the
// later-read start does not win here; q[0] reads the loop start 5.
TEST(SoundCommands, QueriesReadTheChannelOrNothing) {
    runAssembledCases(kScript,
                      {
                          soundCase({"a missing node reads 0 and the empty text",
                                     "    r = 5\n    t = \"x\"\n"
                                     "    soundinfo path=\"none\", volume, result=r\n"
                                     "    soundinfo path=\"none\", file, result=t\n",
                                     {{R, 0, 0}, {T, 0, ""}}}),
                          soundCase({"beyond 7 the one read last wins, whatever the order written",
                                     "    sound path=\"bgm\", file=\"a\", start=20, loopstart=5, pause=0\n"
                                     "    soundinfo path=\"bgm\", loopstart, start, result=q[0]\n"
                                     "    soundinfo path=\"bgm\", start, result=q[1]\n",
                                     {{Q, 0, 5}, {Q, 1, 20}}}),
                          soundCase({"the position of a set is cleared",
                                     "    sound path=\"music/\", volume=100\n    r = 9\n"
                                     "    soundinfo path=\"music/\", position, result=r\n",
                                     {{R, 0, 0}}}),
                          soundCase({"levels at the play cursor, 16 and 8 bits",
                                     "    sound path=\"a\", file=\"a\", play=1\n"
                                     "    sound path=\"b\", file=\"b\", play=1\n"
                                     "    soundinfo path=\"a\", levelleft, result=q[0]\n"
                                     "    soundinfo path=\"a\", levelright, result=q[1]\n"
                                     "    soundinfo path=\"b\", levelleft, result=q[2]\n"
                                     "    soundinfo path=\"none\", levelleft, result=q[3]\n",
                                     {{Q, 0, 1000}, {Q, 1, 1000}, {Q, 2, 64}, {Q, 3, 0}}}),
                      });
}

// Bad requests expect their error codes, while a missing file leaves the channel empty. The
// following q[2] = 7 shows the script ran on.
TEST(SoundCommands, ErrorsAndThingsPassedOverQuietly) {
    runAssembledCases(
        kScript,
        {
            soundCase({"a set with a file", "    sound path=\"music/\", file=\"a\"\n", {}, {{101292}}}),
            soundCase({"an existing set with a file",
                       "    sound path=\"music/\", volume=10\n    sound path=\"music/\", file=\"a\"\n",
                       {},
                       {{101292}}}),
            soundCase(
                {"neither WAV nor Ogg", "    sound path=\"p\", file=\"picture.bmp\"\n", {}, {{100030}}}),
            soundCase({"a missing file is passed over",
                       "    sound path=\"m\", file=\"gone\", play=1\n"
                       "    soundinfo path=\"m\", hasformat, result=q[0]\n"
                       "    soundinfo path=\"m\", playing, result=q[1]\n"
                       "    q[2] = 7\n",
                       {{Q, 0, 0}, {Q, 1, 0}, {Q, 2, 7}}}),
            soundCase(
                {"a channel without file and node does nothing", "    sound path=\"n\", play=1\n", {}, {}},
                [](SoundRig& s) { EXPECT_EQ(channelAt(s, "S0/n"), nullptr); }),
        });
}

// Deleting the outer set while two channels below it play leaves neither playing nor loaded. The
// set node is gone, and the mixer keeps only the placeholder's buffer.
TEST(SoundCommands, DeletingASetStopsAndRemovesEverythingBelowIt) {
    runAssembledCases(
        kScript, {
                     soundCase({"nested sets while playing",
                                "    sound path=\"music/\", volume=200\n"
                                "    sound path=\"music/inner/\", volume=200\n"
                                "    sound path=\"music/a\", file=\"a\", play=1\n"
                                "    sound path=\"music/inner/b\", file=\"b\", play=1\n"
                                "    sound path=\"music/inner/b\", volume=3\n"
                                "    sounddelete path=\"music/\"\n"
                                "    soundinfo path=\"music/a\", playing, result=q[0]\n"
                                "    soundinfo path=\"music/inner/b\", hasformat, result=q[1]\n",
                                {{Q, 0, 0}, {Q, 1, 0}}},
                               [](SoundRig& s) {
                                   EXPECT_EQ(channelAt(s, "S0/music", true), nullptr);
                                   EXPECT_EQ(s.service.mixer().bufferCount(), 1u) << "only the placeholder's";
                                   // The wait lets any commands still queued for the deleted nodes
                                   // come round; none may reach them or raise a message box.
                                   s.sleep(100);  // the queue never reaches a freed node
                                   EXPECT_TRUE(s.host.messages.empty());
                               }),
                 });
}

}  // namespace
}  // namespace qalen::test
