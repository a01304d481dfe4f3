/*
 * Keeps the shell's module entries in one function-local list, built on first use, which the
 * setter replaces whole and title lookups scan from the front.
 */
#include "app/module_catalog.h"

namespace {

std::vector<ShellModule>& entries() {
    static std::vector<ShellModule> list;
    return list;
}

} // namespace

void setShellModules(std::vector<ShellModule> list) { entries() = std::move(list); }

const std::vector<ShellModule>& shellModules() { return entries(); }

int moduleIndexOf(const std::wstring& title) {
    const auto& c = shellModules();
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].title == title) return static_cast<int>(i);
    return -1;
}
