#include "support/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

std::string makeFolder(const std::string& tag) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/" + tag + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return buf.data();
}

} // namespace

TempHome::TempHome()
    : root_(makeFolder("rilo-test")), data_("XDG_DATA_HOME", dataHome().c_str()),
      config_("XDG_CONFIG_HOME", configHome().c_str()) {}

TempHome::~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

ScratchDir::ScratchDir(const std::string& tag) : path_(makeFolder(tag)) {}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
