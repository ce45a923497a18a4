// Version line shared by the qvasm library and its command line.
namespace qalen::tools {
const char* qvasmVersion() { return "qvasm " QALEN_VERSION; }
}  // namespace qalen::tools
