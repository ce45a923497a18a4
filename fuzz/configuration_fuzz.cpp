// libFuzzer target: the configuration files. The first byte chooses the file, the rest is its contents: the
// compiled engine configuration (qvcfg.qbn), the user settings (qvcfg.dat) read and written back, or a game's
// key file (qalen.ini).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_report.hpp"
#include "core/engine_config.hpp"
#include "core/game_keys_file.hpp"
#include "core/user_settings.hpp"
#include "quiet_errors.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalen;
    if (size == 0) return 0;
    const ByteSpan body(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            qalen::fuzz::QuietErrors errors;
            EngineConfig config;
            (void)loadEngineConfiguration(body, 1920, 1080, config, errors);
            break;
        }
        case 1: {
            UserSettings settings;
            readUserSettings(body, settings);
            (void)writeUserSettings(settings);
            break;
        }
        default: {
            DataKeys keys;
            std::vector<std::string> problems;
            applyGameKeysFile(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), keys,
                              problems);
            break;
        }
    }
    return 0;
}
