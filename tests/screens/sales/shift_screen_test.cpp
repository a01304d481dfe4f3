// The cashier shift page without a network: how each shift.php reply is read (fed as
// finished requests), the close request's body, the cash status against the system's cash
// with the quick buttons and the currency setting, the two-press rule and the permission,
// the dialog's keys and clicks, the demo close, and the recap and CSV of the demo figures.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "platform/input.h"
#include "screens/sales/sales_app_state.h"
#include "screens/sales/sales_registration.h"
#include "screens/sales/shift_screen.h"
#include "support/headless_app.h"

namespace {

namespace vk = platform::vk;

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

// Hands back a request that is already finished, so the page finds the reply on its very next
// frame and no test has to wait or poll. A body that is not JSON is allowed, as the 502 page in
// OnDutyReplies shows.
std::shared_ptr<HttpRequest> answered(const std::string& body, int status = 200) {
    auto r = std::make_shared<HttpRequest>();
    HttpResult res;
    res.status = status;
    res.body = body;
    // complete() runs before the request is given to the page; a request left open would stay
    // pending, since nothing here ever sends it.
    r->complete(res);
    return r;
}

// The data is spliced in as raw JSON text, so callers pass an object, a list or a quoted string,
// never bare words.
std::string envelope(const std::string& data) { return R"({"success":true,"message":"OK","data":)" + data + "}"; }

// Cuts the text at each CR LF and drops the terminators, so "a\r\n\r\n" gives "a" and an empty
// line, and an empty text gives no lines at all. A tail without CR LF fails the test and is left
// out of the result.
std::vector<std::wstring> linesOf(const std::wstring& text) {
    std::vector<std::wstring> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(L"\r\n", start);
        EXPECT_NE(end, std::wstring::npos) << "every line ends with CR LF";
        // Needed because EXPECT_NE does not stop the function: npos + 2 wraps round to 1, and the
        // loop would start over from the second character again and again.
        if (end == std::wstring::npos) break;
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// Each test gets its own headless app in demo mode with the shift page open. `page` is a plain
// pointer into the app's current screen, so it holds only while the app lives and stays on that
// screen. The currency label, the closed hook and the screen makers outlive a single app, which is
// why they are put back around each test.
class ShiftPage : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessOptions o;
        o.demo = true;
        h = std::make_unique<HeadlessApp>(std::move(o));
        Settings::load();
        // Set after load(), so a loaded value cannot replace it.
        Settings::tourDone = true;
        setCurrencyLabelIdr(false);
        // The makers have to be registered before navigate() asks for the shift screen.
        registerSalesSubsystem();
        app().navigate(ScreenShift, 0);
        page = dynamic_cast<ShiftScreen*>(app().currentScreen.get());
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // page. TearDown still runs.
        ASSERT_NE(page, nullptr);
        h->run(800, 16);  // past the page transition
    }
    void TearDown() override {
        // The demo close test installs a lambda that refers to a local counter. Leaving it
        // installed would let a later close call into a stack frame that is gone.
        setShiftClosedHook(nullptr);
        setCurrencyLabelIdr(false);
        clearScreenMakers();
    }
    App& app() { return h->app(); }
    void frame() { h->frameAfter(16); }
    // A signed-in session that is not the demo, so replies are read as from the service.
    void goOnline() { setTokenOf(app(), L"sesi-uji"); }
    // Opens the dialog by calling the button's handler twice, without needing the button's
    // rectangle. The timer is zeroed first so that these count as the first and second press
    // whatever the test did before. The closing frame lets the dialog's rectangles be clicked
    // straight away. A failed ASSERT leaves only this helper, not the test that called it.
    void openDialog() {
        page->closeArmTimer = 0;
        page->tekanTutupShift(app());
        page->tekanTutupShift(app());
        ASSERT_TRUE(page->dialogOpen);
        frame();
    }

    std::unique_ptr<HeadlessApp> h;
    ShiftScreen* page = nullptr;
};

// ---- Replies ----------------------------------------------------------------------------------

TEST_F(ShiftPage, CurrentShiftReplies) {
    goOnline();
    // Amounts are read leniently: the text "320000" counts as a number, 110000.7 loses its
    // fraction, true becomes 1 and "abc" becomes 0. In the last row the missing total is therefore
    // 1 + 0 + 0 = 1. A start time that is not a date stays as it was sent.
    const struct {
        const char* data;
        int64_t tunai, qris, transfer, semua, trx;
        const wchar_t* kasir;
        const wchar_t* mulai;
    } cases[] = {
        {R"({"nama_kasir":"Sari","mulai":"2026-11-08 08:00:00","total_tunai":845000,"total_qris":"320000",
             "total_transfer":110000.7,"total_semua":1275000,"jumlah_transaksi":18})",
         845000, 320000, 110000, 1275000, 18, L"Sari", L"8 November 2026 \u2022 08:00"},
        // Without total_semua the three methods are added up.
        {R"({"total_tunai":1000,"total_qris":200,"total_transfer":30})", 1000, 200, 30, 1230, 0, L"", L""},
        // With it, even 0, it stands as sent.
        {R"({"total_tunai":1000,"total_qris":200,"total_transfer":30,"total_semua":0})", 1000, 200, 30, 0, 0, L"",
         L""},
        {R"({"total_tunai":true,"total_qris":"abc","mulai":"kemarin"})", 1, 0, 0, 1, 0, L"", L"kemarin"},
    };
    // The rows share one page and run in order, so the second row also proves that a missing
    // cashier or start time clears the "Sari" left by the first. The last row leaves totalTunai at
    // 1, which the refusal below relies on.
    for (const auto& c : cases) {
        // Raised by hand, because the request is put in place without the page's own loading step;
        // the reply must lower it again.
        page->loading = true;
        page->currentRequest = answered(envelope(c.data));
        frame();
        EXPECT_FALSE(page->loading);
        EXPECT_TRUE(page->hasCurrentShift);
        EXPECT_EQ(page->totalTunai, c.tunai) << c.data;
        EXPECT_EQ(page->totalQris, c.qris) << c.data;
        EXPECT_EQ(page->totalTransfer, c.transfer) << c.data;
        EXPECT_EQ(page->totalSemua, c.semua) << c.data;
        EXPECT_EQ(page->jumlahTransaksi, c.trx) << c.data;
        EXPECT_EQ(page->namaKasir, c.kasir) << c.data;
        EXPECT_EQ(page->mulai, c.mulai) << c.data;
    }

    // A refusal keeps the figures and shows the service's words.
    page->loading = true;
    // The message is taken from the body even though the status is 404, so an HTTP error with a
    // readable envelope still shows the service's own words.
    page->currentRequest = answered(R"({"success":false,"message":"Shift tidak ditemukan","data":null})", 404);
    frame();
    EXPECT_EQ(page->errorText, L"Shift tidak ditemukan");
    EXPECT_EQ(page->totalTunai, 1);
    EXPECT_FALSE(page->loading);
}

TEST_F(ShiftPage, OnDutyReplies) {
    goOnline();
    // The flag may come as a boolean, a number or a word: 1, "Ya" and "on" mean on duty, "tidak"
    // does not. The name and start are taken only when the flag is on and `jaga` is an object;
    // null, a list or an off flag leaves both empty.
    const struct {
        const char* data;
        bool onDuty;
        const wchar_t* name;
        const wchar_t* since;
    } cases[] = {
        {R"({"sedang_jaga":true,"jaga":{"nama_kasir":"Sari","mulai":"2026-11-08 08:00:00"}})", true, L"Sari",
         L"8 November 2026 \u2022 08:00"},
        {R"({"sedang_jaga":"Ya"})", true, L"", L""},
        {R"({"sedang_jaga":1,"jaga":null})", true, L"", L""},
        {R"({"sedang_jaga":"on","jaga":["Sari"]})", true, L"", L""},
        {R"({"sedang_jaga":false,"jaga":{"nama_kasir":"Sari","mulai":"x"}})", false, L"", L""},
        {R"({"sedang_jaga":"tidak"})", false, L"", L""},
    };
    for (const auto& c : cases) {
        // Old text is planted before every reply, so an expected empty string proves the field was
        // cleared and not just never filled.
        page->onDutyName = L"lama";
        page->onDutySince = L"lama";
        page->jagaRequest = answered(envelope(c.data));
        frame();
        EXPECT_EQ(page->onDuty, c.onDuty) << c.data;
        EXPECT_EQ(page->onDutyName, c.name) << c.data;
        EXPECT_EQ(page->onDutySince, c.since) << c.data;
    }
    // A failure is dropped without a banner.
    page->jagaRequest = answered("<html>502</html>", 502);
    frame();
    EXPECT_FALSE(page->onDuty);
    EXPECT_TRUE(page->errorText.empty());
}

TEST_F(ShiftPage, ClosedShiftReplies) {
    goOnline();
    // A difference of 0 is a counted shift that matched, while null or a missing key means there
    // is no difference to show. adaSelisih keeps the two apart, since selisihKas is 0 in both. An
    // entry that is not an object still takes up a row, with id 0, so five entries give five rows.
    page->riwayatRequest = answered(envelope(R"([
        {"id":9,"nama_kasir":"Budi","mulai":"2026-11-07 08:00:00","selesai":"2026-11-07 20:00:00",
         "total_semua":990000,"kas_fisik":600000,"selisih_kas":null,"jumlah_transaksi":14,"catatan":""},
        {"id":10,"selisih_kas":0},
        {"id":11,"selisih_kas":"-5000"},
        {"id":12},
        "bukan objek"])"));
    frame();
    ASSERT_EQ(page->history.size(), 5u);
    EXPECT_EQ(page->history[0].selesai, L"7 November 2026 \u2022 20:00");
    EXPECT_EQ(page->history[0].totalOmset, 990000);
    EXPECT_FALSE(page->history[0].adaSelisih);
    EXPECT_EQ(page->history[0].selisihKas, 0);
    EXPECT_TRUE(page->history[1].adaSelisih);
    EXPECT_EQ(page->history[2].selisihKas, -5000);
    EXPECT_FALSE(page->history[3].adaSelisih);
    EXPECT_EQ(page->history[4].id, 0);

    // An object where the list belongs leaves the rows; an empty list empties them.
    page->riwayatRequest = answered(envelope(R"({"id":1})"));
    frame();
    EXPECT_EQ(page->history.size(), 5u);
    // The empty list comes after the wrong shape on purpose: rows survive a reply that is no list,
    // but a real list replaces them even when it has nothing in it.
    page->riwayatRequest = answered(envelope("[]"));
    frame();
    EXPECT_TRUE(page->history.empty());
}

// ---- Close body ---------------------------------------------------------------------------------

TEST_F(ShiftPage, CloseBodyReadsEveryCashFieldOnce) {
    // Dots group thousands and a leading "Rp " is accepted; a comma, a letter or a minus sign
    // refuses the whole amount instead of dropping the odd character, so "8a4b5000" never turns
    // into 845000. The largest amount has fifteen nines, and one more is refused. Opening float
    // and handed over are left out of the body when empty, but a typed 0 is sent.
    const struct {
        const wchar_t* catatan;
        const wchar_t* fisik;
        const wchar_t* awal;
        const wchar_t* setor;
        const char* body;  // empty: refused
    } cases[] = {
        // The drawer's count is never left out.
        {L"", L"", L"", L"", ""},
        {L"", L"   ", L"", L"", ""},
        {L"Aman", L"845000", L"", L"", R"({"catatan":"Aman","kas_fisik":845000})"},
        {L"x", L"1.500.000", L"200.000", L"Rp 1.300.000",
         R"({"catatan":"x","kas_fisik":1500000,"kas_awal":200000,"kas_setor":1300000})"},
        {L"", L"0", L"0", L"", R"({"catatan":"","kas_fisik":0,"kas_awal":0})"},
        {L"", L"15.000,50", L"", L"", ""},
        {L"", L"8a4b5000", L"", L"", ""},
        {L"", L"-5000", L"", L"", ""},
        {L"", L"15,5", L"", L"", ""},
        {L"", L"999.999.999.999.999", L"", L"", R"({"catatan":"","kas_fisik":999999999999999})"},
        {L"", L"1.000.000.000.000.000", L"", L"", ""},
        {L"", L"99999999999999999999999", L"", L"", ""},
    };
    for (const auto& c : cases) {
        page->catatanInput.text = c.catatan;
        page->kasFisikInput.text = c.fisik;
        page->kasAwalInput.text = c.awal;
        page->kasSetorInput.text = c.setor;
        std::wstring bad;
        const std::optional<JsonValue> body = page->closeBody(&bad);
        if (std::string(c.body).empty()) {
            EXPECT_FALSE(body) << toUtf8(c.fisik);
            // rfind with position 0 can match only at the very start, so this checks that the
            // message begins with the field's label and leaves the rest of the wording open.
            EXPECT_EQ(bad.rfind(L"Jumlah Kas Tunai Fisik ", 0), 0u) << toUtf8(bad);
        } else {
            ASSERT_TRUE(body) << toUtf8(c.fisik);
            // Comparing the dumped text pins the order of the keys and the whole-number form of
            // the amounts as well as their values.
            EXPECT_EQ(body->dump(), c.body);
        }
    }
}

// ---- Cash status --------------------------------------------------------------------------------

TEST_F(ShiftPage, CashStatusLineAndQuickButtons) {
    page->totalTunai = 845000;
    // The difference is counted cash minus the system's cash: 900.000 - 845.000 gives +55.000 and
    // 800.000 - 845.000 gives -45.000. An empty field and an unreadable one have states of their
    // own, so neither is taken for a count of 0 and reported as a shortage of 845.000.
    const struct {
        const wchar_t* field;
        CashState state;
        const wchar_t* text;
    } cases[] = {
        {L"845000", CashState::Pas, L"STATUS KAS: PAS / KLOP DENGAN SISTEM (Selisih Rp 0)"},
        {L"845.000", CashState::Pas, L"STATUS KAS: PAS / KLOP DENGAN SISTEM (Selisih Rp 0)"},
        {L"900.000", CashState::Lebih, L"STATUS KAS: LEBIH +Rp 55.000"},
        {L"800000", CashState::Kurang, L"STATUS KAS: KURANG / SELISIH -Rp 45.000"},
        // Nothing counted yet is no match and no shortage.
        {L"", CashState::BelumDihitung, L"STATUS KAS: BELUM DIHITUNG (isi jumlah kas tunai fisik)"},
        {L"8a4b5000", CashState::TidakTerbaca, L"STATUS KAS: JUMLAH TIDAK TERBACA (tulis angka, mis. 1.500.000)"},
    };
    for (const auto& c : cases) {
        page->kasFisikInput.text = c.field;
        const CashStatus s = page->statusKas();
        EXPECT_EQ(s.state, c.state) << toUtf8(c.field);
        EXPECT_EQ(s.text, c.text) << toUtf8(c.field);
    }

    // The "IDR " label follows the setting; the exact match keeps its own words.
    setCurrencyLabelIdr(true);
    page->kasFisikInput.text = L"800000";
    EXPECT_EQ(page->statusKas().text, L"STATUS KAS: KURANG / SELISIH -IDR 45.000");
    page->kasFisikInput.text = L"845000";
    EXPECT_EQ(page->statusKas().text, L"STATUS KAS: PAS / KLOP DENGAN SISTEM (Selisih Rp 0)");
    setCurrencyLabelIdr(false);

    // Quick buttons write the amount as the program shows it and read the field as the status does.
    const struct {
        const wchar_t* before;
        // Buttons 0, 1 and 2 add 100.000, 50.000 and 20.000 to what the field reads as, with an
        // empty field counting as 0: "1" and button 0 give 100.001. Button 3 writes the system's
        // cash and button 4 writes 0; both replace the field, so they work even over "abc". A
        // field already at the top amount stays there.
        int button;
        const wchar_t* after;
    } quick[] = {
        {L"795.000", 1, L"845.000"}, {L"", 1, L"50.000"},         {L"1", 0, L"100.001"},
        {L"abc", 3, L"845.000"},     {L"123", 4, L"0"},           {L"Rp 10.000", 2, L"30.000"},
        {L"999.999.999.999.999", 0, L"999.999.999.999.999"},
    };
    for (const auto& q : quick) {
        page->kasFisikInput.text = q.before;
        // Focus starts on the note, so the check for 1 shows that the button itself moved it to
        // the counted cash. With the caret at the end, the cashier can go on typing after the
        // press.
        page->focusIndex = 0;
        page->tekanTombolCepat(app(), q.button);
        EXPECT_EQ(page->kasFisikInput.text, q.after) << toUtf8(q.before) << " button " << q.button;
        EXPECT_EQ(page->kasFisikInput.caret, page->kasFisikInput.text.size());
        EXPECT_EQ(page->focusIndex, 1);
    }
    // Adding to a field that does not read leaves it for the cashier to fix.
    page->kasFisikInput.text = L"8a4b5000";
    // Cleared first, so that the error flag read below can only come from this press.
    clearToast(app());
    page->tekanTombolCepat(app(), 1);
    EXPECT_EQ(page->kasFisikInput.text, L"8a4b5000");
    EXPECT_TRUE(toastIsErrorOf(app()));

    // A system figure at the edge of 64 bits does not wrap the difference around.
    EXPECT_EQ(cashStatusOf(int64_t(0), INT64_MIN).state, CashState::Lebih);
    // Subtracting a negative system figure adds to the count: the top cash amount plus INT64_MAX
    // does not fit in 64 bits, so the difference is held at INT64_MAX. In the same way 0 -
    // INT64_MIN is one more than the type can hold, and a wrapped result would turn a surplus into
    // a shortage.
    EXPECT_EQ(cashStatusOf(kShiftCashMax, -INT64_MAX).difference, INT64_MAX);
    EXPECT_EQ(cashStatusOf(int64_t(0), INT64_MAX).state, CashState::Kurang);
}

// ---- Opening, keys and clicks -------------------------------------------------------------------

TEST_F(ShiftPage, TwoPressesWithThePermissionOpenTheDialog) {
    operatorOf(app()).role = L"pegawai";
    operatorOf(app()).permissions.clear();
    frame();
    page->onMouseDown(app(), centre(page->closeRect));
    EXPECT_FALSE(page->dialogOpen);
    // A refused press must not arm the button. Otherwise the first press after the permission is
    // granted would open the dialog at once.
    EXPECT_FLOAT_EQ(page->closeArmTimer, 0);
    EXPECT_EQ(toastOf(app()), L"Anda tidak punya izin menutup shift.");
    EXPECT_TRUE(toastIsErrorOf(app()));

    operatorOf(app()).permissions["tutup_shift"] = true;
    EXPECT_TRUE(page->onMouseDown(app(), centre(page->closeRect)));
    EXPECT_FALSE(page->dialogOpen);
    EXPECT_EQ(toastOf(app()), L"Tekan sekali lagi untuk membuka formulir Tutup Shift.");
    // Once the arming ran out, a press arms again instead of opening.
    for (int i = 0; i < 2000 && page->closeArmTimer > 0; ++i) frame();
    // The same words are expected a second time, so the old toast has to go before the press can
    // be shown to have written it anew.
    clearToast(app());
    page->onMouseDown(app(), centre(page->closeRect));
    EXPECT_FALSE(page->dialogOpen);
    EXPECT_EQ(toastOf(app()), L"Tekan sekali lagi untuk membuka formulir Tutup Shift.");
    frame();
    // Makes sure the arming outlives a frame; if it had run out, the next press would only arm
    // again and the failure would point at the wrong step.
    ASSERT_GT(page->closeArmTimer, 0);
    page->onMouseDown(app(), centre(page->closeRect));
    ASSERT_TRUE(page->dialogOpen);
    EXPECT_TRUE(page->capturesKeyboard());
    // The count starts empty: nothing reads as a match before anybody counted.
    EXPECT_EQ(page->kasFisikInput.text, L"");
    EXPECT_EQ(page->focusIndex, 1);
    EXPECT_TRUE(page->kasFisikInput.focused);
    EXPECT_EQ(page->statusKas().state, CashState::BelumDihitung);
}

TEST_F(ShiftPage, DialogKeysCharactersAndTheOverlay) {
    openDialog();
    // Tab: counted cash, opening float, handed over, note; Shift+Tab back.
    const int order[] = {2, 3, 0, 1};
    // Focus starts on 1, the counted cash, and wraps from 3 to 0, the note, before it comes back
    // to where it began.
    for (int want : order) {
        page->onKeyDown(app(), vk::Tab, false, false);
        EXPECT_EQ(page->focusIndex, want);
    }
    // From the first field, Shift+Tab has to wrap backwards to 3 and not step to -1. The `focused`
    // flags must move along with the index, so that just one of the two fields checked here is
    // marked.
    page->focusIndex = 0;
    page->onKeyDown(app(), vk::Tab, false, true);
    EXPECT_EQ(page->focusIndex, 3);
    EXPECT_TRUE(page->kasSetorInput.focused);
    EXPECT_FALSE(page->catatanInput.focused);

    // Every character goes to the focused field; a cash field stops at the length of an amount.
    for (int i = 0; i < 40; ++i) page->onChar(app(), L'9');
    // Forty digits are more than the field takes, so the size ends exactly at the limit and the
    // surplus is dropped without a word.
    EXPECT_EQ(page->kasSetorInput.text.size(), kShiftCashFieldChars);
    page->focusIndex = 0;
    // Characters go where focusIndex points, so setting the index is enough. Quotes, commas and
    // the equals sign stay in the note as typed; they are escaped only when the CSV is written.
    // The line feed sent afterwards is dropped.
    for (wchar_t ch : std::wstring(L"Selisih \"receh\", =ok")) page->onChar(app(), ch);
    page->onChar(app(), L'\n');
    EXPECT_EQ(page->catatanInput.text, L"Selisih \"receh\", =ok");
    // Enter does not submit.
    page->onKeyDown(app(), vk::Return, false, false);
    EXPECT_TRUE(page->dialogOpen);

    // The page under the overlay takes no clicks and no wheel.
    frame();
    const float before = page->scrollTarget;
    page->onWheel(app(), 300);
    EXPECT_FLOAT_EQ(page->scrollTarget, before);
    // A click outside the dialog's own controls is reported as handled, though nothing happens.
    // The demo starts on duty, so a click that got through to the duty button would turn onDuty
    // off. The press at (5, 5) shows that clicking beside the dialog does not close it.
    EXPECT_TRUE(page->onMouseDown(app(), centre(page->dutyRect)));
    EXPECT_TRUE(page->onMouseDown(app(), Vec2(5, 5)));
    EXPECT_TRUE(page->onDuty);
    EXPECT_TRUE(page->dialogOpen);

    // Esc closes; the next opening starts from fresh fields.
    page->onKeyDown(app(), vk::Escape, false, false);
    EXPECT_FALSE(page->dialogOpen);
    EXPECT_FALSE(page->capturesKeyboard());
    openDialog();
    EXPECT_TRUE(page->catatanInput.text.empty());
    EXPECT_EQ(page->kasFisikInput.text, L"");

    // Batal closes too.
    page->onMouseDown(app(), centre(page->cancelRect));
    EXPECT_FALSE(page->dialogOpen);
    frame();
    h->saveFrame("shift_dialog_closed.png");
}

// ---- Demo close, recap, CSV ------------------------------------------------------------------------

TEST_F(ShiftPage, DemoCloseRecordsTheCountAndOpensTheSummary) {
    int summaries = 0;
    setShiftClosedHook([&](App&) { ++summaries; });
    openDialog();
    page->kasFisikInput.text = L"800.000";
    page->catatanInput.text = L"Kurang kembalian";
    frame();
    h->saveFrame("shift_dialog_demo.png");
    // In the demo the close is finished within the click itself: the dialog, toast, hook and new
    // row are checked without running another frame.
    page->onMouseDown(app(), centre(page->submitRect));
    EXPECT_FALSE(page->dialogOpen);
    EXPECT_EQ(toastOf(app()), L"Shift berhasil ditutup dan disimpan ke riwayat.");
    EXPECT_EQ(summaries, 1);
    // The demo begins with two closed shifts, ids 1 and 2. The new one takes id 3 and goes to the
    // front of the list.
    ASSERT_EQ(page->history.size(), 3u);
    const ShiftHistoryRow& row = page->history.front();
    EXPECT_EQ(row.id, 3);
    EXPECT_EQ(row.kasFisik, 800000);
    // 800.000 counted - 845.000 in the system = -45.000. The turnover below covers all three
    // methods: 845.000 + 320.000 + 110.000 = 1.275.000.
    EXPECT_EQ(row.selisihKas, -45000);
    EXPECT_TRUE(row.adaSelisih);
    EXPECT_EQ(row.totalOmset, 1275000);
    EXPECT_EQ(row.catatan, L"Kurang kembalian");
    // Only the start is compared, since the rest depends on the time of the run.
    EXPECT_EQ(row.selesai.rfind(L"Hari ini ", 0), 0u);

    // An empty count is refused: the drawer is counted, not taken from the system.
    openDialog();
    page->kasFisikInput.text = L"";
    page->onMouseDown(app(), centre(page->submitRect));
    // A refused close keeps the dialog open and adds no row, so the same form can be corrected and
    // sent again, as the next lines do.
    EXPECT_TRUE(page->dialogOpen);
    EXPECT_EQ(toastOf(app()), L"Jumlah Kas Tunai Fisik wajib diisi: hitung uang di laci dulu.");
    EXPECT_EQ(page->history.size(), 3u);
    page->kasFisikInput.text = L"845.000";
    page->onMouseDown(app(), centre(page->submitRect));
    EXPECT_EQ(page->history.front().kasFisik, 845000);
    // The demo's system figures are not reset by the first close, so a count of 845.000 still
    // matches exactly.
    EXPECT_EQ(page->history.front().selisihKas, 0);
    openDialog();
    page->kasFisikInput.text = L"8a4b5000";
    page->onMouseDown(app(), centre(page->submitRect));
    EXPECT_TRUE(page->dialogOpen);
    EXPECT_TRUE(toastIsErrorOf(app()));
    // Two closes went through and two were refused: 2 demo rows + 2 = 4, and the hook ran just as
    // often.
    EXPECT_EQ(page->history.size(), 4u);
    EXPECT_EQ(summaries, 2);
}

TEST_F(ShiftPage, DemoOnDutyToggle) {
    // The demo starts with the cashier on duty, so the first click ends the duty and the second
    // begins it again.
    page->onMouseDown(app(), centre(page->dutyRect));
    EXPECT_FALSE(page->onDuty);
    EXPECT_TRUE(page->onDutyName.empty());
    EXPECT_EQ(toastOf(app()), L"Selesai jaga shift kasir.");
    page->onMouseDown(app(), centre(page->dutyRect));
    EXPECT_TRUE(page->onDuty);
    EXPECT_EQ(page->onDutyName, L"Kasir Demo");
    EXPECT_EQ(page->onDutySince, formatClockHHMM());
    EXPECT_EQ(toastOf(app()), L"Mulai jaga shift kasir.");
}

TEST_F(ShiftPage, RecapOfTheDemoFigures) {
    Settings::receiptFooter = L"Terima kasih!";
    const std::wstring printed = formatTodayLong() + L" " + formatClockHHMM();
    const std::vector<std::wstring> lines = linesOf(page->teksRekap(app()));
    // The recap is 32 characters wide. The title has 26 letters and spaces with three blanks on
    // either side, which makes up the full width.
    const std::wstring eq(32, L'='), dash(32, L'-');
    const std::vector<std::wstring> want = {
        eq,
        L"   REKAP SHIFT KASIR RILO POS   ",
        eq,
        L"Rental   : Kendara Game Center",
        L"Kasir    : Kasir Demo",
        L"Mulai    : 8 November 2026 \u2022 08:00",
        L"Dicetak  : " + printed,
        dash,
        L"Kas Tunai   : Rp 845.000",
        L"QRIS        : Rp 320.000",
        L"Transfer    : Rp 110.000",
        dash,
        L"TOTAL OMSET : Rp 1.275.000",
        L"Jumlah Trx  : 18 transaksi",
        eq,
        L"Terima kasih!",
    };
    EXPECT_EQ(lines, want);
    EXPECT_EQ(lines[1].size(), 32u);
    for (size_t i : {3, 4, 5, 6}) EXPECT_EQ(lines[i][9], L':') << i;
    for (size_t i : {8, 9, 10, 12, 13}) EXPECT_EQ(lines[i][12], L':') << i;

    // Fallbacks for what is empty.
    operatorOf(app()).rentalName.clear();
    page->namaKasir.clear();
    page->mulai.clear();
    const std::vector<std::wstring> bare = linesOf(page->teksRekap(app()));
    EXPECT_EQ(bare[3], L"Rental   : Rilo Billing");
    EXPECT_EQ(bare[4], L"Kasir    : Operator");
    EXPECT_EQ(bare[5], L"Mulai    : -");
}

TEST_F(ShiftPage, CsvOfTheDemoFigures) {
    // The running shift comes first, followed by the closed ones in list order. As nobody has
    // counted its drawer yet, its Kas Fisik column carries the system's cash and its difference is
    // 0. Apart from the id column, text is always quoted while numbers stand bare.
    EXPECT_EQ(page->teksCsv(),
              L"ID,Kasir,Mulai,Selesai,Total Omset,Kas Fisik,Selisih Kas,Jumlah Trx,Catatan\r\n"
              L" AKTIF,\"Kasir Demo\",\"8 November 2026 \u2022 08:00\",\"Sedang Berjalan\",1275000,845000,0,18,"
              L"\"Shift Aktif\"\r\n"
              L"1,\"Kasir Demo\",\"7 Nov 08:00\",\"7 Nov 20:00\",1420000,950000,0,22,\"Aman\"\r\n"
              L"2,\"Rani\",\"6 Nov 08:00\",\"6 Nov 20:00\",1180000,810000,-5000,17,\"\"\r\n");

    page->hasCurrentShift = false;
    // The stored -3 is written as 0 because adaSelisih is false. A quote inside the note is
    // doubled, and a note that begins with "=" gets an apostrophe in front, so a spreadsheet shows
    // it as text and does not run it as a formula.
    page->history = {{7, L"Budi", L"a", L"b", 10, 5, -3, false, 1, L"=1+1, \"ya\""}};
    EXPECT_EQ(page->teksCsv(), L"ID,Kasir,Mulai,Selesai,Total Omset,Kas Fisik,Selisih Kas,Jumlah Trx,Catatan\r\n"
                               L"7,\"Budi\",\"a\",\"b\",10,5,0,1,\"'=1+1, \"\"ya\"\"\"\r\n");
}

TEST_F(ShiftPage, LayoutFollowsTheWidthAndTheHistory) {
    const Rect c = app().contentRect();
    // Four cards fit in one row from a content width of 920; below that they stand in two rows,
    // and everything underneath moves down by another 118.
    const int columns = c.w >= 920 ? 4 : 2;
    frame();
    const float rows = columns == 4 ? 1 : 2;
    // The body begins 44 below the top of the content. With two rows of cards the button sits 44 +
    // 236 + 4 + 108 = 392 down, with one row 274.
    EXPECT_FLOAT_EQ(page->closeRect.y, c.y + 44 + rows * 118 + 4 + 108);
    EXPECT_FLOAT_EQ(page->dutyRect.x, page->closeRect.x + 202);

    // Fifteen closed shifts make a panel 768 high, and the body scrolls to its end less 16.
    page->history.assign(15, ShiftHistoryRow{1, L"Budi", L"a", L"b", 1, 1, 0, true, 1, L""});
    frame();
    const float Y2 = c.y + 44 + rows * 118 + 4 + 166;
    // Measured from the top of the body to the bottom of the panel, plus 16: two card rows give
    // 406 + 768 + 16 = 1190, one row gives 1072.
    EXPECT_FLOAT_EQ(page->contentHeight, Y2 + 768 - (c.y + 44) + 16);
    page->onWheel(app(), 100000);
    h->run(800, 16);
    // The huge wheel step is held at the last useful position: the content height less the visible
    // part of the body, which ends 12 above the window's lower edge.
    EXPECT_FLOAT_EQ(page->scrollTarget, page->contentHeight - (app().renderer.height() - (c.y + 44) - 12));
    h->saveFrame("shift_demo_scrolled.png");

    // A banner moves the body down so the cards do not cover it.
    page->scrollTarget = 0;
    // Both the target and the position on screen go back to 0, because the button's rectangle
    // moves with the scroll and would not match the plain sum below.
    page->scrollY = 0;
    page->errorText = L"Tidak dapat terhubung ke server.";
    frame();
    // 86 in place of 44: the banner pushes the body down by 42.
    EXPECT_FLOAT_EQ(page->closeRect.y, c.y + 86 + rows * 118 + 4 + 108);
}

} // namespace
