#include "app/toasts.h"

#include <algorithm>

#include "app/app.h"
#include "app/sounds.h"
#include "foundation/safe_text.h"

void Toasts::show(App& app, std::wstring message, bool error) {
    // Toasts often carry a service's message or a name it sent.
    std::wstring shown = safeShownText(message);
    // An error that still shows, or any toast that came up less than a second ago (two in
    // one frame: two sessions ending together), is not lost under what comes next: it stays
    // on screen, stacked above the newest toast, until that one's time is over too.
    const bool unread = kToastSeconds - timeLeft < kReadSeconds;
    if ((isError || unread) && timeLeft > 0 && !text.empty() && text != shown) {
        std::erase_if(waiting, [&](const Waiting& w) { return w.text == text; });
        waiting.push_back({text, isError});
        while (waiting.size() > 3) waiting.pop_front();
    }
    std::erase_if(waiting, [&](const Waiting& w) { return w.text == shown; });
    present(app, std::move(shown), error);
}

void Toasts::present(App& app, std::wstring message, bool error) {
    text = std::move(message);
    isError = error;
    timeLeft = kToastSeconds;
    appear = 0;
    playSound(error ? SoundError : SoundSuccess, app.muted);
}

void Toasts::update(App& app, float dt) {
    if (timeLeft <= 0) return;
    // What start-up found (a damaged or skipped data file) is said before the first page
    // shows: its time starts with the page, not under the splash.
    if (app.splashSeconds() < App::kSplashSeconds) return;
    timeLeft -= app.clockDt;
    appear = std::min(1.0f, appear + 6 * dt);
    if (timeLeft <= 0) {
        text.clear();
        waiting.clear();
    }
}

void Toasts::drawOverlay(App&, Renderer& r) {
    if (text.empty()) return;
    const float W = r.width();
    const float H = r.height();
    // Toasts pushed aside, stacked above the newest toast's line, the latest nearest it.
    float above = H - 76 - 50;
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it, above -= 50) {
        const TextStyle style(12, 600);
        const float w = r.measureText(it->text, style, 10000).x + 66;
        const Rect box((W - w) / 2, above, w, 42);
        const Color tone = it->isError ? Color::fromRgb(0xEF4444) : Color::fromRgb(0x22C55E);
        r.fillRoundRect(box, 12, Color::fromRgb(0x121215, 0.99f));
        r.strokeRoundRect(box, 12, withAlpha(tone, 0.35f), 1);
        r.drawIcon(it->isError ? IconWarning : IconCheck, Rect(box.x + 15, box.y + 13, 16, 16), tone, 1.8f);
        r.drawText(it->text, Rect(box.x + 39, box.y, w - 52, 42), style, Color::fromRgb(0xF3F4F6));
    }
    const float p = clamp01(appear) - 1;
    const float back = 1 + 2.70158f * p * p * p + 1.70158f * p * p;
    const TextStyle style(12, 600);
    const float w = r.measureText(text, style, 10000).x + 66;
    const float h = 42;
    const float x = (W - w) / 2;
    const float y = H - 76 + 26 * (1 - back);
    const Color tone = isError ? Color::fromRgb(0xEF4444) : Color::fromRgb(0x22C55E);
    const Rect box(x, y, w, h);
    r.fillRoundRect(box, 12, Color::fromRgb(0x121215, 0.99f));
    r.strokeRoundRect(box, 12, withAlpha(tone, 0.35f), 1);
    r.drawIcon(isError ? IconWarning : IconCheck, Rect(x + 15, y + 13, 16, 16), tone, 1.8f);
    r.drawText(text, Rect(x + 39, y, w - 52, h), style, Color::fromRgb(0xF3F4F6));
    r.fillRoundRect(Rect(x + 12, y + 39, (w - 24) * clamp01(timeLeft / kToastSeconds), 2), 1, withAlpha(tone, 0.5f));
}
