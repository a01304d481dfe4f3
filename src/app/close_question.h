// CloseQuestion: asks once before the program closes or the operator signs out while
// rentals run. Their timers go on at the service either way, so the question only makes
// sure nobody closes the counter by accident; it names how many sessions run. While it
// shows it takes every pointer event, key and character: Enter or the red button goes on,
// Esc or "Batal" stays.
#pragma once
#include <string>

#include "app/shell_feature.h"
#include "ui/ui_kit.h"

enum class CloseIntent { None, CloseWindow, SignOut };

// The question's text for `running` sessions (1 or more) and what would happen.
std::wstring closeQuestionText(int running, CloseIntent intent);

class CloseQuestion : public ShellFeature {
public:
    const char* name() const override { return "close"; }
    int rank() const override { return RankCloseQuestion; }

    // The window's close: true when it may close now (no session runs, or the question was
    // answered "go on" already); otherwise the question shows (a second close while it
    // shows counts as the answer) and false.
    bool requestClose(App& app);
    // "Keluar": signs out at once when no session runs, else asks first.
    void requestSignOut(App& app);
    // The question was answered "close": the window's loop ends the program.
    bool closeConfirmed() const { return closeConfirmed_; }
    bool showing() const { return intent != CloseIntent::None; }

    void onSignOut(App&) override { dismiss(); }
    void drawOverlay(App& app, Renderer& r) override;
    bool holdsKeyboard(const App&) const override { return showing(); }
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;
    bool onKey(App& app, const KeyPress& k) override;
    bool onChar(App&, wchar_t) override { return showing(); }
    bool onWheel(App&, float) override { return showing(); }

    CloseIntent intent = CloseIntent::None;
    int running = 0;  // sessions counted when the question opened
    Rect goButton, stayButton;
    ButtonAnim goAnim, stayAnim;

private:
    bool closeConfirmed_ = false;
    void go(App& app);
    void dismiss();
};

// Sessions whose timer runs now (status "active") among the TV page's units.
int runningRentalCount(const App& app);
