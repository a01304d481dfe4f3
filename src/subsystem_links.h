// The links between subsystems that no subsystem may make itself, since none includes
// another: the program's entry installs them once every subsystem has registered. Kept in a
// header of its own so a headless test runs exactly what the program runs.
#pragma once
#include "app/app.h"
#include "assistant/assistant_feature.h"
#include "screens/sales/shift_screen.h"

inline void linkSubsystems() {
    // A closed shift ends the cashier's day: the daily summary comes up, ready to go to the
    // owner.
    setShiftClosedHook([](App& app) {
        if (auto* assistant = app.feature<AssistantFeature>()) assistant->summary.open(app);
    });
}
