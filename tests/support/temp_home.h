// A fresh private folder per test, with XDG_DATA_HOME and XDG_CONFIG_HOME pointed into it,
// so nothing a test writes lands in the real home. Restores the variables and removes
// the folder when it goes out of scope.
#pragma once
#include <string>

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
    bool hadData_ = false, hadConfig_ = false;
    std::string oldData_, oldConfig_;
};
