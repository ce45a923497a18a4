#include "script/command_table.hpp"

#include <array>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "script/arguments.hpp"
#include "script/commands/machine_commands.hpp"
#include "script/script_machine.hpp"

namespace qalen {

namespace {

constexpr std::uint8_t kUnassigned[] = {16, 17, 18, 19, 29, 30, 31,  32,  33,  34,  35,  36,  37,
                                        38, 39, 40, 41, 59, 85, 113, 114, 115, 117, 118, 119, 120};
constexpr std::uint8_t kDoNothing[] = {0, 9, 51, 77, 80, 82, 83, 84};
constexpr std::uint8_t kPrepareOnly[] = {15, 66, 67, 68, 76, 88, 99, 101};

struct MachineCommand {
    std::uint8_t id;
    CommandHandler handler;
};
constexpr MachineCommand kMachineCommands[] = {
    {11, commandBlockBranch},
    {25, commandDeclareDoubles},
    {28, commandFrameRate},
    {42, commandJump},
    {43, commandCall},
    {44, commandBlockStart},
    {45, commandBlockSkip},
    {46, commandBlockExit},
    {47, commandBlockRepeat},
    {48, commandBlockEnd},
    {50, commandDeclareIntegers},
    {52, commandLabelTest},
    {53, commandAssign},
    {55, commandLoopStart},
    {56, commandLoopExit},
    {57, commandLoopNext},
    {58, commandLoopEnd},
    {60, commandMath},
    {61, commandDepthProjection},
    {79, commandReturn},
    {92, commandDeclareTexts},
    {95, commandThread},
    {96, commandThreadEnd},
    {97, commandThreadQuery},
    {102, commandVariableUtility},
    {103, commandVariableInformation},
    {104, commandWait},
};

template <std::size_t N>
bool listed(const std::uint8_t (&ids)[N], std::uint32_t id) {
    for (std::uint8_t listedId : ids)
        if (listedId == id) return true;
    return false;
}

int unknownCommand(ScriptMachine& m) {
    const std::int64_t id = m.currentInstructionRecord ? m.currentInstructionRecord->command : -1;
    m.errors.report(error_code::kUnknownCommand, {id}, true);
    return -1;
}

int doNothing(ScriptMachine&) {
    return 0;
}

int prepareOnly(ScriptMachine& m) {
    return prepareArguments(m) == 0 ? 0 : -1;
}

int notAvailable(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    const std::uint8_t id = m.currentInstructionRecord->command;
    if (!m.unavailableNoticed[id]) {
        m.unavailableNoticed[id] = true;
        const std::string text =
            cp932::fromUtf8("コマンド「", '?').value_or("") + m.commandName(id) +
            cp932::fromUtf8("」(" + std::to_string(id) + ") はまだ使用できません。", '?').value_or("");
        m.host.showMessage("QA-LEN", text);
    }
    return 0;
}

}  // namespace

CommandSlotKind builtInSlotKind(std::uint32_t id) {
    if (id >= CommandTable::kSlots || listed(kUnassigned, id)) return CommandSlotKind::Unknown;
    if (listed(kDoNothing, id)) return CommandSlotKind::DoNothing;
    if (listed(kPrepareOnly, id)) return CommandSlotKind::PrepareOnly;
    for (const MachineCommand& c : kMachineCommands)
        if (c.id == id) return CommandSlotKind::Machine;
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
                break;
        }
    }
    for (const MachineCommand& c : kMachineCommands) table.slots[c.id] = c.handler;
}

}  // namespace qalen
