// The two layers over the dashboard: the daily-target dialog and the announcement banner.
// At most one shows; both take the pointer and keys before the page.
#include <cmath>

#include "app/app.h"
#include "foundation/number_input.h"
#include "platform/input.h"
#include "screens/overview/dashboard_screen.h"
#include "ui/widgets.h"

namespace {

// Drawn in the footer, and also inside the placeholder when no image could be drawn.
const wchar_t* const kBannerTitle = L"Pengumuman & Promo Rilo Billing";

} // namespace

// Fits the image into the window while keeping its proportions. The 62 and 20 taken off are the
// frame that drawBanner adds around the box. A 1600 x 900 image in a 1280 x 720 window is limited
// by height: 542.8 / 900 gives a scale of about 0.603 and a box of 965 x 543.
Vec2 bannerImageBox(float iw, float ih, float windowWidth, float windowHeight) {
    if (iw > 0 && ih > 0) {
        const float scale = std::min({std::max(windowHeight * 0.84f - 62, 180.0f) / ih,
                                      std::max(windowWidth * 0.86f - 20, 280.0f) / iw, 1.0f});
        // A small image is never enlarged; the box never shrinks below 240 x 140.
        return Vec2(std::max(std::round(iw * scale), 240.0f), std::max(std::round(ih * scale), 140.0f));
    }
    // Without a known size the box has a fixed height and a width held between 300 and 560: a
    // window 1280 wide gives 560, one 400 wide gives 320.
    return Vec2(std::min(std::max(windowWidth - 80, 300.0f), 560.0f), 240);
}

// ---- Target dialog ---------------------------------------------------------------------

void DashboardScreen::drawTargetDialog(Renderer& r, float dt) {
    const float WW = r.width(), WH = r.height();
    r.fillRect(Rect(0, 0, WW, WH), Color(0, 0, 0, 0.68f));
    const float w = std::min(WW - 40, 440.0f);
    // 138 is half the height of 276, which centres the panel; change both together. At 1280 x 720
    // it starts at 420, 222.
    const Rect panel(WW / 2 - w / 2, WH / 2 - 138, w, 276);
    r.fillRoundRect(panel, 20, rgb(0x111216, 0.99f));
    r.strokeRoundRect(panel, 20, Palette::border(), 1);
    const float lx = panel.x + 22, lw = w - 44;
    r.drawText(L"Target Omset Harian", Rect(lx, panel.y + 20, lw, 22), TextStyle(16, 800), Palette::text());
    r.drawText(L"Tentukan target pemasukan harian untuk memantau progres omset rental.",
               Rect(lx, panel.y + 44, lw, 18), TextStyle(10.5f, 500), Palette::textMuted());
    r.drawText(L"NOMINAL TARGET (RP)", Rect(lx, panel.y + 74, 220, 14), TextStyle(9.5f, 700), Palette::textMuted());
    // Kept in a member because dialogMouseDown tests clicks against the place last drawn. The same
    // holds for the quick amount and button rects below.
    targetFieldRect = Rect(lx, panel.y + 92, lw, 42);
    drawTextField(r, targetFieldRect, targetInput, IconMoney, kDailyTargetLabel, dt);

    // Four chips share the inner width less three gaps of 8: a panel of 440 gives (440 - 44 - 24)
    // / 4 = 93 each.
    const float qw = (w - 44 - 24) / 4;
    for (int i = 0; i < 4; ++i) {
        const Rect q(lx + i * (qw + 8), panel.y + 146, qw, 30);
        quickAmountRects[i] = q;
        r.fillRoundRect(q, 8, white(0.06f));
        r.strokeRoundRect(q, 8, white(0.12f), 1);
        r.drawText(kQuickAmounts[i].label, q, TextStyle(10, 700, true), Palette::accentLight());
    }
    // The offsets are measured from the right edge: Simpan ends 22 before it, in line with the
    // field, and Batal ends 10 before Simpan starts.
    cancelButtonRect = Rect(panel.right() - 218, panel.y + 220, 92, 38);
    saveButtonRect = Rect(panel.right() - 116, panel.y + 220, 94, 38);
    drawSecondaryButton(r, cancelButtonRect, L"Batal", IconChevronLeft, cancelButtonAnim, true);
    drawPrimaryButton(r, saveButtonRect, L"Simpan", saveButtonAnim, false, true, dt);
}

void DashboardScreen::dialogMouseMove(Vec2 p) {
    saveButtonAnim.hover.target = saveButtonRect.contains(p) ? 1.0f : 0.0f;
    cancelButtonAnim.hover.target = cancelButtonRect.contains(p) ? 1.0f : 0.0f;
    bool hand = saveButtonRect.contains(p) || cancelButtonRect.contains(p);
    // The quick amounts have no hover animation, so they only affect the cursor.
    for (const Rect& q : quickAmountRects) hand = hand || q.contains(p);
    setHandCursor(hand);
}

// Consumes each click, so nothing reaches the page or the banner while the dialog is open.
bool DashboardScreen::dialogMouseDown(App& app, Vec2 p) {
    for (int i = 0; i < 4; ++i) {
        if (quickAmountRects[i].contains(p)) {
            // Only fills the field, formatted as rupiah, and leaves the text selected; nothing is
            // stored until Simpan is pressed. The index must match the order in which
            // drawTargetDialog laid out the chips.
            targetInput.text = numberFieldText(NumberKind::Rupiah, kQuickAmounts[i].amount);
            targetInput.selectAll();
            return true;
        }
    }
    if (targetFieldRect.contains(p)) {
        targetInput.pressAt(p.x);
        return true;
    }
    if (saveButtonRect.contains(p)) {
        // The dialog is not closed here, so whether it goes away is up to saveDailyTarget.
        saveDailyTarget(app);
        return true;
    }
    if (cancelButtonRect.contains(p)) {
        // Focus has to go together with the dialog, or the field would stay marked as focused
        // while hidden. Escape in onKeyDown does the same pair of steps.
        targetDialogOpen = false;
        targetInput.focused = false;
    }
    // Anywhere else, the dimmed area included, the dialog stays as it is.
    return true;
}

// ---- Announcement banner ---------------------------------------------------------------

void DashboardScreen::drawBanner(App& app, Renderer& r) {
    // Emptied before the early return, so a banner that is no longer shown leaves no rects of an
    // earlier frame behind.
    bannerImageRect = Rect();
    bannerCloseRect = Rect();
    bannerPanelRect = Rect();
    if (!bannerShows(app)) return;
    const float WW = r.width(), WH = r.height();
    if (WW > 0 && WH > 0) r.fillRect(Rect(0, 0, WW, WH), rgb(0x04050B, 0.74f));

    const Session& s = app.session;
    float iw = 0, ih = 0;
    // The size is asked for only when both the bytes and the URL are there, since the renderer is
    // given the two together.
    const bool decoded = !s.bannerImageBytes.empty() && !s.bannerImageUrl.empty() &&
                         r.imageSize(s.bannerImageUrl, s.bannerImageBytes, iw, ih);
    // Zeros are passed on failure, so a half-filled iw or ih can't affect the layout and the
    // placeholder size is used.
    const Vec2 box = bannerImageBox(decoded ? iw : 0, decoded ? ih : 0, WW, WH);
    // The frame is 10 on the left, right and top and 52 below the image, where the footer sits.
    // bannerImageBox subtracts the same 20 and 62, so both places must change together.
    const float pw = box.x + 20, ph = box.y + 62;
    const Rect panel(std::round(WW / 2 - pw / 2), std::round(WH / 2 - ph / 2), pw, ph);
    bannerPanelRect = panel;
    // The shadow, shifted by 2 and 8, has to be drawn before the panel that covers most of it.
    r.fillRoundRect(Rect(panel.x + 2, panel.y + 8, pw, ph), 14, Color(0, 0, 0, 0.48f));
    r.fillRoundRect(panel, 12, rgb(0x0D0F18, 0.99f));
    r.strokeRoundRect(panel, 12, withAlpha(Palette::accent(), 0.35f), 1.2f);

    const Rect image(panel.x + 10, panel.y + 10, box.x, box.y);
    bannerImageRect = image;
    bool drew = false;
    if (decoded) {
        // The minimum box size can change the proportions: a 100 x 50 image gets a box of 240 x
        // 140. The clip keeps whatever the cover drawing puts beyond that box off the frame, and
        // is popped even if drawing fails.
        r.pushClip(image);
        drew = r.drawImageCover(image, s.bannerImageUrl, s.bannerImageBytes, 1.0f);
        r.popClip();
        if (drew) r.strokeRoundRect(image, 8, white(0.1f), 1);
    }
    // A known size doesn't guarantee a drawn image, so the placeholder depends on the result of
    // the draw and not on `decoded`.
    if (!drew) {
        r.fillRoundRectGradient(image, 8, withAlpha(Palette::accent(), 0.24f), withAlpha(Palette::emerald(), 0.12f),
                                true);
        const Vec2 c(image.centerX(), image.centerY() - 18);
        r.glowCircle(c, 70, withAlpha(Palette::emerald(), 0.16f), 0);
        r.drawIcon(IconBell, Rect(c.x - 24, c.y - 24, 48, 48), withAlpha(Palette::emerald(), 0.85f), 2);
        r.drawText(kBannerTitle, Rect(image.x, image.centerY() + 20 - 12, image.w, 24), TextStyle(16, 800, true),
                   Palette::text());
        // An empty URL means there is no image to wait for; otherwise the text says that it is
        // loading.
        r.drawText(s.bannerImageUrl.empty() ? L"Banner aktif dari admin pusat." : L"Memuat gambar banner\u2026",
                   Rect(image.x, image.centerY() + 48 - 9, image.w, 18), TextStyle(10.5f, 500, true),
                   Palette::textMuted());
    }

    // Footer: the "INFO RESMI" chip, the title and the link.
    const float fy = image.bottom() + 8;
    const TextStyle chipStyle(8.5f, 800);
    // The chip follows its text with 8 to spare on each side, and the title starts after it, so a
    // change of wording moves the title along.
    const Rect chip(panel.x + 10, fy, r.textWidth(L"INFO RESMI", chipStyle) + 16, 20);
    r.fillRoundRect(chip, 6, withAlpha(Palette::emerald(), 0.18f));
    r.strokeRoundRect(chip, 6, withAlpha(Palette::emerald(), 0.42f), 1);
    r.drawText(L"INFO RESMI", chip, TextStyle(8.5f, 800, true), withAlpha(Palette::emerald(), 0.98f));
    const bool hasLink = !s.bannerLink.empty();
    const float titleX = chip.right() + 10;
    // Holds back 120 for the link text, which is 116 wide, only when there is a link. The floor of
    // 80 keeps the width positive on a narrow panel.
    const float titleW = std::max(panel.right() - 10 - titleX - 14 - (hasLink ? 120.0f : 0.0f), 80.0f);
    r.drawText(kBannerTitle, Rect(titleX, fy, titleW, 20), TextStyle(11, 700), Palette::text());
    if (hasLink)
        r.drawText(L"Buka tautan  \u2197", Rect(panel.right() - 10 - 116, fy, 116, 20), TextStyle(10, 700, false, true),
                   Palette::accentLight());

    // Lies within the top right corner of the image, so it is drawn after it, and the mouse
    // handlers test it first.
    bannerCloseRect = Rect(panel.right() - 40, panel.y + 14, 30, 30);
    // The button grows more solid as the hover animation runs from 0 to 1: its fill goes from 0.86
    // to 0.98 and its border from 0.28 to 0.58.
    const float hover = bannerCloseAnim.hover.value;
    r.fillRoundRect(bannerCloseRect, 7, rgb(0x090B12, 0.86f + 0.12f * hover));
    r.strokeRoundRect(bannerCloseRect, 7, white(0.28f + 0.3f * hover), 1.2f);
    // Half of 11 divided by the square root of 2, about 3.89, makes each diagonal of the cross 11
    // long.
    const float cx = bannerCloseRect.centerX(), cy = bannerCloseRect.centerY(), d = 11.0f / 2 / std::sqrt(2.0f);
    r.line(Vec2(cx - d, cy - d), Vec2(cx + d, cy + d), Palette::text(), 1.8f);
    r.line(Vec2(cx - d, cy + d), Vec2(cx + d, cy - d), Palette::text(), 1.8f);
}

// bannerHover is 2 over the close button, 1 over an image that has a link and 0 elsewhere. It is
// reset first, so leaving a target needs no separate case.
void DashboardScreen::bannerMouseMove(App& app, Vec2 p) {
    bannerHover = 0;
    bannerCloseAnim.hover.target = 0;
    if (bannerCloseRect.contains(p)) {
        bannerHover = 2;
        bannerCloseAnim.hover.target = 1;
    } else if (bannerImageRect.contains(p) && !app.session.bannerLink.empty()) {
        bannerHover = 1;
    }
    setHandCursor(bannerHover != 0);
}

// The close button wins over the image beneath it. A click on an image without a link, or on the
// rest of the panel, is taken without effect, while one outside the panel dismisses the banner.
bool DashboardScreen::bannerMouseDown(App& app, Vec2 p) {
    if (bannerCloseRect.contains(p)) {
        dismissBanner(app);
    } else if (bannerImageRect.contains(p)) {
        if (!app.session.bannerLink.empty()) app.openBannerLink();
    } else if (!bannerPanelRect.contains(p)) {
        dismissBanner(app);
    }
    return true;
}

// ---- Keys and characters: only the overlays take them -----------------------------------

void DashboardScreen::onKeyDown(App& app, int virtualKey, bool ctrl, bool /*shift*/) {
    // The dialog comes first and returns, so one Escape closes only the dialog and can't dismiss a
    // banner as well.
    if (targetDialogOpen) {
        if (virtualKey == platform::vk::Escape) {
            targetDialogOpen = false;
            targetInput.focused = false;
        } else {
            targetInput.onKey(virtualKey, ctrl);
        }
        return;
    }
    if (bannerShows(app) && virtualKey == platform::vk::Escape) dismissBanner(app);
}

void DashboardScreen::onChar(App& /*app*/, wchar_t ch) {
    // Characters below 32 are control codes, such as the one Backspace produces; editing keys
    // reach the field through onKeyDown.
    if (targetDialogOpen && ch >= 32) targetInput.insertChar(ch);
}
