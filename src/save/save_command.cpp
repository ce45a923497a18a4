// The save command: builds a pending record from a variable, a group of variables, a layer or the memory
// rows, then writes every pending record into a memory row or a save file.
#include <vector>

#include "base/error_codes.hpp"
#include "save/command_support.hpp"
#include "save/save_messages.hpp"
#include "save/variable_payload.hpp"

namespace qalen::save {

namespace {

// Why a record was not built: the command's result after the report; empty when it was built.
using Refusal = std::optional<int>;

Refusal packFailure(CommandContext& context, PackStatus status) {
    if (status == PackStatus::OutOfMemory) return showPlainMessage(context, message::kOutOfMemory);
    return showPlainMessage(context, message::kCompressionError);
}

Refusal payloadFailure(CommandContext& context, PayloadFault fault) {
    if (fault == PayloadFault::TooLarge) return fail(context, error_code::kSaveRecordTooLarge, {});
    return fail(context, error_code::kDamagedData, {context.commandName});
}

Refusal buildVariableRecord(SaveService& saves, CommandContext& context, const VariableRef& source,
                            Bytes& body) {
    const VariableRecord* variable = context.variables.find(source.number);
    if (!variable) return fail(context, error_code::kVariableNotCreated, {});
    Bytes payload;
    const PayloadFault fault =
        source.whole ? encodeVariable(*variable, payload) : encodeElement(*variable, source.element, payload);
    if (fault != PayloadFault::None) return payloadFailure(context, fault);
    // The record names its variable in 16 bits; slot numbers never go beyond.
    const PackStatus packed =
        packVariableRecord(saves.libraries(), payload, static_cast<std::uint16_t>(source.number), body);
    if (packed != PackStatus::Ok) return packFailure(context, packed);
    return std::nullopt;
}

Refusal buildGroupRecord(SaveService& saves, CommandContext& context, std::uint8_t varClass, ValueKind kind,
                         Bytes& body) {
    std::vector<GroupMember> members;
    const Variables& variables = context.variables;
    for (std::uint32_t number = 0; number < variables.slotCount(); ++number) {
        const VariableRecord* variable = variables.find(number);
        if (variable->varClass != varClass || variable->kind != kind) continue;
        // A member's number is kept in 16 bits: one beyond could never be restored to its own variable.
        if (number > 0xFFFF) return fail(context, error_code::kSaveRecordTooLarge, {});
        Bytes payload;
        const PayloadFault fault = encodeVariable(*variable, payload);
        if (fault != PayloadFault::None) return payloadFailure(context, fault);
        GroupMember& member = members.emplace_back();
        member.payloadSize = static_cast<std::uint32_t>(payload.size());
        const PackStatus packed =
            packVariableRecord(saves.libraries(), payload, static_cast<std::uint16_t>(number), member.body);
        if (packed != PackStatus::Ok) return packFailure(context, packed);
    }
    body = packGroupRecord(members);
    return std::nullopt;
}

Refusal buildLayerRecord(SaveService& saves, CommandContext& context, const std::string& path, Bytes& body) {
    std::optional<LayerPicture> picture = saves.layers().picture(path);
    if (!picture) return fail(context, error_code::kNotFound, {context.commandName, path});
    const PackStatus packed = packLayerRecord(saves.libraries(), encodeLayerPayload(*picture), body);
    if (packed != PackStatus::Ok) return packFailure(context, packed);
    return std::nullopt;
}

// Step 2: the record of DNO `dno` from what the command names; nothing when it names nothing.
Refusal buildRecord(const SaveRequest& request, SaveService& saves, CommandContext& context,
                    std::uint32_t dno) {
    Bytes& pending = saves.pending()[dno - 1];
    if (!pending.empty()) return fail(context, error_code::kSaveRecordPending, {});
    Bytes body;
    Refusal failed;
    if (request.group) {
        failed = buildGroupRecord(saves, context, request.group->first, request.group->second, body);
    } else if (request.layer) {
        failed = buildLayerRecord(saves, context, *request.layer, body);
    } else if (request.source) {
        failed = buildVariableRecord(saves, context, *request.source, body);
    } else {
        return std::nullopt;
    }
    if (failed) return failed;
    pending = std::move(body);
    return std::nullopt;
}

int writeFailure(CommandContext& context, const SaveFilePath& path, platform::FsError error) {
    const RuntimeError runtime = runtimeErrorOf(error);
    return fail(context, error_code::kSaveFileWrite, {path.text, runtime.number, runtime.text});
}

int writeToFile(SaveService& saves, CommandContext& context, const SaveFilePath& path) {
    platform::FileSystem& files = saves.files();
    Bytes existing;
    const platform::FsError read = files.readFile(path.host, existing);
    Bytes image;
    if (read == platform::FsError::NotFound) {
        image = buildImage(saves.pending());
    } else if (read != platform::FsError::None) {
        return writeFailure(context, path, read);
    } else {
        MergeResult merged = mergeIntoImage(existing, saves.pending());
        switch (merged.status) {
            case MergeResult::Status::Ok:
                break;
            case MergeResult::Status::NotSaveData:
                return fail(context, error_code::kNotSaveData, {});
            case MergeResult::Status::Version:
                return fail(context, error_code::kSaveDataVersion, {});
            case MergeResult::Status::InvalidDno:
                return showPlainMessage(context, message::kInvalidDno,
                                        {static_cast<std::int64_t>(merged.invalidDno)});
            case MergeResult::Status::Damaged:
                return fail(context, error_code::kDamagedData, {context.commandName});
        }
        image = std::move(merged.image);
    }
    platform::FsError written = saves.makeFolder();
    if (written == platform::FsError::None) written = files.writeFileAtomic(path.host, image);
    saves.noteWritten(path.host);
    if (written != platform::FsError::None) return writeFailure(context, path, written);
    return 0;
}

}  // namespace

int runSave(const SaveRequest& request, SaveService& saves, CommandContext& context) {
    if (request.row && request.row->value == kBundleRow) {
        Bytes bundle;
        const PackStatus packed = packBundleRecord(saves.libraries(), saves.rows(), bundle);
        if (packed != PackStatus::Ok) return *packFailure(context, packed);
        saves.pending()[kBundleDno - 1] = std::move(bundle);
        return 0;
    }
    if (request.row && !inRange(context, *request.row, 0, kMemoryRowCount - 1)) return -1;
    // The name is checked before anything is built, so a refused name leaves nothing pending.
    std::optional<SaveFilePath> path;
    if (!request.row && request.fileName) {
        path = saveFilePath(context, saves, request.fileName->value);
        if (!path) return -1;
    }
    if (request.dno) {
        // Record 1024 is the bundle's own: any other payload there would be read back as memory rows.
        if (!inRange(context, *request.dno, 1, kBundleDno - 1)) return -1;
        if (Refusal failed =
                buildRecord(request, saves, context, static_cast<std::uint32_t>(request.dno->value)))
            return *failed;
    }
    if (request.row) {
        saves.rows()[static_cast<std::size_t>(request.row->value)] = buildImage(saves.pending(), kLastRowDno);
    } else if (path) {
        // A write that failed keeps the records pending, so nothing is lost before a retry.
        if (const int result = writeToFile(saves, context, *path); result != 0) return result;
    } else {
        return 0;
    }
    saves.discardPending();
    return 0;
}

}  // namespace qalen::save
