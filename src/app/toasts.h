// Toasts: one short line near the bottom of the window, green for information and red for
// errors, for 3.2 s, with its chime. App::toast shows one; this keeps and draws it.
//
// What happened is never hidden by something lesser: a new toast replaces an information
// toast at once, but an error that shows keeps its 3.2 s and whatever comes meanwhile
// waits its turn (an information toast waiting is replaced by a newer one, like a shown
// one; errors all wait). The chime sounds when a toast appears.
#pragma once
#include <deque>
#include <string>

#include "app/shell_feature.h"

inline constexpr float kToastSeconds = 3.2f;

class Toasts : public ShellFeature {
public:
    // Shows the toast now or, while an error shows, after it; the chime follows App::muted.
    void show(App& app, std::wstring text, bool isError);

    const char* name() const override { return "toast"; }
    int rank() const override { return RankToast; }
    // The toast's clock.
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;

    std::wstring text;
    bool isError = false;
    float timeLeft = 0;
    float appear = 0;

    struct Waiting {
        std::wstring text;
        bool isError = false;
    };
    // Toasts that come after the one shown, oldest first; at most kMaxWaiting.
    std::deque<Waiting> waiting;
    static constexpr size_t kMaxWaiting = 6;

private:
    void present(App& app, std::wstring text, bool isError);
};
