/*
 * Gives the sound subsystem what it asks of the engine by forwarding each question to the engine's
 * globals, platform or display state. Sound names go through the engine's data-file lookup.
 * resolveSound asks for the name and then picks a format. loadSoundFile finds the file and reads
 * its bytes. Both return an empty result when the engine has no data files.
 */
#include "core/engine_sound_host.hpp"

#include "core/engine.hpp"
#include "core/startup_texts.hpp"
#include "data/data_files.hpp"
#include "data/data_name.hpp"
#include "display/display_service.hpp"

namespace qalen {

namespace {

// Chooses the format from the hit's file type, or for an untyped hit from its extension. For
// example, "BGM.OGG" of type Unknown lowercases ".OGG" to ".ogg" and gives Ogg. Names under four
// characters or with other extensions give None.
sound::SoundFormat formatOf(data::FileType type, std::string_view name) {
    if (type == data::FileType::Wav) return sound::SoundFormat::Wav;
    if (type == data::FileType::Ogg) return sound::SoundFormat::Ogg;
    // A hit without a type of its own (the compiler's table) is known by its extension.
    if (type == data::FileType::Unknown && name.size() >= 4) {
        std::string ext(name.substr(name.size() - 4));
        // Lowercases only ASCII A–Z, so the result does not depend on the locale.
        for (char& ch : ext) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        if (ext == ".wav") return sound::SoundFormat::Wav;
        if (ext == ".ogg") return sound::SoundFormat::Ogg;
    }
    return sound::SoundFormat::None;
}

}  // namespace

std::recursive_mutex& EngineSoundHost::engineLock() {
    return engine_.globals.engineLock;
}

platform::Clock& EngineSoundHost::clock() {
    return *engine_.platform.clock;
}

platform::Audio* EngineSoundHost::audio() {
    return engine_.platform.audio.get();
}

bool EngineSoundHost::engineSuspended() {
    return engine_.globals.frameSuspended != 0;
}

bool EngineSoundHost::mainWindowActive() {
    // Window 0 is the main window.
    return engine_.display().state().windows[0].active != 0;
}

bool EngineSoundHost::runInBackground() {
    return engine_.display().state().runInBackground != 0;
}

// A wait ends when the engine is quitting or its wait budget is used up.
bool EngineSoundHost::stopWaiting() {
    return engine_.globals.quitting() || engine_.waitBudgetExhausted();
}

void EngineSoundHost::requestQuit() {
    engine_.requestQuit();
}

void EngineSoundHost::showMessage(const std::string& caption, const std::string& text) {
    engine_.showMessage(builtInText(caption), builtInText(text));
}

sound::ResolvedSound EngineSoundHost::resolveSound(std::string_view requested) {
    sound::ResolvedSound resolved;
    if (!engine_.dataFiles) return resolved;
    data::LookupResult result;
    resolved.status = engine_.dataFiles->resolveDataFile(result, resolved.name, requested,
                                                         static_cast<int>(data::LookupKind::Sound));
    // The format is set only on status 0; on any other status it keeps the default of
    // ResolvedSound.
    if (resolved.status == 0) resolved.format = formatOf(result.fileType, resolved.name);
    return resolved;
}

std::optional<Bytes> EngineSoundHost::loadSoundFile(std::string_view name) {
    if (!engine_.dataFiles) return std::nullopt;
    data::LookupResult result;
    // A find result of 0 or below counts as not found.
    if (engine_.dataFiles->findDataFile(result, name, false) <= 0) return std::nullopt;
    // A non-zero read result counts as a failed read.
    if (engine_.dataFiles->readDataFile(result, name) != 0) return std::nullopt;
    return std::move(result.data);
}

}  // namespace qalen
