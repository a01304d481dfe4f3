// Private folders for tests, removed with their contents when they go out of scope:
//   TempHome    a fresh home with XDG_DATA_HOME and XDG_CONFIG_HOME (on Windows LOCALAPPDATA
//               and APPDATA) pointed into it, so nothing a test writes lands in the real
//               home (both variables restored);
//   ScratchDir  a plain scratch folder.
#pragma once
#include <string>

#include "support/scoped_env_var.h"

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& root() const { return root_; }
    std::string dataHome() const { return root_ + "/data"; }
    std::string configHome() const { return root_ + "/config"; }
    // The program's own folders inside them.
    std::string appData() const { return dataHome() + "/RiloBilling"; }
    std::string appConfig() const { return configHome() + "/RiloBilling"; }

private:
    std::string root_;
    ScopedEnvVar data_;
    ScopedEnvVar config_;
};

class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag = "rilo");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
