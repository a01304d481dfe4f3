// The daily-summary panel: dimmed window, card with header, the text with its typewriter,
// the spinner while loading, and the copy and share buttons.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "assistant/daily_summary.h"
#include "foundation/utf.h"

namespace {

constexpr uint32_t kGreen = 0x22C55E;
const TextStyle kBodyText(11.5f, 500, false, false, true);

Color dim(float a) { return rgb(0x8B8D94, a); }
Color bright(float a = 1) { return rgb(0xF3F4F6, a); }

} // namespace

void DailySummary::draw(App&, Renderer& r) {
    const float W = r.width();
    const float H = r.height();
    // Entrance progress, 0 to 1 within 0.28 s of opening. It drives the dimming, the card's
    // opacity and its slide.
    const float e = easeOutCubic(std::min(time / 0.28f, 1.0f));
    r.fillRect(Rect(0, 0, W, H), Color(0, 0, 0, 0.7f * e));

    const std::wstring shown = loading ? std::wstring(L"Rilo sedang menyusun ringkasan...") : withoutWhatsAppMarks(text);
    const float PW = std::min(W - 40, 560.0f);
    // Measures the whole text, not the typed part, so the card keeps its size while the typewriter
    // runs. The width matches the text rectangle below, 36 px in from each side; a different one
    // would wrap the lines differently from what was measured.
    float th = r.measureText(shown, kBodyText, PW - 72).y;
    if (!(th > 0)) th = 16.1f;
    // The 190 px hold the header, the box padding and the buttons. For th = 200 the card is 390
    // high: the box ends at 300 and the buttons start at 332.
    const float PH = std::min(th + 190, H - 60);
    const float x = (W - PW) / 2;
    // Starts 18 px low and rises to the centre as e reaches 1.
    const float y = (H - PH) / 2 + (1 - e) * 18;
    panelRect = Rect(x, y, PW, PH);

    // Covers everything drawn from here to the end of the function. The dimming above already
    // carries e in its alpha and so stays outside; inside, it would be faded twice.
    ScopedOpacity layer(r, e);
    r.softShadow(panelRect, 18, 0.9f, 40, 18);
    r.fillRoundRectGradient(panelRect, 18, rgb(0x151621), rgb(0x0C0D13), true);
    r.strokeRoundRect(panelRect, 18, rgb(kGreen, 0.35f), 1);

    // Header.
    r.fillRoundRect(Rect(x + 24, y + 22, 38, 38), 11, rgb(kGreen, 0.15f));
    r.drawIcon(IconDocument, Rect(x + 34, y + 32, 18, 18), rgb(kGreen), 1.7f);
    r.drawText(L"Ringkasan Hari Ini", Rect(x + 74, y + 22, 300, 22), TextStyle(16, 800), bright());
    r.drawText(L"Disusun Rilo AI dari data rental Anda", Rect(x + 74, y + 44, 320, 16), TextStyle(10, 500), dim(0.9f));

    closeRect = Rect(x + PW - 40, y + 18, 24, 24);
    const Color cross = dim(0.6f + 0.4f * closeHover.value);
    r.line(Vec2(closeRect.x + 6, closeRect.y + 6), Vec2(closeRect.right() - 6, closeRect.bottom() - 6), cross, 1.6f);
    r.line(Vec2(closeRect.right() - 6, closeRect.y + 6), Vec2(closeRect.x + 6, closeRect.bottom() - 6), cross, 1.6f);

    // The text; the typewriter counts from the opening, so a quick reply is not typed again.
    const Rect box(x + 24, y + 76, PW - 48, th + 24);
    r.fillRoundRect(box, 12, white(0.035f));
    r.strokeRoundRect(box, 12, white(0.07f), 1);
    std::wstring typed = shown;
    // The count does not exceed the length, so resize only shortens. The loading message is shown
    // whole.
    if (!loading) typed.resize(wholeCharCut(typed, typewriterCount(typed.size(), time, 260)));
    r.drawText(typed, Rect(x + 36, y + 88, PW - 72, th + 4), kBodyText, bright(0.92f));
    if (loading) r.spinner(Vec2(x + PW - 46, y + 96), 7, time, rgb(kGreen));

    // Buttons.
    shareRect = Rect(x + PW - 224, y + PH - 58, 200, 40);
    copyRect = Rect(x + PW - 354, y + PH - 58, 120, 40);
    const float sh = shareHover.value;
    r.fillRoundRectGradient(shareRect, 10, lerpColor(rgb(0x25D366), rgb(0x4BE584), clamp01(sh)), rgb(0x128C4A), false);
    r.strokeRoundRect(shareRect, 10, white(0.18f + 0.15f * sh), 1);
    r.drawText(L"Kirim ke WhatsApp", shareRect, TextStyle(11, 800, true), white(1));
    const float ch = copyHover.value;
    r.fillRoundRect(copyRect, 10, white(0.05f + 0.05f * ch));
    r.strokeRoundRect(copyRect, 10, white(0.12f + 0.1f * ch), 1);
    r.drawText(L"Salin teks", copyRect, TextStyle(11, 800, true), bright());
}
