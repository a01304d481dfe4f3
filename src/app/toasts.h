// Toasts: one short line near the bottom of the window, green for information and red for
// errors, for 3.2 s, with its chime. App::toast shows one; this keeps and draws it.
//
// What happened is never hidden by something lesser: a new toast takes the line at once,
// and an error it pushes aside while it shows stays on screen, stacked above the newest
// toast, until that one's time is over (an information toast pushed aside simply goes).
// The chime sounds with each toast.
#pragma once
#include <deque>
#include <string>

#include "app/shell_feature.h"

inline constexpr float kToastSeconds = 3.2f;
// A toast that has shown for less than this has not been read yet.
inline constexpr float kReadSeconds = 1.0f;

class Toasts : public ShellFeature {
public:
    // Shows the toast now; an error it replaces stays stacked above it (chime: App::muted).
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
    // Errors pushed aside while they showed, oldest first, drawn stacked above the newest.
    std::deque<Waiting> waiting;
    static constexpr size_t kMaxWaiting = 6;

private:
    void present(App& app, std::wstring text, bool isError);
};
