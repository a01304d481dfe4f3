// The start flow of a rental: the package list "Pilih Paket Sewa" with the open-billing
// card (and its twin "Tambah Waktu" for a running rental), then the payment step "Pilih
// Waktu Pembayaran" with the timing, the method, a member's time balance and a voucher.
// The start itself is the rental actions' (kirimAksi, mulaiOpenBilling).
//
// Index: lists · package list (draw, press) · payment step (draw, press) · the start
#include <algorithm>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/shop_rights.h"
#include "foundation/utf.h"
#include "tv/payment_method_row.h"
#include "tv/tv_screen.h"
#include "tv/unit_dialog_layout.h"
#include "ui/widgets.h"

namespace {

// Length of the move between the package list and the payment step, used when a package is picked
// and when "Kembali" is pressed. Opening a dialog from nothing has its own, slightly longer time.
constexpr float kStepSeconds = 0.22f;

// Gives a pointer into the list passed in, so it holds only until that vector changes. An id that
// is not in the list gives nullptr, which callers turn into a zero duration or price.
const TvPackage* packageIn(const std::vector<TvPackage>& list, int64_t id) {
    for (const TvPackage& p : list)
        if (p.id == id) return &p;
    return nullptr;
}

const TvCategory* categoryIn(const std::vector<TvCategory>& list, int64_t id) {
    for (const TvCategory& c : list)
        if (c.id == id) return &c;
    return nullptr;
}

// paymentTiming is stored as a plain int and this cast does not check its range. pressStartDialog
// writes the index of the pressed card into it, so the numbers of PaymentTiming must follow the
// order of the cards: pay later, pay now, member balance.
PaymentTiming timingOf(int value) { return static_cast<PaymentTiming>(value); }

// An option of the payment step: icon box, title, one line of description, a radio mark.
void drawOptionCard(Renderer& r, const Rect& rect, const std::wstring& title, const std::wstring& description,
                    Color colour, IconId icon, bool selected) {
    // Colour strength is the main sign of the choice: the selected card is filled and outlined in
    // its own colour, the others in faint white.
    r.fillRoundRect(rect, 8, selected ? withAlpha(colour, 0.16f) : white(0.03f));
    r.strokeRoundRect(rect, 8, selected ? withAlpha(colour, 0.6f) : white(0.08f), selected ? 1.3f : 1);
    const Rect box(rect.x + 10, rect.y + (rect.h - 32) / 2, 32, 32);
    r.fillRoundRect(box, 7, withAlpha(colour, selected ? 0.26f : 0.12f));
    r.drawIcon(icon, box.inset(8), colour, 1.7f);
    const float textX = box.right() + 12;
    // The 40 px kept free on the right hold the radio mark: its centre is 22 px from the edge and
    // its radius 8, so it covers the strip from 14 to 30 px.
    const float textW = rect.right() - 40 - textX;
    r.drawText(title, Rect(textX, rect.y + 9, textW, 18), TextStyle(11.5f, 800), Palette::text());
    const TextStyle descriptionStyle(9.5f, 500);
    // The text is fitted with the same style and width it is drawn with; measuring with another
    // style would cut it at the wrong place.
    r.drawText(r.fitText(description, descriptionStyle, textW), Rect(textX, rect.y + 29, textW, 16), descriptionStyle,
               Palette::textMuted());
    const Vec2 mark(rect.right() - 22, rect.centerY());
    r.strokeCircle(mark, 8, selected ? colour : white(0.25f), 1.5f);
    if (selected) r.fillCircle(mark, 4.2f, colour);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------------------

std::vector<TvPackage> TvScreen::packagesForUnit(int64_t tvId) const {
    const TvUnit* unit = findUnit(tvId);
    // Category 0 stands for "no filter": a unit that is unknown or has no category is offered
    // every package. For category 3 the list holds the packages of category 3, or, if there are
    // none, those with kategori_id 0.
    const int64_t c = unit ? unit->categoryId : 0;
    std::vector<TvPackage> out;
    for (const TvPackage& p : packages)
        if (c == 0 || p.kategori_id == c) out.push_back(p);
    // A category without packages of its own gets the shop's general ones.
    if (c != 0 && out.empty())
        for (const TvPackage& p : packages)
            if (p.kategori_id == 0) out.push_back(p);
    // The packages are copies in the order of the full list. Drawing, hovering and pressing each
    // call this again and rely on that order, since row i must mean the same package in all three.
    // The result can still be empty.
    return out;
}

// Matches the search against name or WhatsApp number without regard to case; an empty search
// matches everybody. The pointers lead into members, so they must not be kept across a change of
// that vector.
std::vector<const TvMember*> TvScreen::membersShown() const {
    const std::wstring q = toLowerW(memberSearch.text);
    std::vector<const TvMember*> out;
    for (const TvMember& m : members) {
        if (q.empty() || toLowerW(m.nama_lengkap).find(q) != std::wstring::npos ||
            toLowerW(m.no_whatsapp).find(q) != std::wstring::npos)
            out.push_back(&m);
        // Four rows at most, which bounds the height of the payment step: the member block then
        // takes 4 * 46 + 78 = 262 px. Further matches appear only when the search is narrowed.
        if (out.size() == 4) break;
    }
    return out;
}

// Looks the choice up among the rows listed now and clears selectedMemberId when it is not there.
// A member who still matches the search but comes fifth is dropped too, because only four are
// listed.
const TvMember* TvScreen::chosenMemberShown() {
    for (const TvMember* m : membersShown())
        if (m->id == selectedMemberId) return m;
    // A member the search no longer lists cannot be seen as chosen, so it is not chosen: the
    // start must never charge someone the cashier cannot see on the screen.
    selectedMemberId = 0;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------

void TvScreen::drawStartDialog(App& app, Renderer& r, float dt) {
    (void)app;
    const float sw = r.width(), sh = r.height();
    // The eased value moves the panel while it opens. Drawing and pressing both feed it to the
    // layout functions, so a press during the animation meets the controls where they stand.
    const float e = dialogAnim.eased();
    const TvUnit* unit = findUnit(dialogUnitId);
    const Color accent = Palette::accent(), light = Palette::accentLight();
    // The row rectangles are collected anew in each frame because unitDialogMouseMove finds the
    // hovered row from them. The payment step adds no package rows, so clearing here also ends any
    // hover left from the list.
    dialogRowRects.clear();
    dialogRowIds.clear();
    memberRowRects.clear();
    memberRowIds.clear();

    // Both package lists are drawn here, the one for a new rental and the one for more time. The
    // flag start picks the title and the open-billing card, and must also reach the layout, which
    // makes room for that card.
    if (dialogType != static_cast<int>(UnitDialogKind::PaymentStep)) {
        const bool start = dialogType == static_cast<int>(UnitDialogKind::StartPackage);
        const std::vector<TvPackage> list = packagesForUnit(dialogUnitId);
        const PackageListLayout l = packageListLayout(list.size(), start, sw, sh, e);
        const Rect& pn = l.panel;
        drawDialogFrame(r, pn, e, accent, 0.32f, 1.1f);
        drawDialogIconBox(r, Rect(pn.x + 20, pn.y + 16, 34, 34), accent, IconTv, light, 1.7f);
        const float tx = pn.x + 20 + 34 + 12;
        r.drawText(titleForUnit(start ? L"Pilih Paket Sewa" : L"Tambah Waktu", unit),
                   Rect(tx, pn.y + 15, pn.right() - 20 - tx, 20), TextStyle(14.5f, 800), Palette::text());
        r.drawText(L"Klik paket atau Open Billing untuk mulai bermain (Esc batal)",
                   Rect(tx, pn.y + 15 + 21, pn.right() - 20 - tx, 16), TextStyle(10.2f, 500),
                   withAlpha(Palette::textMuted(), 0.85f));

        if (start) {
            // The same test as in pressStartDialog: the card looks enabled exactly when pressing
            // it starts open billing instead of asking for a category.
            const bool enabled = unit && unit->categoryId > 0;
            const Rect& card = l.openBilling;
            const Color em = Palette::emerald();
            if (enabled) {
                r.fillRoundRect(card, 8, withAlpha(em, openBillingHover ? 0.22f : 0.11f));
                r.strokeRoundRect(card, 8, withAlpha(em, openBillingHover ? 0.65f : 0.34f), 1.1f);
            } else {
                r.fillRoundRect(card, 8, white(0.03f));
                r.strokeRoundRect(card, 8, white(0.08f), 1);
            }
            const Rect box(card.x + 12, card.y + (card.h - 32) / 2, 32, 32);
            if (enabled) r.fillRoundRect(box, 7, withAlpha(em, 0.16f));
            r.drawIcon(IconBolt, box.inset(7), enabled ? em : Palette::textDim(), 1.7f);
            const float cx = box.right() + 12;
            std::wstring line1, line2;
            if (enabled) {
                const TvCategory* cat = categoryIn(categories, unit->categoryId);
                // The card depends on the unit's category id alone. When that id is not among the
                // categories held here, the line falls back to "Kategori TV" and a tariff of 0.
                const std::wstring name = cat ? cat->nama_kategori : L"";
                const int64_t tariff = cat ? cat->tarif_open_per_menit : 0;
                line1 = L"Mulai Open Billing (Main Dulu, Bayar Belakangan)";
                line2 = (name.empty() ? std::wstring(L"Kategori TV") : L"Kategori " + name) + L" \u2022 Tarif " +
                        formatRupiah(tariff) + L"/menit (atur di Kategori Unit)";
            } else {
                line1 = L"Open Billing butuh Kategori Unit (Ubah TV)";
                line2 = L"Atur kategori unit pada TV ini untuk mengaktifkan Open Billing.";
            }
            r.drawText(line1, Rect(cx, card.y + 11, card.right() - 12 - cx, 18), TextStyle(11.8f, 800),
                       enabled ? Palette::text() : Palette::textMuted());
            r.drawText(line2, Rect(cx, card.y + 31, card.right() - 12 - cx, 16), TextStyle(9.5f, 600),
                       enabled ? withAlpha(em, 0.9f) : Palette::textDim());
        }

        if (list.empty()) {
            std::wstring text = L"Belum ada paket tersedia.";
            // A running request is tested first, since an empty list means nothing until the reply
            // is in. Only then does the text tell a category without packages from a shop without
            // any.
            if (packagesRequest) text = L"Memuat paket...";
            else if (unit && unit->categoryId != 0)
                text = L"Belum ada paket untuk kategori TV ini. Tambahkan di menu Paket & Harga.";
            r.drawText(text, Rect(pn.x + 20, l.rowsTop, pn.w - 40, 44), TextStyle(11.5f, 500, true),
                       Palette::textMuted());
            // Leaves before pushClip, so there is no clip to take back on this path.
            return;
        }
        // The panel is never taller than the window allows, while the rows keep their size. The
        // clip cuts off those that run past its lower edge.
        r.pushClip(pn);
        for (size_t i = 0; i < list.size(); ++i) {
            const TvPackage& p = list[i];
            const Rect row = l.row(i);
            // hoverRow is an index into dialogRowRects. It equals i because each row adds its
            // rectangle in list order, the clipped ones included.
            const bool hot = hoverRow == static_cast<int>(i);
            r.fillRoundRect(row, 7, hot ? withAlpha(accent, 0.18f) : white(0.03f));
            r.strokeRoundRect(row, 7, hot ? withAlpha(accent, 0.5f) : white(0.08f), 1);
            const Rect box(row.x + 10, row.y + 10, 26, 26);
            r.fillRoundRect(box, 6, withAlpha(accent, hot ? 0.24f : 0.12f));
            r.drawIcon(IconClock, box.inset(6), light, 1.5f);
            const float nx = box.right() + 10;
            // The name gives up 140 px to the icon and the price; in a two-column row of 257 px it
            // gets 117. The floor of 40 keeps the width positive in a very narrow window.
            const float nw = std::max(40.0f, row.w - 140);
            const TextStyle nameStyle(11.2f, 700);
            r.drawText(r.fitText(p.nama_paket, nameStyle, nw), Rect(nx, row.y + 7, nw, 18), nameStyle, Palette::text());
            r.drawText(std::to_wstring(p.durasi_menit) + L" menit", Rect(nx, row.y + 26, nw, 14), TextStyle(9),
                       Palette::textMuted());
            r.drawText(formatRupiah(p.harga), Rect(row.right() - 10 - 92, row.y + 14, 92, 18),
                       TextStyle(11.2f, 800, false, true), light);
            // Rectangle and id are added together so that the two lists stay parallel, index by
            // index.
            dialogRowRects.push_back(row);
            dialogRowIds.push_back(p.id);
        }
        r.popClip();
        return;
    }

    // The payment step.
    const TvPackage* chosen = packageIn(packages, chosenPackageId);
    const PaymentTiming timing = timingOf(paymentTiming);
    const bool member = timing == PaymentTiming::MemberBalance;
    // Called for its effect, not its result: a choice the search has hidden is cleared before the
    // rows are drawn, so the highlight agrees with what the start button would use.
    if (member) chosenMemberShown();
    const std::vector<const TvMember*> shown = member ? membersShown() : std::vector<const TvMember*>();
    // Changes the panel's height, and with it the place of both buttons. pressStartDialog works
    // out the same condition; if the two differed, presses would miss the drawn controls.
    const bool voucherBox = !member && !voucherInput.text.empty();
    const PaymentStepLayout l = paymentStepLayout(paymentTiming, shown.size(), voucherBox, sw, sh, e);
    const Rect& pn = l.panel;
    const Color em = Palette::emerald(), green = Palette::green(), red = Palette::red();
    drawDialogFrame(r, pn, e, accent, 0.38f, 1.2f);
    drawDialogIconBox(r, Rect(pn.x + 20, pn.y + 16, 36, 36), member ? em : accent,
                      member ? IconPerson : IconDocument, member ? em : light, 1.7f);
    const float tx = pn.x + 20 + 36 + 12;
    r.drawText(titleForUnit(L"Pilih Waktu Pembayaran", unit), Rect(tx, pn.y + 15, pn.right() - 20 - tx, 20),
               TextStyle(14.5f, 800), Palette::text());
    const std::wstring sub = chosen ? chosen->nama_paket + L"  \u2022  " + std::to_wstring(chosen->durasi_menit) +
                                          L" menit  \u2022  " + formatRupiah(chosen->harga)
                                    : std::wstring(L"Paket Sewa");
    const TextStyle subStyle(10.8f, 700);
    const float subW = pn.right() - 20 - tx;
    r.drawText(r.fitText(sub, subStyle, subW), Rect(tx, pn.y + 15 + 22, subW, 16), subStyle, light);

    // On a low window the choices can run past the shortened panel, so they are clipped. The two
    // buttons are placed from the panel's bottom edge and are drawn after the clip is gone.
    r.pushClip(pn);
    drawOptionCard(r, l.cards[0], L"Bayar Ketika Selesai (Bayar Nanti)",
                   L"Timer langsung berjalan, pembayaran dilakukan saat sewa selesai.", accent, IconClock,
                   timing == PaymentTiming::PayLater);
    drawOptionCard(r, l.cards[1], L"Bayar di Depan (Lunas Sekarang)",
                   L"Tandai lunas di awal sewa dan pilih metode pembayaran.", green, IconCheck,
                   timing == PaymentTiming::PayNow);
    drawOptionCard(r, l.cards[2], L"Pakai Saldo Waktu Member",
                   L"Potong saldo menit member langsung tanpa bayar tunai (Rp 0).", em, IconPerson, member);

    if (timing == PaymentTiming::PayNow) {
        r.drawText(L"Metode Pembayaran:", l.methodLabel, TextStyle(9.8f, 700), Palette::textMuted());
        // Chip i of the layout belongs to entry i of kPaymentMethodRows, here and in the press.
        // The stored choice is the entry's value, not its index.
        for (int i = 0; i < 4; ++i) {
            const Rect& chip = l.methodChips[i];
            const bool on = paymentMethod == kPaymentMethodRows[i].value;
            r.fillRoundRect(chip, 7, on ? withAlpha(green, 0.22f) : white(0.04f));
            r.strokeRoundRect(chip, 7, on ? withAlpha(green, 0.65f) : white(0.1f), 1);
            r.drawText(kPaymentMethodRows[i].shortLabel, Rect(chip.x, chip.y + 9, chip.w, 16),
                       TextStyle(10.5f, 700, true), on ? Palette::text() : Palette::textMuted());
        }
    }
    if (member) {
        drawTextField(r, l.memberSearch, memberSearch, IconSearch, L"Cari nama atau No. WhatsApp member\u2026", dt);
        // An unknown package counts as 0 minutes, which makes every balance enough in the test
        // below.
        const int32_t d = chosen ? chosen->durasi_menit : 0;
        if (shown.empty()) {
            std::wstring note = L"Member tidak ditemukan. Coba nama atau No. HP lain.";
            // As with the packages, a request under way outranks the other texts, so "not found"
            // is not shown while the answer is still coming.
            if (memberRequest) note = L"Mencari member\u2026";
            else if (memberSearch.text.empty()) note = L"Belum ada member terdaftar.";
            r.drawText(note, l.memberNote, TextStyle(10, 500), Palette::textDim());
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            const TvMember& m = *shown[i];
            const Rect row = l.memberRow(i);
            // The rule startRentalFromDialog applies again. For a package of 120 minutes a balance
            // of 120 is enough, while 90 gives a red pill marked "(kurang)". Such a member can
            // still be picked; the start is what refuses.
            const bool enough = !(d > 0 && m.balance < d);
            const bool picked = m.id == selectedMemberId;
            r.fillRoundRect(row, 7, picked ? withAlpha(em, 0.18f) : white(0.03f));
            r.strokeRoundRect(row, 7, picked ? withAlpha(em, 0.72f) : white(0.09f), picked ? 1.3f : 1);
            const Vec2 badge(row.x + 22, row.centerY());
            // Being picked outranks a shortage in the badge only. The pill on the right keeps its
            // red, so a picked member with too little time is still recognisable.
            const Color iconColour = picked ? em : enough ? accent : red;
            r.fillCircle(badge, 12, withAlpha(iconColour, 0.16f));
            r.drawIcon(picked ? IconCheck : IconPerson, Rect(badge.x - 7, badge.y - 7, 14, 14), iconColour, 1.6f);
            const float nx = row.x + 44;
            // The name ends 112 px before the row's right edge and the pill begins at 106, which
            // leaves a gap of 6 px.
            const float nw = row.right() - 96 - 16 - nx;
            const TextStyle nameStyle(10.8f, 700);
            r.drawText(r.fitText(m.nama_lengkap, nameStyle, nw), Rect(nx, row.y + 5, nw, 16), nameStyle, Palette::text());
            r.drawText(m.no_whatsapp.empty() ? std::wstring(L"Member terdaftar") : m.no_whatsapp,
                       Rect(nx, row.y + 22, nw, 14), TextStyle(9), Palette::textMuted());
            const Rect pill(row.right() - 10 - 96, row.y + 9, 96, 22);
            const Color pc = enough ? em : red;
            r.fillRoundRect(pill, 6, withAlpha(pc, 0.16f));
            r.drawText(std::to_wstring(m.balance) + L" mnt" + (enough ? L"" : L" (kurang)"),
                       Rect(pill.x, pill.y + 4, pill.w, 14), TextStyle(9.5f, 800, true), pc);
            memberRowRects.push_back(row);
            memberRowIds.push_back(m.id);
        }
    } else {
        drawTextField(r, l.voucherField, voucherInput, IconTag, L"Kode Voucher (opsional \u2014 otomatis cek kegunaan)",
                      dt);
        if (voucherBox) {
            std::wstring text;
            // Red is the starting value for a code that is not in the loaded list. A code that is
            // found takes its colour from its validity, and a list still on its way gets a muted
            // tone, since nothing can be said about the code yet.
            Color colour = red;
            if (const TvVoucher* v = findVoucher(voucherInput.text)) {
                bool valid = false;
                // The effect is worked out against the price of the chosen package, or 0 when that
                // package is unknown. Because valid starts as false, the box turns green only if
                // the check sets it.
                text = voucherEffect(*v, chosen ? chosen->harga : 0, valid);
                colour = valid ? em : red;
            } else if (vouchersLoaded) {
                text = L"Voucher tidak ditemukan.";
            } else {
                text = L"Memeriksa daftar voucher\u2026";
                colour = Palette::textMuted();
            }
            r.fillRoundRect(l.voucherBox, 6, withAlpha(colour, 0.14f));
            r.strokeRoundRect(l.voucherBox, 6, withAlpha(colour, 0.4f), 1);
            const TextStyle voucherStyle(10, 700);
            const float voucherW = l.voucherBox.w - 20;
            r.drawText(r.fitText(text, voucherStyle, voucherW), Rect(l.voucherBox.x + 10, l.voucherBox.y + 6, voucherW, 16),
                       voucherStyle, colour);
        }
    }
    r.popClip();
    // Both buttons are drawn in either timing state, even before a member is picked; the start
    // reports a missing choice itself.
    drawSecondaryButton(r, l.backButton, L"Kembali", IconChevronLeft, backButtonAnim, true);
    drawPrimaryButton(r, l.startButton, L"Mulai Sewa", startButtonAnim, false, true, dt);
}

// ---------------------------------------------------------------------------------------
// Presses
// ---------------------------------------------------------------------------------------

void TvScreen::pressStartDialog(App& app, Vec2 p) {
    const float sw = app.renderer.width(), sh = app.renderer.height();
    const float e = dialogAnim.eased();
    // Copied because closeDialogs sets dialogUnitId to 0, and the unit is still needed afterwards
    // to open its editor.
    const int64_t tvId = dialogUnitId;

    if (dialogType != static_cast<int>(UnitDialogKind::PaymentStep)) {
        const bool start = dialogType == static_cast<int>(UnitDialogKind::StartPackage);
        // The list and the layout are built again from the same inputs as in drawing, rather than
        // from stored rectangles. A change to the arguments in one place must be made in the other
        // too.
        const std::vector<TvPackage> list = packagesForUnit(tvId);
        const PackageListLayout l = packageListLayout(list.size(), start, sw, sh, e);
        // Only the list for a new rental has this card; for "Tambah Waktu" the press goes straight
        // on to the rows.
        if (start && l.openBilling.contains(p)) {
            const TvUnit* unit = findUnit(tvId);
            if (unit && unit->categoryId > 0) {
                mulaiOpenBilling(app, tvId);
                return;
            }
            // Without a category the press leads to the remedy: the dialog closes, a message
            // explains why, and the unit editor opens if the operator has the right to manage
            // units and an editor is connected.
            closeDialogs();
            app.toast(L"TV ini belum punya kategori. Pilih Kategori Unit dulu (mis. PS4).", true);
            if (mayDo(app.currentOperator(), ShopAction::UnitManage) && openUnitEditor)
                openUnitEditor(*this, app, tvId);
            return;
        }
        // Rows beyond the panel (a short window) are not drawn and cannot be pressed.
        for (size_t i = 0; i < list.size(); ++i) {
            const Rect row = l.row(i);
            if (row.contains(p) && l.panel.contains(p)) {
                // One call serves both lists, as tambahWaktu decides by dialogType. It changes or
                // closes the dialog, so the loop must end here.
                tambahWaktu(app, list[i].id);
                return;
            }
        }
        // Any press that hits neither the card nor a row closes the list, even one inside the
        // panel. The payment step differs: there a press on empty space leaves the dialog open.
        closeDialogs();
        return;
    }

    const PaymentTiming timing = timingOf(paymentTiming);
    const bool member = timing == PaymentTiming::MemberBalance;
    const std::vector<const TvMember*> shown = member ? membersShown() : std::vector<const TvMember*>();
    const bool voucherBox = !member && !voucherInput.text.empty();
    const PaymentStepLayout l = paymentStepLayout(paymentTiming, shown.size(), voucherBox, sw, sh, e);

    // The fields are tested first because a press on one gives it the keyboard and takes it from
    // the other. Presses that get past both tests remove the focus from both, whatever they hit.
    if (!member && l.voucherField.contains(p)) {
        voucherInput.focused = true;
        memberSearch.focused = false;
        return;
    }
    if (member && l.memberSearch.contains(p)) {
        memberSearch.focused = true;
        voucherInput.focused = false;
        return;
    }
    voucherInput.focused = false;
    memberSearch.focused = false;
    for (int k = 0; k < 3; ++k) {
        if (!l.cards[k].contains(p)) continue;
        paymentTiming = k;
        // Choosing the member balance puts the keyboard in the search at once, so a name can be
        // typed without another press.
        if (k == static_cast<int>(PaymentTiming::MemberBalance)) memberSearch.focused = true;
        return;
    }
    if (timing == PaymentTiming::PayNow)
        for (int i = 0; i < 4; ++i)
            if (l.methodChips[i].contains(p)) {
                paymentMethod = kPaymentMethodRows[i].value;
                return;
            }
    if (member)
        for (size_t i = 0; i < shown.size(); ++i)
            if (l.memberRow(i).contains(p)) {
                // Picking does not look at the balance; that check waits for the start button. A
                // second press on the same row keeps the choice.
                selectedMemberId = shown[i]->id;
                return;
            }
    if (l.backButton.contains(p)) {
        // Goes back without openUnitDialog, so voucher and search text stay as typed. The timing
        // and the method do not last: picking a package sets them anew.
        dialogType = static_cast<int>(UnitDialogKind::StartPackage);
        hoverRow = -1;
        // A fresh tween plays the short move for the list. The hovered row is cleared with it
        // because its index belonged to another set of rows.
        dialogAnim = Tween();
        dialogAnim.duration = kStepSeconds;
        return;
    }
    if (l.startButton.contains(p)) startRentalFromDialog(app);
}

// Takes a picked package from either list. For a new rental it only moves on to the payment step
// and sends nothing; for a running one it sends the extension at once. In any other state the call
// has no effect.
void TvScreen::tambahWaktu(App& app, int64_t packageId) {
    if (dialogType == 0 || dialogUnitId <= 0) return;
    if (dialogType == static_cast<int>(UnitDialogKind::StartPackage)) {
        chosenPackageId = packageId;
        // Each pick starts again from paying later and cash, so a choice made before going back
        // does not carry over to the next package.
        paymentTiming = static_cast<int>(PaymentTiming::PayLater);
        paymentMethod = "Cash";
        dialogType = static_cast<int>(UnitDialogKind::PaymentStep);
        hoverRow = -1;
        dialogAnim = Tween();
        dialogAnim.duration = kStepSeconds;
    } else if (dialogType == static_cast<int>(UnitDialogKind::ExtendPackage)) {
        // The unit must be read before closeDialogs, which resets it to 0.
        const int64_t tvId = dialogUnitId;
        closeDialogs();
        // More time has no payment step, so it is sent with the same unpaid, cash and no-member
        // values as a start that is paid later.
        kirimAksi(app, L"extend", tvId, packageId, 0, false, "Cash", false, 0);
    }
}

// ---------------------------------------------------------------------------------------
// The start
// ---------------------------------------------------------------------------------------

void TvScreen::startRentalFromDialog(App& app) {
    // Everything the request needs is copied into locals before closeDialogs. The refusals below
    // return earlier and leave the dialog open, so the cashier can choose again.
    const int64_t tvId = dialogUnitId;
    const int64_t packageId = chosenPackageId;
    const PaymentTiming timing = timingOf(paymentTiming);
    if (timing == PaymentTiming::MemberBalance) {
        // Only the member highlighted on the screen now: a choice the search has hidden since
        // (or a list reply has replaced) is dropped, never charged.
        const TvMember* chosen = chosenMemberShown();
        if (!chosen) {
            app.toast(L"Pilih member terlebih dahulu untuk memakai saldo waktu.", true);
            return;
        }
        const TvPackage* p = packageIn(packages, packageId);
        // A package no longer in the list counts as 0 minutes, and the balance check is then
        // skipped.
        const int64_t d = p ? p->durasi_menit : 0;
        const int64_t m = chosen->balance;
        // With 120 minutes wanted, a balance of 90 is refused and exactly 120 passes.
        if (d > 0 && m < d) {
            app.toast(L"Saldo waktu member tidak mencukupi untuk paket ini.", true);
            return;
        }
        // Equal to the chosen member's id. Keeping the number means nothing after closing depends
        // on the pointer into members.
        const int64_t memberId = selectedMemberId;
        closeDialogs();
        // Member time is sent as already paid, with its own method and the member's id. The call
        // at the end of this method fills the same places with the timing, the method, false and
        // 0.
        kirimAksi(app, L"start", tvId, packageId, 0, true, kMemberBalanceMethod, true, memberId);
        return;
    }
    const bool now = timing == PaymentTiming::PayNow;
    // Paying later is sent as cash even if another method chip was chosen before the timing was
    // switched back.
    const std::string method = now ? paymentMethod : std::string("Cash");
    closeDialogs();
    kirimAksi(app, L"start", tvId, packageId, 0, now, method, false, 0);
}
