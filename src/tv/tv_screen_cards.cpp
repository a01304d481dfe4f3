// One unit card of the TV control page, in every state: ready, running, near its end, paused,
// open billing, paid, with or without plug and RA Rerada link. The card's buttons enter
// `cardHits` in the order the press handler relies on: edit, plug, overlay, then the actions.
#include <algorithm>

#include "foundation/format.h"
#include "tv/countdown_text.h"
#include "tv/tv_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

// A small square header button; the colours differ between the three kinds.
struct HeaderLook {
    Color ink;
    float fillOn, fillOff, lineOn, lineOff;
    bool whiteFrame;
};

} // namespace

void TvScreen::drawCardButton(Renderer& r, const Rect& rect, const std::wstring& label, Color colour, int kind,
                              int64_t tvId) {
    cardHits.push_back({rect, kind, tvId});
    const bool hovered = static_cast<int>(cardHits.size()) - 1 == hoveredHit;
    r.fillRoundRect(rect, 5, withAlpha(colour, hovered ? 0.24f : 0.11f));
    r.strokeRoundRect(rect, 5, withAlpha(colour, hovered ? 0.58f : 0.3f), 1);
    r.drawText(label, rect, TextStyle(9.5f, 700, true), withAlpha(colour, 0.98f));
}

void TvScreen::drawUnitCard(Renderer& r, const Rect& card, const TvUnit& u, bool mayUsePlug) {
    const CardLook look = cardLookOf(u);
    const bool busy = cardBusy(look.state);
    const Color c = look.colour;
    const float x = card.x, y = card.y, w = card.w;

    // ---- Frame ------------------------------------------------------------------------------
    r.fillRoundRect(card, 6, Palette::panel());
    r.strokeRoundRect(card, 6, busy ? withAlpha(c, 0.34f) : Palette::border(), 1);
    r.pushClip(card);
    r.fillRect(Rect(x, y, w, 2), withAlpha(c, busy ? 0.85f : 0.35f));
    r.glowCircle(Vec2(card.right() - 32, card.centerY() - 10), 72, withAlpha(c, busy ? 0.11f : 0.05f), 0);
    r.drawIcon(IconTv, Rect(card.right() - 68, y + 52, 54, 54), withAlpha(c, busy ? 0.13f : 0.07f), 1.8f);
    float titleX = x + 14;
    if (busy) {
        r.fillRoundRect(Rect(x + 12, y + 15, 3, 20), 1.5f, c);
        titleX = x + 21;
    }

    // ---- Header buttons, from the right edge leftwards ---------------------------------------------
    float bx = card.right() - 36;
    const auto headerButton = [&](int kind, IconId icon, float inset, float stroke, const HeaderLook& hl) {
        const Rect b(bx, y + 12, 24, 24);
        cardHits.push_back({b, kind, u.tvId});
        const bool hovered = static_cast<int>(cardHits.size()) - 1 == hoveredHit;
        const Color frame = hl.whiteFrame ? white(1) : hl.ink;
        r.fillRoundRect(b, 5, withAlpha(frame, hovered ? hl.fillOn : hl.fillOff));
        r.strokeRoundRect(b, 5, withAlpha(frame, hovered ? hl.lineOn : hl.lineOff), 1);
        const Color ink = hl.whiteFrame ? withAlpha(hl.ink, hovered ? 0.95f : 0.65f) : withAlpha(hl.ink, 0.95f);
        r.drawIcon(icon, b.inset(inset), ink, stroke);
        bx -= 30;
    };
    headerButton(HitEdit, IconPencil, 5.5f, 1.55f, {Palette::text(), 0.1f, 0.04f, 0.24f, 0.08f, true});
    if (u.hasPlug && mayUsePlug)
        headerButton(HitPlug, IconBolt, 5.5f, 1.5f,
                     {u.status == L"active" ? Palette::amber() : Palette::emerald(), 0.24f, 0.12f, 0.5f, 0.26f,
                      false});
    if (u.bridgeConfigured())
        headerButton(HitOverlay, u.overlayHidden ? IconEyeOff : IconEye, 5, 1.5f,
                     {u.overlayHidden ? Palette::red() : Palette::accentLight(), 0.24f, 0.1f, 0.5f, 0.24f, false});

    // ---- State pill, name, subtitle ------------------------------------------------------------
    const float pillW = r.textWidth(look.pill, TextStyle(9.5f, 700)) + 24;
    const float pillX = bx + 24 - pillW;  // 6 px left of the last button
    drawStatusPill(r, Rect(pillX, y + 13, pillW, 22), look.pill, c);
    r.drawText(ellipsize(u.name, 16), Rect(titleX, y + 12, std::max(0.0f, pillX - titleX - 6), 18),
               TextStyle(13.5f, 800), Palette::text());
    // The customer's person mark is an icon in an em space the text keeps free: the counter
    // PC need not have a colour emoji font.
    constexpr wchar_t kPersonSlot = L'\u2003';
    std::wstring sub = u.category.empty() ? L"Tanpa kategori" : u.category;
    if (!u.customer.empty()) sub += std::wstring(L"  \u2022  ") + kPersonSlot + L" " + u.customer;
    if (busy && u.payStatus == L"paid") sub += u.payMethod == L"Potong Saldo Waktu" ? L"  \u2022  SALDO" : L"  \u2022  LUNAS";
    sub = ellipsize(sub, 36);
    const TextStyle subStyle(9.5f, 600);
    const Color subColour = withAlpha(Palette::textMuted(), 0.9f);
    r.drawText(sub, Rect(titleX, y + 31, w - 36, 14), subStyle, subColour);
    if (const size_t slot = sub.find(kPersonSlot); slot != std::wstring::npos) {
        const float at = titleX + r.textWidth(sub.substr(0, slot), subStyle);
        if (at + 9 < titleX + w - 36) r.drawIcon(IconPerson, Rect(at + 1, y + 33, 9, 9), subColour, 1.3f);
    }

    // ---- Body --------------------------------------------------------------------------------
    const Rect track(x + 14, y + 114, w - 28, 5);
    if (busy) {
        const bool open = showsOpenBilling(u);
        const int32_t remaining = u.remainingSeconds();
        const int32_t shownTime = open ? u.openElapsed() : remaining;
        const Color timeColour = look.state == CardState::NearEnd ? Palette::red()
                                 : look.state == CardState::Paused ? Palette::amber()
                                                                   : Palette::text();
        r.drawText(formatCountdown(shownTime), Rect(x + 14, y + 54, w - 28, 32), TextStyle(26, 800), timeColour);
        r.drawText(ellipsize(cardBillLine(u, shownTime), 42), Rect(x + 14, y + 90, w - 28, 16), TextStyle(10.5f, 600),
                   withAlpha(Palette::text(), 0.85f));
        if (!open) {
            r.fillRoundRect(track, 2.5f, white(0.06f));
            const float part = clamp01(static_cast<float>(remaining) / progressSpanSeconds(u.package));
            r.fillRoundRect(Rect(track.x, track.y, std::max(8.0f, part * track.w), track.h), 2.5f, withAlpha(c, 0.88f));
        }
    } else {
        r.drawText(L"Siap disewa", Rect(x + 14, y + 60, w - 28, 24), TextStyle(17, 700), withAlpha(Palette::text(), 0.88f));
        std::wstring where = u.ip.empty() ? L"Tanpa kontrol jaringan" : u.ip;
        if (!u.brand.empty()) where += L"  \u2022  " + u.brand;
        r.drawText(where, Rect(x + 14, y + 88, w - 28, 15), TextStyle(10, 500), withAlpha(Palette::textMuted(), 0.85f));
        r.fillRoundRect(track, 2.5f, white(0.04f));
    }

    // ---- RA Rerada line and F&B line ------------------------------------------------------------
    const Rect bridgeLine(x + 14, y + 130, w - 28, 13);
    const TextStyle small(8.5f, 600);
    if (!u.pairingCode.empty() && !u.ip.empty()) {
        if (u.bridgeOnline) r.drawText(L"\u25CF RA Rerada online", bridgeLine, small, withAlpha(Palette::green(), 0.85f));
        else r.drawText(L"\u25CB RA Rerada offline", bridgeLine, small, withAlpha(Palette::amber(), 0.8f));
    } else if (!u.pairingCode.empty()) {
        r.drawText(L"\u25CB IP belum diisi \u2014 klik Ubah", bridgeLine, small, withAlpha(Palette::textDim(), 0.85f));
    }
    if (!u.fnbSummary.empty()) {
        r.drawIcon(IconBurger, Rect(x + 14, y + 145, 11, 11), withAlpha(Palette::emerald(), 0.95f), 1.4f);
        r.drawText(L"F&B: " + ellipsize(u.fnbSummary, 30), Rect(x + 29, y + 144, w - 29 - 14 - 66, 13), small,
                   withAlpha(Palette::textMuted(), 0.92f));
        r.drawText(formatRupiah(u.fnbTotal), Rect(card.right() - 14 - 62, y + 144, 62, 13),
                   TextStyle(8.5f, 700, false, true), Palette::emerald());
    }

    // ---- Actions -------------------------------------------------------------------------------
    const float rowY = card.bottom() - 40;
    if (busy) {
        const float bw = (w - 44) / 5;
        const bool paused = look.state == CardState::Paused;
        struct Action {
            const wchar_t* label;
            Color colour;
            int kind;
        };
        const Action actions[5] = {
            paused ? Action{L"Lanjut", Palette::green(), HitResume} : Action{L"Pause", Palette::amber(), HitPause},
            {L"+Waktu", Palette::accentLight(), HitExtend},
            {L"+F&B", Palette::emerald(), HitAddFnb},
            {L"Pindah", Palette::emerald(), HitMove},
            {L"Selesai", Palette::red(), HitFinish},
        };
        for (int i = 0; i < 5; ++i)
            drawCardButton(r, Rect(x + 14 + i * (bw + 4), rowY, bw, 28), actions[i].label, actions[i].colour,
                           actions[i].kind, u.tvId);
    } else {
        drawCardButton(r, Rect(x + 14, rowY, 108, 28), L"Mulai Sewa", Palette::green(), HitStart, u.tvId);
    }
    r.popClip();
}
