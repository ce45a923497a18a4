// The layer query: one property of a layer, a child of a set found by position or by user values, or a pixel
// under a point. And the layer delete command, which takes a layer or a whole set out of the tree.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/error_report.hpp"
#include "graphics/layer_service.hpp"

namespace qalen::graphics {

struct LayerQueryRequest {
    static constexpr std::size_t kArguments = 36;
    std::string commandName;
    std::string path;  // argument 0, with argument 1 already appended
    // The numeric arguments given, by id (selectors and their operands).
    std::array<std::optional<std::int64_t>, kArguments> numbers;
    // Where window 0's cursor is, in its logical coordinates (none: not over it).
    std::optional<std::pair<std::int64_t, std::int64_t>> cursor;

    const std::optional<std::int64_t>& number(std::size_t id) const { return numbers[id]; }
};

struct LayerQueryAnswer {
    enum class Kind { Empty, Integer, Text, Failed };
    Kind kind = Kind::Empty;
    std::int64_t integer = 0;
    std::string text;
};

// The answer to store: Empty when the layer does not exist (the variable's empty value), Failed after a
// reported error.
LayerQueryAnswer query_layer(LayerService& layers, ErrorReporter& errors, const LayerQueryRequest& request);

// Deletes the layer or set at `path` (a set with everything in it) after marking the area it covered.
// -1 after a path error; a layer that does not exist is passed over.
int delete_layer(LayerService& layers, ErrorReporter& errors, const std::string& path);

}  // namespace qalen::graphics
