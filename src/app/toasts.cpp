#include "app/toasts.h"

#include <algorithm>

#include "app/app.h"
#include "app/sounds.h"
#include "foundation/safe_text.h"

void Toasts::show(App& app, std::wstring message, bool error) {
    // Toasts often carry a service's message or a name it sent.
    std::wstring shown = safeShownText(message);
    const bool errorShowing = isError && timeLeft > 0 && !text.empty();
    if (!errorShowing) {
        present(app, std::move(shown), error);
        return;
    }
    if (error && shown == text) {
        timeLeft = kToastSeconds;  // the same failure again: it stays longer, once
        return;
    }
    for (Waiting& w : waiting)
        if (w.isError == error && w.text == shown) return;
    if (!error && !waiting.empty() && !waiting.back().isError) {
        waiting.back().text = std::move(shown);
        return;
    }
    waiting.push_back({std::move(shown), error});
    if (waiting.size() > kMaxWaiting) {
        // The oldest information goes first; only errors left: the oldest of them.
        auto info = std::find_if(waiting.begin(), waiting.end(), [](const Waiting& w) { return !w.isError; });
        waiting.erase(info != waiting.end() ? info : waiting.begin());
    }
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
    timeLeft -= app.clockDt;
    appear = std::min(1.0f, appear + 6 * dt);
    if (timeLeft <= 0) {
        text.clear();
        if (!waiting.empty()) {
            Waiting next = std::move(waiting.front());
            waiting.pop_front();
            present(app, std::move(next.text), next.isError);
        }
    }
}

void Toasts::drawOverlay(App&, Renderer& r) {
    if (text.empty()) return;
    const float W = r.width();
    const float H = r.height();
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
