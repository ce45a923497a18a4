// libFuzzer target: one image decoder (chosen when the target is built, QALEN_FUZZ_FILE_TYPE) on any bytes,
// through the same dispatch load_image uses, and the picture handed to a layer record.
#include <cstddef>
#include <cstdint>

#include "base/error_report.hpp"
#include "base/message_sink.hpp"
#include "data/support_libraries.hpp"
#include "graphics/image_loader.hpp"
#include "graphics/qcg_unpack.hpp"
#include "quiet_errors.hpp"

namespace {

class QuietMessages final : public qalen::MessageSink {
  public:
    void numberedError(const qalen::ReportedError&) override {}
    void message(const qalen::ShownMessage&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalen::graphics;
    qalen::fuzz::QuietErrors errors;
    QuietMessages messages;
    PixelAllocator allocator(errors, messages);
    WorkerPool pool;  // no workers: both .qcg parts are unpacked here
    const qalen::data::SupportLibraries libraries = qalen::data::linkedSupportLibraries();
    DecodeContext context{allocator, errors, messages, pool, libraries};
    DecodedImage image;
    const auto type = static_cast<qalen::data::FileType>(QALEN_FUZZ_FILE_TYPE);
    if (decode_image(context, type, qalen::ByteSpan(data, size), "fuzz", "LAYER", image)) {
        LayerRecord record;
        take_decoded_image(record, std::move(image));
    }
    return 0;
}
