// The load command: finds one record in a save file or a memory row and restores it into a variable, every
// variable of a group, a layer, or (record 1024 of a file) all memory rows. Everything is decoded and checked
// before anything changes.
#include <vector>

#include "base/error_codes.hpp"
#include "save/command_support.hpp"
#include "save/save_messages.hpp"
#include "save/variable_restore.hpp"

namespace qalen::save {

namespace {

// Where the record comes from, for the messages that name it.
struct LoadSource {
    // When set, the record was read from a memory row, and messages show the row number instead of
    // a file path.
    bool fromRow = false;
    std::string name;  // the file's text, or the row number
    // This is the record number being searched for, already range checked to 1..kBundleDno.
    std::uint32_t dno = 0;
};

// A file source gets a plain out-of-memory message. A row source also shows the record number and
// the record's stored and unpacked sizes.
int memoryShortage(CommandContext& context, const LoadSource& source, const RecordHeader& header) {
    if (!source.fromRow) return showPlainMessage(context, message::kLoadOutOfMemory);
    return showPlainMessage(
        context, message::kRowLoadOutOfMemory,
        {static_cast<std::int64_t>(source.dno), static_cast<std::int64_t>(header.storedSize),
         static_cast<std::int64_t>(header.unpackedSize)});
}

int damaged(CommandContext& context) {
    return fail(context, error_code::kDamagedData, {context.commandName});
}

// Reports a decoded payload that cannot be restored; 0 when it can.
int refuseRestore(CommandContext& context, const LoadSource& source, PayloadFault fault,
                  const VariableRestore& restore) {
    // The checks run in order: the payload's own size and damage faults first, then a check
    // against the live variables, and only then the text-length flag.
    if (fault == PayloadFault::TooLarge) return fail(context, error_code::kSaveRecordTooLarge, {});
    if (fault == PayloadFault::Damaged) return damaged(context);
    const RestoreCheck check = checkRestore(context.variables, restore);
    if (check.errorCode == error_code::kSavedVariableKind)
        return fail(context, check.errorCode, {context.commandName, check.expectedKind});
    if (check.errorCode == error_code::kDamagedData) return damaged(context);
    if (check.errorCode != 0) return fail(context, check.errorCode, {});
    // A text value too long to restore is reported as an invalid save file naming the file's text
    // or the row number.
    if (restore.value.textTooLong) return showPlainMessage(context, message::kInvalidSaveFile, {source.name});
    return 0;
}

int loadVariable(const LoadRequest& request, SaveService& saves, CommandContext& context,
                 const LoadSource& source, const RecordView& record) {
    // A variable record loaded into a layer is refused before any unpacking is done.
    if (request.layer) return fail(context, error_code::kSavedVariableNotLayer, {});
    Bytes payload;
    const UnpackStatus unpacked =
        unpackSnappy(saves.libraries(), record.stored, record.header.unpackedSize, payload);
    if (unpacked == UnpackStatus::OutOfMemory) return memoryShortage(context, source, record.header);
    if (unpacked != UnpackStatus::Ok) return showPlainMessage(context, message::kSnappyUncompressError);
    // Without a target there is nowhere to put the value.
    if (!request.target) return 0;
    VariableRestore restore;
    restore.number = request.target->number;
    restore.whole = request.target->whole;
    // A whole-variable restore always starts at element 0, and any element the reference carries
    // is ignored.
    restore.firstElement = restore.whole ? 0 : request.target->element;
    const PayloadFault fault = decodeVariable(payload, restore.value);
    if (const int refused = refuseRestore(context, source, fault, restore); refused != 0) return refused;
    commitRestore(context.variables, restore);
    return 0;
}

int loadGroup(SaveService& saves, CommandContext& context, const LoadSource& source,
              const RecordView& record) {
    std::vector<RecordView> members;
    // A group body that does not split into member records is reported as damaged.
    if (!splitGroupMembers(record.stored, members)) return damaged(context);
    std::vector<VariableRestore> restores(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        Bytes payload;
        const UnpackStatus unpacked =
            unpackSnappy(saves.libraries(), members[i].stored, record.header.unpackedSize, payload);
        if (unpacked == UnpackStatus::OutOfMemory) return memoryShortage(context, source, record.header);
        if (unpacked != UnpackStatus::Ok) return showPlainMessage(context, message::kSnappyUncompressError);
        VariableRestore& restore = restores[i];
        // Each member's variable number comes from its own header, not from the request.
        restore.number = members[i].header.variableIndex;
        // Groups are made of the game's own variables only; a member naming anything else is forged.
        if (restore.number < kFirstUserVariable || !context.variables.find(restore.number))
            return damaged(context);
        const PayloadFault fault = decodeVariable(payload, restore.value);
        if (const int refused = refuseRestore(context, source, fault, restore); refused != 0) return refused;
    }
    // No variable is committed until every member has decoded and passed its check, so a bad later
    // member leaves the earlier variables unchanged.
    for (VariableRestore& restore : restores) commitRestore(context.variables, restore);
    // The thread waits for the next frame after a group.
    return 1;
}

int loadLayer(const LoadRequest& request, SaveService& saves, CommandContext& context,
              const LoadSource& source, const RecordView& record) {
    Bytes payload;
    const UnpackStatus unpacked =
        unpackZlib(saves.libraries(), record.stored, record.header.unpackedSize, payload);
    if (unpacked == UnpackStatus::OutOfMemory) return memoryShortage(context, source, record.header);
    if (unpacked != UnpackStatus::Ok) return showPlainMessage(context, message::kUncompressError);
    // This check comes after the unpack, so a broken record is reported as a decompression error
    // even when no layer was named.
    if (!request.layer) return fail(context, error_code::kSavedLayerNeedsName, {});
    LayerPicture picture;
    switch (decodeLayerPayload(payload, picture)) {
        case LayerPayloadFault::None:
            break;
        case LayerPayloadFault::TooLarge:
            return fail(context, error_code::kOutOfMemory, {});
        // A wrong record size and damaged data both lead to the same error.
        case LayerPayloadFault::WrongRecordSize:
        case LayerPayloadFault::Damaged:
            return fail(context, error_code::kSavedLayerDamaged, {});
    }
    // When the named layer is not in the tree, the error names both the command and the layer
    // path.
    if (!saves.layers().replaceWithPicture(*request.layer, std::move(picture)))
        return fail(context, error_code::kNotFound, {context.commandName, *request.layer});
    return 0;
}

int loadBundle(SaveService& saves, CommandContext& context, const LoadSource& source,
               const RecordView& record) {
    // The rows are unpacked into a separate set, so a failed unpack leaves the service's rows as
    // they were.
    auto rows = std::make_unique<MemoryRows>();
    switch (unpackBundle(saves.libraries(), record.stored, *rows)) {
        case UnpackStatus::Ok:
            break;
        case UnpackStatus::OutOfMemory:
            return memoryShortage(context, source, record.header);
        case UnpackStatus::Failed:
            return showPlainMessage(context, message::kLoadError);
    }
    // All kMemoryRowCount rows are replaced at once, and the previous contents of every row are
    // lost.
    for (std::size_t r = 0; r < kMemoryRowCount; ++r) saves.rows()[r] = std::move((*rows)[r]);
    return 0;
}

int loadRecord(const LoadRequest& request, SaveService& saves, CommandContext& context,
               const LoadSource& source, ByteSpan image) {
    ImageIndex index;
    switch (readImageIndex(image, index)) {
        case ImageStatus::Ok:
            break;
        case ImageStatus::NotSaveData:
            return fail(context, error_code::kNotSaveData, {});
        case ImageStatus::Version:
            return fail(context, error_code::kSaveDataVersion, {});
        case ImageStatus::Damaged:
            return damaged(context);
    }
    RecordView record;
    switch (findRecord(image, index, source.dno, record)) {
        case RecordLookup::Found:
            break;
        case RecordLookup::Missing:
            return fail(context, error_code::kSaveRecordMissing, {});
        case RecordLookup::Damaged:
            return damaged(context);
    }
    // Record kBundleDno from a file is always a bundle, whatever its header kind says. The same
    // number read from a row is handled by its kind like any other record.
    if (!source.fromRow && source.dno == kBundleDno) return loadBundle(saves, context, source, record);
    switch (static_cast<RecordKind>(record.header.kind)) {
        case RecordKind::Variable:
            return loadVariable(request, saves, context, source, record);
        case RecordKind::Layer:
            return loadLayer(request, saves, context, source, record);
        case RecordKind::Group:
            return loadGroup(saves, context, source, record);
    }
    // A kind value outside the three known kinds counts as damaged data.
    return damaged(context);
}

}  // namespace

int runLoad(const LoadRequest& request, SaveService& saves, CommandContext& context) {
    // With no record number given, the command does nothing and returns 0.
    if (!request.dno) return 0;
    if (!inRange(context, *request.dno, 1, kBundleDno)) return -1;
    LoadSource source;
    // The cast is done only after the range check, so for example dno 5 becomes 5 with no sign
    // issue.
    source.dno = static_cast<std::uint32_t>(request.dno->value);
    if (request.row) {
        if (!inRange(context, *request.row, 0, kMemoryRowCount - 1)) return -1;
        source.fromRow = true;
        // For example, row 3 is shown as "3" in messages that name the source.
        source.name = std::to_string(request.row->value);
        // Only a file's record 1024 replaces the rows, so the row stays in place while it is read.
        const Bytes& image = saves.rows()[static_cast<std::size_t>(request.row->value)];
        return loadRecord(request, saves, context, source, image);
    }
    // With neither a row nor a file name given, there is nothing to read.
    if (!request.fileName) return 0;
    std::optional<SaveFilePath> path = saveFilePath(context, saves, request.fileName->value);
    if (!path) return -1;
    source.name = path->text;
    Bytes image;
    // Any read error, not only a missing file, is reported as a missing save file naming the
    // argument and the path.
    if (saves.files().readFile(path->host, image) != platform::FsError::None)
        return fail(context, error_code::kSaveFileMissing,
                    {context.commandName, request.fileName->name, path->text});
    return loadRecord(request, saves, context, source, image);
}

}  // namespace qalen::save
