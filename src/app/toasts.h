// Toasts: one short line near the bottom of the window, green for information and red for
// errors, for 3.2 s, with its chime. App::toast shows one; this keeps and draws it.
#pragma once
#include <string>

#include "app/shell_feature.h"

inline constexpr float kToastSeconds = 3.2f;

class Toasts : public ShellFeature {
public:
    // Replaces the toast shown; the chime follows App::muted.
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
};
