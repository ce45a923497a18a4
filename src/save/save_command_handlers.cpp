/*
 * Puts the save, load, discard and registry read handlers into the command table, provides the
 * SaveService to the command services, and defines two system variables that read the service's
 * folder text and save-location choice. Each handler prepares the machine's arguments, looks every
 * argument up by its id, and gathers the given ones into a request. Number and text arguments keep
 * their names for range errors. It then passes the request to the plain command function. The
 * handlers reach the service only through m.services, so it must be the one installSaveCommands
 * provided.
 */
#include "save/save_command_handlers.hpp"

#include "save/save_commands.hpp"
#include "script/arguments.hpp"
#include "script/command_rows.hpp"
#include "script/script_machine.hpp"

namespace qalen::save {

namespace {

// Ids are fixed at compile time from the command and argument names, so a handler never searches
// by name at run time.
constexpr std::uint8_t kSaveFileId = argumentId("save", "file");
constexpr std::uint8_t kSaveRowId = argumentId("save", "row");
constexpr std::uint8_t kSaveDnoId = argumentId("save", "dno");
constexpr std::uint8_t kSaveSourceId = argumentId("save", "source");
constexpr std::uint8_t kSaveLayerId = argumentId("save", "layer");
constexpr std::uint8_t kSaveLayerNumberId = argumentId("save", "layernumber");
// Twelve consecutive ids start here, one per group selector, and groupArgument walks them as
// kFirstGroupSelectorId + 0..11.
constexpr std::uint8_t kFirstGroupSelectorId = argumentId("save", "int1");
constexpr std::uint8_t kGroupSelectorCount = 12;
constexpr std::uint8_t kLoadFileId = argumentId("load", "file");
constexpr std::uint8_t kLoadRowId = argumentId("load", "row");
constexpr std::uint8_t kLoadDnoId = argumentId("load", "dno");
constexpr std::uint8_t kLoadTargetId = argumentId("load", "target");
constexpr std::uint8_t kLoadLayerId = argumentId("load", "layer");
constexpr std::uint8_t kLoadLayerNumberId = argumentId("load", "layernumber");
constexpr std::uint8_t kRegistryKeyId = argumentId("regread", "key");
constexpr std::uint8_t kRegistryValueId = argumentId("regread", "value");
constexpr std::uint8_t kRegistryTargetId = argumentId("regread", "target");
// These numbers are the system variable slots the two lambdas below answer for.
constexpr std::uint32_t kSaveFolderVariable = 105;
constexpr std::uint32_t kSaveLocationVariable = 112;

// An argument with no definition gets an empty name, so a message naming it shows nothing there.
std::string argumentName(const ArgumentSlots& args, int position) {
    const ArgumentRecord& record = args.raw(position);
    return record.definition ? record.definition->name : std::string();
}

std::optional<NamedArgument<std::int64_t>> numberArgument(const ArgumentSlots& args, std::uint8_t id) {
    const int position = args.position(id);
    // Position 0 means the argument was not given, and that yields nullopt rather than a zero
    // value.
    if (!position) return std::nullopt;
    return NamedArgument<std::int64_t>{args.integer(position), argumentName(args, position)};
}

std::optional<NamedArgument<std::string>> textArgument(const ArgumentSlots& args, std::uint8_t id) {
    const int position = args.position(id);
    if (!position) return std::nullopt;
    return NamedArgument<std::string>{std::string(args.text(position)), argumentName(args, position)};
}

// The last selector given decides: selectors 1..4 are the classes of integer variables, 5..8 of doubles,
// 9..12 of texts.
std::optional<std::pair<std::uint8_t, ValueKind>> groupArgument(const ArgumentSlots& args) {
    std::optional<std::pair<std::uint8_t, ValueKind>> group;
    for (std::uint8_t i = 0; i < kGroupSelectorCount; ++i) {
        if (!args.has(static_cast<std::uint8_t>(kFirstGroupSelectorId + i))) continue;
        // For example, i = 5 (the sixth selector) gives class 5 % 4 + 1 = 2 and kind 5 / 4 + 1 =
        // 2, and i = 11 gives class 4 and kind 3.
        group = {static_cast<std::uint8_t>(i % 4 + 1), static_cast<ValueKind>(i / 4 + 1)};
    }
    return group;
}

// The command's name is taken when the handler runs, so errors name the command actually being
// executed.
CommandContext contextOf(ScriptMachine& m) {
    return {m.variables, m.errors, m.host, m.currentCommandName()};
}

int commandSave(ScriptMachine& m) {
    // When argument preparation fails, no request is built and the service is never touched.
    if (prepareArguments(m) != 0) return -1;
    const ArgumentSlots& args = m.args;
    SaveRequest request;
    request.fileName = textArgument(args, kSaveFileId);
    request.row = numberArgument(args, kSaveRowId);
    request.dno = numberArgument(args, kSaveDnoId);
    request.source = args.reportOf(kSaveSourceId);
    // The layer's path comes from a name argument and an optional number argument together.
    request.layer = args.numberedName(kSaveLayerId, kSaveLayerNumberId);
    request.group = groupArgument(args);
    CommandContext context = contextOf(m);
    return runSave(request, m.services.get<SaveService>(), context);
}

int commandLoad(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    const ArgumentSlots& args = m.args;
    LoadRequest request;
    request.fileName = textArgument(args, kLoadFileId);
    request.row = numberArgument(args, kLoadRowId);
    request.dno = numberArgument(args, kLoadDnoId);
    request.target = args.reportOf(kLoadTargetId);
    request.layer = args.numberedName(kLoadLayerId, kLoadLayerNumberId);
    CommandContext context = contextOf(m);
    return runLoad(request, m.services.get<SaveService>(), context);
}

int commandDiscard(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    // Discard ignores any arguments and simply empties every pending record.
    m.services.get<SaveService>().discardPending();
    return 0;
}

int commandRegistryRead(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    const ArgumentSlots& args = m.args;
    RegistryReadRequest request;
    // Only the values are kept here, since the registry read reports no range errors that would
    // need argument names.
    if (std::optional<NamedArgument<std::string>> key = textArgument(args, kRegistryKeyId))
        request.keyPath = key->value;
    if (std::optional<NamedArgument<std::string>> value = textArgument(args, kRegistryValueId))
        request.valueName = value->value;
    request.target = args.reportOf(kRegistryTargetId);
    // The service's registry may be null, and runRegistryRead then treats every read as failed.
    return runRegistryRead(request, m.services.get<SaveService>().registry(), m.variables);
}

}  // namespace

void installSaveCommands(CommandTable& table, CommandServices& services, SystemVariables& systemVariables,
                         SaveService& saves) {
    table.slots[commandId("save")] = commandSave;
    table.slots[commandId("load")] = commandLoad;
    table.slots[commandId("discard")] = commandDiscard;
    table.slots[commandId("regread")] = commandRegistryRead;
    services.provide(saves);
    // Both lambdas hold saves by reference, so the service must outlive these system variables.
    // The index argument is ignored.
    systemVariables.defineText(kSaveFolderVariable,
                               [&saves](std::int64_t, std::string& out) { out = saves.folderText(); });
    systemVariables.defineInteger(kSaveLocationVariable,
                                  [&saves](std::int64_t) -> std::int64_t { return saves.saveLocation(); });
}

}  // namespace qalen::save
