// The tour's cards and spotlight: the step table, where each target is on screen, where the
// card goes, and the card itself.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "assistant/daily_summary.h"
#include "assistant/guided_tour.h"
#include "foundation/utf.h"

namespace {

// Rows stand in tour order: draw reads kSteps[step] and advance only adds 1 to step, so moving a
// row moves its card. The array size is fixed, so a missing row would still compile and leave null
// pointers for the strings built in draw; change kTourSteps together with the table.
const TourStep kSteps[kTourSteps] = {
    {L"Halo, saya Rilo!",
     L"Saya asisten AI Anda. Ikuti tur singkat 1 menit ini supaya cepat mahir menjalankan rental.", TourTargetNone},
    {L"Kontrol TV", L"Di sini Anda memulai sewa, menjeda, menambah waktu, dan menyelesaikan pembayaran tiap unit.",
     TourTargetTv},
    {L"Denah Rental",
     L"Lihat semua unit dalam satu peta ruangan. Warnanya berubah sesuai status, dan yang hampir habis berkedip.",
     TourTargetDenah},
    {L"Mode Fokus Kasir", L"Saat sedang ramai, pakai mode ini: tombol besar untuk Mulai, +30 menit, dan Selesai.",
     TourTargetFokus},
    {L"Laporan & Insight", L"Grafik omzet yang hidup dan peta panas jam ramai untuk mengatur promo.", TourTargetLaporan},
    {L"Cari apa saja (Ctrl+K)", L"Cari menu atau unit TV dalam sekejap. Coba ketik \"PS 1\".", TourTargetSearch},
    {L"Asisten AI (Ctrl+I)",
     L"Ketik perintah atau pertanyaan, misalnya \"tambah 30 menit TV 1\" atau \"omzet hari ini\".",
     TourTargetAssistantButton},
    {L"Saya selalu di sini",
     L"Saya akan mengingatkan timer yang hampir habis, booking, dan pesanan baru. Klik saya kapan saja!",
     TourTargetCorner},
};

// Used both to measure the text and to draw it. A different style in either place would wrap the
// lines differently from the height reserved for them.
const TextStyle kCardText(11.5f, 500, false, false, true);

Rect grown(const Rect& r, float by) { return Rect(r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by); }

} // namespace

// An index outside the table gives the nearest card: -1, the value of a tour not running, yields
// the first one.
const TourStep& tourStepAt(int index) { return kSteps[std::clamp(index, 0, kTourSteps - 1)]; }

// Example in a 1280 x 720 window with a card 160 high: a target at (0, 100) sized 200 x 40 has
// room on its right, so the card goes to (220, 40). One at (1184, 620) sized 80 x 80 has none: x =
// 1054 is pulled back to 920, and the card sits above at y = 440.
Vec2 tourCardOrigin(const Rect& target, float W, float H, float CH) {
    if (target.isEmpty()) return Vec2((W - 340) / 2, (H - CH) / 2);
    const float tx = target.x, ty = target.y, tw = target.w, th = target.h;
    if (W > tx + tw + 20 + 340) {
        float y = ty + th / 2 - CH / 2;
        y = y < 20 ? 20 : std::min(y, H - CH - 20);
        return Vec2(tx + tw + 20, y);
    }
    float x = tx + tw / 2 - 170;
    x = x < 20 ? 20 : std::min(x, W - 360);
    float y = ty - CH - 20;
    // A target near the top, say y = 10 and 36 high, would put a 160 px card at -170, so it goes
    // below at 66.
    if (y < 20) y = ty + th + 20;
    return Vec2(x, y);
}

Rect GuidedTour::targetRect(const App& app, int target) const {
    int screen = -1;
    switch (target) {
    case TourTargetTv: screen = ScreenTv; break;
    case TourTargetDenah: screen = ScreenDenah; break;
    case TourTargetFokus: screen = ScreenFokus; break;
    case TourTargetLaporan: screen = ScreenLaporan; break;
    case TourTargetSearch: return grown(app.topBar.searchBox, 6);
    case TourTargetAssistantButton: return grown(app.topBar.assistantButton, 6);
    // Computed from the window size instead of a drawn rectangle: an 80 px square ending 16 px
    // from the right edge and 20 px from the bottom.
    case TourTargetCorner: return Rect(app.renderer.width() - 96, app.renderer.height() - 100, 80, 80);
    default: return Rect();
    }
    for (const HitRect& hit : app.sidebar.hits) {
        // A hit's id serves as an index into items, so negative ids and ids past the end must be
        // dropped before the lookup below.
        if (hit.id < 0 || static_cast<size_t>(hit.id) >= app.sidebar.items.size()) continue;
        const SidebarItem& item = app.sidebar.items[static_cast<size_t>(hit.id)];
        if (item.kind == SidebarRow::Entry && item.screenId == screen) return grown(hit.rect, 4);
    }
    // No sidebar row matched the page. The empty rectangle makes draw dim the whole window and
    // tourCardOrigin centre the card.
    return Rect();
}

void GuidedTour::draw(App& app, Renderer& r) {
    if (step < 0 || step >= kTourSteps) return;
    const TourStep& s = kSteps[step];
    const float W = r.width();
    const float H = r.height();
    const float t = app.uptime;
    // Cubic ease-out over the first 0.35 s of a card: halfway, a = 0.5 gives e = 0.875. advance
    // resets stepTime, so the dimming, fade and rise play again for each card.
    const float a = clamp01(stepTime / 0.35f);
    const float e = 1 - (1 - a) * (1 - a) * (1 - a);

    // Dimming with the target left lit.
    const Rect T = targetRect(app, s.target);
    const Color shade(0, 0, 0, 0.72f * e);
    if (T.isEmpty()) {
        r.fillRect(Rect(0, 0, W, H), shade);
    } else {
        // Four strips around the target that don't overlap, since a translucent shade painted
        // twice would show darker bands. The max calls keep sizes from going negative when the
        // target reaches past a window edge.
        r.fillRect(Rect(0, 0, W, std::max(0.0f, T.y)), shade);
        r.fillRect(Rect(0, T.bottom(), W, std::max(0.0f, H - T.bottom())), shade);
        r.fillRect(Rect(0, T.y, std::max(0.0f, T.x), T.h), shade);
        r.fillRect(Rect(T.right(), T.y, std::max(0.0f, W - T.right()), T.h), shade);
        const float pulse = 0.6f + 0.4f * (0.5f + 0.5f * std::sin(4 * t));
        r.strokeRoundRect(T, 10, withAlpha(Palette::accentLight(), pulse * e), 2);
        r.glowCircle(Vec2(T.centerX(), T.centerY()), 0.8f * std::max(T.w, T.h), withAlpha(Palette::accent(), 0.12f * e),
                     0);
    }

    // The card.
    const std::wstring text = s.text;
    // Measured on the full text, not the typed part, so the card keeps its height while the
    // letters appear. 300 is the card's 340 less 20 px on each side.
    const float h = r.measureText(text, kCardText, 300).y;
    const float CH = h + 112;
    Vec2 at = tourCardOrigin(T, W, H, CH);
    const float x = at.x;
    const float y = at.y + (1 - e) * 12;
    const Rect card(x, y, 340, CH);

    // In force until the function returns, so it fades everything from the shadow to the buttons.
    // The shade and the spotlight were drawn before it and therefore carry e in their own colours.
    ScopedOpacity layer(r, e);
    r.softShadow(card, 16, 0.9f, 30, 14);
    r.fillRoundRectGradient(card, 16, rgb(0x171822), rgb(0x0E0F15), true);
    r.strokeRoundRect(card, 16, withAlpha(Palette::accentLight(), 0.45f), 1);

    // The mascot's face.
    r.glowCircle(Vec2(x + 30, y + 30), 26, withAlpha(Palette::accent(), 0.35f), 0);
    r.fillCircle(Vec2(x + 30, y + 30), 14, Palette::accent());
    r.fillCircle(Vec2(x + 28, y + 27), 10, lerpColor(Palette::accent(), Palette::accentLight(), 0.5f));
    r.fillRoundRect(Rect(x + 21, y + 25, 18, 10), 5, rgb(0x090A12, 0.9f));
    r.fillRoundRect(Rect(x + 24.5f, y + 27, 3, 6), 1.5f, rgb(0x9FF5DA));
    r.fillRoundRect(Rect(x + 32.5f, y + 27, 3, 6), 1.5f, rgb(0x9FF5DA));

    r.drawText(s.title, Rect(x + 54, y + 18, 270, 22), TextStyle(14, 800), rgb(0xF3F4F6));
    r.drawText(std::to_wstring(step + 1) + L" / " + std::to_wstring(kTourSteps), Rect(x + 54, y + 38, 80, 14),
               TextStyle(9, 700), withAlpha(Palette::accentLight(), 0.9f));

    std::wstring typed = text;
    typed.resize(wholeCharCut(typed, typewriterCount(typed.size(), stepTime, 90)));
    r.drawText(typed, Rect(x + 20, y + 62, 300, h + 4), kCardText, rgb(0xF3F4F6, 0.9f));

    // Progress bars.
    float bx = x + 20;
    // The current bar is 16 px wide and the others 5, with gaps of 5, so with eight steps the row
    // ends at x + 106, clear of the skip button at x + 146.
    for (int i = 0; i < kTourSteps; ++i) {
        const bool current = i == step;
        const float bw = current ? 16.0f : 5.0f;
        const Color c = current ? Palette::accentLight() : white(i < step ? 0.4f : 0.15f);
        r.fillRoundRect(Rect(bx, y + CH - 28, bw, 5), 2.5f, c);
        bx += bw + 5;
    }

    // Both rectangles are kept as members because pointer tests clicks against them between
    // frames. They are built from the risen y, so the clickable area moves with the card, and the
    // 8 px between them keeps a point from hitting both.
    nextButton = Rect(x + 224, y + CH - 42, 96, 30);
    skipButton = Rect(x + 146, y + CH - 42, 70, 30);
    const bool overNext = nextButton.contains(app.mousePos);
    const Color top = overNext ? lerpColor(Palette::accent(), Palette::accentLight(), 0.4f) : Palette::accent();
    r.fillRoundRectGradient(nextButton, 8, top, Palette::accentDark(), false);
    r.drawText(step == kTourSteps - 1 ? L"Selesai" : L"Lanjut", nextButton, TextStyle(10, 800, true), white(1));
    r.drawText(L"Lewati", skipButton, TextStyle(10, 800, true), rgb(0x8B8D94, skipButton.contains(app.mousePos) ? 1.0f : 0.75f));
}
