// Version line shared by the qvasm library and its command line.
#include "qvasm/qvasm.hpp"

namespace qalen::qvasm {
const char* qvasmVersion() {
    return "qvasm " QALEN_VERSION;
}
}  // namespace qalen::qvasm
