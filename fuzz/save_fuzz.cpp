// libFuzzer target: the bytes as save data (a save file or a memory row); the offset table is read and every
// record it lists is looked up and decoded as a load would (variable, layer, group members, bundle), then
// the image is merged with a pending record as the next save would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/support_libraries.hpp"
#include "save/layer_payload.hpp"
#include "save/save_image.hpp"
#include "save/save_records.hpp"
#include "save/variable_payload.hpp"

namespace {

using namespace qalen;
using namespace qalen::save;

void decodeBody(const data::SupportLibraries& libraries, const RecordView& record, int depth) {
    Bytes payload;
    switch (static_cast<RecordKind>(record.header.kind)) {
        case RecordKind::Variable:
            if (unpackSnappy(libraries, record.stored, record.header.unpackedSize, payload) ==
                UnpackStatus::Ok) {
                DecodedVariable variable;
                (void)decodeVariable(ByteSpan(payload.data(), payload.size()), variable);
            }
            break;
        case RecordKind::Layer:
            if (unpackZlib(libraries, record.stored, record.header.unpackedSize, payload) ==
                UnpackStatus::Ok) {
                LayerPicture picture;
                (void)decodeLayerPayload(ByteSpan(payload.data(), payload.size()), picture);
            }
            break;
        case RecordKind::Group: {
            std::vector<RecordView> members;
            if (depth == 0 && splitGroupMembers(record.stored, members))
                for (const RecordView& member : members) decodeBody(libraries, member, depth + 1);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const data::SupportLibraries libraries = data::linkedSupportLibraries();
    const ByteSpan image(data, size);
    ImageIndex index;
    if (readImageIndex(image, index) != ImageStatus::Ok) return 0;
    for (std::uint32_t dno = 1; dno <= kRecordSlots; ++dno) {
        RecordView record;
        if (findRecord(image, index, dno, record) != RecordLookup::Found) continue;
        if (dno == kBundleDno) {
            MemoryRows rows;
            (void)unpackBundle(libraries, record.stored, rows);
        } else {
            decodeBody(libraries, record, 0);
        }
    }
    PendingBodies pending;
    pending[0] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    (void)mergeIntoImage(image, pending);
    return 0;
}
