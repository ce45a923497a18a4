// File access for the command line and the folder helpers. This stays within the tool until the platform's
// file system implementation is available to tools; then these functions delegate to it.
#include "qvasm/folder_io.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qalen::qvasm {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string writeWhole(const fs::path& path, const Bytes& data) {
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot create " + temporary.string();
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out) return "cannot write " + temporary.string();
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) return "cannot rename " + temporary.string() + ": " + ec.message();
    return {};
}

std::string readWhole(const fs::path& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path.string();
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return "cannot read " + path.string();
    return {};
}

}  // namespace

std::string writeFolderFiles(const FileMap& files, const std::string& symbols, const std::string& folder) {
    std::error_code ec;
    fs::path qvbin = fs::path(folder) / "qvbin";
    fs::create_directories(qvbin, ec);
    if (ec) return "cannot create " + qvbin.string() + ": " + ec.message();
    for (const auto& [name, data] : files) {
        std::string leaf = name.substr(name.find_last_of('\\') + 1);
        if (std::string err = writeWhole(qvbin / leaf, data); !err.empty()) return err;
    }
    return writeWhole(fs::path(folder) / "qvasm.sym", Bytes(symbols.begin(), symbols.end()));
}

std::string readFolderFiles(const std::string& folder, FileMap& files, std::string& symbols) {
    std::error_code ec;
    fs::path qvbin;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (lower(entry.path().filename().string()) == "qvbin" && entry.is_directory()) qvbin = entry.path();
    if (ec) return "cannot read " + folder + ": " + ec.message();
    if (qvbin.empty()) return folder + " has no qvbin folder";
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(qvbin, ec))
        if (entry.is_regular_file() && lower(entry.path().extension().string()) == ".qbn")
            paths.push_back(entry.path());
    if (ec) return "cannot read " + qvbin.string() + ": " + ec.message();
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
        Bytes data;
        if (std::string err = readWhole(p, data); !err.empty()) return err;
        files["qvbin\\" + lower(p.filename().string())] = std::move(data);
    }
    Bytes sym;
    if (readWhole(fs::path(folder) / "qvasm.sym", sym).empty()) symbols.assign(sym.begin(), sym.end());
    return {};
}

std::string readTextFile(const std::string& path, std::string& out) {
    Bytes data;
    if (std::string err = readWhole(path, data); !err.empty()) return err;
    out.assign(data.begin(), data.end());
    return {};
}

}  // namespace qalen::qvasm
