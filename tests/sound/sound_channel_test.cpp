// Channels played through the sound tick on a virtual clock: passes and loops, start and end positions,
// fades, sets, focus, pause and resume, and the faults a stream must not have.
#include <gtest/gtest.h>

#include "ogg_builder.hpp"
#include "sound/channel_stream.hpp"
#include "sound/ogg_source.hpp"
#include "sound/sound_error_text.hpp"
#include "sound/sound_mappings.hpp"
#include "sound_test_host.hpp"
#include "wav_builder.hpp"

namespace qalen::sound::test {
namespace {

// Mono 16-bit at 8000 Hz is 16000 bytes a second, so 800 frames last 100 ms.
constexpr PcmFormat kMono16{1, 8000, 16};
constexpr PcmFormat kMono8{1, 8000, 8};

// 300 ms: 100 ms each of 1000, 2000 and 3000.
Bytes threeSegments() {
    // 800 frames a segment at 8000 Hz gives 100 ms each, so 2400 frames and 4800 bytes in all.
    return pcmWav(kMono16, dcSegments16({1000, 2000, 3000}, 800));
}

// Frame n holds the value n (a ramp), `frames` frames long.
Bytes ramp(std::size_t frames) {
    ByteWriter w;
    // The modulo keeps the value within the int16 range. For the 24000 frames used below it never
    // wraps, so a sample's value is its source frame index.
    for (std::size_t i = 0; i < frames; ++i) w.i16(static_cast<std::int16_t>(i % 30000));
    return pcmWav(kMono16, w.take());
}

// Each test gets a fresh SoundRig. Tests take rig.host.lock before reading a channel record that
// the tick may be changing.
class SoundChannelTest : public ::testing::Test {
  protected:
    SoundRig rig;
};

// Each case plays the 300 ms sound with its own passes, loop start and end, then lists the run
// values heard. With two passes, the three segments come twice between silences. With passes 0 and
// a loop start of 100 ms, the first pass is whole, then only 2000 and 3000 repeat. With an end of
// 200 ms, each pass stops after 1000 and 2000.
TEST_F(SoundChannelTest, PassesRepeatTheSoundThenStopTheChannel) {
    struct Case {
        const char* what;
        std::int32_t passes;
        std::int32_t loopStart;
        std::int32_t end;
        std::uint32_t playMs;
        std::vector<int> expected;  // the values heard, in order, silence as 0
        bool endsIdle;
    };
    const Case cases[] = {
        {"two passes", 2, 0, -1, 1200, {0, 1000, 2000, 3000, 1000, 2000, 3000, 0}, true},
        {"one pass", 1, 0, -1, 800, {0, 1000, 2000, 3000, 0}, true},
        {"forever from 100 ms",
         0,
         100,
         -1,
         1100,
         {0, 1000, 2000, 3000, 2000, 3000, 2000, 3000, 2000, 3000},
         false},
        {"an end beyond the sound is clamped", 1, 0, 5000, 800, {0, 1000, 2000, 3000, 0}, true},
        {"an end at 200 ms", 2, 0, 200, 800, {0, 1000, 2000, 1000, 2000, 0}, true},
        {"a loop start at the end loops from 0",
         0,
         300,
         -1,
         700,
         {0, 1000, 2000, 3000, 1000, 2000, 3000},
         false},
    };
    // Each case builds its own SoundRig rather than using the fixture's, so no channel, clock or
    // output carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundRig r;
        r.host.files["a.wav"] = threeSegments();
        ObjectNode& node = r.channel("a", "a.wav");
        r.load(node, "a.wav");
        // An end is only set when the case gives one; -1 leaves the channel's own end.
        if (c.end >= 0) r.run(node, SoundOp::SetEnd, c.end);
        r.run(node, SoundOp::SetLoopStart, c.loopStart);
        r.passes(node, c.passes);
        r.run(node, SoundOp::Play, 0);
        r.sleep(c.playMs);
        // The left output collapses into runs of equal values; only their values are compared, so
        // run lengths may vary with the tick.
        std::vector<int> heard = valuesOf(runsOf(r.left()));
        // A sound that loops on is compared as far as the case lists it.
        if (!c.endsIdle && heard.size() > c.expected.size()) heard.resize(c.expected.size());
        EXPECT_EQ(heard, c.expected);
        EXPECT_EQ(r.record(node).state == ChannelState::Idle, c.endsIdle);
    }
}

// 240 frames a segment at 8000 Hz is 30 ms, so one pass is 60 ms. The three passes take 180 ms,
// well inside the 700 ms wait.
TEST_F(SoundChannelTest, ASoundShorterThanAHalfPlaysEachOfItsPasses) {
    // 60 ms: the feeder wraps several times within one half.
    rig.host.files["s.wav"] = pcmWav(kMono16, dcSegments16({500, 1500}, 240));
    ObjectNode& node = rig.channel("s", "s.wav");
    rig.load(node, "s.wav");
    rig.passes(node, 3);
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(700);
    EXPECT_EQ(valuesOf(runsOf(rig.left())), (std::vector<int>{0, 500, 1500, 500, 1500, 500, 1500, 0}));
    std::lock_guard lock(rig.host.lock);
    EXPECT_EQ(rig.record(node).state, ChannelState::Idle);
}

// 40 frames at 8000 Hz is a 5 ms pass. The channel must still count all twelve and go idle rather
// than lose passes that end between ticks.
TEST_F(SoundChannelTest, PassesShorterThanATickAreAllCounted) {
    // 5 ms a pass: four end between two ticks.
    rig.host.files["t.wav"] = pcmWav(kMono16, dcSegments16({700}, 40));
    ObjectNode& node = rig.channel("t", "t.wav");
    rig.load(node, "t.wav");
    rig.passes(node, 12);
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(60 + 40);  // the twelve passes take 60 ms; the stop comes within a tick or two
    std::lock_guard lock(rig.host.lock);
    EXPECT_EQ(rig.record(node).state, ChannelState::Idle);
}

// No passes are set here and the channel is still expected to play on for the whole 3 s. That
// makes about 30 runs of 100 ms, so more than 20 is a loose floor.
TEST_F(SoundChannelTest, EverySegmentLastsItsTimeAcrossLoops) {
    rig.host.files["a.wav"] = threeSegments();
    ObjectNode& node = rig.channel("a", "a.wav");
    rig.load(node, "a.wav");
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(3000);
    std::vector<ValueRun> runs = runsOf(rig.left());
    ASSERT_GT(runs.size(), 20u);
    // Inner runs are 100 ms at 48 kHz, give or take the resampling edge. The first is shorter: a fade of 0 ms
    // reaches its volume at the tick after the start.
    for (std::size_t i = 2; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i].frames, 4800.0, 8.0) << i;
}

// Once a second for 20 s, the position derived from playedBytes is compared against the time
// elapsed, folded into the 300 ms length of the sound.
TEST_F(SoundChannelTest, ThePlayPositionKeepsWhatWasPlayedBeyondEachPassEnd) {
    rig.host.files["a.wav"] = threeSegments();
    ObjectNode& node = rig.channel("a", "a.wav");
    rig.load(node, "a.wav");
    rig.run(node, SoundOp::Play, 0);
    const std::uint64_t started = rig.host.virtualClock.nowMs();
    for (int second = 1; second <= 20; ++second) {
        rig.sleep(1000);
        std::lock_guard lock(rig.host.lock);
        const SoundChannel& c = rig.record(node);
        // playedBytes over bytesPerSecond, in ms. Bytes of a pass played past its end must remain
        // counted, or the position drifts a little each pass.
        const std::int64_t position = c.playedBytes * 1000 / c.bytesPerSecond;
        const std::int64_t elapsed = static_cast<std::int64_t>(rig.host.virtualClock.nowMs() - started) % 300;
        // Read at the last tick, so up to one idle tick behind; never drifting with the passes.
        const std::int64_t lag = (elapsed - position + 300) % 300;
        EXPECT_LE(lag, 25) << "after " << second << " s";
    }
}

// A start of -500 ms must come out as half a second of silence before the first segment.
TEST_F(SoundChannelTest, ANegativeStartPlaysThatMuchSilenceFirst) {
    rig.host.files["a.wav"] = threeSegments();
    ObjectNode& node = rig.channel("a", "a.wav");
    rig.load(node, "a.wav");
    rig.run(node, SoundOp::SetStart, -500);
    rig.passes(node, 1);
    // The count of samples already out before Play, so the silence is measured from the command
    // and not from the rig's start.
    const std::size_t before = rig.left().size();
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(1200);
    std::vector<int> samples = rig.left();
    std::size_t firstSound = before;
    while (firstSound < samples.size() && samples[firstSound] == 0) ++firstSound;
    // Playing began within one tick of the wait's start; then half a second of silence.
    EXPECT_NEAR(static_cast<double>(firstSound - before), 24000.0, 480.0 + 960.0);
    // The pre-play silence and the negative start's silence merge into the single leading 0 run.
    EXPECT_EQ(valuesOf(runsOf(samples)), (std::vector<int>{0, 1000, 2000, 3000, 0}));
}

// 800 bytes of 8-bit mono at 8000 Hz is one 100 ms pass.
TEST_F(SoundChannelTest, EightBitSilenceAfterTheLastPassIsTheMiddleValue) {
    Bytes samples(800, 0xC0);
    rig.host.files["b.wav"] = pcmWav(kMono8, samples);
    ObjectNode& node = rig.channel("b", "b.wav");
    rig.load(node, "b.wav");
    rig.passes(node, 1);
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(600);
    // 0xC0 is +64 of 128; the zero-filled rest of the half plays as true silence, not a full negative step.
    EXPECT_EQ(valuesOf(runsOf(rig.left())), (std::vector<int>{0, 64 * 256, 0}));
    // A zero byte taken as an unsigned 8-bit sample would be -128 * 256; no sample may go below 0.
    for (int v : rig.left()) EXPECT_GE(v, 0);
}

// An end of 0 leaves each pass with no bytes. The channel must stay silent and raise no message
// box instead of spinning on empty passes.
TEST_F(SoundChannelTest, APassWithoutBytesNeitherHangsNorPlaysAnything) {
    rig.host.files["a.wav"] = threeSegments();
    ObjectNode& node = rig.channel("a", "a.wav");
    rig.load(node, "a.wav");
    rig.run(node, SoundOp::SetEnd, 0);
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(500);
    for (int v : rig.left()) ASSERT_EQ(v, 0);
    EXPECT_TRUE(rig.host.messages.empty());
}

TEST_F(SoundChannelTest, AStopFadeFallsSteadilyAndEndsTheChannelOnTime) {
    // 16000 frames at 8000 Hz is 2 s, longer than the 100 ms before the stop plus the 1000 ms
    // fade, so the fade and not the file's end ends the channel.
    rig.host.files["long.wav"] = pcmWav(kMono16, dcSegments16({8000}, 16000));
    ObjectNode& node = rig.channel("c", "long.wav");
    rig.load(node, "long.wav");
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(100);
    const std::size_t stopAt = rig.left().size();
    rig.run(node, SoundOp::StopWithFade, 1000);
    // The fade began at the tick that handled the stop, which the wait has just seen.
    const std::uint64_t stopTime = rig.host.virtualClock.nowMs();
    std::uint64_t idleAt = 0;
    // Polls 1 ms at a time, up to 1.5 s, so idleAt is the first observed time the record shows
    // Idle.
    for (int ms = 0; ms < 1500 && !idleAt; ++ms) {
        rig.sleep(1);
        std::lock_guard lock(rig.host.lock);
        if (rig.record(node).state == ChannelState::Idle) idleAt = rig.host.virtualClock.nowMs();
    }
    EXPECT_GE(idleAt - stopTime, 1000u);
    EXPECT_LE(idleAt - stopTime, 1000u + 20u) << "at the first tick after the fade's time";
    std::vector<int> samples = rig.left();
    // From the stop on, every sample is no larger than the one before, so the DC 8000 only falls
    // through the fade and never steps back up.
    for (std::size_t i = stopAt + 1; i < samples.size(); ++i) ASSERT_LE(samples[i], samples[i - 1]) << i;
    EXPECT_EQ(samples.back(), 0);
}

// A Play 300 ms into a 1000 ms stop fade must restart from the top and fade back toward the volume
// of 200 set before the stop.
TEST_F(SoundChannelTest, PlayDuringAStopFadeRestartsAndFadesBackIn) {
    rig.host.files["long.wav"] = pcmWav(kMono16, dcSegments16({8000}, 16000));
    ObjectNode& node = rig.channel("c", "long.wav");
    rig.load(node, "long.wav");
    rig.run(node, SoundOp::SetVolume, 200);
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(200);
    rig.run(node, SoundOp::StopWithFade, 1000);
    rig.sleep(300);
    rig.run(node, SoundOp::Play, 100);
    std::lock_guard lock(rig.host.lock);
    SoundChannel& c = rig.record(node);
    EXPECT_EQ(c.state, ChannelState::Fading);
    EXPECT_EQ(c.fadeTo, 200) << "back to the volume the stop began from";
    // The bound is 2 * 16000 * 25 / 1000 = 800 bytes, which is 50 ms at 16000 bytes a second. That
    // is far less than the 500 ms already played, so the cursor went back to the start.
    EXPECT_LE(c.playedBytes, 2 * 16000 * 25 / 1000) << "from the beginning";
}

TEST_F(SoundChannelTest, ASetScalesTheVolumeOfEveryChannelBelowIt) {
    rig.host.files["a.wav"] = threeSegments();
    ObjectNode* set = nullptr;
    {
        std::lock_guard lock(rig.host.lock);
        // The true argument makes S0/bgm a set node. channelOf gives it a channel record so it can
        // take a volume; the channel created as "bgm/a" then sits below it.
        set = rig.service.tree().create_node("S0/bgm", true, 0);
        channelOf(*set);
    }
    ObjectNode& node = rig.channel("bgm/a", "a.wav");
    rig.load(node, "a.wav");
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(40);
    rig.run(*set, SoundOp::SetVolume, 128);
    std::lock_guard lock(rig.host.lock);
    // -1204 is what volumeToCentibels gives for 128, so the set's volume reaches the child's
    // buffer.
    EXPECT_EQ(rig.record(node).buffer.volume(), -1204);
    EXPECT_EQ(SoundSystem::effectiveVolume(node), 128);
    // With audible at 0, the effective volume is 0 whatever the set's volume.
    rig.record(node).audible = 0;
    EXPECT_EQ(SoundSystem::effectiveVolume(node), 0);
}

TEST_F(SoundChannelTest, AnInaudibleChannelIsNotResumedWhenTheWindowComesBack) {
    rig.host.files["a.wav"] = threeSegments();
    // With background off, the inactive window below pauses both buffers.
    rig.host.background = false;
    ObjectNode& heard = rig.channel("heard", "a.wav");
    ObjectNode& muted = rig.channel("muted", "a.wav");
    for (ObjectNode* n : {&heard, &muted}) {
        rig.load(*n, "a.wav");
        rig.run(*n, SoundOp::Play, 0);
    }
    {
        std::lock_guard lock(rig.host.lock);
        rig.record(muted).audible = 0;
    }
    // Clearing active stands for the window losing focus; the next ticks within 50 ms pause every
    // buffer.
    rig.host.active = false;
    rig.sleep(50);
    {
        std::lock_guard lock(rig.host.lock);
        EXPECT_TRUE(rig.record(heard).bufferPaused);
        EXPECT_TRUE(rig.record(muted).bufferPaused);
    }
    rig.host.active = true;
    rig.sleep(50);
    std::lock_guard lock(rig.host.lock);
    EXPECT_FALSE(rig.record(heard).bufferPaused);
    // The muted channel stays paused on return while the heard one resumes and keeps its Playing
    // state.
    EXPECT_TRUE(rig.record(muted).bufferPaused);
    EXPECT_EQ(rig.record(heard).state, ChannelState::Playing);
}

// The ramp makes each heard value a source frame index. This shows where the cursor was at the
// pause and where output restarts on resume.
TEST_F(SoundChannelTest, ResumePlaysOnFromWhereThePauseCaughtTheCursor) {
    rig.host.files["ramp.wav"] = ramp(24000);
    ObjectNode& node = rig.channel("r", "ramp.wav");
    rig.load(node, "ramp.wav");
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(700);
    rig.run(node, SoundOp::Pause, 1);
    std::vector<int> atPause = rig.left();
    std::size_t last = atPause.size();
    while (last > 0 && atPause[last - 1] == 0) --last;
    const int lastHeard = atPause[last - 1];
    rig.sleep(400);
    // A Pause with 0 resumes; with 1 it pauses.
    rig.run(node, SoundOp::Pause, 0);
    rig.sleep(300);
    std::vector<int> after = rig.left();
    std::size_t first = atPause.size();
    while (first < after.size() && after[first] == 0) ++first;
    ASSERT_LT(first, after.size());
    // Within a tick and a render quantum of where the cursor was (8000 frames per second at the source).
    EXPECT_NEAR(after[first], lastHeard, 8000 * 30 / 1000);
}

TEST_F(SoundChannelTest, APauseAfterTheFeederWrappedLosesNoPass) {
    rig.host.files["a.wav"] = threeSegments();
    ObjectNode& node = rig.channel("a", "a.wav");
    rig.load(node, "a.wav");
    rig.passes(node, 2);
    rig.run(node, SoundOp::Play, 0);
    // At 230 ms the output is in the 3000 segment, while the feeder has already written past the
    // first pass's end.
    rig.sleep(230);  // the feeder is half a second ahead: it has wrapped into the second pass
    {
        std::lock_guard lock(rig.host.lock);
        // A nonzero passEnd shows the feeder has recorded where the first pass ends inside the
        // buffer.
        ASSERT_NE(rig.record(node).passEnd, 0);
    }
    rig.run(node, SoundOp::Pause, 1);
    rig.sleep(100);
    rig.run(node, SoundOp::Pause, 0);
    rig.sleep(1000);
    // The pause inserts silence inside the 3000 segment, which then finishes. The second pass
    // still plays in full and the channel then goes silent, so the wrap stays counted across the
    // pause.
    EXPECT_EQ(valuesOf(runsOf(rig.left())),
              (std::vector<int>{0, 1000, 2000, 3000, 0, 3000, 1000, 2000, 3000, 0}));
    std::lock_guard lock(rig.host.lock);
    EXPECT_EQ(rig.record(node).state, ChannelState::Idle);
}

TEST_F(SoundChannelTest, APlainPlayAfterTheLastPassPlaysOnceMoreAndEnds) {
    rig.host.files["a.wav"] = threeSegments();
    ObjectNode& node = rig.channel("a", "a.wav");
    rig.load(node, "a.wav");
    rig.passes(node, 1);
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(800);
    // Play again after the one pass has ended; the channel must run one more pass and go idle.
    rig.run(node, SoundOp::Play, 0);
    rig.sleep(800);
    std::lock_guard lock(rig.host.lock);
    EXPECT_EQ(rig.record(node).state, ChannelState::Idle) << "not silence played forever";
}

TEST_F(SoundChannelTest, ThePlaceholderLoopsBuiltInSilenceWithoutAnyLookup) {
    // No channel is made here; the wait lets the tick start the S0/ROOT placeholder on its own.
    rig.sleep(200);
    std::lock_guard lock(rig.host.lock);
    ObjectNode* root = rig.service.tree().find_node("S0/ROOT", false);
    ASSERT_NE(root, nullptr);
    const SoundChannel& c = channelOf(*root);
    EXPECT_EQ(c.state, ChannelState::Playing);
    EXPECT_EQ(c.volume, 2);
    EXPECT_EQ(c.bufferSize, 8000);
    EXPECT_EQ(c.duration, 500);
    // No file was loaded through the host, so the placeholder's silence is built in.
    EXPECT_EQ(rig.host.loads, 0);
}

TEST_F(SoundChannelTest, ASourceErrorShowsItsBoxOnceAndEndsTheEngine) {
    // A RIFF header whose form type reads WAVX instead of WAVE, so the source cannot be parsed.
    rig.host.files["bad.wav"] = Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'X'};
    ObjectNode& node = rig.channel("bad", "bad.wav");
    rig.load(node, "bad.wav");
    // Only a load, no play; 100 ms lets the tick handle it and report.
    rig.sleep(100);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    // Exactly one message box, prefixed "DEBUG Message|" and carrying the code's text, and the
    // host is told to quit.
    EXPECT_EQ(rig.host.messages[0], std::string("DEBUG Message|") + soundErrorText(-10050));
    EXPECT_TRUE(rig.host.quit);
}

// The halves an Ogg channel feeds as its cursor moves (every fill reopening the stream) put the same bytes
// into the buffer as one continuous decode, then silence.
TEST(SoundChannelStream, OggHalvesFedAsTheCursorMovesEqualOneContinuousDecode) {
    FakeSoundHost host;
    // Two channels at 22050 Hz for 2.5 s.
    host.files["m.ogg"] = encodeOgg(2, 22050, 2.5);
    Mixer mixer;
    SoundChannel c;
    c.fileName = "m.ogg";
    c.format = SoundFormat::Ogg;
    ASSERT_EQ(loadSource(c, host, mixer, false), 0);
    // One feeder loop, so after the stream's end the halves are filled with silence.
    c.feederLoops = 1;
    ASSERT_EQ(startStream(c), 0);

    Bytes continuous(1 << 20);
    OggStream stream;
    ASSERT_EQ(stream.openAt(host.files["m.ogg"], 0), SoundError::None);
    std::size_t decoded = 0;
    // Decodes the whole file in one stream into a 1 MiB buffer until a read returns no bytes; that
    // is the reference.
    for (OggRead r; (r = stream.read(continuous.data() + decoded, continuous.size() - decoded)).bytes > 0;)
        decoded += r.bytes;
    continuous.resize(decoded);

    const std::size_t half = static_cast<std::size_t>(c.bufferSize / 2);
    // Copies half the ring starting at offset from a snapshot of the buffer's contents.
    auto halfAt = [&](std::size_t offset) {
        const Bytes ring = *c.buffer.contents();
        return Bytes(ring.begin() + static_cast<std::ptrdiff_t>(offset),
                     ring.begin() + static_cast<std::ptrdiff_t>(offset + half));
    };
    // Starting the stream has already filled the first half.
    Bytes fed = halfAt(0);
    std::vector<float> out(2 * 480);
    // Runs until one half beyond the decoded length has been collected, so at least one
    // all-silence half is checked.
    while (fed.size() < continuous.size() + half) {
        // Each mix of 480 frames moves the play cursor. refillStream writes the next half only
        // once the cursor has left it, which shows as a change of nextHalf.
        mixer.mix(out.data(), 480);
        const std::uint8_t before = c.nextHalf;
        ASSERT_EQ(refillStream(c), 0);
        if (c.nextHalf != before) {
            // writeOffset is taken as where that fill began, so the half just written is appended
            // in feed order.
            const Bytes next = halfAt(static_cast<std::size_t>(c.writeOffset));
            fed.insert(fed.end(), next.begin(), next.end());
        }
    }
    ASSERT_TRUE(std::equal(continuous.begin(), continuous.end(), fed.begin()));
    EXPECT_TRUE(std::all_of(fed.begin() + static_cast<std::ptrdiff_t>(continuous.size()), fed.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

TEST(SoundErrorText, EachCodeShowsItsTextWithTheNumberWithoutSign) {
    const std::pair<int, std::string> cases[] = {
        {-1, "エラー番号：1\n\nサウンドバッファがありませんでした。"},
        {-440, "エラー番号：440\n\nサウンド再生エラーです。"},
        {-1020, "エラー番号：1020\n\nファイルが開けませんでした。"},
        {-1045, "複数曲連結OGGには対応していません。"},
        {-1120, "エラー番号：1120\n\nDirectSoundバッファ作成エラーです。"},
        {-3020, "エラー番号：3020\n\noggファイルをシークできませんでした。"},
        {-90002, "エラー番号：90002\n\noggデコードエラーです。"},
    };
    // Each text carries the code without its minus sign, except the -1045 text, which has no
    // number line.
    for (const auto& [code, text] : cases) EXPECT_EQ(soundErrorText(code), text) << code;
    EXPECT_EQ(
        soundErrorText(-10080).rfind("エラー番号：10080\n\nサウンド関係で内部エラーが発生しました。", 0), 0u);
}

TEST(SoundQueue, AFullRingRefusesRatherThanOverwrites) {
    SoundQueue queue;
    ObjectNode* fake = reinterpret_cast<ObjectNode*>(0x10);
    // One slot is kept empty, so kQueueEntries - 1 pushes succeed, returning tickets 0, 1, 2 in
    // turn.
    for (std::size_t i = 0; i < kQueueEntries - 1; ++i)
        ASSERT_EQ(queue.push(fake, SoundOp::None, 0), static_cast<std::int64_t>(i));
    // The next push is refused with -1 instead of overwriting the oldest entry.
    EXPECT_EQ(queue.push(fake, SoundOp::None, 0), -1);
    int handled = 0;
    // The handler returns 1 for the first nine entries and 0 for the tenth. Tickets 0 to 8 are
    // done, and ticket 9 stays at the head for the next process.
    EXPECT_EQ(queue.process([&](const QueuedOp&) { return ++handled < 10 ? 1 : 0; }), 0);
    EXPECT_EQ(handled, 10);
    EXPECT_TRUE(queue.handled(8));
    EXPECT_FALSE(queue.handled(9)) << "a retried entry stays at the head";
    // A predicate true for every node marks all remaining entries forgotten.
    queue.forgetNodes([](const ObjectNode*) { return true; });
    // The handler returning -5 is never reached, since forgotten entries are dropped without
    // calling it.
    EXPECT_EQ(queue.process([&](const QueuedOp&) { return -5; }), 0) << "forgotten entries are skipped";
    EXPECT_TRUE(queue.empty());
}

TEST(SoundQueue, AnOverrunIsToldOnceAndTheCommandWaitsForRoom) {
    SoundRig rig(false);
    // The sound thread is not started here, so nothing drains the queue.
    ASSERT_TRUE(rig.service.initSound(SoundSetting::Optional));
    ObjectNode* s0 = rig.service.tree().find_node("S0", true);
    ObjectNode* node = rig.service.tree().create_node("S0/x", false, 0);
    channelOf(*node);
    // No tick runs: the ring fills up.
    for (std::size_t i = 0; i < kQueueEntries - 1; ++i)
        ASSERT_GE(rig.service.enqueue(node, SoundOp::None, 0), 0);
    // Bounds the wait for room to 50 ms of virtual time.
    rig.host.waitLimitMs = rig.host.virtualClock.nowMs() + 50;
    // A full ring makes enqueue wait, then return -1 when the limit passes.
    EXPECT_EQ(rig.service.enqueue(node, SoundOp::None, 0), -1) << "the wait gives up when the engine ends";
    EXPECT_EQ(rig.errors.codes(), std::vector<int>{110200});
    // The overrun is reported once as code 110200, with stop false.
    EXPECT_FALSE(rig.errors.reports[0].stop);
    // Once the tick runs again the command gets its room; nothing waiting was lost or told twice.
    ASSERT_TRUE(rig.service.startSoundThread());
    rig.host.waitLimitMs = rig.host.virtualClock.nowMs() + 1000;
    const std::int64_t ticket = rig.service.enqueue(node, SoundOp::SetVolume, 17);
    ASSERT_GE(ticket, 0);
    rig.service.waitHandled(ticket);
    EXPECT_EQ(rig.record(*node).volume, 17);
    EXPECT_EQ(rig.errors.codes(), std::vector<int>{110200});
    (void)s0;
}

TEST(SoundQueue, NamesAreKeptWhole) {
    SoundQueue queue;
    ObjectNode* fake = reinterpret_cast<ObjectNode*>(0x10);
    // 260 characters long, so the name has to travel whole through the queue entry.
    const std::string name(260, 'n');
    queue.push(fake, SoundOp::Load, 0, name);
    std::string seen;
    queue.process([&](const QueuedOp& e) {
        seen = e.nameText();
        return 1;
    });
    EXPECT_EQ(seen, name);
}

}  // namespace
}  // namespace qalen::sound::test
