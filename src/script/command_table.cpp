/*
 * Fills every slot of a CommandTable with a built-in handler that builtInSlotKind picks from the
 * catalogue class of its id, then writes the machine's own handlers over their slots. Static
 * checks tie kMachineCommands to the catalogue at compile time. Installing writes every
 * non-machine slot, so it must run before any subsystem installs its handlers.
 */
#include "script/command_table.hpp"

#include <array>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "script/arguments.hpp"
#include "script/command_rows.hpp"
#include "script/commands/machine_commands.hpp"
#include "script/script_machine.hpp"

namespace qalen {

namespace {

// Pairs a catalogue command id with the machine's own handler for it.
struct MachineCommand {
    std::uint8_t id;
    CommandHandler handler;
};
// Order is free: installCommandTable writes each entry into the slot of its id.
constexpr MachineCommand kMachineCommands[] = {
    {commandId("blockbranch"), commandBlockBranch},
    {commandId("dimdouble"), commandDeclareDoubles},
    {commandId("framerate"), commandFrameRate},
    {commandId("*"), commandJump},
    {commandId("+"), commandCall},
    {commandId("blockstart"), commandBlockStart},
    {commandId("blockskip"), commandBlockSkip},
    {commandId("blockexit"), commandBlockExit},
    {commandId("blockrepeat"), commandBlockRepeat},
    {commandId("blockend"), commandBlockEnd},
    {commandId("dimint"), commandDeclareIntegers},
    {commandId("labeltest"), commandLabelTest},
    {commandId("let"), commandAssign},
    {commandId("loopstart"), commandLoopStart},
    {commandId("loopexit"), commandLoopExit},
    {commandId("loopnext"), commandLoopNext},
    {commandId("loopend"), commandLoopEnd},
    {commandId("math"), commandMath},
    {commandId("switches"), commandSwitches},
    {commandId("depth"), commandDepthProjection},
    {commandId("return"), commandReturn},
    {commandId("dimtext"), commandDeclareTexts},
    {commandId("thread"), commandThread},
    {commandId("threadend"), commandThreadEnd},
    {commandId("threadinfo"), commandThreadQuery},
    {commandId("varutil"), commandVariableUtility},
    {commandId("varinfo"), commandVariableInformation},
    {commandId("wait"), commandWait},
};

// Every id the catalogue gives the machine has its handler here, and only those.
constexpr bool machineHandlersMatchTheCatalogue() {
    // Counts the catalogue's Machine rows, then requires each listed id to be of Machine class and
    // the two counts to agree.
    std::size_t machineRows = 0;
    for (const CommandRow& row : kCommandRows)
        if (row.commandClass == CommandClass::Machine) ++machineRows;
    for (const MachineCommand& c : kMachineCommands)
        if (commandClass(c.id) != CommandClass::Machine) return false;
    return machineRows == std::size(kMachineCommands);
}
// A machine command added to the catalogue without a handler here, or a handler here for an id of
// another class, stops compilation.
static_assert(machineHandlersMatchTheCatalogue());
static_assert(CommandTable::kSlots == kCommandCount);

// Uses the current instruction's command id as the error's value, or -1 when no instruction record
// is current, and reports with the stop flag set.
int unknownCommand(ScriptMachine& m) {
    const std::int64_t id = m.currentInstructionRecord ? m.currentInstructionRecord->command : -1;
    m.errors.report(error_code::kUnknownCommand, {id}, true);
    return -1;
}

// Skips prepareArguments, so the command's arguments are never checked.
int doNothing(ScriptMachine&) {
    return 0;
}

// Any nonzero result from preparing becomes -1.
int prepareOnly(ScriptMachine& m) {
    return prepareArguments(m) == 0 ? 0 : -1;
}

int notAvailable(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    const std::uint8_t id = m.currentInstructionRecord->command;
    // unavailableNoticed is kept per id, so the message box appears once per command however often
    // it runs.
    if (!m.unavailableNoticed[id]) {
        m.unavailableNoticed[id] = true;
        // Each fixed part is converted from UTF-8 with '?' for characters the code page lacks, and
        // becomes empty if the conversion fails.
        const std::string text =
            cp932::fromUtf8("コマンド「", '?').value_or("") + m.commandName(id) +
            cp932::fromUtf8("」(" + std::to_string(id) + ") はまだ使用できません。", '?').value_or("");
        m.host.showMessage("QA-LEN", text);
    }
    return 0;
}

}  // namespace

// Subsystem ids break out of the switch and fall to NotAvailable.
CommandSlotKind builtInSlotKind(std::uint32_t id) {
    switch (commandClass(id)) {
        case CommandClass::Unassigned:
            return CommandSlotKind::Unknown;
        case CommandClass::DoNothing:
            return CommandSlotKind::DoNothing;
        case CommandClass::PrepareOnly:
            return CommandSlotKind::PrepareOnly;
        case CommandClass::Machine:
            return CommandSlotKind::Machine;
        case CommandClass::Subsystem:
            break;
    }
    return CommandSlotKind::NotAvailable;
}

void installCommandTable(CommandTable& table) {
    table.unknown = unknownCommand;
    for (std::uint32_t id = 0; id < CommandTable::kSlots; ++id) {
        switch (builtInSlotKind(id)) {
            case CommandSlotKind::Unknown:
                table.slots[id] = unknownCommand;
                break;
            case CommandSlotKind::DoNothing:
                table.slots[id] = doNothing;
                break;
            case CommandSlotKind::PrepareOnly:
                table.slots[id] = prepareOnly;
                break;
            case CommandSlotKind::NotAvailable:
                table.slots[id] = notAvailable;
                break;
            case CommandSlotKind::Machine:
                // Left as is here; the loop after this one fills these slots.
                break;
        }
    }
    for (const MachineCommand& c : kMachineCommands) table.slots[c.id] = c.handler;
}

}  // namespace qalen
