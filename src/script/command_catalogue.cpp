/*
 * Builds a CommandCatalogue from an image only when every record was read; any problem is reported
 * through the context and gives no catalogue.
 */
#include "script/command_catalogue.hpp"

namespace qalen {

std::optional<CommandCatalogue> CommandCatalogue::parse(ByteSpan image, const CompiledFileContext& ctx) {
    CatalogueFile file = read_catalogue_file(image);
    if (!file.complete) {
        ctx.unreadable();
        return std::nullopt;
    }
    CommandCatalogue catalogue;
    catalogue.commands_ = std::move(file.commands);
    for (std::size_t i = 0; i < kErrnoTexts; ++i) catalogue.errnoTexts_[i] = std::move(file.errnoTexts[i]);
    catalogue.keyMap_ = file.keyMap;
    return catalogue;
}

}  // namespace qalen
