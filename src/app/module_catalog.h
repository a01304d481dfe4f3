// What the shell reads of the module catalogue: title, subtitle, icon and accent of each
// entry, in catalogue order. The catalogue itself (every record and field) belongs to the
// administration pages, which hand the shell its entries once at start-up through
// setShellModules, before the application object is made. Until then the shell has no
// modules: the sidebar lists none and a module request opens the generic page maker.
#pragma once
#include <string>
#include <vector>

#include "ui/renderer.h"
#include "ui/ui_kit.h"

struct ShellModule {
    std::wstring title;     // matched exactly by the factory, the sidebar and the badges
    std::wstring subtitle;
    IconId icon = IconTv;
    Color accent;           // alpha 1
};

// Replaces the entries the shell reads (called by the administration subsystem's
// registration; tests call it the same way).
void setShellModules(std::vector<ShellModule> entries);
// The entries, in their fixed order; the same object on every call.
const std::vector<ShellModule>& shellModules();
// Index of the entry with exactly this title, -1 when none has it.
int moduleIndexOf(const std::wstring& title);
