// Where the compiled script files come from: the data-file lookup, seen from the script loader.
#pragma once

#include <optional>
#include <string_view>

#include "base/byte_reader.hpp"

namespace qalen {

class CompiledFileSource {
  public:
    virtual ~CompiledFileSource() = default;
    // The whole file called `dataName` (engine text, for example "qvbin\qvc.qbn"), or nothing once the lookup
    // has reported why (the file does not exist, its pack cannot be opened, it cannot be read).
    virtual std::optional<Bytes> load(std::string_view dataName) = 0;
};

}  // namespace qalen
