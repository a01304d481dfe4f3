// The self-update dialog's drawing.
//
// Index
//   styles and colours
//   layoutUpdateDialog ..... card size from the window and the measured list
//   header ................. card, glow, badge, title, version row
//   list ................... heading, counts, highlight lines, scroll bar
//   footer ................. progress while downloading, else note and buttons
//   drawUpdateDialog ....... one frame, in drawing order
//   UpdateDialog ........... the shell layer: frame step, drawing, input
#include "app/update_dialog.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"

#include "ui/widgets.h"

namespace {

// ---- styles and colours ----

const TextStyle kTitle(20, 800);
const TextStyle kSubtitle(11, 500);
const TextStyle kChip(10, 750, true);
// Has the same size and weight as kChip and serves only for measuring; change the two together or
// the chip widths no longer match their text.
const TextStyle kChipMeasure(10, 750);
const TextStyle kMeta(10, 600);
const TextStyle kHeading(9.5f, 800);
const TextStyle kCounts(9.5f, 600, false, true);
const TextStyle kTag(8, 800, true);
const TextStyle kLineTitle(12.5f, 750);
const TextStyle kLineDesc(10.8f, 500, false, false, true);
const TextStyle kProgressTitle(11, 700);
const TextStyle kProgressLabel(10.5f, 700, false, true);
const TextStyle kFootnote(10.8f, 500);
const TextStyle kNote(10.8f, 500, false, false, true);

constexpr float kMaxCardWidth = 640;
// Also stands in as the content height when there are no highlights, which leaves room for the
// single line of empty-list text.
constexpr float kLineMinHeight = 44;
constexpr float kLineGap = 8;
constexpr float kListTop = 176;       // from the card's top
// The sum of the 176 px above the list, the 96 px footer and a 16 px gap between them. Changing
// kListTop or kFooterHeight means changing this too.
constexpr float kCardChrome = 288;    // card height beyond the list
constexpr float kFooterHeight = 96;


Color toneColour(UpdateTone tone) {
    switch (tone) {
    case UpdateTone::Red: return Palette::red();
    case UpdateTone::Green: return Palette::green();
    default: return Palette::accentLight();
    }
}

// Type 1 and any number not listed share the blue default, so an unfamiliar type still gets a
// visible tag.
Color tagColour(int type) {
    switch (type) {
    case 0: return Palette::emerald();
    case 2: return Palette::amber();
    case 3: return Palette::red();
    default: return Color::fromRgb(0x60A5FA);
    }
}

// The wrap width of cardWidth - 152 must equal the width drawList gives the description, or the
// text would wrap differently from what was measured. The 34 px cover the title row above the text
// and 3 px below it: a description measured at 30 px gives a line of 64, while a very short one
// stays at 44.
float lineHeight(Renderer& r, const UpdateHighlight& h, float cardWidth) {
    if (h.desc.empty()) return kLineMinHeight;
    return std::max(kLineMinHeight, r.measureText(h.desc, kLineDesc, cardWidth - 152).y + 34);
}

// ---- header ----

void drawCardBody(Renderer& r, const Rect& card, Color A) {
    // Painted from back to front: the shadow and body first, then the tint, glow and top strip in
    // the tone colour, so that the badge and texts drawn afterwards lie above them.
    r.softShadow(card, 18, 1.0f, 26, 12);
    r.fillRoundRectGradient(card, 18, Color::fromRgb(0x0B0C11), Color::fromRgb(0x14151D), true);
    r.strokeRoundRect(card, 18, white(0.1f), 1);
    r.fillRoundRectGradient(Rect(card.x + 1, card.y + 1, card.w - 2, 120), 17, withAlpha(A, 0.16f), withAlpha(A, 0), false);
    r.glowCircle(Vec2(card.x + 58, card.y + 56), 120, withAlpha(A, 0.2f), 0);
    r.fillRoundRect(Rect(card.x + 28, card.y, 110, 3), 1.5f, withAlpha(A, 0.95f));
}

void drawBadge(Renderer& r, const Updater& u, const Rect& card, Color A) {
    const Rect badge(card.x + 28, card.y + 30, 54, 54);
    r.fillRoundRect(badge, 14, withAlpha(A, 0.18f));
    r.strokeRoundRect(badge, 14, withAlpha(A, 0.5f), 1.2f);
    if (u.state == int(UpdateState::Downloading)) {
        // The phase restarts each second, and the centre (55, 57) is also the centre of the 54 px
        // badge and of the icon it replaces.
        r.spinner(Vec2(card.x + 55, card.y + 57), 14, std::fmod(r.timeSeconds(), 1.0f), A);
    } else {
        r.drawIcon(IconId(u.badgeIcon()), Rect(card.x + 42, card.y + 44, 26, 26), A, 2);
    }
}

// A version chip at (x, y); returns its width.
float drawVersionChip(Renderer& r, const std::wstring& text, float x, float y, Color fill, Color border,
                      Color textColour) {
    // Adds 11 px on each side, equal to the corner radius, so the text stays clear of the rounded
    // ends. The returned width lets the caller place the next item after a chip of any length.
    const float w = r.measureText(text, kChipMeasure, 10000).x + 22;
    const Rect chip(x, y, w, 22);
    r.fillRoundRect(chip, 11, fill);
    r.strokeRoundRect(chip, 11, border, 1);
    r.drawText(text, chip, kChip, textColour);
    return w;
}

void drawHeaderTexts(Renderer& r, const Updater& u, const Rect& card, Color A) {
    const float x0 = card.x, y0 = card.y, CW = card.w;
    r.drawText(u.title(), Rect(x0 + 100, y0 + 30, CW - 128, 28), kTitle, Palette::text());
    r.drawText(u.subtitle(), Rect(x0 + 100, y0 + 60, CW - 128, 18), kSubtitle, withAlpha(Palette::textMuted(), 0.95f));

    // x runs along the row as a cursor: running version, arrow, offered version, then the meta
    // text in whatever space remains.
    float x = x0 + 100;
    x += drawVersionChip(r, Updater::runningVersionChip(), x, y0 + 88, white(0.06f), white(0.12f),
                         Palette::textMuted());
    r.drawIcon(IconChevronRight, Rect(x + 6, y0 + 92, 14, 14), Palette::textMuted(), 1.8f);
    x += 6 + 14 + 6;
    x += drawVersionChip(r, u.releaseVersionChip(), x, y0 + 88, withAlpha(A, 0.22f), withAlpha(A, 0.6f), Palette::text());
    x += 12;
    const float right = x0 + CW - 28;
    // Two long version chips can use up the row; the meta text is then left out rather than drawn
    // into a box of zero or negative width.
    if (right > x) r.drawText(u.metaLine(), Rect(x, y0 + 88, right - x, 22), kMeta, withAlpha(Palette::textMuted(), 0.9f));
}

// ---- list ----

void drawList(Renderer& r, Updater& u, const Rect& card, const UpdateDialogLayout& L) {
    const float x0 = card.x, y0 = card.y, CW = card.w;
    r.drawText(Updater::listHeading(), Rect(x0 + 28, y0 + 146, 200, 16), kHeading, withAlpha(Palette::textMuted(), 0.95f));
    r.drawText(u.countsLine(), Rect(x0 + 200, y0 + 146, CW - 228, 16), kCounts, withAlpha(Palette::textMuted(), 0.8f));
    r.fillRect(Rect(x0 + 28, y0 + 168, CW - 56, 1), white(0.07f));

    const float top = y0 + kListTop;
    const float LH = L.listHeight;
    // Lines scrolled partly out of view are cut here, so they do not run into the heading above or
    // the footer below.
    r.pushClip(Rect(x0 + 20, top, CW - 40, LH));
    if (u.highlights.empty()) {
        r.drawText(Updater::emptyListText(), Rect(x0 + 28, top + 12, CW - 56, 20), kLineTitle, Palette::text());
    } else {
        float y = top - u.scroll;
        for (const UpdateHighlight& h : u.highlights) {
            const float lh = lineHeight(r, h, CW);
            // Lines wholly outside the view, with 4 px of slack, are not drawn. Scrolled by 100, a
            // first line of 44 px ends 56 px above the list and is skipped. Its height is still
            // measured, since the position of the lines after it depends on it.
            if (y + lh >= top - 4 && y <= top + LH + 4) {
                const Color tag = tagColour(h.type);
                const Rect line(x0 + 20, y, CW - 40, lh);
                r.fillRoundRect(line, 10, white(0.025f));
                r.strokeRoundRect(line, 10, white(0.05f), 1);
                const Rect chip(x0 + 32, y + 11, 80, 20);
                r.fillRoundRect(chip, 10, withAlpha(tag, 0.15f));
                r.strokeRoundRect(chip, 10, withAlpha(tag, 0.45f), 1);
                r.drawText(Updater::tagText(h.type), chip, kTag, tag);
                r.drawText(h.title, Rect(x0 + 124, y + 10, CW - 152, 20), kLineTitle, Palette::text());
                if (!h.desc.empty())
                    r.drawText(h.desc, Rect(x0 + 124, y + 31, CW - 152, lh - 34), kLineDesc,
                               withAlpha(Palette::textMuted(), 0.95f));
            }
            // Must advance exactly as layoutUpdateDialog adds up contentHeight, gap after the last
            // line included; otherwise the scroll range would not match what is drawn.
            y += lh + kLineGap;
        }
    }
    r.popClip();

    // Besides hiding the bar when there is next to nothing to scroll, the test keeps the division
    // by scrollMax below from dividing by zero.
    if (u.scrollMax > 1) {
        r.fillRoundRect(Rect(x0 + CW - 14, top, 4, LH), 2, white(0.04f));
        // The thumb takes the share of the track that the view takes of the content, but at least
        // 28 px. A 200 px view of 800 px content gives 50, and halfway through the scroll it sits
        // 75 px down, half of the 150 px left over.
        const float thumb = std::max(LH * LH / L.contentHeight, 28.0f);
        const float at = top + u.scroll / u.scrollMax * (LH - thumb);
        r.fillRoundRect(Rect(x0 + CW - 14, at, 4, thumb), 2, white(0.22f));
    }
}

// ---- footer ----

void drawProgress(Renderer& r, const Updater& u, const Rect& card, float F) {
    const float x0 = card.x, CW = card.w;
    const float span = CW - 56;
    const AccentTheme& theme = currentAccent();
    const Color light = Color::fromRgb(theme.light);

    const Rect track(x0 + 28, F + 50, span, 8);
    r.fillRoundRect(track, 4, white(0.08f));
    if (u.bytesTotal() > 0) {
        // Never narrower than 8 px, twice the corner radius, so the bar keeps its round ends at
        // the very start. On a 584 px track, 1 % would be under 6 px and is drawn as 8.
        const float w = std::max(span * u.progress, 8.0f);
        r.fillRoundRectGradient(Rect(track.x, track.y, w, track.h), 4, Color::fromRgb(theme.base), light, true);
    } else {
        // Without a length the bar cannot fill, so a piece travels along it instead.
        const float piece = 0.28f * span;
        // One pass takes about 1.4 s. The piece starts just left of the track and travels 1.28
        // spans, its own length included, so it ends just past the right edge and the restart is
        // not seen.
        const float left = std::fmod(r.timeSeconds() * 0.7f, 1.0f) * 1.28f * span + x0 + 28 - piece;
        // Cut to the track, because the piece lies partly or wholly outside it at both ends of its
        // pass.
        const Rect shown = Rect(left, track.y, piece, track.h).intersect(track);
        if (!shown.isEmpty()) r.fillRoundRect(shown, 4, light);
    }

    r.drawText(u.progressTitle(), Rect(x0 + 28, F + 22, 0.6f * span, 20), kProgressTitle, Palette::text());
    r.drawText(u.progressLabel(), Rect(x0 + 28 + 0.4f * span, F + 22, 0.6f * span, 20), kProgressLabel, light);
    r.drawText(Updater::downloadHint(), Rect(x0 + 28, F + 64, span, 16), kFootnote, withAlpha(Palette::textMuted(), 0.85f));
}

void drawActions(Renderer& r, const Updater& u, const Rect& card, float F, const UpdateDialogButtons& b, float dt) {
    const float x0 = card.x, CW = card.w;
    const bool failed = u.state == int(UpdateState::Failed);
    const Color iconColour = failed                                ? Palette::red()
                             : u.state == int(UpdateState::Ready) ? Palette::green()
                                                                   : Palette::textMuted();
    r.drawIcon(IconId(u.footerIcon()), Rect(x0 + 28, F + 40, 16, 16), iconColour, 1.7f);
    // The width ends the note 12 px before the secondary button: it starts at 52 and stops at CW -
    // 344, and that button begins at CW - 332.
    r.drawText(u.footerNote(), Rect(x0 + 52, F + 18, CW - 396, 60), kNote,
               failed ? withAlpha(Palette::red(), 0.95f) : withAlpha(Palette::textMuted(), 0.92f));

    if (u.hasPrimaryButton()) {
        // Writes the rectangle that the pointer methods test later. b is const, but its fields
        // refer to the dialog's own members, so the assignment reaches them.
        b.primary = Rect(x0 + CW - 208, F + 27, 180, 42);
        drawPrimaryButton(r, b.primary, u.primaryButtonText(), b.primaryAnim, false, true, dt);
    }
    const Rect secondary(x0 + CW - 332, F + 27, 112, 42);
    // Close and Later share one place, 12 px left of the primary button. When both are offered,
    // Close wins and the Later rectangle stays empty.
    if (u.hasCloseButton()) {
        b.close = secondary;
        drawSecondaryButton(r, secondary, Updater::closeButtonText(), IconCheck, b.closeAnim, true);
    } else if (u.hasLaterButton()) {
        b.later = secondary;
        drawSecondaryButton(r, secondary, Updater::laterButtonText(), IconClock, b.laterAnim, true);
    }
}

} // namespace

UpdateDialogLayout layoutUpdateDialog(Renderer& r, const Updater& u, float W, float H) {
    UpdateDialogLayout L;
    // Keeps 24 px free on each side of a narrow window. The width has to be settled before the
    // lines are measured, since it decides where descriptions wrap.
    L.cardWidth = std::min(W - 48, kMaxCardWidth);
    if (u.highlights.empty()) {
        L.contentHeight = kLineMinHeight;
    } else {
        for (const UpdateHighlight& h : u.highlights) L.contentHeight += lineHeight(r, h, L.cardWidth) + kLineGap;
    }
    // The list is as tall as its content until the window limits it. In a 720 px window with 600
    // px of content it gets 360, the card becomes 648 high and 36 px remain above and below. The
    // floor of 120 keeps some list visible in low windows.
    L.listHeight = std::min(std::max(H - 360, 120.0f), L.contentHeight);
    const float CH = L.listHeight + kCardChrome;
    L.card = Rect((W - L.cardWidth) / 2, (H - CH) / 2, L.cardWidth, CH);
    return L;
}

void drawUpdateDialog(Renderer& r, Updater& u, const UpdateDialogButtons& b, float dt) {
    const float W = r.width();
    const float H = r.height();
    const UpdateDialogLayout L = layoutUpdateDialog(r, u, W, H);
    // Comes before drawList, which reads the scroll position and limit, so the list and its bar
    // follow this frame's window size and content.
    u.setScrollLimit(L.contentHeight, L.listHeight);
    u.stepAnimations(dt);
    const float e = easeOutCubic(u.appear);
    const Color A = toneColour(u.tone());

    // Drawn outside the card's opacity group, so it carries the fade in its own alpha: 0.37 when e
    // is 0.5.
    r.fillRect(Rect(0, 0, W, H), Color(0, 0, 0, 0.74f * e));

    // The card rises into place, starting 24 px low and arriving as e reaches 1. Everything on it
    // is positioned from this moved rectangle, button rectangles included, so clicks match what is
    // seen during the motion.
    const Rect card(L.card.x, L.card.y + (1 - e) * 24, L.card.w, L.card.h);
    // The fading card is one group; clipped first, so the group is only as large as the
    // card and its shadow rather than the whole window.
    const bool fading = e < 1;
    if (fading) {
        r.pushClip(Rect(card.x - 48, card.y - 48, card.w + 96, card.h + 96));
        r.pushOpacity(e);
    }

    drawCardBody(r, card, A);
    drawBadge(r, u, card, A);
    drawHeaderTexts(r, u, card, A);
    drawList(r, u, card, L);

    const float F = card.y + card.h - kFooterHeight;
    r.fillRect(Rect(card.x + 1, F, card.w - 2, 1), white(0.07f));
    r.fillRoundRect(Rect(card.x + 1, F + 1, card.w - 2, 94), 17, Color(0, 0, 0, 0.18f));
    // Emptied before the footer is chosen, because the progress view sets none of them and the
    // buttons of the previous state would otherwise remain.
    b.primary = b.later = b.close = Rect();
    if (u.state == int(UpdateState::Downloading))
        drawProgress(r, u, card, F);
    else
        drawActions(r, u, card, F, b, dt);

    // Undone in the reverse order of the pushes, under the same flag, so the renderer's stacks are
    // balanced whether or not the card was fading.
    if (fading) {
        r.popOpacity();
        r.popClip();
    }
}

// ---- the shell layer ----

namespace {

// Hand over anything in `rect`, arrow elsewhere; true when over it.
bool hover(ButtonAnim& anim, const Rect& rect, Vec2 p) {
    const bool over = rect.contains(p);
    // Sets only the target the spring moves towards; the visible change follows as the animation
    // is stepped.
    anim.hover.target = over ? 1.0f : 0.0f;
    return over;
}

} // namespace

// Has no dialogShown check, unlike the methods below, so the updater keeps running while no dialog
// is on screen. It is given clock time and not the frame step, which is cut short on a stalled
// frame.
void UpdateDialog::update(App& app, float) { app.updater.frame(app.clockDt, app.session.token); }

void UpdateDialog::drawOverlay(App& app, Renderer& r) {
    if (!app.updater.dialogShown()) return;
    // Lends the dialog's own rectangles and springs to the drawing, which fills in the rectangles
    // that onPointerMove and onPointerDown then test. Input is therefore matched against the last
    // drawn frame.
    drawUpdateDialog(r, app.updater,
                     UpdateDialogButtons{primaryButton, laterButton, closeButton, primaryAnim, laterAnim, closeAnim},
                     app.dt);
}

bool UpdateDialog::holdsKeyboard(const App& app) const { return app.updater.dialogShown(); }

bool UpdateDialog::onPointerMove(App& app, Vec2 p) {
    const Updater& u = app.updater;
    if (!u.dialogShown()) return false;
    // The three results are stored one by one so that every offered button gets its hover call.
    // Joined in a single || expression, the first hit would skip the rest, and a button just left
    // could stay lit.
    const bool a = u.hasPrimaryButton() && hover(primaryAnim, primaryButton, p);
    const bool b = u.hasLaterButton() && hover(laterAnim, laterButton, p);
    const bool c = u.hasCloseButton() && hover(closeAnim, closeButton, p);
    setHandCursor(a || b || c);
    // Claims the move even away from the buttons, as the dialog covers the whole window while it
    // is shown.
    return true;
}

bool UpdateDialog::onPointerDown(App& app, Vec2 p) {
    Updater& u = app.updater;
    if (!u.dialogShown()) return false;
    // While downloading (state 3) no button exists, so every press ends here unused.
    if (u.hasPrimaryButton() && primaryButton.contains(p))
        u.onButton(UpdateButton::Primary);
    else if (u.hasLaterButton() && laterButton.contains(p))
        u.onButton(UpdateButton::Later);
    else if (u.hasCloseButton() && closeButton.contains(p))
        u.onButton(UpdateButton::Close);
    // A press beside the buttons, or outside the card, is claimed as well: it neither closes the
    // dialog nor reaches the page behind it.
    return true;
}

bool UpdateDialog::onKey(App& app, const KeyPress& k) {
    if (!app.updater.dialogShown()) return false;
    // The updater decides what a key does; the key counts as handled even when it has no use for
    // it.
    app.updater.onKey(k.vk);
    return true;
}

// Typed characters have no use here, but claiming them keeps them out of whatever lies behind the
// dialog.
bool UpdateDialog::onChar(App& app, wchar_t) { return app.updater.dialogShown(); }

bool UpdateDialog::onWheel(App& app, float delta) {
    if (!app.updater.dialogShown()) return false;
    // Passed on even when the list fits its view; the range comes from the limit set during the
    // last draw.
    app.updater.scrollBy(delta);
    return true;
}
