/*
 * Makes uniquely named folders under the system's temporary directory and deletes them with their
 * owning object. Both classes get their folder from makeFolder; TempHome also points two
 * environment variables into its own.
 */
#include "support/temp_home.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace {

#ifdef _WIN32
constexpr const char* kDataVariable = "LOCALAPPDATA";
constexpr const char* kConfigVariable = "APPDATA";
#else
constexpr const char* kDataVariable = "XDG_DATA_HOME";
constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
#endif

// A new folder only this call made (create_directory fails on a name that exists). The
// separators stay '/', which every platform's file calls take.
std::string makeFolder(const std::string& tag) {
    const std::string base = std::filesystem::temp_directory_path().generic_string();
    std::random_device seed;
    std::mt19937_64 random(uint64_t(seed()) << 32 ^ seed());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // A name already taken or any other error leads to a new random name; after 100 tries it
    // throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = tag + "-";
        // The - 1 leaves out the terminating zero, so the index runs from 0 to 35.
        for (int i = 0; i < 10; ++i) name += letters[random() % (sizeof letters - 1)];
        const std::string path = base + (base.empty() || base.back() == '/' ? "" : "/") + name;
        std::error_code ec;
        if (std::filesystem::create_directory(path, ec)) {
#ifndef _WIN32
            std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
#endif
            return path;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

} // namespace

// root_ must stay declared before data_ and config_, because dataHome() and configHome() build on
// it.
TempHome::TempHome()
    : root_(makeFolder("rilo-test")), data_(kDataVariable, dataHome().c_str()),
      config_(kConfigVariable, configHome().c_str()) {}

// The folder goes first; the members then restore the variables. The error code keeps remove_all
// from throwing here.
TempHome::~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

ScratchDir::ScratchDir(const std::string& tag) : path_(makeFolder(tag)) {}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
