// The image operation command: one operation on the pixels of a layer, chosen by the first selector argument
// present (graphics/image_operation_selection.hpp): colour changes, blurs, distortions, fills, text,
// resizing, rotation and the operations between two layers. The other arguments name the source layer, up to
// three destination layers (made on demand), a rectangle and the parameters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/error_report.hpp"
#include "base/message_sink.hpp"
#include "graphics/layer_service.hpp"
#include "graphics/text_drawing.hpp"
#include "script/random_generators.hpp"

namespace qalen::graphics {

struct ImageOperationRequest {
    static constexpr std::size_t kArguments = 71;

    std::string commandName;                                      // for error texts
    std::optional<std::string> source;                            // argument 0, with ".N" of argument 4
    std::array<std::optional<std::string>, 3> destinations;       // arguments 1..3, with ".N" of 5..7
    std::optional<std::string> text;                              // argument 11
    std::array<std::optional<std::int64_t>, kArguments> numbers;  // numeric arguments by id

    std::optional<std::int64_t> number(int id) const { return numbers[static_cast<std::size_t>(id)]; }
    bool has(int id) const { return numbers[static_cast<std::size_t>(id)].has_value(); }
};

// What the command needs besides the layers.
struct ImageOperationContext {
    ErrorReporter& errors;
    MessageSink& messages;
    CRuntimeRandom& random;       // the C run-time generator the pixel shuffle draws from
    TextDrawing* text = nullptr;  // the text subsystem; without it the text selectors do nothing
    std::int64_t frame = 0;       // the engine's frame counter (for compositions on demand)
};

// 0 to continue, -1 after an error (already reported).
int run_image_operation(LayerService& layers, ImageOperationContext& context,
                        const ImageOperationRequest& request);

// The message of a canvas whose size after the margins is not positive (UTF-8 here).
inline constexpr std::string_view kInvalidResizedSizeText = "リサイズ後のサイズが不正です。";

}  // namespace qalen::graphics
