// The daily summary without a network: the composed text (demo golden, the optional lines at
// their boundaries), the share link's encoding, and the panel's buttons in a demo session
// (copy with its marks, a clipboard that refuses, the WhatsApp link handed to the desktop
// opener, closing). The panel is drawn for real and saved as a picture.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "assistant/daily_summary.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "foundation/share_link.h"
#include "foundation/utf.h"
#include "platform/input.h"
#include "platform/open_url.h"
#include "platform/program_file.h"
#include "support/headless_app.h"

namespace {

// Covers the daily summary from its figures to the drawn panel. The plain tests pass fixed figures
// and a small context to composeDailySummary and compare the text, then check the reading of the
// dashboard reply, the link encoding and the typewriter count separately. The DemoSummary tests
// open the panel in a headless app, let frames run, and press at the centres of the rectangles the
// panel holds, so input takes the same way in as real presses. The currency label, the clipboard
// writer and the opener outlive a single test, so whoever changes them puts them back.
Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

// Leaves units and the low stock count at their defaults, for which the golden text has no
// optional lines; the optional-line cases fill them in on their own copy.
DailySummaryContext shopContext() {
    DailySummaryContext c;
    c.shopName = L"Rilo Game Center";
    c.operatorName = L"Pak Rilo";
    c.dateText = L"Kamis, 17 Desember 2026";
    c.badges.bookingPending = 2;
    c.badges.newFnbOrders = 3;
    return c;
}

// With openBilling set, secondsLeft is not treated as time running out: a case below gives such a
// unit 300 s and expects no warning.
TvUnitSummary unit(const wchar_t* status, int64_t secondsLeft, bool openBilling = false) {
    TvUnitSummary u;
    u.status = status;
    u.secondsLeft = secondsLeft;
    u.openBilling = openBilling;
    return u;
}

TEST(DailySummaryText, DemoFiguresGolden) {
    // Set explicitly because the label is shared state, and the golden text is written with Rp.
    setCurrencyLabelIdr(false);
    const std::wstring text = composeDailySummary(demoDailySummaryFigures(), shopContext());
    // Compared whole, so order, blank lines and marks are all fixed. The parts add up to the
    // total: 845.000 + 210.000 + 220.000 = 1.275.000. The system name is asked for at run time,
    // which lets the same expectation hold on each platform.
    EXPECT_EQ(text,
              L"*Ringkasan Rilo Game Center*\n"
              L"Kamis, 17 Desember 2026\n"
              L"\n"
              L"Omzet hari ini: *Rp 1.275.000*\n"
              L"  - Billing TV: Rp 845.000\n"
              L"  - F&B: Rp 210.000\n"
              L"  - Booking/GameKoper: Rp 220.000\n"
              L"\n"
              L"Unit aktif sekarang: 4 dari 6\n"
              L"Transaksi terbaru: 32\n"
              L"Booking menunggu: 2  |  Pesanan F&B baru: 3\n"
              L"\n"
              L"Operator: Pak Rilo\n"
              L"_Dibuat otomatis oleh Rilo AI - Rilo Billing " + toWide(platform::systemName()) + L"_");
    // The currency setting reaches every amount; no name falls back to the defaults.
    setCurrencyLabelIdr(true);
    // A copy with both names emptied: the title then says Rental and the operator line shows a
    // dash.
    DailySummaryContext unnamed = shopContext();
    unnamed.shopName.clear();
    unnamed.operatorName.clear();
    const std::wstring idr = composeDailySummary(demoDailySummaryFigures(), unnamed);
    // Put back before the checks, since they need only the finished string and later tests expect
    // Rp.
    setCurrencyLabelIdr(false);
    // rfind with position 0 can match only at the start, so this is a prefix test and not a search
    // through the text.
    EXPECT_EQ(idr.rfind(L"*Ringkasan Rental*\n", 0), 0u);
    EXPECT_NE(idr.find(L"Omzet hari ini: *IDR 1.275.000*\n  - Billing TV: IDR 845.000\n"), std::wstring::npos);
    EXPECT_NE(idr.find(L"\nOperator: -\n"), std::wstring::npos);
}

TEST(DailySummaryText, OptionalLinesComeAndGoAtTheirBoundaries) {
    struct Case {
        const char* name;
        int32_t transactions;
        int32_t lowStock;
        std::vector<TvUnitSummary> units;
        // Fragments to find or to miss. Those in present carry a line break on both sides, so a
        // match proves the complete line, including its number.
        std::vector<std::wstring> present, absent;
    };
    // The warning counts active units without open billing that have 1 to 600 s left. In the last
    // case 1 and 600 count and 601 does not, which gives 2; paused and available units with 300 s
    // stay out.
    const Case cases[] = {
        {"all zero", 0, 0, {}, {}, {L"Transaksi terbaru", L"Stok F&B menipis", L"Unit hampir habis"}},
        {"one of each", 1, 1, {unit(L"active", 600)},
         {L"\nTransaksi terbaru: 1\n", L"\nStok F&B menipis: 1 menu\n", L"\nUnit hampir habis (<10 menit): 1\n"}, {}},
        {"601 s, time up, open billing, paused", 0, 0,
         {unit(L"active", 601), unit(L"active", 0), unit(L"active", -5), unit(L"active", 300, true),
          unit(L"paused", 300), unit(L"available", 300)},
         {}, {L"Unit hampir habis"}},
        {"1 s and 600 s both count", 0, 0, {unit(L"active", 1), unit(L"active", 600), unit(L"active", 601)},
         {L"\nUnit hampir habis (<10 menit): 2\n"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both inputs are built anew for each case, so a value set by one case cannot leak into
        // the next.
        DailySummaryFigures f = demoDailySummaryFigures();
        f.transactions = c.transactions;
        DailySummaryContext ctx = shopContext();
        ctx.badges.lowStockItems = c.lowStock;
        ctx.units = c.units;
        const std::wstring text = composeDailySummary(f, ctx);
        for (const std::wstring& s : c.present) EXPECT_NE(text.find(s), std::wstring::npos) << toUtf8(s);
        for (const std::wstring& s : c.absent) EXPECT_EQ(text.find(s), std::wstring::npos) << toUtf8(s);
        // Left-out lines leave no gap: the counters follow the unit line directly.
        if (c.transactions == 0)
            EXPECT_NE(text.find(L"dari 6\nBooking menunggu: 2"), std::wstring::npos);
        // The text ends on its last line without a break and uses plain line feeds throughout,
        // whichever optional lines are present.
        EXPECT_NE(text.back(), L'\n');
        EXPECT_EQ(text.find(L'\r'), std::wstring::npos);
    }
}

TEST(DailySummaryText, FiguresOfTheDashboardReply) {
    // The total arrives as a quoted string and the other amounts as numbers; both forms have to
    // give the same kind of integer.
    const JsonValue data = JsonValue::parse(
        R"({"total_omset_hari_ini":"150000","total_billing_hari_ini":100000,"total_fnb_hari_ini":50000,)"
        R"("unit_billing_aktif":3,"unit_billing_total":8,"transaksi_terbaru":[{},{}]})");
    const DailySummaryFigures f = dailySummaryFiguresFromJson(data);
    EXPECT_EQ(f.omzet, 150000);
    EXPECT_EQ(f.billing, 100000);
    EXPECT_EQ(f.fnb, 50000);
    EXPECT_EQ(f.booking, 0) << "missing reads 0";
    EXPECT_EQ(f.unitsActive, 3);
    EXPECT_EQ(f.unitsTotal, 8);
    // The count is the length of the array: two empty objects give 2, whatever they contain.
    EXPECT_EQ(f.transactions, 2);
    EXPECT_EQ(dailySummaryFiguresFromJson(JsonValue::parse(R"({"transaksi_terbaru":{"a":1}})")).transactions, 0)
        << "not an array";
}

TEST(DailySummaryText, ShareLinkEncoding) {
    // Each UTF-8 byte outside the unreserved letters, digits and -._~ becomes its own %XX. U+00E9
    // is two bytes, so it gives %C3%A9, and the emoji needs four, also where wchar_t has 16 bits
    // and holds it as a surrogate pair.
    const struct {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L" ", L"%20"},          {L"\n", L"%0A"},       {L"*", L"%2A"},        {L"&", L"%26"},
        {L"|", L"%7C"},          {L"_", L"_"},          {L"aZ09-._~", L"aZ09-._~"},
        {L"\u00e9", L"%C3%A9"},  {L"\u2022", L"%E2%80%A2"}, {L"\U0001F3AE", L"%F0%9F%8E%AE"},
        {L"*Rp 1.000*\nOK", L"%2ARp%201.000%2A%0AOK"},
    };
    for (const auto& c : cases) EXPECT_EQ(urlEncodeUtf8(c.in), c.out) << toUtf8(c.in);
    EXPECT_EQ(whatsAppShareUrl(L"a b"), "https://wa.me/?text=" + toUtf8(urlEncodeUtf8(L"a b")));
}

TEST(DailySummaryText, TypewriterTimes) {
    // 260 a second: 150 characters are out at about 0.58 s; the tour's 90 show none at first.
    EXPECT_EQ(typewriterCount(150, 0.57f, 260), 148u);
    // 0.57 * 260 = 148.2 is cut down to 148, while 0.58 * 260 = 150.8 stops at the length of the
    // text, as does any later time.
    EXPECT_EQ(typewriterCount(150, 0.58f, 260), 150u);
    EXPECT_EQ(typewriterCount(150, 30.0f, 260), 150u);
    EXPECT_EQ(typewriterCount(90, 0.0f, 90), 0u);
    EXPECT_EQ(typewriterCount(90, 0.5f, 90), 45u);
}

// A demo session on the dashboard with the panel open and drawn.
class DemoSummary : public ::testing::Test {
protected:
    void SetUp() override {
        setCurrencyLabelIdr(false);
        h.run(700, 50);
        summary().open(h.app());
        h.run(2000, 50);  // in, and the typewriter done
    }
    // Runs after a failed assertion too. The copy test's writer captures a local string by
    // reference, so it must not stay installed once that test has returned.
    void TearDown() override {
        setSummaryClipboardWriterForTests(nullptr);
        platform::setOpenerForTests("");
    }
    DailySummary& summary() { return h.assistant().summary; }

    HeadlessApp h{{.demo = true}};
};

TEST_F(DemoSummary, OpensFilledWithoutARequestAndIsDrawn) {
    App& app = h.app();
    ASSERT_TRUE(summary().isOpen);
    EXPECT_FALSE(summary().loading);
    EXPECT_FALSE(summary().request);
    // Rebuilds the context from the live session, so the check also proves that open() took names,
    // badges and units from there.
    DailySummaryContext c;
    c.shopName = app.session.operatorInfo.rentalName;
    c.operatorName = app.session.operatorInfo.displayName;
    c.dateText = formatTodayLong();
    c.badges = app.session.badges;
    c.units = app.tvUnitSummaries();
    EXPECT_EQ(summary().text, composeDailySummary(demoDailySummaryFigures(), c));
    // The panel is centred, 560 wide, its buttons on its bottom edge.
    EXPECT_FLOAT_EQ(summary().panelRect.w, 560);
    // The headless window is 1360 wide, which puts the left edge at 400.
    EXPECT_FLOAT_EQ(summary().panelRect.x, (1360 - 560) / 2.0f);
    EXPECT_FLOAT_EQ(summary().shareRect.bottom(), summary().panelRect.bottom() - 18);
    EXPECT_TRUE(h.saveFrame("daily_summary_demo.png"));
    EXPECT_TRUE(app.assistant().coversWindow());
}

TEST_F(DemoSummary, CopyKeepsTheMarksAndARefusingClipboardIsSaid) {
    App& app = h.app();
    std::string copied;
    setSummaryClipboardWriterForTests([&](const std::string& s) {
        copied = s;
        return true;
    });
    // Zeroed first, so that the 1.0 checked below can only come from the copy.
    h.assistant().widget.reaction = 0;
    app.onMouseDown(centre(summary().copyRect));
    EXPECT_EQ(copied, toUtf8(summary().text));
    EXPECT_NE(copied.find("*Ringkasan "), std::string::npos);
    EXPECT_NE(copied.find("_Dibuat otomatis"), std::string::npos);
    EXPECT_EQ(app.toasts.text, L"Ringkasan disalin. Tinggal tempel di WhatsApp/grup.");
    EXPECT_FALSE(app.toasts.isError);
    EXPECT_FLOAT_EQ(h.assistant().widget.reaction, 1.0f);

    // The writer's return value is what decides between the two toasts; after a refusal the panel
    // stays open so the user can try again.
    setSummaryClipboardWriterForTests([](const std::string&) { return false; });
    app.onMouseDown(centre(summary().copyRect));
    EXPECT_EQ(app.toasts.text, L"Gagal menyalin ke clipboard.");
    EXPECT_TRUE(app.toasts.isError);
    EXPECT_TRUE(summary().isOpen);
}

TEST_F(DemoSummary, ShareHandsTheEncodedLinkToTheDesktopOpener) {
    App& app = h.app();
    const std::string dir = h.home().root() + "/opener";
    std::filesystem::create_directories(dir);
    const std::string record = dir + "/record.txt", opener = dir + "/opener";
    // The script writes each argument on its own line, so the first line of the record is the
    // link. The stream is a temporary and is closed at the end of this statement; a script still
    // open for writing could fail to start.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << record << "'\n";
    // A file made by ofstream has no execute permission, so the opener could not be run without
    // this.
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
    platform::setOpenerForTests(opener);
    app.onMouseDown(centre(summary().shareRect));
    EXPECT_EQ(app.toasts.text, L"Membuka WhatsApp. Pilih kontak owner lalu tekan Kirim.");
    EXPECT_TRUE(summary().isOpen);
    std::string line;
    // The opener is a process of its own and may finish later than the press. This polls for up to
    // 1500 * 20 ms = 30 s; while the record is missing, getline leaves the line empty and the loop
    // goes on.
    for (int i = 0; i < 1500 && line.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(record);
        std::getline(in, line);
    }
    EXPECT_EQ(line, "https://wa.me/?text=" + toUtf8(urlEncodeUtf8(summary().text)));
    EXPECT_EQ(line.find_first_of(" \n*|&"), std::string::npos);
}

TEST_F(DemoSummary, ClosesByItsButtonAPressOutsideOrEscButNotInside) {
    App& app = h.app();
    // Kept by value, because the later presses need the panel's place after it has been closed and
    // reopened without a new frame.
    const Rect panel = summary().panelRect;
    app.onMouseDown(Vec2(panel.x + 30, panel.y + 120));  // on the text
    EXPECT_TRUE(summary().isOpen);
    EXPECT_STREQ(app.lastInputLayer, "summary");
    app.onMouseDown(centre(summary().closeRect));
    EXPECT_FALSE(summary().isOpen);

    summary().open(app);
    app.onMouseDown(Vec2(panel.x - 10, panel.y - 10));
    EXPECT_FALSE(summary().isOpen);
    EXPECT_STREQ(app.lastInputLayer, "summary") << "the press outside went no further";

    summary().open(app);
    const int page = app.currentScreenId;
    // F1 + 1 is F2, a key that would otherwise change the page.
    app.onKeyDown(platform::vk::F1 + 1, false, false);
    EXPECT_EQ(app.currentScreenId, page) << "page keys are off while it is open";
    app.onKeyDown(platform::vk::Escape, false, false);
    EXPECT_FALSE(summary().isOpen);
}

TEST_F(DemoSummary, SignOutClosesIt) {
    // The panel shows the figures of the signed-in session, so it must not outlive it.
    h.app().logout();
    EXPECT_FALSE(summary().isOpen);
}

} // namespace
