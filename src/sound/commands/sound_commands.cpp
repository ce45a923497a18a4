/*
 * Carries out the three sound commands on channel nodes of the sound tree. Each handler prepares
 * its arguments, turns the path argument into a normalised path with parse_layer_path, and finds
 * the node under engineLock. The play command changes the channel mostly by queuing SoundOp steps
 * on the SoundService. It writes only a few fields directly under the lock, and waits on the
 * service where a later step needs an earlier one handled. The query command reads channel fields
 * under the lock into one result variable, and installSoundCommands puts the handlers into the
 * command table at their ids.
 */
#include "sound/commands/sound_commands.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include "base/error_codes.hpp"
#include "objects/object_path.hpp"
#include "script/arguments.hpp"
#include "script/command_rows.hpp"
#include "script/result_store.hpp"
#include "script/script_machine.hpp"

namespace qalen::sound {

namespace {

constexpr std::uint8_t kSoundCommandId = 89;
constexpr std::uint8_t kSoundDeleteCommandId = 90;
constexpr std::uint8_t kSoundQueryCommandId = 91;
constexpr std::string_view kSoundBase = "S0";

namespace arg {
inline constexpr std::uint8_t kPath = argumentId("sound", "path");
inline constexpr std::uint8_t kAudible = argumentId("sound", "audible");
inline constexpr std::uint8_t kFile = argumentId("sound", "file");
inline constexpr std::uint8_t kPlay = argumentId("sound", "play");
inline constexpr std::uint8_t kPause = argumentId("sound", "pause");
inline constexpr std::uint8_t kFade = argumentId("sound", "fade");
inline constexpr std::uint8_t kStart = argumentId("sound", "start");
inline constexpr std::uint8_t kLoopStart = argumentId("sound", "loopstart");
inline constexpr std::uint8_t kEnd = argumentId("sound", "end");
inline constexpr std::uint8_t kPasses = argumentId("sound", "passes");
inline constexpr std::uint8_t kVolume = argumentId("sound", "volume");
inline constexpr std::uint8_t kPan = argumentId("sound", "pan");
inline constexpr std::uint8_t kFrequency = argumentId("sound", "frequency");
inline constexpr std::uint8_t kArg13 = argumentId("sound", "arg13");
inline constexpr std::uint8_t kQueryResult = argumentId("soundinfo", "result");
// The query flags are reached as kQueryFirst plus an offset, so flag n of 1..22 is argument
// kQueryFirst + n - 1.
inline constexpr std::uint8_t kQueryFirst = argumentId("soundinfo", "hasformat");
}  // namespace arg

// A numeric argument as the 32-bit value the commands work with.
std::optional<std::int32_t> int32Arg(const ArgumentSlots& args, std::uint8_t id) {
    // A value outside the 32-bit range is narrowed by the cast rather than rejected; an absent
    // argument stays nullopt.
    const std::optional<std::int64_t> value = args.integerOf(id);
    return value ? std::optional<std::int32_t>(static_cast<std::int32_t>(*value)) : std::nullopt;
}

// isSet is true when the parsed path names a set rather than a single channel.
struct SoundPath {
    std::string path;
    bool isSet = false;
};

// The normalised path of argument 0 below "S0"; empty after a reported error.
std::optional<SoundPath> soundPath(ScriptMachine& m) {
    // A missing path argument is parsed as an empty name rather than failing here.
    const int position = m.args.position(arg::kPath);
    const std::string_view name = position ? m.args.text(position) : std::string_view();
    SoundPath result;
    const PathKind kind = parse_layer_path(result.path, name, kSoundBase, false, m.errors);
    if (kind == PathKind::Invalid) return std::nullopt;
    result.isSet = kind == PathKind::Set;
    return result;
}

// The node for the sound command, made when missing; null when the command has nothing to do (or reported an
// error, then `failed`).
ObjectNode* soundCommandNode(ScriptMachine& m, SoundService& sound, const SoundPath& path, bool hasFile,
                             bool& failed) {
    // The lock is held through the lookup, the check and the creation, so the tree cannot change
    // between finding and making the node.
    std::lock_guard lock(sound.host().engineLock());
    ObjectNode* node = sound.tree().find_node(path.path, path.isSet);
    // A set never plays a file of its own, whether it exists already or is about to be made.
    if (path.isSet && hasFile) {
        m.errors.report(error_code::kSoundSetPlay, {m.currentCommandName()}, true);
        failed = true;
        return nullptr;
    }
    if (node) return node;
    // A missing set is made even without a file; a missing single channel is made only when a file
    // is given.
    if (!path.isSet && !hasFile) return nullptr;
    node = sound.tree().create_node(path.path, path.isSet, 0);
    if (!node) {
        failed = true;
        return nullptr;
    }
    channelOf(*node);
    return node;
}

// Step 2 of the sound command: a new file for the channel. 0 done or nothing found, -1 after an error.
int giveFile(ScriptMachine& m, SoundService& sound, ObjectNode& node, std::string_view requested) {
    // The busy check is made under the lock, but the stop is queued and awaited after the lock is
    // released, so the wait does not hold engineLock.
    bool busy = false;
    {
        std::lock_guard lock(sound.host().engineLock());
        busy = channelOf(node).state != ChannelState::Idle;
    }
    if (busy) {
        // Any state other than Idle is stopped at once, and the new file is resolved only after
        // the channel is idle.
        sound.enqueue(&node, SoundOp::StopNow, 0);
        sound.waitIdle(node);
    }
    const ResolvedSound resolved = sound.host().resolveSound(requested);
    // A negative status is an error; a positive one returns 1, which commandSound takes as leaving
    // the rest of the command undone.
    if (resolved.status < 0) return -1;
    if (resolved.status > 0) return 1;
    if (resolved.format == SoundFormat::None) {
        m.errors.report(error_code::kUnusableFileKind, {m.currentCommandName(), resolved.name}, true);
        return -1;
    }
    {
        std::lock_guard lock(sound.host().engineLock());
        // The format must be in place before Load is queued, since preparing the source chooses
        // the Ogg or WAV path from it.
        channelOf(node).format = resolved.format;
    }
    // The command waits until Load is handled before any later step of the command is queued.
    sound.waitHandled(sound.enqueue(&node, SoundOp::Load, 0, resolved.name));
    return 0;
}

int commandSound(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    SoundService& sound = m.services.get<SoundService>();
    // With sound off the command does nothing and reports no error.
    if (!sound.soundOn()) return 0;
    const ArgumentSlots& args = m.args;
    const std::optional<SoundPath> path = soundPath(m);
    if (!path) return -1;
    const int filePosition = args.position(arg::kFile);
    bool failed = false;
    ObjectNode* node = soundCommandNode(m, sound, *path, filePosition != 0, failed);
    // No node and no failure means nothing to do, which returns 0.
    if (!node) return failed ? -1 : 0;

    if (filePosition) {
        const int given = giveFile(m, sound, *node, args.text(filePosition));
        if (given < 0) return -1;
        // A missing file is passed over without a word, and so is the rest of the command.
        if (given > 0) return 0;
    }
    // audible is stored directly, then the channel's stored volume is queued unchanged as
    // SetVolume; the volume is read under the same lock as the write.
    if (const auto audible = int32Arg(args, arg::kAudible)) {
        std::int32_t volume = 0;
        {
            std::lock_guard lock(sound.host().engineLock());
            SoundChannel& c = channelOf(*node);
            c.audible = static_cast<std::uint8_t>(*audible);
            volume = c.volume;
        }
        sound.enqueue(node, SoundOp::SetVolume, volume);
    }
    if (const auto v = int32Arg(args, arg::kStart)) sound.enqueue(node, SoundOp::SetStart, *v);
    if (const auto v = int32Arg(args, arg::kLoopStart)) sound.enqueue(node, SoundOp::SetLoopStart, *v);
    if (const auto v = int32Arg(args, arg::kEnd)) sound.enqueue(node, SoundOp::SetEnd, *v);
    // loopTarget, which the pass counting reads, is written at once under the lock; the feeder's
    // count goes through the queue as SetFeederLoops with the same value.
    if (const auto v = int32Arg(args, arg::kPasses)) {
        {
            std::lock_guard lock(sound.host().engineLock());
            channelOf(*node).loopTarget = *v;
        }
        sound.enqueue(node, SoundOp::SetFeederLoops, *v);
    }
    if (const auto v = int32Arg(args, arg::kPan)) sound.enqueue(node, SoundOp::SetPan, *v);
    if (const auto v = int32Arg(args, arg::kFrequency)) sound.enqueue(node, SoundOp::SetFrequency, *v);
    if (const auto v = int32Arg(args, arg::kArg13)) sound.enqueue(node, SoundOp::None, *v);

    const std::optional<std::int32_t> play = int32Arg(args, arg::kPlay);
    // With a play, the volume is where the fade goes; alone, it applies at once.
    if (const auto v = int32Arg(args, arg::kVolume))
        sound.enqueue(node, play ? SoundOp::SetFadeTarget : SoundOp::SetVolume, *v);
    // A missing fade counts as 0. Play 1 waits until it is handled; any other value queues a stop
    // with the fade and returns without waiting.
    if (play) {
        const std::int32_t fade = int32Arg(args, arg::kFade).value_or(0);
        if (*play == 1)
            sound.waitHandled(sound.enqueue(node, SoundOp::Play, fade));
        else
            sound.enqueue(node, SoundOp::StopWithFade, fade);
    }
    // Pause 1 pauses and any other given value is sent as 0; the command waits for it to be
    // handled.
    if (const auto v = int32Arg(args, arg::kPause))
        sound.waitHandled(sound.enqueue(node, SoundOp::Pause, *v == 1 ? 1 : 0));
    return 0;
}

int commandSoundDelete(ScriptMachine& m) {
    // Unlike commandSound, this runs even with sound off.
    if (prepareArguments(m) != 0) return -1;
    SoundService& sound = m.services.get<SoundService>();
    const std::optional<SoundPath> path = soundPath(m);
    if (!path) return -1;
    ObjectNode* node = nullptr;
    {
        std::lock_guard lock(sound.host().engineLock());
        node = sound.tree().find_node(path->path, path->isSet);
    }
    // The lock covers only the lookup; deleteNode is called after it is released, and a path with
    // no node is no error.
    if (node) sound.deleteNode(*node);
    return 0;
}

// The magnitude of one side of the frame at the play cursor; -1 without a buffer.
std::int64_t levelAt(const SoundChannel& c, bool right) {
    if (!c.buffer) return -1;
    const std::optional<FrameSample> frame = c.buffer.frameAtPlayCursor();
    // A buffer with no frame at the cursor also gives -1.
    if (!frame) return -1;
    // The magnitude drops the sample's sign, so a negative peak reads as positive.
    return std::abs(right ? frame->right : frame->left);
}

// Stores what query position `which` reads. False after a reported error.
bool storeQueried(ScriptMachine& m, const VariableRef& target, const SoundChannel& c, int which) {
    Variables& vars = m.variables;
    // Each numeric case stores through storeIntegerResult, and its success decides the return.
    auto number = [&](std::int64_t v) { return storeIntegerResult(vars, target, v); };
    switch (which) {
        case 1:
            return number(c.format != SoundFormat::None ? 1 : 0);
        case 2:
            return number(c.audible);
        case 3:
            return number(c.isPlayingState() ? 1 : 0);
        case 4:
            return number(c.paused);
        case 5:
            return number(c.volume);
        case 6:
            return number(c.pan);
        case 7:
            return number(c.frequency);
        case 8:
            return storeTextResult(vars, target, c.fileName);
        case 9:
            return number(static_cast<std::int64_t>(c.format));
        case 10:
            return number(c.startPosition);
        case 11:
            return number(c.loopStart);
        case 12:
            return number(c.endPosition);
        case 13:
            return number(c.loopTarget);
        case 14:
            return number(c.passesPlayed);
        case 15:
            // Played time in ms is playedBytes * 1000 / bytesPerSecond: 88200 bytes at 176400
            // bytes per second gives 500. With no byte rate the result is cleared instead of
            // dividing by zero.
            if (c.bytesPerSecond <= 0) return clearResult(vars, target);
            return number(c.playedBytes * 1000 / c.bytesPerSecond);
        case 16:
            return number(c.duration);
        case 17:
            return number(c.pcmFormat.channels);
        case 18:
            return number(c.pcmFormat.bitsPerSample);
        case 19:
            return number(c.pcmFormat.samplesPerSecond);
        case 20:
            return number(levelAt(c, false));
        case 21:
            return number(levelAt(c, true));
        case 22:
            return number(static_cast<std::int64_t>(c.encoding));
        // An unknown position stores nothing and counts as success.
        default:
            return true;
    }
}

int commandSoundQuery(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    SoundService& sound = m.services.get<SoundService>();
    const ArgumentSlots& args = m.args;
    const int targetPosition = args.position(arg::kQueryResult);
    // No result variable means nothing to store; the command ends without error.
    if (!targetPosition) return 0;
    const VariableRef target = args.report(targetPosition);
    const std::optional<SoundPath> path = soundPath(m);
    if (!path) return -1;
    // The lock stays held until return, so every field comes from one state of the channel.
    std::lock_guard lock(sound.host().engineLock());
    const ObjectNode* node = sound.tree().find_node(path->path, path->isSet);
    const SoundChannel* channel = node ? node->payloadAs<SoundChannel>() : nullptr;
    // No node or no channel payload clears the result.
    if (!channel) return clearResult(m.variables, target) ? 0 : -1;
    // Flag n is argument kQueryFirst + n - 1; for n = 9 that is kQueryFirst + 8.
    auto has = [&](int which) { return args.has(static_cast<std::uint8_t>(arg::kQueryFirst + which - 1)); };
    // The first of 1..7 given is read alone; otherwise each given one of 9, 8, 10..22 in turn, the last
    // winning.
    for (int which = 1; which <= 7; ++which)
        if (has(which)) return storeQueried(m, target, *channel, which) ? 0 : -1;
    // 9 is read before 8, so when both are given, the file name is read last and remains.
    static constexpr int kReadOrder[] = {9, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    for (int which : kReadOrder)
        if (has(which) && !storeQueried(m, target, *channel, which)) return -1;
    return 0;
}

}  // namespace

void installSoundCommands(CommandTable& table, CommandServices& services, SoundService& sound) {
    // Each handler goes into the slot indexed by its command id, replacing whatever was there.
    table.slots[kSoundCommandId] = commandSound;
    table.slots[kSoundDeleteCommandId] = commandSoundDelete;
    table.slots[kSoundQueryCommandId] = commandSoundQuery;
    services.provide(sound);
}

}  // namespace qalen::sound
