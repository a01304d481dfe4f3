// The built-in module table: one record per master-data or communication module. The
// sidebar, the badges, the top bar, the command palette and the screen factory read the
// first four fields; the module pages read the rest.
#pragma once
#include <string>
#include <vector>

#include "ui/renderer.h"
#include "ui/ui_kit.h"

struct ModuleDef {
    std::wstring title;     // matched exactly by the factory, the sidebar and the badges
    std::wstring subtitle;
    IconId icon = IconTv;
    Color accent;           // alpha 1
};

// The seventeen entries, in their fixed order; made on first use, the same on every call.
const std::vector<ModuleDef>& moduleCatalog();
// Index of the entry with exactly this title, -1 when none has it.
int moduleIndexOf(const std::wstring& title);
