// ProfilScreen: drawing. The decorated background, the tab bar with the refresh button, and
// the scrolled content of the selected tab; every control drawn records its hit area, so a
// control responds only while it is on screen in the selected tab.
//
// Index
//   card frame and the page's buttons ..... anonymous namespace
//   page frame, tabs, scroll clamp ......... ProfilScreen::draw
//   tab 0 cards ............................ drawProfileTab and the card functions
//   tab 1, tab 2 ........................... drawPasswordTab, drawPermissionTab
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/updater.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "screens/admin/profile_permissions.h"
#include "screens/admin/profile_screen.h"
#include "ui/widgets.h"

namespace {

// Left and right padding that the cards use to derive their control widths, as in card.w - 2 *
// kInner. The card frame, the header, the identity card and the logo buttons write the same 24 as
// a literal, so changing this value alone would shift the controls out of line with the headings
// above them.
constexpr float kInner = 24;  // inner margin of a card

// Layers go on back to front: shadow, body, outline, then the coloured strip along the top edge.
// The strip starts at x + 24, past the corner radius of 18, so its square ends stay off the
// rounded corner. The glow is centred on the strip, as 24 + 96 / 2 = 72.
void drawProfilCard(Renderer& r, const Rect& card, const Color& c) {
    r.softShadow(card, 18, 0.65f, 22, 10);
    r.fillRoundRectGradient(card, 18, rgb(0x12141C), rgb(0x0B0C12), false);
    r.strokeRoundRect(card, 18, white(0.075f), 1);
    r.fillRect(Rect(card.x + 24, card.y, 96, 2), withAlpha(c, 0.85f));
    r.glowCircle(Vec2(card.x + 72, card.y + 1), 70, withAlpha(c, 0.08f), 0);
}

// Fills the card from y + 20 to y + 56, so a card's own controls have to start below that. The
// highest ones sit at y + 62, in the booking card.
void drawProfilCardHeader(Renderer& r, const Rect& card, IconId icon, const Color& c, const std::wstring& title,
                          const std::wstring& subtitle) {
    const Rect tile(card.x + 24, card.y + 22, 34, 34);
    r.fillRoundRect(tile, 9, withAlpha(c, 0.14f));
    r.strokeRoundRect(tile, 9, withAlpha(c, 0.26f), 1);
    r.drawIcon(icon, Rect(tile.x + 8, tile.y + 8, 18, 18), withAlpha(c, 0.95f), 1.65f);
    // Text begins 70 from the card's left edge (24 margin + 34 tile + 12 gap) and stops 24 before
    // the right edge, leaving card.w - 94 for both lines.
    const float tx = tile.right() + 12;
    r.drawText(title, Rect(tx, card.y + 20, card.right() - tx - 24, 20), TextStyle(14, 800), Palette::text());
    const TextStyle subtitleStyle(9.5f, 500);
    // The subtitle goes through fitText with the same style and width it is drawn with. Measuring
    // with another style would make the fitted text disagree with the space it gets.
    r.drawText(r.fitText(subtitle, subtitleStyle, card.right() - tx - 24), Rect(tx, card.y + 38, card.right() - tx - 24, 16),
               subtitleStyle, withAlpha(Palette::textMuted(), 0.9f));
}

// hover is a blend factor from 0 (idle) to 1 (fully hovered). It moves the gradient from base/dark
// to light/mid and raises the shadow opacity from 0.3 to 0.55. The accent is looked up on each
// call, so a newly chosen theme shows at the next draw.
void drawAccentButton(Renderer& r, const Rect& rect, const std::wstring& label, float hover) {
    const AccentTheme& t = currentAccent();
    r.softShadow(rect, 8, 0.3f + 0.25f * hover, 10 + 4 * hover, 4);
    r.fillRoundRectGradient(rect, 9, lerpColor(rgb(t.base), rgb(t.light), hover),
                            lerpColor(rgb(t.dark), rgb(t.mid), hover), false);
    r.strokeRoundRect(rect, 9, white(0.14f + 0.08f * hover), 1);
    r.drawText(label, rect, TextStyle(10.5f, 700, true), white(1));
}

// Quieter counterpart of the accent button: the caller's colour is used at low opacity, rising
// with hover from 0.055 to 0.10 for the fill and from 0.2 to 0.36 for the outline. The caller
// picks the colour by meaning, for example red for removing and amber for an armed restore.
void drawTintedButton(Renderer& r, const Rect& rect, const std::wstring& label, IconId icon, const Color& c,
                      float hover) {
    r.fillRoundRect(rect, 9, withAlpha(c, 0.055f + 0.045f * hover));
    r.strokeRoundRect(rect, 9, withAlpha(c, 0.2f + 0.16f * hover), 1);
    r.drawIcon(icon, Rect(rect.x + 14, rect.centerY() - 8, 16, 16), withAlpha(c, 0.92f), 1.6f);
    // The label starts at 38, which is 14 padding + 16 icon + 8 gap, and ends 6 before the right
    // edge. A button 80 wide therefore has 36 left for its text.
    r.drawText(label, Rect(rect.x + 38, rect.y, rect.w - 44, rect.h), TextStyle(10, 600), Palette::text());
}

void drawSwitch(Renderer& r, const Rect& s, bool on, const Color& onFill, const Color& offFill) {
    r.fillRoundRect(s, 11, on ? onFill : offFill);
    r.strokeRoundRect(s, 11, white(0.14f), 1);
    // The 16 wide knob rests 3 from whichever end matches the state. For a 42 wide switch at x =
    // 100 it sits at 103 when off and at 142 - 3 - 16 = 123 when on.
    const float knobX = on ? s.right() - 3 - 16 : s.x + 3;
    r.fillRoundRect(Rect(knobX, s.centerY() - 8, 16, 16), 8, white(1));
}

// Draws the state it is given and changes nothing. Callers pass the same rect they store as the
// hit area, so the full row reacts to a click and not just the switch at its right end.
void drawToggleRow(Renderer& r, const Rect& rect, IconId icon, const Color& c, const std::wstring& title,
                   const std::wstring& subtitle, bool on, float hover) {
    r.fillRoundRect(rect, 11, white(0.028f + 0.022f * hover));
    r.strokeRoundRect(rect, 11, on ? withAlpha(c, 0.26f) : white(0.06f), 1);
    // An off row turns its icon and tile grey and loses the coloured outline, so the state can be
    // read without looking at the switch.
    const Color tone = on ? c : rgb(0x8B8D94);
    const Rect tile(rect.x + 12, rect.centerY() - 14, 28, 28);
    r.fillRoundRect(tile, 8, withAlpha(tone, 0.14f));
    r.drawIcon(icon, Rect(tile.x + 6, tile.y + 6, 16, 16), tone, 1.6f);
    // Text runs from 52 to rect.w - 78 and the switch begins at rect.w - 56, which leaves 22
    // between them. A wider switch needs the 130 here and in the subtitle raised as well.
    r.drawText(title, Rect(rect.x + 52, rect.y + 7, rect.w - 130, 16), TextStyle(11, 700), Palette::text());
    r.drawText(subtitle, Rect(rect.x + 52, rect.y + 24, rect.w - 130, 14), TextStyle(9.2f, 500), Palette::textMuted());
    drawSwitch(r, Rect(rect.right() - 56, rect.centerY() - 11, 42, 22), on, withAlpha(c, 0.9f), rgb(0x272933));
}

// wrap is off by default because most notes sit in a box 16 high with room for one line. The
// delivery fee note turns it on and brings a box 32 high.
void drawNote(Renderer& r, const Rect& rect, const std::wstring& text, bool wrap = false) {
    r.drawText(text, rect, TextStyle(8.8f, 500, false, false, wrap), withAlpha(Palette::textDim(), 0.9f));
}

// The picture at `bytes` rounded into `box`, else the box icon as placeholder.
void drawPictureTile(Renderer& r, const Rect& box, const std::string& key, const std::vector<uint8_t>& bytes) {
    r.fillRoundRect(box, 10, white(0.04f));
    // The empty test comes first, so drawImageRounded is not called without data. A false result
    // from it leads to the same placeholder, so a picture that can't be drawn still shows a filled
    // tile.
    if (bytes.empty() || !r.drawImageRounded(box, 10, key, bytes))
        r.drawIcon(IconBox, Rect(box.centerX() - 13, box.centerY() - 13, 26, 26), Palette::textDim(), 1.6f);
    // The outline comes last so that it lies over the edge of the picture.
    r.strokeRoundRect(box, 10, white(0.12f), 1);
}

} // namespace

// How many 68 wide tiles with gaps of 10 fit. n tiles need 78n - 10, hence the + 10 before
// dividing: a width of 380 gives 390 / 78 = 5 columns. The minimum of 1 protects the callers,
// which divide by this result, when the card is very narrow.
int ProfilScreen::galleryColumns(float innerWidth) {
    return std::max(1, static_cast<int>(std::floor((innerWidth + 10) / 78)));
}

// Height the gallery adds to the logo card. drawLogoCard places its tiles with the same column
// count and the same step of 78, so both must change together or the tiles would run past the
// card.
float ProfilScreen::galleryHeight(size_t items, float innerWidth) {
    // With no photos, 32 makes room for the one-line hint that drawLogoCard shows instead of
    // tiles.
    if (items == 0) return 32;
    const size_t cols = static_cast<size_t>(galleryColumns(innerWidth));
    // Division rounded up: 7 photos in 5 columns give (7 + 4) / 5 = 2 rows, and so a height of 2 *
    // 78 + 4 = 160.
    const size_t rows = (items + cols - 1) / cols;
    return static_cast<float>(rows) * 78 + 4;
}

// Resets each recorded area to a default Rect and empties the two lists. A new control with a
// stored rect has to be added here too, otherwise its area from an earlier frame would outlive a
// tab change and react to clicks where nothing is drawn.
void ProfilScreen::clearHitAreas() {
    refreshRect = photoUploadRect = photoRemoveRect = contentClip = Rect();
    tabRects.clear();
    for (Rect& f : fieldRects) f = Rect();
    whatsappSaveRect = feeSaveRect = footerPinSaveRect = autoConfirmRect = publicListedRect = Rect();
    for (Rect& s : swatchRects) s = Rect();
    graphicsRect = backupRect = restoreRect = logoUploadRect = logoRemoveRect = galleryAddRect = logoutRect = Rect();
    passwordRects[0] = passwordRects[1] = passwordSaveRect = permissionSaveRect = Rect();
    permissionRows.clear();
    // The photos themselves stay; just the position of each delete button is forgotten until its
    // tile is drawn again.
    for (GalleryItem& g : gallery) g.removeRect = Rect();
}

// Lays out and paints one frame. Layout and hit areas come from the same calculation, so a control
// can't be drawn in one place and clicked in another. The hover amounts are read here and not
// advanced; dt is handed on to the text fields.
void ProfilScreen::draw(App& app, Renderer& r, float dt) {
    // Has to run before any drawing, since the code below fills in areas just for what it draws.
    // For an operator the admin cards are skipped, and their buttons and fields keep empty areas.
    clearHitAreas();
    const Rect C = app.contentRect();
    const float x = C.x, y = C.y, w = C.w, h = C.h;

    // ---- background ----
    r.fillRect(C, Palette::background());
    r.fillRoundRectGradient(C, 0, rgb(0x0B0C12), rgb(0x05060A), false);
    // The glow radius follows the width but doesn't go below 500, a floor that applies up to a
    // width of about 1111.
    r.glowCircle(Vec2(x + w / 2, y), std::max(0.45f * w, 500.0f), withAlpha(Palette::accent(), 0.055f), 0);
    r.glowCircle(Vec2(x + 0.08f * w, y + h), 380, withAlpha(Palette::emerald(), 0.035f), 0);
    for (float gx = x; gx <= x + w; gx += 72) r.fillRect(Rect(gx, y, 1, h), white(0.006f));
    for (float gy = y; gy <= y + h; gy += 72) r.fillRect(Rect(x, gy, w, 1), white(0.006f));

    // ---- refresh and tabs ----
    refreshRect = Rect(x + w - 38, y + 2, 34, 34);
    drawRefreshButton(r, refreshRect, refreshAnim, Palette::text());
    const bool admin = isAdmin(app);
    // Guards the permission tab against a user who isn't an admin while that tab is still
    // selected. It must come before the tab loop and the content choice, which both trust the tab
    // value.
    if (!admin && tab == ProfilTabPermissions) tab = ProfilTabProfile;
    // The loop compares positions in this array with tab directly, so the order has to match the
    // tab numbers. The admin-only label stays last because operators are served by cutting the
    // count from 3 to 2.
    const wchar_t* labels[3] = {L"Profil & Rental", L"Ganti Password", L"Hak Akses Operator"};
    const int tabCount = admin ? 3 : 2;
    float widths[3] = {};
    // Starts at 12 for the padding of 6 at both ends; the loop adds the tabs and the gaps of 8
    // between them. Two tabs 118 and 128 wide give 12 + 118 + 8 + 128 = 266.
    float barW = 12;
    for (int i = 0; i < tabCount; ++i) {
        // Widths are measured at weight 600 whichever tab is selected, although the labels are
        // drawn at 700 or 500. That keeps the bar from changing size when the selection moves.
        widths[i] = r.textWidth(labels[i], TextStyle(10.5f, 600)) + 28;
        barW += widths[i] + (i > 0 ? 8 : 0);
    }
    const Rect bar(x, y - 2, barW, 40);
    r.softShadow(bar, 12, 0.35f, 14, 5);
    r.fillRoundRectGradient(bar, 12, rgb(0x0C0D13), rgb(0x14161F), false);
    r.strokeRoundRect(bar, 12, white(0.07f), 1);
    float tx = x + 6;
    for (int i = 0; i < tabCount; ++i) {
        const Rect t(tx, y + 2, widths[i], 32);
        // Added in tab order, so an index into tabRects is also the tab number.
        tabRects.push_back(t);
        if (i == tab) {
            r.fillRoundRectGradient(t, 9, withAlpha(Palette::accent(), 0.18f), withAlpha(Palette::accent(), 0.34f),
                                    false);
            r.strokeRoundRect(t, 9, withAlpha(Palette::accent(), 0.55f), 1);
            r.line(Vec2(t.x + 12, t.y + 0.75f), Vec2(t.right() - 12, t.y + 0.75f),
                   withAlpha(Palette::accentLight(), 0.85f), 1.5f);
            r.drawText(labels[i], t, TextStyle(10.5f, 700, true), white(1));
        } else {
            r.drawText(labels[i], t, TextStyle(10.5f, 500, true), withAlpha(Palette::text(), 0.62f));
        }
        tx += widths[i] + 8;
    }

    // ---- scrolled content ----
    const float top = y + 52;
    // Height available for content, with 14 kept free at the bottom so that the last card can
    // scroll clear of the edge. The scroll limit below uses this value, while the clip reaches all
    // the way down.
    const float visible = std::max(0.0f, C.bottom() - top - 14);
    // Controls store their full rects even where this clip hides part of them. contentClip is kept
    // as a member so that a rect scrolled under the tab bar can be told apart from a visible one.
    contentClip = Rect(x - 8, top, w + 16, std::max(0.0f, C.bottom() - top));
    r.pushClip(contentClip);
    // Each tab function gets an area already moved up by scroll and returns the y where its
    // content ends, in those same scrolled coordinates. The area height is passed as 0 because the
    // tabs use just x, y and w.
    float bottom = top - scroll;
    if (tab == ProfilTabPassword)
        bottom = drawPasswordTab(r, Rect(x, top - scroll, w, 0), dt);
    else if (tab == ProfilTabPermissions)
        bottom = drawPermissionTab(r, Rect(x, top - scroll, w, 0));
    else
        bottom = drawProfileTab(app, r, Rect(x, top - scroll, w, 0), admin, dt);
    // The error banner belongs to the scrolled content. Its 38 plus a gap of 10 is added to bottom
    // so the scroll range grows enough to reach it.
    if (!errorText.empty()) {
        drawErrorBanner(r, Rect(x, bottom, std::min(w, 820.0f), 38), errorText);
        bottom += 48;
    }
    r.popClip();

    // Adding scroll back makes the height independent of the position. With top = 100, scroll =
    // 200 and bottom = 800, the content is 900 high; if 600 is visible, the target may go up to
    // 300.
    contentHeight = bottom + scroll - top;
    // The limit is applied after drawing because the height is known just then, and it depends on
    // the tab, the gallery and the error banner. Content shorter than the view gives a limit of 0.
    // This adjusts the target; scroll itself is left alone.
    if (scrollTarget < 0)
        scrollTarget = 0;
    else
        scrollTarget = std::min(scrollTarget, std::max(0.0f, contentHeight - visible));
}

// ---- tab 0 ---------------------------------------------------------------------------------

float ProfilScreen::drawProfileTab(App& app, Renderer& r, const Rect& area, bool admin, float dt) {
    // Two columns share the width less a gap of 16: an area of 1216 gives two of 600. A single
    // column is capped at 860 so the cards don't stretch across a wide window.
    const bool two = twoColumns(admin, area.w);
    const float colW = two ? (area.w - 16) / 2 : std::min(area.w, 860.0f);
    const float leftX = area.x;
    const float rightX = two ? area.x + colW + 16 : area.x;

    float ly = area.y;
    drawIdentityCard(app, r, Rect(leftX, ly, colW, 290));
    ly += 290 + 16;
    drawSecurityCard(r, Rect(leftX, ly, colW, 238), dt);
    ly += 238 + 16;
    drawAppearanceCard(app, r, Rect(leftX, ly, colW, 236));
    ly += 236 + 16;

    // In two columns the admin cards start again at the top on the right. In one column they
    // continue below the appearance card, at the same x.
    float ry = two ? area.y : ly;
    if (admin) {
        drawContactCard(r, Rect(rightX, ry, colW, 236), dt);
        ry += 236 + 16;
        drawBookingCard(r, Rect(rightX, ry, colW, 168));
        ry += 168 + 16;
        drawBackupCard(app, r, Rect(rightX, ry, colW, 132));
        ry += 132 + 16;
        // Uses the inner width that drawLogoCard works out for itself from the card. A different
        // width here could give another column count and so a wrong card height.
        const float galleryH = galleryHeight(gallery.size(), colW - 2 * kInner);
        drawLogoCard(r, Rect(rightX, ry, colW, 196 + galleryH));
        ry += 196 + galleryH + 16;
    }
    // The account card goes below the longer column. The left one takes 812 including gaps, the
    // admin one 796 plus the gallery height, so an empty gallery already makes the right side
    // longer at 828.
    const float accountY = std::max(ly, ry);
    const float accountW = two ? area.w : colW;
    drawAccountCard(r, Rect(area.x, accountY, accountW, 56));
    return accountY + 56 + 8;
}

// Combines session data (the photo) with members of the screen (names, role and settings). The
// card height is fixed at 290 by the caller, and the last fact row ends at 268.
void ProfilScreen::drawIdentityCard(App& app, Renderer& r, const Rect& card) {
    drawProfilCard(r, card, Palette::accent());
    const Rect avatar(card.x + 24, card.y + 24, 84, 84);
    r.glowCircle(Vec2(avatar.centerX(), avatar.centerY()), 110, withAlpha(Palette::accent(), 0.14f), 0);
    const Session& s = app.session;
    // The initial on an accent gradient covers both a missing photo and one that fails to draw.
    // firstChar is reached just for a name that isn't empty.
    if (s.photoBytes.empty() || !r.drawImageRounded(avatar, 20, s.photoUrlUtf8, s.photoBytes)) {
        r.fillRoundRectGradient(avatar, 20, Palette::accent(), Palette::accentDark(), true);
        const std::wstring initial = displayName.empty() ? std::wstring(L"?") : firstChar(displayName);
        r.drawText(initial, avatar, TextStyle(34, 800, true), white(1));
    }
    r.strokeRoundRect(avatar, 20, withAlpha(Palette::accent(), 0.45f), 1.4f);
    const Vec2 dot(avatar.right() - 5, avatar.bottom() - 5);
    // The larger dark circle cuts a ring out of the avatar, so the green dot stands apart from
    // whatever the photo shows there.
    r.fillCircle(dot, 8, rgb(0x0B0C12));
    r.fillCircle(dot, 5, Palette::green());

    const float tx = card.x + 128, tw = card.w - 156;
    r.drawText(displayName.empty() ? L"Operator" : displayName, Rect(tx, card.y + 26, tw, 32), TextStyle(23, 800),
               Palette::text());
    const std::wstring line = (rentalName.empty() ? L"Rilo Billing" : rentalName) + L"  \u2022  @" +
                              (username.empty() ? L"user" : username);
    r.drawText(line, Rect(tx, card.y + 60, tw, 18), TextStyle(11, 500), withAlpha(Palette::textMuted(), 0.92f));
    const std::wstring roleText = role.empty() ? L"operator" : role;
    // Measured at the size and weight chosen for the pill, plus 28 for padding, so the pill grows
    // with the role name. The colour depends on the role text being exactly "admin", separately
    // from the isAdmin check that opens the admin cards.
    const float pillW = r.textWidth(roleText, TextStyle(9.5f, 700)) + 28;
    drawStatusPill(r, Rect(tx, card.y + 82, pillW, 21), roleText,
                   role == L"admin" ? Palette::accent() : Palette::green());

    photoUploadRect = Rect(tx, card.y + 112, 104, 28);
    drawTintedButton(r, photoUploadRect, L"Ubah Foto", IconPencil, Palette::accent(), photoUploadAnim.hover.value);
    photoRemoveRect = Rect(photoUploadRect.right() + 8, card.y + 112, 80, 28);
    drawTintedButton(r, photoRemoveRect, L"Hapus", IconTrash, Palette::red(), photoRemoveAnim.hover.value);
    r.fillRect(Rect(card.x + 24, card.y + 158, card.w - 48, 1), white(0.06f));

    // What the shop shows of itself below the divider.
    const float iy = card.y + 172;
    // The number comes from the input's current text, so this row follows typing in the contact
    // card. The other two rows mirror the switches in the booking card, and operators see all
    // three even though those cards aren't drawn for them.
    const struct {
        const wchar_t* label;
        std::wstring value;
    } facts[3] = {
        {L"WhatsApp Rental", whatsappInput.text.empty() ? std::wstring(L"-") : whatsappInput.text},
        {L"Konfirmasi Booking", autoConfirm ? L"Otomatis" : L"Manual oleh kasir/admin"},
        {L"Pencarian Publik", publicListed ? L"Tampil" : L"Disembunyikan"},
    };
    for (int i = 0; i < 3; ++i) {
        const float fy = iy + 34.0f * static_cast<float>(i);
        r.drawText(facts[i].label, Rect(card.x + 24, fy, 160, 28), TextStyle(9.5f, 500),
                   withAlpha(Palette::textMuted(), 0.85f));
        r.drawText(facts[i].value, Rect(card.x + 190, fy, card.w - 214, 28), TextStyle(10.5f, 700), Palette::text());
    }
}

void ProfilScreen::drawSecurityCard(Renderer& r, const Rect& card, float dt) {
    drawProfilCard(r, card, Palette::amber());
    drawProfilCardHeader(r, card, IconDocument, Palette::amber(), L"Keamanan & Struk",
                         L"Atur catatan kaki struk dan PIN kunci layar kasir.");
    const float inner = card.w - 2 * kInner;
    fieldRects[ProfilFieldFooter] = Rect(card.x + kInner, card.y + 68, inner, 50);
    // Focus is copied from focusIndex on each draw, before the field is painted. focusIndex is the
    // value to change; setting focused on an input directly would be overwritten here.
    footerInput.focused = focusIndex == ProfilFieldFooter;
    drawTextField(r, fieldRects[ProfilFieldFooter], footerInput, IconDocument, L"Catatan Kaki Struk (Footer)", dt);
    // Narrowed by 160 to leave a gap of 10 and the 150 wide button, whose right edge then falls
    // exactly on the inner margin.
    fieldRects[ProfilFieldPin] = Rect(card.x + kInner, card.y + 130, inner - 160, 50);
    pinInput.focused = focusIndex == ProfilFieldPin;
    drawTextField(r, fieldRects[ProfilFieldPin], pinInput, IconLock, L"PIN Kunci Kasir (4-8 Angka)", dt);
    footerPinSaveRect = Rect(fieldRects[ProfilFieldPin].right() + 10, card.y + 130, 150, 50);
    drawAccentButton(r, footerPinSaveRect, L"Simpan Struk & PIN", footerPinSaveAnim.hover.value);
    drawNote(r, Rect(card.x + kInner, card.y + 194, inner, 16),
             L"PIN dipakai untuk mengunci layar kasir. Tekan Ctrl+L untuk mengaktifkan.");
}

// The swatches stand 68 apart in a single row that doesn't wrap, and swatchRects needs one entry
// for each accent theme. The card also carries the graphics compatibility switch.
void ProfilScreen::drawAppearanceCard(App& app, Renderer& r, const Rect& card) {
    drawProfilCard(r, card, Palette::accentLight());
    drawProfilCardHeader(r, card, IconGrid, Palette::accentLight(), L"Tampilan Aplikasi",
                         L"Pilih warna aksen favorit rental Anda. Tersimpan di PC ini.");
    const int selected = Settings::accent;
    for (int i = 0; i < kAccentThemeCount; ++i) {
        const AccentTheme& t = accentThemes()[i];
        const bool hovered = hoveredSwatch == i;
        const float cx = card.x + kInner + 68.0f * static_cast<float>(i) + 23;
        // A hovered swatch is lifted by 2. The hit area further down is built from the fixed
        // card.y + 76, so the lift can't move the swatch out from under the pointer and make the
        // hover flicker.
        const float cy = card.y + 76 + 23 - (hovered ? 2.0f : 0.0f);
        if (i == selected) {
            // The inner part runs from 0 to 1, so the glow opacity swings between 0.22 and 0.32 as
            // uptime advances.
            const float pulse = 0.22f + 0.1f * (0.5f + 0.5f * std::sin(2.4f * app.uptime));
            r.glowCircle(Vec2(cx, cy), 40, withAlpha(rgb(t.base), pulse), 0);
        }
        r.fillCircle(Vec2(cx, cy), 23, rgb(t.base));
        r.fillCircle(Vec2(cx - 7, cy - 8), 8.28f, rgb(t.light, 0.55f));
        r.strokeCircle(Vec2(cx, cy), 23, white(hovered ? 0.35f : 0.14f), 1);
        if (i == selected) {
            r.strokeCircle(Vec2(cx, cy), 28, rgb(t.light, 0.95f), 2);
            r.drawIcon(IconCheck, Rect(cx - 10, cy - 10, 20, 20), white(1), 2);
        }
        // Covers the circle and the name under it, from card.y + 72 to card.y + 148. At 58 wide
        // and a step of 68, neighbouring areas keep 10 between them and can't both be hit.
        swatchRects[i] = Rect(cx - 23 - 6, card.y + 76 - 4, 58, 76);
        r.drawText(t.name, Rect(cx - 40, card.y + 130, 80, 16),
                   i == selected ? TextStyle(9.5f, 700, true) : TextStyle(9.5f, 500, true),
                   i == selected ? Palette::text() : withAlpha(Palette::textMuted(), hovered ? 1.0f : 0.85f));
    }
    graphicsRect = Rect(card.x + kInner, card.y + 184, card.w - 2 * kInner, 40);
    r.fillRoundRect(graphicsRect, 8, white(0.035f));
    r.strokeRoundRect(graphicsRect, 8, white(0.075f), 1);
    r.drawText(L"Mode Kompatibilitas Grafis", Rect(graphicsRect.x + 12, graphicsRect.y + 4, graphicsRect.w - 80, 16),
               TextStyle(10.2f, 700), Palette::text());
    r.drawText(L"Nyalakan kalau tampilan berkedip / ada kotak putih (Ctrl+Shift+G).",
               Rect(graphicsRect.x + 12, graphicsRect.y + 21, graphicsRect.w - 80, 14), TextStyle(8.6f, 500),
               Palette::textMuted());
    // Read from the renderer on each draw, so the switch shows the mode in effect even when it was
    // changed by the keyboard shortcut named in the text.
    const bool software = app.renderer.softwareMode;
    const Rect sw(graphicsRect.right() - 54, graphicsRect.centerY() - 11, 42, 22);
    r.fillRoundRect(sw, 11, software ? Palette::green() : white(0.14f));
    r.fillCircle(Vec2(software ? sw.right() - 11 : sw.x + 11, sw.centerY()), 8, white(1));
}

void ProfilScreen::drawContactCard(Renderer& r, const Rect& card, float dt) {
    drawProfilCard(r, card, Palette::emerald());
    drawProfilCardHeader(r, card, IconBell, Palette::emerald(), L"Kontak & Ongkir",
                         L"Nomor layanan WhatsApp dan tarif pengantaran GameKoper.");
    const float inner = card.w - 2 * kInner;
    // The number has its own save button beside it, while the two fee fields below share one. The
    // field gives up 110 for the gap of 10 and the 100 wide button.
    fieldRects[ProfilFieldWhatsApp] = Rect(card.x + kInner, card.y + 64, inner - 110, 46);
    whatsappInput.focused = focusIndex == ProfilFieldWhatsApp;
    drawTextField(r, fieldRects[ProfilFieldWhatsApp], whatsappInput, IconChat, L"WhatsApp Rental", dt);
    whatsappSaveRect = Rect(fieldRects[ProfilFieldWhatsApp].right() + 10, card.y + 64, 100, 46);
    drawAccentButton(r, whatsappSaveRect, L"Simpan", whatsappSaveAnim.hover.value);
    const float half = (inner - 10) / 2;
    fieldRects[ProfilFieldFeePerKm] = Rect(card.x + kInner, card.y + 120, half, 46);
    fieldRects[ProfilFieldFeeMinimum] = Rect(card.x + kInner + half + 10, card.y + 120, half, 46);
    feePerKmInput.focused = focusIndex == ProfilFieldFeePerKm;
    feeMinInput.focused = focusIndex == ProfilFieldFeeMinimum;
    drawTextField(r, fieldRects[ProfilFieldFeePerKm], feePerKmInput, IconMoney, kProfilFeeLabels[0], dt);
    drawTextField(r, fieldRects[ProfilFieldFeeMinimum], feeMinInput, IconMoney, kProfilFeeLabels[1], dt);
    feeSaveRect = Rect(card.right() - kInner - 150, card.y + 176, 150, 44);
    drawAccentButton(r, feeSaveRect, L"Simpan Ongkir", feeSaveAnim.hover.value);
    // Shares its row with the fee button, so its width leaves out the button's 150 and a gap of
    // 12. The text is too long for one line there and wraps.
    drawNote(r, Rect(card.x + kInner, card.y + 180, inner - 162, 32),
             L"Tarif ini dipakai saat pelanggan booking GameKoper dengan antar-jemput.", true);
}

void ProfilScreen::drawBookingCard(Renderer& r, const Rect& card) {
    drawProfilCard(r, card, Palette::green());
    drawProfilCardHeader(r, card, IconCheck, Palette::green(), L"Booking & Publikasi",
                         L"Atur konfirmasi booking dan tampil di pencarian publik.");
    const float inner = card.w - 2 * kInner;
    // The full row is stored as the hit area. The subtitle is picked from the same flag as the
    // switch, so the wording and the switch position agree.
    autoConfirmRect = Rect(card.x + kInner, card.y + 62, inner, 44);
    drawToggleRow(r, autoConfirmRect, IconCheck, Palette::accent(), L"Konfirmasi Booking Otomatis",
                  autoConfirm ? L"Booking baru langsung terkonfirmasi otomatis"
                              : L"Booking baru menunggu persetujuan kasir/admin",
                  autoConfirm, autoConfirmAnim.hover.value);
    publicListedRect = Rect(card.x + kInner, card.y + 112, inner, 44);
    drawToggleRow(r, publicListedRect, IconTv, Palette::emerald(), L"Tampilkan di Pencarian Publik",
                  publicListed ? L"Rental tampil dan bisa dibooking pelanggan online"
                               : L"Rental disembunyikan dari pencarian publik",
                  publicListed, publicListedAnim.hover.value);
}

void ProfilScreen::drawBackupCard(App& app, Renderer& r, const Rect& card) {
    const Color base = rgb(currentAccent().base);
    drawProfilCard(r, card, base);
    drawProfilCardHeader(r, card, IconBox, base, L"Backup & Restore",
                         L"Amankan data rental dan pulihkan dari backup terbaru.");
    const float half = (card.w - 2 * kInner - 10) / 2;
    backupRect = Rect(card.x + kInner, card.y + 64, half, 44);
    drawAccentButton(r, backupRect, L"Backup Sekarang", backupAnim.hover.value);
    restoreRect = Rect(backupRect.right() + 10, card.y + 64, half, 44);
    // Asked once per frame so that label, colour and highlight match. While armed, the button asks
    // for a second click, turns amber and stays at full highlight whether or not the pointer is
    // over it.
    const bool armed = restoreArmed(app);
    drawTintedButton(r, restoreRect, armed ? L"Klik lagi untuk Restore" : L"Restore Backup", IconRefresh,
                     armed ? Palette::amber() : Palette::emerald(), armed ? 1.0f : restoreAnim.hover.value);
    drawNote(r, Rect(card.x + kInner, card.y + 114, card.w - 2 * kInner, 16),
             L"Backup harian otomatis dibuat sekali per hari saat login.");
}

void ProfilScreen::drawLogoCard(Renderer& r, const Rect& card) {
    drawProfilCard(r, card, Palette::emerald());
    drawProfilCardHeader(r, card, IconBox, Palette::emerald(), L"Logo & Galeri Rental",
                         L"Ditampilkan pada profil rental di aplikasi RILO Rental.");
    const float inner = card.w - 2 * kInner;
    // The prefixes "logo_" and "gal_" keep the image keys of the logo and the gallery photos
    // apart. The logo key contains its address, so a logo with a new address gets a new key.
    drawPictureTile(r, Rect(card.x + kInner, card.y + 66, 64, 64), "logo_" + toUtf8(logoUrl), logoBytes);
    // Splits what remains beside the picture: 64 plus a gap of 14 makes 78, and 10 separates the
    // buttons. A card 600 wide has an inner width of 552, so each button gets (552 - 88) / 2 = 232
    // and the second ends at the inner margin. Below an inner width of 288 the minimum of 100
    // takes over.
    const float bw = std::max(100.0f, (inner - 78 - 10) / 2);
    logoUploadRect = Rect(card.x + 102, card.y + 76, bw, 38);
    drawAccentButton(r, logoUploadRect, logoUrl.empty() ? L"Upload Logo" : L"Ganti Logo", logoUploadAnim.hover.value);
    logoRemoveRect = Rect(logoUploadRect.right() + 10, card.y + 76, bw, 38);
    drawTintedButton(r, logoRemoveRect, L"Hapus Logo", IconTrash, Palette::red(), logoRemoveAnim.hover.value);
    r.fillRect(Rect(card.x + kInner, card.y + 144, inner, 1), white(0.06f));
    r.drawText(L"Galeri Foto Rental (" + std::to_wstring(gallery.size()) + L"/10)",
               Rect(card.x + kInner, card.y + 154, inner - 150, 30), TextStyle(10.2f, 600), Palette::text());
    galleryAddRect = Rect(card.right() - kInner - 144, card.y + 152, 144, 34);
    drawTintedButton(r, galleryAddRect, L"Tambah Foto", IconCheck, Palette::emerald(), galleryAddAnim.hover.value);

    // Tied to the 196 that drawProfileTab adds to the gallery height: the last row of tiles ends
    // 16 above the bottom of the card.
    const float gy = card.y + 194;
    if (gallery.empty()) {
        r.drawText(L"Belum ada foto galeri. Tambahkan foto tempat rental Anda.", Rect(card.x + kInner, gy, inner, 24),
                   TextStyle(9.5f, 400), withAlpha(Palette::textDim(), 0.85f));
        return;
    }
    const int cols = galleryColumns(inner);
    for (size_t i = 0; i < gallery.size(); ++i) {
        // A reference is needed because the delete area is written back into the item. Keeping it
        // there ties the button to its photo without a separate index.
        GalleryItem& g = gallery[i];
        // Fills row by row. With 5 columns, photo 7 lands in column 2 of row 1, which is 156 to
        // the right and 78 down.
        const float col = static_cast<float>(static_cast<int>(i) % cols);
        const float row = static_cast<float>(static_cast<int>(i) / cols);
        const Rect tile(card.x + kInner + 78 * col, gy + 78 * row, 68, 68);
        drawPictureTile(r, tile, "gal_" + std::to_string(g.id), g.bytes);
        g.removeRect = Rect(tile.right() - 22, tile.y + 4, 18, 18);
        r.fillRoundRect(g.removeRect, 5, withAlpha(Palette::red(), 0.78f + 0.2f * g.hover.value));
        r.drawIcon(IconTrash, Rect(g.removeRect.x + 3, g.removeRect.y + 3, 12, 12), white(0.95f), 1.5f);
    }
}

void ProfilScreen::drawAccountCard(Renderer& r, const Rect& card) {
    r.fillRoundRect(card, 14, white(0.022f));
    r.strokeRoundRect(card, 14, white(0.06f), 1);
    r.fillCircle(Vec2(card.x + 22, card.y + 28), 3.5f, Palette::green());
    // The text starts at 34 and so ends 36 before the sign-out button. The lower bound of 0
    // prevents a negative width on a very narrow card.
    const float tw = std::max(0.0f, card.w - 260);
    r.drawText(L"Sesi aktif sebagai " + (displayName.empty() ? std::wstring(L"Operator") : displayName),
               Rect(card.x + 34, card.y + 10, tw, 16), TextStyle(10.5f, 700), Palette::text());
    r.drawText(L"Rilo Billing " + kRunningVersion + L"  \u2022  " + (role.empty() ? std::wstring(L"operator") : role),
               Rect(card.x + 34, card.y + 28, tw, 16), TextStyle(8.8f, 500), withAlpha(Palette::textDim(), 0.95f));
    logoutRect = Rect(card.right() - 190, card.centerY() - 19, 172, 38);
    drawTintedButton(r, logoutRect, L"Keluar dari akun", IconSignOut, Palette::red(), logoutAnim.hover.value);
}

// ---- tab 1 ---------------------------------------------------------------------------------

float ProfilScreen::drawPasswordTab(Renderer& r, const Rect& area, float dt) {
    const Rect panel(area.x, area.y, std::min(area.w, 520.0f), 250);
    drawCard(r, panel, 18, Palette::panel());
    r.drawText(L"Ganti Password Akun", Rect(panel.x + 22, panel.y + 18, panel.w - 44, 24), TextStyle(14, 800),
               Palette::text());
    passwordRects[0] = Rect(panel.x + 22, panel.y + 54, panel.w - 44, 52);
    passwordRects[1] = Rect(panel.x + 22, panel.y + 118, panel.w - 44, 52);
    // This tab has its own focus value, separate from the focusIndex of the profile fields. Any
    // value other than 0 or 1 leaves both fields without focus.
    oldPasswordInput.focused = passwordFocus == 0;
    newPasswordInput.focused = passwordFocus == 1;
    drawTextField(r, passwordRects[0], oldPasswordInput, IconLock, L"Password lama", dt);
    drawTextField(r, passwordRects[1], newPasswordInput, IconLock, L"Password baru (min. 6 karakter)", dt);
    passwordSaveRect = Rect(panel.x + 22, panel.y + 186, 180, 42);
    r.fillRoundRect(passwordSaveRect, 8,
                    lerpColor(Palette::accent(), Palette::accentLight(), passwordSaveAnim.hover.value));
    r.drawText(L"Simpan Password", passwordSaveRect, TextStyle(11, 700, true), white(1));
    return panel.bottom() + 24;
}

// ---- tab 2 ---------------------------------------------------------------------------------

float ProfilScreen::drawPermissionTab(Renderer& r, const Rect& area) {
    // The height doesn't follow the number of permissions. Rows start at 64 with a step of 54 and
    // the save button sits at 836, so at most 14 rows fit: the fourteenth ends at 816, a fifteenth
    // would end at 870 and cover the button. A longer table needs both 888 and 836 raised.
    const Rect panel(area.x, area.y, std::min(area.w, 820.0f), 888);
    drawCard(r, panel, 18, Palette::panel());
    r.drawText(L"Hak Akses Operator (Role Pegawai)", Rect(panel.x + 22, panel.y + 16, panel.w - 44, 22),
               TextStyle(14, 800), Palette::text());
    r.drawText(L"Klik baris izin untuk mengaktifkan atau menonaktifkan fitur bagi akun pegawai/kasir.",
               Rect(panel.x + 22, panel.y + 38, panel.w - 44, 16), TextStyle(10, 500),
               withAlpha(Palette::textMuted(), 0.9f));
    const PermissionDef* table = permissionTable();
    for (size_t k = 0; k < kPermissionCount; ++k) {
        const Rect row(panel.x + 12, panel.y + 64 + 54.0f * static_cast<float>(k), panel.w - 24, 50);
        if (k % 2 == 1) r.fillRoundRect(row, 8, white(0.02f));
        r.drawText(table[k].title, Rect(row.x + 14, row.y + 7, row.w - 130, 18), TextStyle(11.5f, 700),
                   Palette::text());
        r.drawText(table[k].description, Rect(row.x + 14, row.y + 26, row.w - 130, 16), TextStyle(9.5f, 500),
                   withAlpha(Palette::textMuted(), 0.85f));
        // Shows the value held in the editor, looked up by key and not by row position, so the
        // table can be reordered without mixing up the permissions.
        const bool on = permissionEditor[table[k].key];
        drawStatusPill(r, Rect(row.right() - 94, row.y + 13, 80, 24), on ? L"Diizinkan" : L"Dikunci",
                       on ? Palette::green() : Palette::red());
        // Stores the key with the row area, so a click can be traced to its permission without
        // counting rows. The list was emptied at the start of the frame, so entries don't pile up.
        permissionRows.push_back({row, table[k].key});
    }
    permissionSaveRect = Rect(panel.x + 22, panel.y + 836, 190, 40);
    r.fillRoundRect(permissionSaveRect, 8,
                    lerpColor(Palette::accent(), Palette::accentLight(), permissionSaveAnim.hover.value));
    r.drawText(L"Simpan Hak Akses", permissionSaveRect, TextStyle(11, 700, true), white(1));
    return panel.bottom() + 24;
}
