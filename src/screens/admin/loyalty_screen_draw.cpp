// LoyaltyScreen: drawing (summary cards, tab row and toolbar, the three lists, the settings
// panel, the dialog overlay) and pointer, key and wheel input.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/shop_rights.h"
#include "foundation/utf.h"
#include "platform/input.h"
#include "screens/admin/loyalty_screen.h"
#include "ui/widgets.h"

namespace {

const wchar_t* const* const kSettingLabels = kLoyaltySettingLabels;

// The small tinted row button; brighter while the pointer is on it.
void tintedPill(Renderer& r, const Rect& rect, const std::wstring& label, const Color& c, bool active) {
    r.fillRoundRect(rect, 5, withAlpha(c, active ? 0.26f : 0.14f));
    r.strokeRoundRect(rect, 5, withAlpha(c, active ? 0.6f : 0.38f), 1);
    r.drawText(label, rect, TextStyle(9.5f, 700, true), c);
}

// The empty test comes first so that an element left out of the last frame, whose rectangle is the
// default one, cannot take a hover or a press.
bool hits(const Rect& rect, Vec2 p) { return !rect.isEmpty() && rect.contains(p); }

// Sets only the animation's target; draw reads hover.value for the tint. The flag is or-ed, never
// cleared, so the caller starts it at false and passes it through every element, then uses it once
// to choose the hand cursor.
void setHover(ButtonAnim& a, const Rect& rect, Vec2 p, bool& any) {
    const bool over = hits(rect, p);
    a.hover.target = over ? 1.0f : 0.0f;
    any = any || over;
}

// A package's chip in the add-member dialog: name, minutes and price.
std::wstring packageChipLabel(const LoyaltyPackage& pk) {
    // Used both to measure the chips before the dialog is sized and to draw them, so the two
    // passes work on the same text. A 60-minute package reads as its name, a bullet, "60m" and the
    // price in brackets.
    return pk.name + L" \u2022 " + std::to_wstring(pk.minutes) + L"m (" + formatRupiah(pk.price) + L")";
}

// Only the text is lowered here; the query must already be in lower case, as draw makes it once
// per frame, or a capital letter in it would never match.
bool contains(const std::wstring& text, const std::wstring& query) {
    return toLowerW(text).find(query) != std::wstring::npos;
}

} // namespace

bool LoyaltyScreen::capturesKeyboard() const {
    // The settings tab counts as capturing even before a press, because one of its five fields
    // holds the focus whenever no dialog is open.
    return tab == LoyaltyTabSettings || dialog != LoyaltyDialogNone || searchFocused;
}

// Lays the page out from top to bottom and rebuilds the hit areas as it goes: cards, tabs,
// toolbar, error banner, then the list or the settings panel, and the dialog last so that it
// covers the rest. The mouse handlers test against these rectangles, so anything that moves here
// moves its press area too, and anything not drawn must be left with an empty one.
void LoyaltyScreen::draw(App& app, Renderer& r, float dt) {
    const Rect C = app.contentRect();
    r.fillRect(C, Palette::background());

    // ---- summary cards ----
    const int columns = cardColumns(C.w);
    // Only the gaps between cards are taken off, one fewer than the columns. A width of 1000 gives
    // four columns of (1000 - 36) / 4 = 241; a width of 800 gives two of (800 - 12) / 2 = 394.
    const float cw = (C.w - 12.0f * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    // Read once because it decides the figure, the note and the colour of the fourth card, which
    // turns from red to emerald when no claim is left.
    const int64_t waiting = waitingClaims();
    const struct {
        const wchar_t* label;
        std::wstring value;
        const wchar_t* note;
        IconId icon;
        Color colour;
    } cards[4] = {
        {L"TOTAL MEMBER LOYALTY", formatInt(totalMembers()) + L" Member", L"Terdaftar program poin", IconPerson,
         Palette::accent()},
        {L"TOTAL POIN BEREDAR", formatInt(totalPoints()) + L" Poin", L"Akumulasi poin aktif", IconBolt,
         Palette::green()},
        {L"KATALOG HADIAH AKTIF", formatInt(activeRewards()) + L" Hadiah", L"Siap ditukar member", IconTag,
         Palette::amber()},
        {L"PENUKARAN MENUNGGU", formatInt(waiting) + L" Klaim",
         waiting > 0 ? L"Perlu persetujuan kasir" : L"Semua klaim selesai", IconDocument,
         waiting > 0 ? Palette::red() : Palette::emerald()},
    };
    for (int i = 0; i < 4; ++i) {
        // Remainder and quotient give column and row: with two columns, card 2 lands in column 0
        // of row 1, 88 below the first row. That 88 is the 76 of the card plus a gap of 12, and
        // tabRowOffset counts rows with the same figure, so both must change together.
        const Rect card(C.x + static_cast<float>(i % columns) * (cw + 12), C.y + static_cast<float>(i / columns) * 88,
                        cw, 76);
        const Color c = cards[i].colour;
        r.fillRoundRect(card, 6, rgb(0x0E1016, 0.96f));
        r.strokeRoundRect(card, 6, withAlpha(c, 0.3f), 1);
        r.fillRect(Rect(card.x, card.y, card.w, 2.5f), c);
        const Rect tile(card.x + 12, card.y + 21, 34, 34);
        r.fillRoundRect(tile, 5, withAlpha(c, 0.15f));
        r.drawIcon(cards[i].icon, tile.inset(8), c, 1.7f);
        r.drawText(cards[i].label, Rect(card.x + 56, card.y + 11, card.w - 60, 13), TextStyle(8.2f, 800),
                   Palette::textMuted());
        r.drawText(cards[i].value, Rect(card.x + 56, card.y + 26, card.w - 60, 22), TextStyle(15.5f, 800),
                   Palette::text());
        r.drawText(cards[i].note, Rect(card.x + 56, card.y + 50, card.w - 60, 14), TextStyle(8.8f, 500),
                   withAlpha(c, 0.92f));
    }

    // ---- tab row and toolbar ----
    const float y = C.y + tabRowOffset(C.w);
    // Runs along the tabs and ends 8 past the last one. The toolbar's place and the room for the
    // search box are both worked out from where it stops, so the tabs are measured first.
    float tx = C.x;
    for (int i = 0; i < 4; ++i) {
        const float w = r.textWidth(loyaltyTabLabel(i), TextStyle(10.5f, 600)) + 28;
        tabRects[i] = Rect(tx, y, w, 34);
        drawChip(r, tabRects[i], loyaltyTabLabel(i), tab == i, tabAnims[i], Palette::accent());
        tx += w + 8;
    }
    // On a narrow page the four tabs reach under the toolbar (refresh, CSV, add: 312 wide
    // with their gaps; the refresh alone on the settings tab); the toolbar then takes its own row below the tabs, so no button
    // covers a tab and every tab stays reachable.
    const bool listTab = tab != LoyaltyTabSettings;
    // The 312 is the 304 from the right edge to the add button's left side plus a gap of 8. With
    // C.x at 0 and a width of 900, the toolbar drops to its own row once the tabs end beyond 588.
    const bool toolbarRow = tx > C.x + C.w - (listTab ? 312 : 42);
    const float ty = toolbarRow ? y + 42 : y;
    refreshRect = Rect(C.x + C.w - 38, ty, 34, 34);
    drawRefreshButton(r, refreshRect, refreshAnim, Palette::text());
    // Cleared before the branch because the settings tab draws none of the three; without this
    // their rectangles from a list tab would live on.
    csvRect = addRect = searchRect = Rect();
    if (listTab) {
        csvRect = Rect(refreshRect.x - 118, ty, 110, 34);
        const float hc = csvAnim.hover.value;
        r.fillRoundRect(csvRect, 5, withAlpha(Palette::emerald(), 0.12f + 0.1f * hc));
        r.strokeRoundRect(csvRect, 5, withAlpha(Palette::emerald(), 0.35f + 0.25f * hc), 1);
        r.drawIcon(IconDocument, Rect(csvRect.x + 10, ty + 10, 14, 14), Palette::emerald(), 1.6f);
        r.drawText(L"Ekspor CSV", Rect(csvRect.x + 28, ty, 76, 34), TextStyle(10, 700), Palette::text());

        // The add button is offered only to an operator who may add: a member is the member
        // right's (as in "Member & Saldo"), a reward the loyalty right's.
        const Rect addSlot(csvRect.x - 148, ty, 140, 34);
        if (mayDo(app.currentOperator(), addAction())) {
            addRect = addSlot;
            const float ha = addAnim.hover.value;
            r.fillRoundRect(addRect, 5, withAlpha(Palette::accent(), 0.14f + 0.1f * ha));
            r.strokeRoundRect(addRect, 5, withAlpha(Palette::accent(), 0.36f + 0.25f * ha), 1);
            r.drawText(tab == LoyaltyTabMembers ? L"+ Tambah Member" : L"+ Buat Hadiah", addRect,
                       TextStyle(10, 700, true), withAlpha(Palette::text(), 0.95f));
        }

        // The add button's slot counts even when the button is not drawn, so the box stays put
        // whatever the operator's rights. With the slot at 700 and tabs ending at 520, 172 is free
        // and the box is 164 wide, starting at 528. On the toolbar's own row the limit is C.x - 8,
        // which lets the box begin exactly at C.x.
        const float freeWidth = (addSlot.x - 8) - (toolbarRow ? C.x - 8 : tx);
        if (freeWidth >= 160) {
            const float w = std::min(freeWidth - 8, 220.0f);
            searchRect = Rect(addSlot.x - 8 - w, ty - 2, w, 38);
            // The screen owns the focus flag; the field's copy is refreshed each frame just before
            // it is drawn.
            search.focused = searchFocused;
            drawTextField(r, searchRect, search, IconSearch, L"Cari nama / WA / hadiah\u2026", dt);
        } else {
            // With no room for the box the focus is given up as well, otherwise typed characters
            // would go on changing a filter that cannot be seen.
            searchFocused = false;
        }
    }

    // Everything below the toolbar hangs from this value, so a toolbar on its own row or an error
    // banner pushes the list and the settings card down together.
    float top = ty + 44;
    if (!errorText.empty()) {
        drawErrorBanner(r, Rect(C.x, top, C.w, 36), errorText);
        top += 44;
    }

    // Row buttons, settings fields and the save button are emptied on every tab. The settings tab
    // adds no row buttons, so the press loop then finds nothing to test.
    rowButtons.clear();
    for (Rect& s : settingsRects) s = Rect();
    saveRect = Rect();
    if (!listTab) {
        // The height fits its content: five fields at steps of 58 from 66 end at 348, the save
        // button runs from 368 to 408, and 18 remain below it. Another field needs a taller card
        // and a lower button.
        const Rect card(C.x, top, std::min(C.w, 560.0f), 426);
        drawCard(r, card, 16, Palette::panel());
        const float x = card.x + 22, w = card.w - 44;
        r.drawText(L"Pengaturan poin loyalty", Rect(x, top + 18, w, 22), TextStyle(13.5f, 800), Palette::text());
        r.drawText(L"Pelanggan dapat poin dari menit sewa; poin bisa ditukar hadiah/voucher.",
                   Rect(x, top + 40, w, 16), TextStyle(10, 500), withAlpha(Palette::textMuted(), 0.9f));
        for (int k = 0; k < 5; ++k) {
            settingsRects[k] = Rect(x, top + 66 + 58.0f * static_cast<float>(k), w, 50);
            // An open dialog takes the keys, so no settings field is shown as focused behind it.
            settings[k].focused = dialog == LoyaltyDialogNone && k == settingsFocus;
            drawTextField(r, settingsRects[k], settings[k], IconBolt, kSettingLabels[k], dt);
        }
        saveRect = Rect(x, top + 368, 148, 40);
        r.fillRoundRect(saveRect, 8, lerpColor(Palette::accent(), Palette::accentLight(), saveAnim.hover.value));
        r.drawText(L"Simpan pengaturan", saveRect, TextStyle(11, 700, true), white(1));
    } else {
        // The clip must be in place before the rows are drawn, since the button rectangles pass
        // through r.hitRect and a button scrolled under the toolbar must not take presses there.
        // It is popped once the rows are done, so the dialog is drawn without it.
        r.pushClip(Rect(C.x - 8, top, C.w + 16, r.height() - top));
        const size_t n = tab == LoyaltyTabMembers ? members.size()
                         : tab == LoyaltyTabRewards ? rewards.size()
                                                    : redemptions.size();
        // Each row takes 60, with 8 of padding above and below: five rows give 316. An empty list
        // keeps 200 so that the empty state fits.
        const float H = n == 0 ? 200.0f : 60.0f * static_cast<float>(n) + 16;
        // Scrolling lifts the card, and the rows start from card.y, so they move with it. The
        // empty state and the skeleton are placed from top and stay still.
        const Rect card(C.x, top - scroll, C.w, H);
        drawCard(r, card, 14, Palette::panel());
        // An empty list means "nothing there" only when no load is running; during a load it shows
        // skeleton rows instead. A reload with rows still held keeps those rows on screen. The
        // titles are indexed by the tab number, which works because the three list tabs are 0 to
        // 2.
        if (n == 0 && !loading) {
            const wchar_t* titles[3] = {L"Belum ada member loyalty", L"Belum ada hadiah di katalog",
                                        L"Tidak ada penukaran menunggu"};
            drawEmptyState(r, Rect(C.x, top, C.w, 200), IconBolt, titles[tab],
                           L"Data akan tampil di sini setelah tercatat di server.");
        } else if (n == 0) {
            for (int k = 0; k < 4; ++k)
                drawSkeleton(r, Rect(C.x + 10, top + 12 + 60.0f * static_cast<float>(k), C.w - 20, 50), 10,
                             animClock);
        }
        // Lowered once for the whole list, as contains expects. An empty query skips the
        // comparisons and lets each row through.
        const std::wstring query = toLowerW(search.text);
        float ry = card.y + 8;
        for (size_t i = 0; i < n; ++i) {
            // The three record kinds are reduced to the same set of texts, colours and two
            // buttons, and the code after the branches draws them alike. A row that fails the
            // search leaves by continue before ry moves on, so the matches close up without gaps.
            std::wstring title, subtitle, pill;
            Color tileColour, iconColour, pillColour;
            IconId icon = IconBolt;
            float tileRadius = 5;
            struct Btn {
                const wchar_t* label;
                float width;
                Color colour;
                int action;
            } buttons[2];
            int64_t id = 0;
            if (tab == LoyaltyTabMembers) {
                const LoyaltyMember& m = members[i];
                if (!query.empty() && !contains(m.name, query) && !contains(m.whatsapp, query)) continue;
                id = m.id;
                title = m.name.empty() ? L"Pelanggan" : m.name;
                subtitle = (m.whatsapp.empty() ? L"-" : m.whatsapp) + L"  \u2022  Total dapat: " +
                           formatInt(m.totalEarned) + L"  \u2022  Ditukar: " + formatInt(m.totalRedeemed);
                tileColour = withAlpha(Palette::accent(), 0.14f);
                iconColour = Palette::accentLight();
                icon = IconPerson;
                // Button 0 is the rightmost one, because the buttons are laid out from the right
                // edge inwards.
                buttons[0] = {L"Reset", 56, Palette::red(), LoyaltyRowReset};
                buttons[1] = {L"+/- Poin", 70, Palette::accent(), LoyaltyRowAdjust};
                pill = formatInt(m.points) + L" poin";
                pillColour = Palette::green();
            } else if (tab == LoyaltyTabRewards) {
                const LoyaltyReward& w = rewards[i];
                if (!query.empty() && !contains(w.name, query) && !contains(w.description, query)) continue;
                id = w.id;
                title = w.name;
                subtitle = w.type + L"  \u2022  Nilai: " + formatInt(w.value) + L"  \u2022  Stok: " +
                           (w.stock < 0 ? std::wstring(L"Tak terbatas") : formatInt(w.stock)) +
                           (w.description.empty() ? L"" : L"  \u2022  " + w.description);
                tileColour = withAlpha(Palette::amber(), 0.14f);
                iconColour = Palette::amber();
                icon = IconTag;
                // The label asks "Yakin?" only on the armed row and only while the timer runs, so
                // the operator sees which reward a second press would delete.
                const bool armed = rewardDeleteArmTimer > 0 && rewardDeleteArmedId == w.id;
                buttons[0] = {armed ? L"Yakin?" : L"Hapus", 54, Palette::red(), LoyaltyRowDeleteReward};
                buttons[1] = {L"Ubah", 54, Palette::accent(), LoyaltyRowEditReward};
                pill = formatInt(w.pointsRequired) + L" poin";
                pillColour = Palette::amber();
            } else {
                const LoyaltyRedemption& c = redemptions[i];
                if (!query.empty() && !contains(c.customerName, query) && !contains(c.rewardName, query) &&
                    !contains(c.voucherCode, query))
                    continue;
                id = c.id;
                title = c.customerName + L" \u2192 " + c.rewardName;
                subtitle = formatInt(c.pointsUsed) + L" poin  \u2022  Kode: " +
                           (c.voucherCode.empty() ? std::wstring(L"-") : c.voucherCode) + L"  \u2022  " + c.time;
                tileColour = withAlpha(Palette::green(), 0.14f);
                iconColour = Palette::green();
                tileRadius = 9;
                // No pill text is set for a claim, so its row shows only the two buttons; the
                // points used stand in the subtitle.
                buttons[0] = {L"Tolak", 54, Palette::red(), LoyaltyRowReject};
                buttons[1] = {L"Setujui", 62, Palette::green(), LoyaltyRowApprove};
            }
            const Rect R(C.x + 8, ry, C.w - 16, 60);
            ry += 60;
            if (i % 2 == 1) r.fillRoundRect(R, 6, white(0.022f));
            const Rect tile(R.x + 12, R.y + 15, 30, 30);
            r.fillRoundRect(tile, tileRadius, tileColour);
            r.drawIcon(icon, tile.inset(8), iconColour, 1.7f);
            const TextStyle titleStyle(12, 700), subtitleStyle(9.5f, 500);
            // Title and subtitle begin 54 in and are cut to R.w - 300, so they end 246 before the
            // row's right edge. On a member row the points pill starts 242 before that edge,
            // leaving 4 between them.
            r.drawText(r.fitText(title, titleStyle, R.w - 300), Rect(R.x + 54, R.y + 11, R.w - 300, 18), titleStyle,
                       Palette::text());
            r.drawText(r.fitText(subtitle, subtitleStyle, R.w - 300), Rect(R.x + 54, R.y + 30, R.w - 300, 15),
                       subtitleStyle, withAlpha(Palette::textMuted(), 0.9f));
            // Starts at the right edge of button 0, which is 16 inside the row on each tab: 72 -
            // 56 for members, 70 - 54 for the others. A new width for button 0 needs its offset
            // changed too, or the buttons shift.
            float bx = R.right() - (tab == LoyaltyTabMembers ? 72.0f : 70.0f) + buttons[0].width;
            for (const Btn& b : buttons) {
                bx -= b.width;
                const Rect rect(bx, R.y + 17, b.width, 26);
                // The index this button is about to get in the list. The pointer handler stored
                // hoverButton as an index into the same list, so buttons must be added in the
                // order they are drawn.
                const int index = static_cast<int>(rowButtons.size());
                tintedPill(r, rect, b.label, b.colour, index == hoverButton);
                rowButtons.push_back({r.hitRect(rect), b.action, id});  // only what the list's clip shows
                bx -= 4;
            }
            // After the loop bx lies 4 left of the last button, so adding 4 and taking 10 and 86
            // puts the pill 10 before it.
            if (!pill.empty())
                drawStatusPill(r, Rect(bx + 4 - 10 - 86, R.y + 20, 86, 20), pill, pillColour);
        }
        contentHeight = H;
        // The view is what lies below top, less a margin of 14. With H at 616, a height of 700 and
        // top at 300, the list may scroll by 230; a list that fits gives 0.
        const float maxScroll = std::max(0.0f, H - (r.height() - top - 14));
        // The wheel adds to the target without a limit, so the limit is applied here, where the
        // height of the list is known. This also pulls the target back when the list gets shorter.
        scrollTarget = scrollTarget < 0 ? 0 : std::min(scrollTarget, maxScroll);
        r.popClip();
    }

    // ---- dialog overlay ----
    dialogFieldRects.clear();
    typeChipRects.clear();
    packageChipRects.clear();
    dialogSubmit = dialogCancel = Rect();
    if (dialog == LoyaltyDialogNone) return;
    r.fillRect(Rect(0, 0, r.width(), r.height()), Color(0, 0, 0, 0.72f));
    const float W = std::min(r.width() - 80, 520.0f);
    // The chip field takes as many lines as its chips need; the dialog grows by what goes past
    // the room it is given, so no chip or field lies under the next or the buttons.
    float grow = 0;
    // Chips must be counted before the panel is drawn, because the panel is centred on its height.
    // The font size, padding, gap and line step used here have to equal those of the drawing loop
    // below, or the panel and the chips would disagree on the number of lines.
    if (dialog == LoyaltyDialogMember) {
        std::vector<std::wstring> labels{L"Tanpa Saldo (0 mnt)"};
        for (const LoyaltyPackage& pk : packages) labels.push_back(packageChipLabel(pk));
        const int lines = chipLineCount(r, labels, TextStyle(10.0f, 600), 22, 8, W - 44);
        // One line needs 58 and fits in the 82 the field is given, so nothing is added. Two lines
        // need 90 and add 8.
        grow = std::max(0.0f, (lines - 1) * 32.0f + 18 + 26 + 14 - 82);
    } else if (dialog == LoyaltyDialogReward) {
        std::vector<std::wstring> labels;
        for (const LoyaltyRewardType& t : kLoyaltyRewardTypes) labels.push_back(t.label);
        const int lines = chipLineCount(r, labels, TextStyle(9.8f, 600), 20, 6, W - 44);
        // The reward chips have 86 to begin with: one line needs 57, two need 87 and add 1, three
        // add 31.
        grow = std::max(0.0f, (lines - 1) * 30.0f + 18 + 25 + 14 - 86);
    }
    // Each field counts 60, and the 22 or 26 raises the chip field to 82 or 86. Of the fixed 188,
    // 62 is the heading, 54 the button row, and the 72 between holds the error banner. A member
    // dialog with four fields and one line of chips is 450 high.
    const float D = 60.0f * static_cast<float>(dialogFields.size()) + 188 +
                    (dialog == LoyaltyDialogMember ? 22.0f : dialog == LoyaltyDialogReward ? 26.0f : 0.0f) + grow;
    const float X = (r.width() - W) * 0.5f, Y = (r.height() - D) * 0.5f;
    const Rect panel(X, Y, W, D);
    r.fillRoundRect(panel, 10, rgb(0x0D0E14, 0.99f));
    r.strokeRoundRect(panel, 10, withAlpha(Palette::accent(), 0.36f), 1.2f);
    r.fillRect(Rect(X, Y, W, 2.5f), Palette::accent());
    // Swings between 0.1 and 1, so the badge pulses with the screen's clock but never fades out.
    const float p = 0.55f + 0.45f * std::sin(3.2f * animClock);
    const Rect badge(X + 22, Y + 15, 34, 34);
    r.fillRoundRect(badge, 8, withAlpha(Palette::accent(), 0.14f + 0.1f * p));
    r.strokeRoundRect(badge, 8, withAlpha(Palette::accent(), 0.35f + 0.25f * p), 1);
    const IconId badgeIcon =
        dialog == LoyaltyDialogMember ? IconPerson : dialog == LoyaltyDialogReward ? IconTag : IconBolt;
    r.drawIcon(badgeIcon, Rect(X + 30, Y + 23, 18, 18), Palette::accentLight(), 1.7f);
    r.drawText(dialogTitle, Rect(X + 68, Y + 14, W - 84, 20), TextStyle(14, 800), Palette::text());
    r.drawText(L"Program Loyalitas & Poin Member", Rect(X + 68, Y + 34, W - 84, 14), TextStyle(9.8f, 500),
               withAlpha(Palette::textMuted(), 0.85f));

    // The labels are matched to dialogFields by index, so each array must have an entry for every
    // field its dialog opens with, in the same order. The empty entries stand at the chip field's
    // index, 1 for a reward and 2 for a member, and are never drawn.
    static const wchar_t* const kAdjust[] = {L"Jumlah poin (+ tambah / - kurangi)", L"Keterangan"};
    static const wchar_t* const kReset[] = {L"Alasan reset poin"};
    static const wchar_t* const kReward[] = {L"Nama hadiah", L"", L"Poin dibutuhkan", L"Nilai (Rp atau menit)",
                                             L"Stok (-1 = tak terbatas)", L"Deskripsi"};
    static const wchar_t* const kMember[] = {L"Nama lengkap", L"No. WhatsApp (untuk sinkron RILO Rental)", L"",
                                             L"Poin awal (opsional, 0 = bonus daftar)"};
    const wchar_t* const* labels = dialog == LoyaltyDialogAdjust  ? kAdjust
                                   : dialog == LoyaltyDialogReset ? kReset
                                   : dialog == LoyaltyDialogReward ? kReward
                                                                   : kMember;
    const int chipField = dialogChipField();
    float cy = Y + 62;
    for (size_t i = 0; i < dialogFields.size(); ++i) {
        if (static_cast<int>(i) != chipField) {
            const Rect field(X + 22, cy, W - 44, 52);
            dialogFieldRects.push_back(field);
            dialogFields[i].focused = static_cast<int>(i) == dialogFocus;
            drawTextField(r, field, dialogFields[i], IconBolt, labels[i], dt);
            cy += 60;
            continue;
        }
        // An empty rectangle holds the chip field's place, so that later rectangles keep the same
        // index as their fields. A press on the chip area therefore never puts the typing focus
        // there.
        dialogFieldRects.push_back(Rect());
        const bool reward = dialog == LoyaltyDialogReward;
        r.drawText(reward ? L"Tipe Hadiah / Voucher" : L"Saldo waktu awal (dari paket tersedia)",
                   Rect(X + 22, cy, W - 44, 14), TextStyle(10.5f, 600), withAlpha(Palette::textMuted(), 0.9f));
        float chx = X + 22, chy = cy + 18;
        const float h = reward ? 25.0f : 26.0f, gap = reward ? 6.0f : 8.0f, lineStep = reward ? 30.0f : 32.0f;
        std::vector<std::pair<std::wstring, bool>> chips;
        if (reward) {
            // The reward type lives as text in field 1, and the chip whose value equals that text
            // is the selected one. The chips follow the order of kLoyaltyRewardTypes, which the
            // press handler relies on to turn a chip's index back into a type.
            for (const LoyaltyRewardType& t : kLoyaltyRewardTypes)
                chips.emplace_back(t.label, dialogFields[1].text == toWide(std::string(t.value)));
        } else {
            // The "no balance" chip goes in first, so package k sits at chip k + 1, the numbering
            // pilihPaket takes.
            chips.emplace_back(L"Tanpa Saldo (0 mnt)", chosenPackageId == 0);
            for (const LoyaltyPackage& pk : packages) chips.emplace_back(packageChipLabel(pk), pk.id == chosenPackageId);
        }
        bool firstOnLine = true;
        for (const auto& [label, selected] : chips) {
            const float w = r.textWidth(label, TextStyle(reward ? 9.8f : 10.0f, 600)) + (reward ? 20.0f : 22.0f);
            // A chip that would pass the right margin of 22 starts a new line. The very first chip
            // is exempt: if it were too wide, wrapping would only leave an empty line above it.
            if (chx + w > X + W - 22 && !firstOnLine) {
                chx = X + 22;
                chy += lineStep;
            }
            const Rect chip(chx, chy, w, h);
            (reward ? typeChipRects : packageChipRects).push_back(chip);
            drawChip(r, chip, label, selected, chipAnim, reward ? Palette::accent() : Palette::emerald());
            chx += w + gap;
            firstOnLine = false;
        }
        // Every line of chips gets its room, so none lies over the next field.
        cy = std::max(cy + 82, chy + h + 14);
    }
    if (!dialogError.empty()) drawErrorBanner(r, Rect(X + 22, cy, W - 44, 30), dialogError);

    // The buttons are placed from the panel's bottom, not from the last field, so an error banner
    // appearing does not move them under the pointer. They are 8 apart and end 22 before the
    // panel's edge.
    const float by = Y + D - 54;
    dialogCancel = Rect(X + W - 218, by, 90, 38);
    const float hc = cancelAnim.hover.value;
    r.fillRoundRect(dialogCancel, 8, white(0.04f + 0.04f * hc));
    r.strokeRoundRect(dialogCancel, 8, white(0.1f + 0.08f * hc), 1);
    r.drawText(L"Batal", dialogCancel, TextStyle(11, 600, true), withAlpha(Palette::text(), 0.9f));
    dialogSubmit = Rect(X + W - 120, by, 98, 38);
    const bool reset = dialog == LoyaltyDialogReset;
    r.fillRoundRect(dialogSubmit, 8,
                    reset ? Palette::red()
                          : lerpColor(Palette::accent(), Palette::accentLight(), submitAnim.hover.value));
    r.drawText(reset ? L"Reset" : L"Simpan", dialogSubmit, TextStyle(11, 700, true), white(1));
}

// With a dialog open only its two buttons react and the page behind is passed over. Otherwise the
// toolbar, tabs and row buttons are tested, and the cursor is set once at the end from all the
// results.
void LoyaltyScreen::onMouseMove(App&, Vec2 p) {
    bool any = false;
    if (dialog != LoyaltyDialogNone) {
        setHover(submitAnim, dialogSubmit, p, any);
        setHover(cancelAnim, dialogCancel, p, any);
        setHandCursor(any);
        return;
    }
    setHover(saveAnim, saveRect, p, any);
    setHover(refreshAnim, refreshRect, p, any);
    setHover(csvAnim, csvRect, p, any);
    setHover(addAnim, addRect, p, any);
    for (int i = 0; i < 4; ++i) setHover(tabAnims[i], tabRects[i], p, any);
    hoverButton = -1;
    // Starts from -1 on each move, so leaving a button removes its highlight with the next frame.
    for (size_t i = 0; i < rowButtons.size(); ++i)
        if (hits(rowButtons[i].rect, p)) hoverButton = static_cast<int>(i);
    setHandCursor(any || hoverButton >= 0);
}

// Presses are tested in a fixed order: an open dialog first, then tabs, refresh and the toolbar,
// and the list or settings last. It returns true when something took the press.
bool LoyaltyScreen::onMouseDown(App& app, Vec2 p) {
    if (dialog != LoyaltyDialogNone) {
        if (hits(dialogCancel, p)) {
            tutupDialog();
        } else if (hits(dialogSubmit, p)) {
            kirimDialog(app);
        } else {
            bool chipTaken = false;
            // Choosing a type writes its stored value, not the label shown on the chip, into field
            // 1. The typing focus stays in the field it was in.
            for (size_t i = 0; i < typeChipRects.size() && dialog == LoyaltyDialogReward; ++i) {
                if (!hits(typeChipRects[i], p) || dialogFields.size() < 2) continue;
                dialogFields[1].text = toWide(std::string(kLoyaltyRewardTypes[i].value));
                dialogFields[1].caret = dialogFields[1].text.size();
                chipTaken = true;
            }
            for (size_t i = 0; i < packageChipRects.size() && dialog == LoyaltyDialogMember; ++i) {
                if (!hits(packageChipRects[i], p)) continue;
                pilihPaket(static_cast<int>(i));
                chipTaken = true;
            }
            // Skipped once a chip has taken the press, so one press never does two things. Both
            // sizes bound the loop because the rectangles belong to the last frame and may not
            // match the current fields.
            for (size_t i = 0; !chipTaken && i < dialogFieldRects.size() && i < dialogFields.size(); ++i)
                if (hits(dialogFieldRects[i], p)) {
                    dialogFocus = static_cast<int>(i);
                    dialogFields[i].pressAt(p.x);
                }
        }
        return true;  // the dialog takes every click while it is open
    }
    for (int i = 0; i < 4; ++i) {
        if (!hits(tabRects[i], p)) continue;
        pilihTab(app, i);
        return true;
    }
    if (hits(refreshRect, p)) {
        muatTab(app);
        return true;
    }
    if (tab != LoyaltyTabSettings) {
        if (hits(csvRect, p)) {
            eksporCsv(app);
            return true;
        }
        if (hits(searchRect, p)) {
            searchFocused = true;
            return true;
        }
    }
    // Reached when the press missed the tabs, refresh, CSV and the search box, so pressing
    // elsewhere on the page ends the search typing. The query stays and goes on filtering.
    searchFocused = false;
    if (tab == LoyaltyTabSettings) {
        if (hits(saveRect, p)) {
            simpanPengaturan(app);
            return true;
        }
        for (int k = 0; k < 5; ++k) {
            if (!hits(settingsRects[k], p)) continue;
            settingsFocus = k;
            settings[k].pressAt(p.x);
            return true;
        }
    } else if (hits(addRect, p)) {
        // The rectangle is from the last frame, so the right is asked again at the press. The
        // reward dialog opens with id 0 here, where editing passes the id of an existing reward.
        if (!mayDo(app.currentOperator(), addAction()))
            app.toast(refusalText(addAction()), true);
        else if (tab == LoyaltyTabMembers)
            bukaDialogMember(app);
        else
            bukaDialogHadiah(0);
        return true;
    }
    for (const RowButton& b : rowButtons) {
        if (!hits(b.rect, p)) continue;
        // Every row button changes points, rewards or claims: the loyalty right's, refused at
        // the press (as on the F&B page) rather than after a reason was typed into its dialog
        // or a delete was armed.
        if (!mayManage(app)) {
            app.toast(refusalText(ShopAction::LoyaltyManage), true);
            return true;
        }
        switch (b.action) {
        case LoyaltyRowAdjust:
        case LoyaltyRowReset: {
            // The dialog needs a name as well as the id, so the member is looked up again; the
            // default stands if that id is no longer in the list. Both actions share one dialog
            // call, told apart by its last argument.
            std::wstring name = L"Pelanggan";
            for (const LoyaltyMember& m : members)
                if (m.id == b.id) name = m.name;
            bukaDialogPoin(b.id, name, b.action == LoyaltyRowReset);
            break;
        }
        case LoyaltyRowEditReward: bukaDialogHadiah(b.id); break;
        case LoyaltyRowDeleteReward: tekanHapusHadiah(app, b.id); break;
        // Only approve and reject are left here, so comparing with approve settles which of the
        // two it is.
        default: prosesPenukaran(app, b.id, b.action == LoyaltyRowApprove); break;
        }
        return true;
    }
    return false;
}

// The keys go to one place only: the dialog if open, else the settings fields, else the search box
// when it has the focus. Return submits in the first two, and Escape closes the dialog or leaves
// the search.
void LoyaltyScreen::onKeyDown(App& app, int key, bool ctrl, bool shift) {
    using namespace platform::vk;
    if (dialog != LoyaltyDialogNone) {
        const int n = static_cast<int>(dialogFields.size());
        if (key == Escape) {
            tutupDialog();
        } else if (key == Return) {
            kirimDialog(app);
        } else if (key == Tab && n > 0) {
            // The chips (reward type, opening balance) have no text box: Tab passes them by.
            for (int step = 0; step < n; ++step) {
                // Adding n before the second remainder keeps the result from going negative:
                // Shift+Tab from field 0 of four gives -1 + 4 = 3. In the member dialog Tab from
                // field 1 lands on the chips at 2 and steps on to 3. At most n steps are taken, so
                // the loop ends even with a single field.
                dialogFocus = ((dialogFocus + (shift ? -1 : 1)) % n + n) % n;
                if (dialogFocus != dialogChipField()) break;
            }
        } else if (dialogFocus >= 0 && dialogFocus < n && dialogFocus != dialogChipField()) {
            dialogFields[static_cast<size_t>(dialogFocus)].onKey(key, ctrl);
        }
        return;
    }
    if (tab == LoyaltyTabSettings) {
        if (key == Return)
            simpanPengaturan(app);
        else if (key == Tab)
            settingsFocus = ((settingsFocus + (shift ? -1 : 1)) % 5 + 5) % 5;
        else
            settings[settingsFocus].onKey(key, ctrl);
        return;
    }
    if (!searchFocused) return;
    if (key == Escape)
        searchFocused = false;
    else
        search.onKey(key, ctrl);
}

void LoyaltyScreen::onChar(App&, wchar_t c) {
    if (dialog != LoyaltyDialogNone) {
        // Same guard as for the keys: characters reach a field only when the focus is in range and
        // not on the chip field, whose text must stay one of the stored reward types.
        if (dialogFocus >= 0 && dialogFocus < static_cast<int>(dialogFields.size()) &&
            dialogFocus != dialogChipField())
            dialogFields[static_cast<size_t>(dialogFocus)].insertChar(c);
    } else if (tab != LoyaltyTabSettings) {
        if (searchFocused) search.insertChar(c);
    } else {
        settings[settingsFocus].insertChar(c);
    }
}

void LoyaltyScreen::onWheel(App&, float delta) {
    // Only the target moves, and draw brings it back into range on the next frame. A dialog or the
    // settings tab ignores the wheel, so the list does not shift unseen.
    if (dialog == LoyaltyDialogNone && tab != LoyaltyTabSettings) scrollTarget += delta;
}
