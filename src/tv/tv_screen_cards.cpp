// One unit card of the TV control page, in every state: ready, running, near its end, paused,
// open billing, paid, with or without plug and RA Rerada link. The card's buttons
// (cardButtons) enter `cardHits` in the order the press handler relies on: edit, plug,
// overlay, then the actions.
#include <algorithm>

#include "foundation/format.h"
#include "tv/countdown_text.h"
#include "tv/tv_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

// A small square header button; the colours differ between the three kinds.
struct HeaderLook {
    IconId icon;
    float inset, stroke;
    Color ink;
    float fillOn, fillOff, lineOn, lineOff;
    bool whiteFrame;
};

HeaderLook headerLook(int kind, const TvUnit& u) {
    if (kind == HitEdit) return {IconPencil, 5.5f, 1.55f, Palette::text(), 0.1f, 0.04f, 0.24f, 0.08f, true};
    if (kind == HitPlug)
        return {IconBolt, 5.5f, 1.5f, u.status == L"active" ? Palette::amber() : Palette::emerald(),
                0.24f, 0.12f, 0.5f, 0.26f, false};
    return {u.overlayHidden ? IconEyeOff : IconEye, 5, 1.5f, u.overlayHidden ? Palette::red() : Palette::accentLight(),
            0.24f, 0.1f, 0.5f, 0.24f, false};
}

struct ActionLook {
    const wchar_t* label;
    Color colour;
};

ActionLook actionLook(int kind) {
    switch (kind) {
    case HitPause: return {L"Pause", Palette::amber()};
    case HitResume: return {L"Lanjut", Palette::green()};
    case HitExtend: return {L"+Waktu", Palette::accentLight()};
    case HitAddFnb: return {L"+F&B", Palette::emerald()};
    case HitMove: return {L"Pindah", Palette::emerald()};
    case HitFinish: return {L"Selesai", Palette::red()};
    default: return {L"Mulai Sewa", Palette::green()};
    }
}

bool isHeader(int kind) { return kind == HitEdit || kind == HitPlug || kind == HitOverlay; }

} // namespace

void TvScreen::drawCardButton(Renderer& r, const Rect& rect, const std::wstring& label, Color colour, bool hovered) {
    r.fillRoundRect(rect, 5, withAlpha(colour, hovered ? 0.24f : 0.11f));
    r.strokeRoundRect(rect, 5, withAlpha(colour, hovered ? 0.58f : 0.3f), 1);
    r.drawText(label, rect, TextStyle(9.5f, 700, true), withAlpha(colour, 0.98f));
}

void TvScreen::drawUnitCard(Renderer& r, const Rect& card, const TvUnit& u, bool mayUsePlug, bool paint) {
    // The buttons are entered whether or not the card is painted: a card scrolled out of
    // sight costs no drawing but keeps its place in the press order. Each keeps only the part
    // the list's clip shows as its hit area, so a button scrolled under the toolbar, the
    // filter row or the error banner cannot be pressed.
    const size_t first = cardHits.size();
    for (CardHit hit : cardButtons(card, u, mayUsePlug)) {
        hit.area = r.hitRect(hit.rect);
        cardHits.push_back(hit);
    }
    if (!paint) return;
    const auto hovered = [&](size_t i) { return static_cast<int>(i) == hoveredHit; };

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
    float leftmost = card.right() - 36;
    for (size_t i = first; i < cardHits.size(); ++i) {
        const CardHit& hit = cardHits[i];
        if (!isHeader(hit.kind)) continue;
        const HeaderLook hl = headerLook(hit.kind, u);
        const bool on = hovered(i);
        const Color frame = hl.whiteFrame ? white(1) : hl.ink;
        r.fillRoundRect(hit.rect, 5, withAlpha(frame, on ? hl.fillOn : hl.fillOff));
        r.strokeRoundRect(hit.rect, 5, withAlpha(frame, on ? hl.lineOn : hl.lineOff), 1);
        const Color ink = hl.whiteFrame ? withAlpha(hl.ink, on ? 0.95f : 0.65f) : withAlpha(hl.ink, 0.95f);
        r.drawIcon(hl.icon, hit.rect.inset(hl.inset), ink, hl.stroke);
        leftmost = std::min(leftmost, hit.rect.x);
    }

    // ---- State pill, name, subtitle ------------------------------------------------------------
    const float pillW = r.textWidth(look.pill, TextStyle(9.5f, 700)) + 24;
    const float pillX = leftmost - 6 - pillW;
    drawStatusPill(r, Rect(pillX, y + 13, pillW, 22), look.pill, c);
    const TextStyle nameStyle(13.5f, 800);
    const float nameW = std::max(0.0f, pillX - titleX - 6);
    r.drawText(r.fitText(u.name, nameStyle, nameW), Rect(titleX, y + 12, nameW, 18), nameStyle, Palette::text());
    // The customer's person mark is an icon in an em space the text keeps free: the counter
    // PC need not have a colour emoji font.
    constexpr wchar_t kPersonSlot = L'\u2003';
    std::wstring sub = u.category.empty() ? L"Tanpa kategori" : u.category;
    if (!u.customer.empty()) sub += std::wstring(L"  \u2022  ") + kPersonSlot + L" " + u.customer;
    if (busy && u.payStatus == L"paid") sub += u.payMethod == L"Potong Saldo Waktu" ? L"  \u2022  SALDO" : L"  \u2022  LUNAS";
    const TextStyle subStyle(9.5f, 600);
    sub = r.fitText(sub, subStyle, w - 36);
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
        const Color timeColour =
            look.state == CardState::NearEnd || look.state == CardState::Paused ? look.colour : Palette::text();
        r.drawText(formatCountdown(shownTime), Rect(x + 14, y + 54, w - 28, 32), TextStyle(26, 800), timeColour);
        const TextStyle billStyle(10.5f, 600);
        r.drawText(r.fitText(cardBillLine(u, shownTime), billStyle, w - 28), Rect(x + 14, y + 90, w - 28, 16), billStyle,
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
        const TextStyle whereStyle(10, 500);
        r.drawText(r.fitText(where, whereStyle, w - 28), Rect(x + 14, y + 88, w - 28, 15), whereStyle,
                   withAlpha(Palette::textMuted(), 0.85f));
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
        const float fnbW = w - 29 - 14 - 66;
        r.drawText(r.fitText(L"F&B: " + u.fnbSummary, small, fnbW), Rect(x + 29, y + 144, fnbW, 13), small,
                   withAlpha(Palette::textMuted(), 0.92f));
        r.drawText(formatRupiah(u.fnbTotal), Rect(card.right() - 14 - 62, y + 144, 62, 13),
                   TextStyle(8.5f, 700, false, true), Palette::emerald());
    }

    // ---- Actions -------------------------------------------------------------------------------
    for (size_t i = first; i < cardHits.size(); ++i) {
        if (isHeader(cardHits[i].kind)) continue;
        const ActionLook al = actionLook(cardHits[i].kind);
        drawCardButton(r, cardHits[i].rect, al.label, al.colour, hovered(i));
    }
    r.popClip();
}
