/*
 * The sink for --text-out is chosen once from the destination string: clipboard, stream or file.
 * The returned function is then called once per message.
 */
#include "core/text_out.hpp"

#include "base/byte_reader.hpp"
#include "platform/file_system.hpp"
#include "platform/services.hpp"

namespace qalen {

std::function<void(std::string_view utf8)> makeTextOut(const std::string& destination,
                                                       platform::Platform& platform, std::ostream& out,
                                                       std::ostream& errors) {
    // Names are matched exactly, so any destination other than "clipboard" or "stdout" is taken as
    // a file name.
    if (destination == "clipboard") {
        platform::Clipboard* clipboard = platform.clipboard.get();
        return [clipboard](std::string_view utf8) {
            // With no clipboard service, the lambda drops each message.
            if (clipboard) clipboard->setText(std::string(utf8));
        };
    }
    if (destination == "stdout") {
        // out is captured by reference and must outlive the returned function.
        return [&out](std::string_view utf8) { out << utf8 << '\n' << std::flush; };
    }
    const HostPath file(destination);
    platform::FileSystem* files = platform.fileSystem.get();
    // Writing an empty span creates or empties the file up front, so a bad path fails here rather
    // than at the first message.
    if (files->writeFileAtomic(file, ByteSpan()) != platform::FsError::None) {
        errors << "qalen: could not write the text to " << file.native() << '\n';
        return {};
    }
    return [files, file](std::string_view utf8) {
        std::string line(utf8);
        line.push_back('\n');
        files->appendFile(file, ByteSpan(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    };
}

}  // namespace qalen
