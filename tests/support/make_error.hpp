// Builds a ReportedError field by field (aggregate initialisation of it trips -Wmissing-field-initializers).
#pragma once

#include <string>
#include <utility>

#include "core/message_sink.hpp"

namespace qalen::test {

inline ReportedError makeError(int code, std::string text, bool stop, std::string file = {}, int line = 0,
                               bool showDialog = false) {
    ReportedError error;
    error.code = code;
    error.text = std::move(text);
    error.stop = stop;
    error.file = std::move(file);
    error.line = line;
    error.showDialog = showDialog;
    return error;
}

}  // namespace qalen::test
