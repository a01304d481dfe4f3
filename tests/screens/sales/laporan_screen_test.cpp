// The report page in demo mode, opened through the shell: the sample report at once and
// nothing sent, the replies as the page reads them (by table), the CSV export read back by
// Python's csv module, the controls as drawn, and pictures of the page at two widths.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "foundation/format.h"
#include "foundation/json_value.h"
#include "foundation/settings.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "screens/sales/laporan_screen.h"
#include "screens/sales/sales_app_state.h"
#include "screens/sales/sales_registration.h"
#include "support/headless_app.h"
#include "support/ipp_peers.h"

namespace {

namespace vk = platform::vk;
using nlohmann::json;

// Takes the place of the system's save dialog and answers at once. The provider is installed by
// pointer, so the object has to live as long as a test exports through it.
struct SaveDialog : platform::FileDialogProvider {
    std::string path;
    bool cancel = false;
    int calls = 0;
    platform::FileDialogRequest last;
    platform::FileDialogOutcome show(const platform::FileDialogRequest& request, const std::function<void()>&,
                                     std::string& chosen) override {
        // Counted before the cancel check, so a cancelled dialog counts as a call too. On cancel
        // the chosen path is left untouched.
        ++calls;
        last = request;
        if (cancel) return platform::FileDialogOutcome::Cancelled;
        chosen = path;
        return platform::FileDialogOutcome::Chosen;
    }
};

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

// EXPECT is used because gtest's ASSERT macros return without a value and don't compile in a
// function that returns one. A malformed sample is reported with its text, so it isn't mistaken
// for a page that misread a good reply.
JsonValue parsed(const char* text) {
    bool ok = false;
    JsonValue v = JsonValue::parse(text, &ok);
    EXPECT_TRUE(ok) << text;
    return v;
}

class LaporanDemo : public ::testing::Test {
protected:
    void SetUp() override { open(1360, 860); }
    void TearDown() override {
        // Takes out the pointer to a test's local dialog, so the next test doesn't inherit it.
        platform::setFileDialogProvider(nullptr);
        clearScreenMakers();
    }

    // Can be called again within a test to get a new app and page at another size. Changes made to
    // the earlier page, such as rows added or a range set, do not carry over.
    void open(int width, int height) {
        HeadlessOptions o;
        o.width = width;
        o.height = height;
        o.demo = true;
        h = std::make_unique<HeadlessApp>(std::move(o));
        Settings::load();
        Settings::tourDone = true;
        setCurrencyLabelIdr(false);
        registerSalesSubsystem();
        app().navigate(ScreenLaporan, 0);
        // The app owns the page and this pointer only borrows it, so it holds while the page is
        // the current screen. Opening again sets it anew.
        page = dynamic_cast<LaporanScreen*>(app().currentScreen.get());
        ASSERT_NE(page, nullptr);
        h->run(1200, 16);  // past the page transition and the counters' run
    }

    App& app() { return h->app(); }

    std::unique_ptr<HeadlessApp> h;
    LaporanScreen* page = nullptr;
};

} // namespace

TEST_F(LaporanDemo, SampleReportAtOnceAndNothingSent) {
    // Checked after more than a second of frames, so a request started late in the opening would
    // have had its chance to show up here.
    EXPECT_FALSE(page->laporanRequest);
    EXPECT_FALSE(page->insightRequest);
    EXPECT_FALSE(page->loading);
    EXPECT_EQ(page->periodIndex, 1);
    EXPECT_EQ(page->omsetCounter.rounded(), 1275000);
    EXPECT_EQ(page->jumlahCounter.rounded(), 18);
    ASSERT_EQ(page->dailySeries.size(), 7u);
    EXPECT_EQ(page->busyHours.size(), 5u);
    // The sample's dates are fixed and do not follow the clock, which lets the tests below name
    // them outright.
    EXPECT_EQ(page->dateFilter.from.text, L"2026-11-01");
    EXPECT_EQ(page->dateFilter.to.text, L"2026-11-08");
    EXPECT_TRUE(page->topPackages.empty());
    EXPECT_EQ(page->forecastOmzet7d, 0);

    // A wrong range is named and changes nothing; a later valid one applies while the
    // banner (only emptied by an online load) stays.
    page->dateFilter.setRange(L"2026-13-01", L"2026-11-08");
    // Month 13 has the right shape but is no date, so the check looks at the values and not just
    // at the digits and dashes.
    page->terapkanTanggal(app());
    EXPECT_EQ(page->errorText, L"Format tanggal harus YYYY-MM-DD.");
    EXPECT_FALSE(page->customRange);
    page->dateFilter.setRange(L"2026-11-20", L"2026-11-02");
    page->terapkanTanggal(app());
    EXPECT_TRUE(page->customRange);
    EXPECT_EQ(page->dateFilter.from.text, L"2026-11-02") << "swapped into order";
    EXPECT_EQ(page->dateFilter.to.text, L"2026-11-20");
    EXPECT_EQ(page->errorText, L"Format tanggal harus YYYY-MM-DD.");
    EXPECT_FALSE(page->laporanRequest);
}

TEST_F(LaporanDemo, RepliesAsThePageReadsThem) {
    // Marker values, so that the insight checks further down can tell a field that was kept from
    // one that was overwritten.
    page->weekThisOmset = 11;
    page->totalMembers = 4;
    page->topMemberName = L"Lama";
    // Each field has a type or shape the page would not expect. Amounts take leading digits from
    // text, so "x9" gives 0, true gives 1 and 7.9 loses its fraction to give 7; the number given
    // for the end date is taken as its digits.
    page->readLaporan(parsed(R"({"omset":"125000abc","billing":"x9","fnb":true,"jumlah":7.9,
        "dari":"2026-11-01","sampai":20261108,
        "deret_harian":[{"tanggal":"2026-11-05","omset":5},{"tanggal":"Sen","omset":"6"},3,
                        {"tanggal":"2026-11-0","omset":1}],
        "metode":{"metode":"Tunai"},
        "kategori":[{"nama_kategori":"PlayStation","total":9,"jumlah":4}],
        "heatmap":[[10,"45",true,null,89.9],"x",[],[1,2,3]]})"));
    EXPECT_EQ(page->totals.omset, 125000) << "digits at the start of a text";
    EXPECT_EQ(page->totals.billing, 0);
    EXPECT_EQ(page->totals.fnb, 1);
    EXPECT_EQ(page->totals.jumlah, 7);
    EXPECT_EQ(page->periodTo, L"20261108");
    // The bare 3 becomes a row with an empty label and no amount instead of being dropped, so four
    // elements give four rows in the same order.
    ASSERT_EQ(page->dailySeries.size(), 4u);
    // A full ten-character date is cut down to its day. "Sen" and the nine-character "2026-11-0"
    // are not such dates and stay whole.
    const std::wstring labels[4] = {L"05", L"Sen", L"", L"2026-11-0"};
    const int64_t values[4] = {5, 6, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(page->dailySeries[i].label, labels[i]);
        EXPECT_EQ(page->dailySeries[i].amount, values[i]);
        EXPECT_EQ(page->dailySeries[i].count, 0);
    }
    EXPECT_TRUE(page->paymentMethods.empty()) << "not an array";
    ASSERT_EQ(page->unitCategories.size(), 1u);
    EXPECT_EQ(page->unitCategories[0].count, 0) << "counts of the report's rows are not read";
    ASSERT_EQ(page->heatmap.size(), 4u);
    // Cells follow the same lenient reading as the amounts: "45" gives 45, true 1, null 0, and
    // 89.9 is cut to 89, not rounded to 90.
    EXPECT_EQ(page->heatmap[0], (std::vector<int32_t>{10, 45, 1, 0, 89}));
    // Rows keep their own length and are not padded, so code that draws the heatmap cannot count
    // on a fixed number of columns.
    EXPECT_TRUE(page->heatmap[1].empty());
    EXPECT_EQ(page->heatmap[3].size(), 3u);

    // Insight without the week, retention or best member keeps them; the forecast goes to 0.
    page->forecastOmzet7d = 99;
    // An array, a null and a number stand where objects are expected, and each is treated as if
    // the key were absent.
    page->readInsight(parsed(R"({"jam_sibuk":[{"jam":7,"jumlah":2,"omset":10},{"jam":8,"jumlah":0},
        {"jam":9,"jumlah":"abc"},{"jam":"21","jumlah":"3","omset":"30"},5],
        "tv_teratas":[{"nama":"PS 1","omset":100,"jumlah":4},"PS 2"],
        "retensi":[1,2],"member_teratas":null,"banding_minggu":7})"));
    EXPECT_EQ(page->weekThisOmset, 11);
    EXPECT_EQ(page->totalMembers, 4);
    EXPECT_EQ(page->topMemberName, L"Lama");
    EXPECT_EQ(page->forecastOmzet7d, 0);
    // Of the five hours two remain: a count of 0, a count of "abc" (read as 0) and the bare 5 are
    // dropped. The hour is padded to two digits, so 7 becomes "07:00", and the text "21" works
    // like a number.
    ASSERT_EQ(page->busyHours.size(), 2u);
    EXPECT_EQ(page->busyHours[0].label, L"07:00");
    EXPECT_EQ(page->busyHours[1].label, L"21:00");
    EXPECT_EQ(page->busyHours[1].count, 3);
    ASSERT_EQ(page->topUnits.size(), 2u);
    EXPECT_EQ(page->topUnits[1].label, L"") << "a non-object still gives a row";
    EXPECT_TRUE(page->topPackages.empty());

    // Here the objects are present, so they replace what was kept before, even with an empty name
    // or missing figures.
    page->readInsight(parsed(R"({"banding_minggu":{"ini":{"omset":4335000,"transaksi":69},"lalu":{}},
        "retensi":{"total_member":4294967299,"member_repeat":-1},
        "member_teratas":{"nama":"","jumlah":5},"prediksi_omzet_7d":700})"));
    EXPECT_EQ(page->weekThisOmset, 4335000);
    EXPECT_EQ(page->weekThisTransactions, 69);
    // The empty object for last week counts as present and its missing total as 0.
    EXPECT_EQ(page->weekLastOmset, 0);
    // 4294967299 is 2^32 + 3, so 3 is what remains.
    EXPECT_EQ(page->totalMembers, 3) << "the low 32 bits";
    EXPECT_EQ(page->repeatMembers, -1);
    EXPECT_EQ(page->topMemberName, L"");
    EXPECT_EQ(page->topMemberCount, 5);
    EXPECT_EQ(page->forecastOmzet7d, 700);
    // A reply without busy hours empties the list, unlike the week, the retention and the best
    // member, which stay when absent.
    EXPECT_TRUE(page->busyHours.empty());
    // Whatever the service names things, a frame lays out a line of text, not a megabyte.
    page->dailySeries.push_back({std::wstring(1 << 20, L'x') + L"\n=1+1", 10, 0});
    page->topUnits.push_back({std::wstring(1 << 20, L'y'), 10, 1});
    page->topMemberName = std::wstring(1 << 20, L'z');
    h->run(100, 16);  // drawn with all of it without trouble
    EXPECT_TRUE(h->saveFrame("laporan_odd_reply.png"));
}

TEST_F(LaporanDemo, CsvBySectionsReadsBackCellForCell) {
    // Names that come from data are quoted while the fixed labels are not, and a dash fills the
    // last column where there is no count, so every line has four cells. Lines end in CR LF.
    const std::wstring golden =
        L"Bagian,Label / Hari / Unit,Nominal (Rp/IDR),Jumlah Sesi / Trx\r\n"
        L"Ringkasan,Total Omset Bersih,1275000,18\r\n"
        L"Ringkasan,Pendapatan Billing TV,845000,-\r\n"
        L"Ringkasan,Penjualan F&B POS,210000,-\r\n"
        L"Tren Harian,\"Sen\",350000,5\r\nTren Harian,\"Sel\",420000,7\r\nTren Harian,\"Rab\",180000,4\r\n"
        L"Tren Harian,\"Kam\",510000,9\r\nTren Harian,\"Jum\",620000,11\r\nTren Harian,\"Sab\",980000,15\r\n"
        L"Tren Harian,\"Min\",1275000,18\r\n"
        L"Metode Pembayaran,\"Tunai\",845000,12\r\nMetode Pembayaran,\"QRIS\",320000,4\r\n"
        L"Metode Pembayaran,\"Transfer\",110000,2\r\n"
        L"Kategori Unit,\"PlayStation\",1100000,15\r\nKategori Unit,\"Simulator\",175000,3\r\n"
        L"Unit TV Teratas,\"TV 01 (PS5)\",920000,24\r\nUnit TV Teratas,\"TV 03 (PS5)\",780000,20\r\n"
        L"Unit TV Teratas,\"TV 02 (PS4)\",540000,18\r\n"
        L"Jam Sibuk,\"14:00\",210000,8\r\nJam Sibuk,\"16:00\",340000,12\r\nJam Sibuk,\"19:00\",520000,19\r\n"
        L"Jam Sibuk,\"20:00\",610000,22\r\nJam Sibuk,\"21:00\",480000,17\r\n";
    EXPECT_EQ(page->teksCsv(), golden);

    // Hostile and awkward names, a negative amount, and a reply that just came in: the
    // export writes the reply's figures while the cards are still counting towards them.
    page->topUnits.push_back({L"TV 32\" Lantai 2, Pojok", 5000, 1});
    page->unitCategories.push_back({L"=HYPERLINK(\"http://contoh.invalid\")", -2500, 0});
    page->paymentMethods.push_back({L"@Kartu\tDebit", 0, 0});
    // A report without lists empties the report's own ones, so the two rows just added to
    // categories and payment methods go, along with the daily series. The units belong to the
    // insight and stay.
    page->readLaporan(parsed(R"({"omset":2000000,"billing":1500000,"fnb":500000,"jumlah":40})"));
    page->update(app(), 0.1f);
    // Guards the next check: if the counter had already arrived, the export could be reading the
    // counter and still pass.
    ASSERT_NE(page->omsetCounter.rounded(), 2000000) << "still counting";
    EXPECT_NE(page->teksCsv().find(L"Ringkasan,Total Omset Bersih,2000000,40\r\n"), std::wstring::npos);

    testpeers::ScratchDir dir("rilo-laporan-csv");
    SaveDialog dialog;
    // The same path serves every export here, so the second one replaces the first file.
    dialog.path = dir.file("laporan.csv");
    platform::setFileDialogProvider(&dialog);
    page->eksporCsv(app());
    ASSERT_EQ(dialog.calls, 1);
    EXPECT_EQ(dialog.last.defaultName, "Rilo_Laporan_Keuangan_Insight.csv");
    EXPECT_EQ(toastOf(app()), L"Laporan Keuangan & Insight berhasil diekspor ke CSV / Excel!");
    EXPECT_FALSE(toastIsErrorOf(app()));
    const std::string bytes = testpeers::readWholeFile(dialog.path);
    // The UTF-8 byte order mark. The script opens the file as utf-8-sig, which removes it;
    // otherwise it would stick to the first header cell.
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");

    // Starts as a failure, so a run that never reports an exit code does not pass for a success.
    int exitCode = -1;
    // Reading the file with an independent parser tests the quoting itself, not just a match with
    // expected text. Opening with newline='' leaves the line ends to the csv module, and the path
    // goes in as an argument so it needs no escaping in the script.
    const std::string out = testpeers::runAndCapture(
        {"python3", "-c",
         "import csv, json, sys\n"
         "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
         "    print(json.dumps(list(csv.reader(f))))\n",
         dialog.path},
        &exitCode);
    ASSERT_EQ(exitCode, 0) << out;
    // With exceptions off, text that isn't JSON gives a discarded value, which is no array, so the
    // next check fails and prints the output.
    const json table = json::parse(out, nullptr, false);
    ASSERT_TRUE(table.is_array()) << out;
    // The reply had no lists of its own: only the insight lists (units, hours) remain.
    ASSERT_EQ(table.size(), 1u + 3 + 4 + 5);
    // A comma or quote in a name that was not escaped would split or join cells, and the count
    // would no longer be four.
    for (const json& record : table) EXPECT_EQ(record.size(), 4u) << record.dump();
    EXPECT_EQ(table[1], json({"Ringkasan", "Total Omset Bersih", "2000000", "40"}));
    EXPECT_EQ(table[2], json({"Ringkasan", "Pendapatan Billing TV", "1500000", "-"}));

    // The report's lists came from the reply; put the hostile rows back and read them again.
    page->topUnits.push_back({L"TV 32\" Lantai 2, Pojok", 5000, 1});
    page->unitCategories.push_back({L"=HYPERLINK(\"http://contoh.invalid\")", -2500, 0});
    page->paymentMethods.push_back({L"@Kartu\tDebit", 0, 0});
    page->eksporCsv(app());
    const std::string again = testpeers::runAndCapture(
        {"python3", "-c",
         "import csv, json, sys\n"
         "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
         "    print(json.dumps(list(csv.reader(f))))\n",
         dialog.path},
        &exitCode);
    const json rows = json::parse(again, nullptr, false);
    ASSERT_TRUE(rows.is_array()) << again;
    // Returns the first record of a section, which is enough here since categories and payment
    // methods now hold one row each. A missing section gives null, so the comparison fails with
    // the expected row shown.
    auto find = [&](const std::string& section) {
        for (const json& record : rows)
            if (record[0] == section) return record;
        return json();
    };
    // A name starting with "@" or "=" gets an apostrophe in front, so a spreadsheet takes it as
    // text and not as a formula. The amount -2500 also starts with a sign but is a number and
    // stays as it is.
    EXPECT_EQ(find("Metode Pembayaran"), json({"Metode Pembayaran", "'@Kartu\tDebit", "0", "0"}));
    EXPECT_EQ(find("Kategori Unit"),
              json({"Kategori Unit", "'=HYPERLINK(\"http://contoh.invalid\")", "-2500", "0"}));
    // The five busy hours come last, so the sixth record from the end is the last unit. Its inch
    // mark and comma come back unchanged.
    EXPECT_EQ(rows[rows.size() - 6], json({"Unit TV Teratas", "TV 32\" Lantai 2, Pojok", "5000", "1"}));

    // A cancelled dialog says nothing; an empty report still has its summary.
    clearToast(app());
    dialog.cancel = true;
    page->eksporCsv(app());
    // Two exports that wrote a file plus the cancelled one.
    EXPECT_EQ(dialog.calls, 3);
    EXPECT_EQ(toastOf(app()), L"");
    // A page that was never opened through the app has neither samples nor a reply, so only the
    // header and three summary lines are left.
    LaporanScreen empty;
    EXPECT_EQ(empty.teksCsv(), L"Bagian,Label / Hari / Unit,Nominal (Rp/IDR),Jumlah Sesi / Trx\r\n"
                               L"Ringkasan,Total Omset Bersih,0,0\r\nRingkasan,Pendapatan Billing TV,0,-\r\n"
                               L"Ringkasan,Penjualan F&B POS,0,-\r\n");
}

TEST_F(LaporanDemo, ControlsAsDrawnAndTheKeysTheDateFieldsHold) {
    EXPECT_TRUE(h->saveFrame("laporan_demo_1360.png"));
    EXPECT_GT(h->nonUniformFraction(), 0.05);
    ASSERT_EQ(page->tabRects.size(), 3u);
    EXPECT_EQ(page->layout.kpiColumns, 4);

    // Tabs through the shell: another tab selects it; the selected one does nothing.
    app().onMouseDown(centre(page->tabRects[2]));
    EXPECT_EQ(page->periodIndex, 2);
    // A second click on the same tab must not switch it off or move on to another.
    app().onMouseDown(centre(page->tabRects[2]));
    EXPECT_EQ(page->periodIndex, 2);
    // With a custom range in force, a tab ends it.
    page->dateFilter.setRange(L"2026-11-02", L"2026-11-04");
    page->terapkanTanggal(app());
    ASSERT_TRUE(page->customRange);
    app().onMouseDown(centre(page->tabRects[0]));
    EXPECT_EQ(page->periodIndex, 0);
    EXPECT_FALSE(page->customRange);

    // A focused date field takes digits and "-" up to 10 and holds the page keys.
    h->frameAfter(16);
    app().onMouseDown(centre(page->dateFilter.fromRect));
    ASSERT_TRUE(page->capturesKeyboard());
    // The caret is kept apart from the text, so both are reset for typing to start at the
    // beginning of an empty field.
    page->dateFilter.from.text.clear();
    page->dateFilter.from.caret = 0;
    // The "a" and the "x" are refused for what they are, and the final 9 because "2026-11-05"
    // already fills the ten places.
    for (wchar_t ch : std::wstring(L"2026-1a1-05x9")) app().onChar(ch);
    EXPECT_EQ(page->dateFilter.from.text, L"2026-11-05");
    app().onKeyDown(vk::F1 + 1, false, false);
    EXPECT_EQ(app().currentScreen.get(), page) << "F2 stays with the field";
    // Return applies the range, like a call to terapkanTanggal.
    app().onKeyDown(vk::Return, false, false);
    EXPECT_TRUE(page->customRange);
    EXPECT_EQ(page->dateFilter.from.text, L"2026-11-05");
    EXPECT_EQ(page->dateFilter.to.text, L"2026-11-08") << "the sample period the tab brought back";
    app().onMouseDown(Vec2(page->layout.trend.centerX(), page->layout.trend.centerY()));
    EXPECT_FALSE(page->capturesKeyboard()) << "a click elsewhere drops the focus";

    // The wheel is pulled back at both ends by the next frame.
    page->onWheel(app(), 100000);
    h->frameAfter(16);
    EXPECT_GT(page->layout.maxScroll, 0);
    // The limit is applied when a frame is laid out, not by the wheel call, which is why a frame
    // comes before the comparison.
    EXPECT_FLOAT_EQ(page->scrollTarget, page->layout.maxScroll);
    // The page is at the bottom now, so the full scroll length is added to be sure of passing the
    // top.
    page->onWheel(app(), -100000 - page->layout.maxScroll);
    h->frameAfter(16);
    EXPECT_FLOAT_EQ(page->scrollTarget, 0);
    // The scroll position follows its target over several frames; the chart has to be back in
    // place before the mouse is aimed at a bar.
    h->run(1000, 16);

    // Hovering a bar shows its tooltip; a narrow window stacks the cards two by two.
    app().onMouseMove(Vec2(page->layout.trend.x + 76 + 10, page->layout.trend.bottom() - 60));
    h->run(400, 16);
    EXPECT_TRUE(h->saveFrame("laporan_demo_1360_hover.png"));

    open(1000, 720);
    EXPECT_EQ(page->layout.kpiColumns, 2);
    page->onWheel(app(), 700);
    h->run(800, 16);
    EXPECT_TRUE(h->saveFrame("laporan_demo_1000_scrolled.png"));

    // A long range: every one of 90 days keeps a visible bar.
    for (int i = 0; i < 83; ++i) page->dailySeries.push_back({std::to_wstring(i % 31 + 1), 100000 + 7000 * i, 0});
    // Undoes the earlier scroll, so that the chart is in the picture.
    page->onWheel(app(), -10000);
    h->run(1000, 16);
    EXPECT_TRUE(h->saveFrame("laporan_demo_1000_90days.png"));
}
