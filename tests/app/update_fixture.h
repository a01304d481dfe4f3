// Shared pieces of the self-update tests: a private scratch folder, stand-in program files
// big enough to pass the size check, and their published hashes.
#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/storage.h"

namespace updtest {

namespace fs = std::filesystem;

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A real x86-64 program padded past the 300,000-byte floor; the padding lies outside every
// loaded segment, so the copy still runs (/bin/true exits 0, /bin/false exits 1).
inline std::string paddedProgram(const std::string& path, size_t size = 400000) {
    std::string bytes = readBytes(path);
    if (bytes.size() < size) bytes.resize(size, '\0');
    return bytes;
}

inline std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
    return s;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        for (int i = 0; i < 100 && path_.empty(); ++i) {
            fs::path p = fs::temp_directory_path() / ("rilo-update-test-" + std::to_string(rd()));
            std::error_code ec;
            if (fs::create_directory(p, ec)) path_ = p.string();
        }
        EXPECT_FALSE(path_.empty());
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A stand-in installation: the "running" program is a padded /bin/false in its own folder,
// the update is a padded /bin/true; the staging folder sits beside them.
struct StandInInstall {
    ScratchDir dir;
    std::string program = dir / "rilo-billing";
    std::string staging = dir / "staging";
    std::string oldBytes = paddedProgram("/bin/false", 350000);
    std::string newBytes = paddedProgram("/bin/true", 420000);

    StandInInstall() {
        writeBytes(program, oldBytes);
        fs::permissions(program, fs::perms(0755));
    }
    std::string newHash() const { return sha256Hex(newBytes); }
};

} // namespace updtest
