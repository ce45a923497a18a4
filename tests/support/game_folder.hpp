// Builds a game folder for a test run: compiled configuration files written with the byte writer, user
// settings, and any other file under a CP932 name (stored under its UTF-8 spelling, as the host shows it).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "base/byte_reader.hpp"
#include "base/cp932.hpp"
#include "support/idle_scripts.hpp"
#include "support/temp_folder.hpp"

namespace qalen::test {

// The fields of qvbin\qvcfg.qbn, with the values of a small windowed game.
struct ConfigurationFields {
    std::uint32_t width = 640, height = 480;
    std::uint32_t showAtFirstFrame = 1;
    std::array<std::uint8_t, 8> imageOrder{1, 2, 3, 4, 5, 6, 0, 0};  // png, bmp, jpg, gif, psb, webp
    std::array<std::uint8_t, 4> soundOrder{1, 2, 0, 0};              // ogg, wav
    std::uint32_t frameThreadMode = 0;
    std::uint32_t developmentMode = 0;
    std::uint32_t sound = 0;
    std::uint32_t resizableFrame = 0;
    std::uint32_t framedWindow = 1;
    std::uint32_t folderFirstInDevelopment = 0;
    std::uint32_t folderFirstInRelease = 0;
    std::string title = "qalen test";  // CP932
};

inline Bytes configurationImage(const ConfigurationFields& wanted) {
    ByteWriter w;
    w.text("QVCF").u32(1).zeros(8);
    w.u32(wanted.width).u32(wanted.height).u32(wanted.showAtFirstFrame);
    w.bytes(wanted.imageOrder.data(), wanted.imageOrder.size())
        .bytes(wanted.soundOrder.data(), wanted.soundOrder.size());
    w.u32(wanted.frameThreadMode).u32(wanted.developmentMode).u32(wanted.sound).u32(wanted.resizableFrame);
    w.u32(wanted.framedWindow)
        .u32(0)
        .u32(wanted.folderFirstInDevelopment)
        .u32(wanted.folderFirstInRelease)
        .u32(0);
    w.u16(static_cast<std::uint16_t>(wanted.title.size())).text(wanted.title);
    return w.take();
}

class GameFolder {
  public:
    GameFolder() = default;
    // A game kept in a folder of its own inside the temporary folder, named `cp932FolderName`.
    explicit GameFolder(std::string cp932FolderName) : inside_(std::move(cp932FolderName)) {}

    const TempFolder& folder() const { return folder_; }
    HostPath host() const {
        return inside_.empty() ? folder_.host() : folder_.host() / cp932::toUtf8(inside_);
    }

    // Writes `bytes` under the engine name `cp932Name` ("qvbin\x.qbn": '\' separates folders).
    void write(const std::string& cp932Name, const Bytes& bytes) const {
        const std::string inGame = inside_.empty() ? cp932Name : inside_ + "\\" + cp932Name;
        std::string utf8 = cp932::toUtf8(cp932::backslashesToSlashes(inGame));
        const std::filesystem::path path = std::filesystem::path(folder_.path()) / utf8;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The configuration and, so that the game starts, the scripts of an idle game; a test about scripts
    // writes its own over them (writeScripts).
    void writeConfiguration(const ConfigurationFields& wanted = {}) const {
        write("qvbin\\qvcfg.qbn", configurationImage(wanted));
        for (const auto& [name, bytes] : idleScriptFiles()) write(name, bytes);
    }
    // The compiled files of a qvasm source, except its configuration.
    void writeScripts(const std::string& qvasmSource) const {
        for (const auto& [name, bytes] : assembledScriptFiles(qvasmSource)) write(name, bytes);
    }
    // qvcfg.dat: 32 little-endian values (fewer makes a short file).
    void writeUserSettings(const std::vector<std::uint32_t>& values) const {
        ByteWriter w;
        for (std::uint32_t v : values) w.u32(v);
        write("qvcfg.dat", w.take());
    }

  private:
    TempFolder folder_;
    std::string inside_;  // CP932; empty: the game is the temporary folder itself
};

}  // namespace qalen::test
