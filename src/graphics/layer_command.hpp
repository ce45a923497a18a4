// The layer command: creates image layers and layer sets, loads images into them and changes every display
// property. Each argument given applies one change, in a fixed order; numeric arguments carry an operator and
// apply to the current value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "graphics/layer_service.hpp"

namespace qalen::graphics {

// A numeric argument with the operator it was written with (0 set, 1 add, 2 subtract, 3 multiply, 4 divide).
struct OperatedValue {
    std::uint8_t op = 0;
    std::int64_t value = 0;
};

struct LayerRequest {
    static constexpr std::size_t kArguments = 58;

    std::string commandName;  // for error texts
    std::string path;         // argument 0
    // Numeric arguments by id (0 and the text ids stay empty).
    std::array<std::optional<OperatedValue>, kArguments> numbers;
    std::optional<std::string> file;         // 46: an image; empty clears the picture
    std::optional<std::string> share;        // 47: an image layer whose record the new layer shares
    std::optional<std::string> alphaSource;  // 48: a layer whose blue channel becomes the alpha
    std::optional<std::string> maskPath;     // 51
    std::optional<std::string> secondName;   // 43

    const std::optional<OperatedValue>& number(std::size_t id) const { return numbers[id]; }
};

// What the command needs besides the layers.
struct LayerCommandContext {
    ErrorReporter& errors;
    MessageSink& messages;
    bool missingLayerWarning = true;    // the command's own switch: report a layer that cannot be made
    std::int64_t frame = 0;             // the engine's frame counter (for compositions on demand)
    std::function<void()> requestQuit;  // ends the engine after the frame
};

// 0 to continue, -1 after an error (already reported).
int run_layer_command(LayerService& layers, LayerCommandContext& context, const LayerRequest& request);

// The message of an alpha source whose size differs from the layer's (UTF-8 here).
inline constexpr std::string_view kAlphaSourceSizeText = "レイヤ画像とマスクレイヤ画像のサイズが異なります。";

}  // namespace qalen::graphics
