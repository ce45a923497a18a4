// libFuzzer target: the compiled files of a script set. The first byte chooses the file, the rest is its
// contents, read by the engine's strict reader (which goes through the same record reader as qvasm's
// listing): command definitions, slot count, script list, variable definitions, labels, error texts, or a
// compiled script decoded against an empty set of command definitions.
#include <cstddef>
#include <cstdint>

#include "base/error_report.hpp"
#include "base/error_texts.hpp"
#include "data/build_constants.hpp"
#include "quiet_errors.hpp"
#include "script/command_catalogue.hpp"
#include "script/command_table.hpp"
#include "script/label_table.hpp"
#include "script/script_image.hpp"
#include "script/script_list.hpp"
#include "script/slot_count_file.hpp"
#include "script/variable_definitions.hpp"

namespace {

using namespace qalen;

// Command definitions with no commands: header, count 0, empty errno texts, a zero key map.
Bytes emptyCatalogueFile() {
    return Bytes(16 + CommandCatalogue::kErrnoTexts + CommandCatalogue::kKeyMapSize, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    qalen::fuzz::QuietErrors errors;
    const ByteSpan body(data + 1, size - 1);
    const CompiledFileContext ctx{"fuzz", errors};
    switch (data[0] % 7) {
        case 0:
            (void)CommandCatalogue::parse(body, ctx);
            break;
        case 1:
            (void)SlotCount::parse(body, ctx);
            break;
        case 2:
            (void)ScriptList::parse(body, ctx);
            break;
        case 3:
            (void)VariableDefinitions::parse(body, 1000, errors);
            break;
        case 4:
            if (auto labels = LabelTable::parse(body, ctx)) (void)labels->find("SYSTEM_START");
            break;
        case 5:
            (void)ErrorTextTable::parse(body);
            break;
        default: {
            const Bytes catalogueFile = emptyCatalogueFile();
            auto catalogue =
                CommandCatalogue::parse(ByteSpan(catalogueFile.data(), catalogueFile.size()), ctx);
            if (!catalogue) return 0;
            CommandTable table;
            installCommandTable(table);
            (void)ScriptImage::decode(Bytes(body.begin(), body.end()), 1, DataKeys().scriptKey(), *catalogue,
                                      table, ctx);
            break;
        }
    }
    return 0;
}
