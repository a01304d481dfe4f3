// Shortcuts: the shell's keys. Outside the login page Ctrl+L locks, Ctrl+I opens or
// minimises the assistant chat and Ctrl+K opens or closes the command palette; F11 (kiosk)
// and Ctrl+Shift+G (graphics compatibility) act on every page; F1..F5 open the dashboard,
// TV control, F&B, history and report, without Ctrl or Shift, outside the login page and
// only while the page does not capture the keyboard. None acts while a layer holds the
// keyboard.
#pragma once
#include "app/shell_feature.h"

class Shortcuts : public ShellFeature {
public:
    const char* name() const override { return "shortcuts"; }
    int rank() const override { return RankShortcuts; }
    bool onKey(App& app, const KeyPress& k) override;
};
