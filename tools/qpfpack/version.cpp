// Version line shared by the qpfpack library and its command line.
namespace qalen::tools {
const char* qpfpackVersion() {
    return "qpfpack " QALEN_VERSION;
}
}  // namespace qalen::tools
