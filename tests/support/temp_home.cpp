#include "support/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

void remember(const char* name, bool& had, std::string& value) {
    const char* v = getenv(name);
    had = v != nullptr;
    if (v) value = v;
}

void restore(const char* name, bool had, const std::string& value) {
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

TempHome::TempHome() {
    std::string base = std::filesystem::temp_directory_path().string() + "/rilo-test-XXXXXX";
    if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
    root_ = base;
    remember("XDG_DATA_HOME", hadData_, oldData_);
    remember("XDG_CONFIG_HOME", hadConfig_, oldConfig_);
    setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
}

TempHome::~TempHome() {
    restore("XDG_DATA_HOME", hadData_, oldData_);
    restore("XDG_CONFIG_HOME", hadConfig_, oldConfig_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}
