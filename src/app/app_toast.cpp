// Toasts: one short line near the bottom of the window, green for information and red for
// errors, 3.2 s, with its chime. The sounds themselves are in sounds.cpp.
#include "app/app.h"
#include "app/sounds.h"
#include "foundation/safe_text.h"

void App::toast(std::wstring text, bool isError) {
    // Toasts often carry a service's message or a name it sent.
    toastText = safeShownText(text);
    toastIsError = isError;
    toastTimeLeft = 3.2f;
    toastAppear = 0;
    playSound(isError ? SoundError : SoundSuccess, muted);
}

void App::drawToast(Renderer& r) {
    const float W = r.width();
    const float H = r.height();
    const float p = clamp01(toastAppear) - 1;
    const float back = 1 + 2.70158f * p * p * p + 1.70158f * p * p;
    const TextStyle style(12, 600);
    const float w = r.measureText(toastText, style, 10000).x + 66;
    const float h = 42;
    const float x = (W - w) / 2;
    const float y = H - 76 + 26 * (1 - back);
    const Color tone = toastIsError ? Color::fromRgb(0xEF4444) : Color::fromRgb(0x22C55E);
    const Rect box(x, y, w, h);
    r.fillRoundRect(box, 12, Color::fromRgb(0x121215, 0.99f));
    r.strokeRoundRect(box, 12, Color::withAlpha(tone, 0.35f), 1);
    r.drawIcon(toastIsError ? IconWarning : IconCheck, Rect(x + 15, y + 13, 16, 16), tone, 1.8f);
    r.drawText(toastText, Rect(x + 39, y, w - 52, h), style, Color::fromRgb(0xF3F4F6));
    r.fillRoundRect(Rect(x + 12, y + 39, (w - 24) * clamp01(toastTimeLeft / 3.2f), 2), 1,
                    Color::withAlpha(tone, 0.5f));
}
