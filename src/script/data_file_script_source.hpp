// The compiled script files as the data-file lookup finds them: in the memory cache, the compiler's table,
// the packs or the game folder, whichever comes first.
#pragma once

#include "data/data_files.hpp"
#include "script/compiled_file_source.hpp"

namespace qalen {

class DataFileScriptSource final : public CompiledFileSource {
  public:
    explicit DataFileScriptSource(data::DataFiles& files) : files_(files) {}
    // The lookup reports a file it cannot find or read (104060, 901040, 104010 ...).
    std::optional<Bytes> load(std::string_view dataName) override {
        data::LookupResult result;
        if (files_.loadDataFile(result, dataName) != 0) return std::nullopt;
        return std::move(result.data);
    }

  private:
    data::DataFiles& files_;
};

}  // namespace qalen
