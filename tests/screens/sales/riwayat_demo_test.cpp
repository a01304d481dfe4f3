// The history page in demo mode, opened through the shell: sample rows at once and nothing
// sent, the two-click corrections on the local rows, the delete right, the date check, the
// CSV export read back by Python's csv module, and the page as drawn — its hit areas, the
// receipt view and the keys it holds.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "screens/sales/riwayat_screen.h"
#include "screens/sales/sales_app_state.h"
#include "screens/sales/sales_registration.h"
#include "support/headless_app.h"
#include "support/ipp_peers.h"

namespace {

namespace vk = platform::vk;
using nlohmann::json;

// The save dialog answers with one path, or is cancelled.
struct SaveDialog : platform::FileDialogProvider {
    std::string path;
    bool cancel = false;
    int calls = 0;
    platform::FileDialogRequest last;
    platform::FileDialogOutcome show(const platform::FileDialogRequest& request, const std::function<void()>&,
                                     std::string& chosen) override {
        ++calls;
        last = request;
        if (cancel) return platform::FileDialogOutcome::Cancelled;
        chosen = path;
        return platform::FileDialogOutcome::Chosen;
    }
};

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

class RiwayatDemo : public ::testing::Test {
protected:
    void SetUp() override { open(1360, 860); }
    void TearDown() override {
        platform::setFileDialogProvider(nullptr);
        clearScreenMakers();
    }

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
        app().navigate(ScreenRiwayat, 0);
        page = dynamic_cast<RiwayatScreen*>(app().currentScreen.get());
        ASSERT_NE(page, nullptr);
        h->run(800, 16);  // past the page transition
    }

    App& app() { return h->app(); }
    void frame() { h->frameAfter(16); }

    void expectNothingSent() {
        EXPECT_FALSE(page->listRequest);
        EXPECT_FALSE(page->receiptRequest);
        EXPECT_FALSE(page->actionRequest);
        EXPECT_FALSE(page->loading);
    }

    const RiwayatItem* row(int64_t id) {
        for (const RiwayatItem& r : page->rows)
            if (r.id == id) return &r;
        return nullptr;
    }

    // The drawn hit area of a row button, or nullptr.
    const RowActionHit* hitOf(int64_t id, int32_t kind) {
        for (const RowActionHit& hit : page->rowActions)
            if (hit.id == id && hit.kind == kind) return &hit;
        return nullptr;
    }

    std::unique_ptr<HeadlessApp> h;
    RiwayatScreen* page = nullptr;
};

} // namespace

TEST_F(RiwayatDemo, SampleRowsAtOnceAndTheVisitsChangesSurviveAReload) {
    expectNothingSent();
    ASSERT_EQ(page->rows.size(), 8u);
    EXPECT_EQ(page->total, 8);
    EXPECT_EQ(page->rows[0].id, 101);
    EXPECT_EQ(page->rows[7].unitOrCustomer, L"Mie Instan Goreng + Kopi");
    EXPECT_FALSE(page->adaHalamanBerikutnya());

    page->voidTransaksi(app(), 104, L"sewa");
    page->voidTransaksi(app(), 104, L"sewa");
    ASSERT_EQ(row(104)->status, L"void");
    EXPECT_EQ(toastOf(app()), L"Transaksi #104 dibatalkan (Void).");
    page->hapusRiwayat(app(), 108, L"fnb");
    page->hapusRiwayat(app(), 108, L"fnb");
    EXPECT_EQ(row(108), nullptr);
    EXPECT_EQ(page->total, 7);
    EXPECT_EQ(toastOf(app()), L"Riwayat transaksi dihapus.");

    page->muatRiwayat(app());
    page->onEnter(app());
    EXPECT_EQ(page->rows.size(), 7u);
    EXPECT_EQ(row(104)->status, L"void");
    expectNothingSent();

    // Drawn again: the voided row no longer offers Void; its receipt and Hapus still work.
    frame();
    EXPECT_EQ(hitOf(104, RowActionVoid), nullptr);
    EXPECT_NE(hitOf(104, RowActionStruk), nullptr);
    EXPECT_NE(hitOf(104, RowActionHapus), nullptr);
}

TEST_F(RiwayatDemo, SecondClickWithinFourSecondsOnTheSameButtonAndRow) {
    struct Step {
        char action;  // 'v' void, 'h' delete, 'w' wait
        int64_t id;
        const wchar_t* jenis;
        int waitMs = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int64_t> voided;   // rows whose status became "void"
        std::vector<int64_t> deleted;  // rows gone
        int64_t armedVoid, armedDelete;
        const wchar_t* lastToast;
    };
    const wchar_t* armVoid = L"Klik Void sekali lagi untuk membatalkan transaksi ini.";
    const wchar_t* armDelete = L"Klik Hapus sekali lagi untuk menghapus permanen.";
    const Case cases[] = {
        {"twice on one row", {{'v', 101, L"sewa"}, {'w', 0, L"", 3800}, {'v', 101, L"sewa"}}, {101}, {}, 0, 0,
         L"Transaksi #101 dibatalkan (Void)."},
        {"too late only arms again", {{'v', 101, L"sewa"}, {'w', 0, L"", 4100}, {'v', 101, L"sewa"}}, {}, {}, 101, 0,
         armVoid},
        {"another row is armed instead", {{'v', 101, L"sewa"}, {'v', 102, L"sewa"}}, {}, {}, 102, 0, armVoid},
        {"same id, other kind", {{'v', 103, L"sewa"}, {'v', 103, L"fnb"}}, {}, {}, 103, 0, armVoid},
        {"delete after void arms delete", {{'v', 106, L"sewa"}, {'h', 106, L"sewa"}}, {}, {}, 0, 106, armDelete},
        {"void after delete arms void", {{'h', 106, L"sewa"}, {'v', 106, L"sewa"}}, {}, {}, 106, 0, armVoid},
        {"void, delete, void, void",
         {{'v', 106, L"sewa"}, {'h', 106, L"sewa"}, {'v', 106, L"sewa"}, {'v', 106, L"sewa"}},
         {106}, {}, 0, 0, L"Transaksi #106 dibatalkan (Void)."},
        {"delete twice", {{'h', 107, L"sewa"}, {'h', 107, L"sewa"}}, {}, {107}, 0, 0, L"Riwayat transaksi dihapus."},
        {"delete expires", {{'h', 107, L"sewa"}, {'w', 0, L"", 4100}, {'h', 107, L"sewa"}}, {}, {}, 0, 107, armDelete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->rows = riwayatDemoRows();
        page->pendingVoidId = page->pendingDeleteId = 0;
        page->confirmTimer = 0;
        for (const Step& s : c.steps) {
            if (s.action == 'v') page->voidTransaksi(app(), s.id, s.jenis);
            if (s.action == 'h') page->hapusRiwayat(app(), s.id, s.jenis);
            for (int t = 0; s.action == 'w' && t < s.waitMs; t += 50) page->update(app(), 0.05f);
        }
        for (const RiwayatItem& r : riwayatDemoRows()) {
            const bool voided = std::count(c.voided.begin(), c.voided.end(), r.id) > 0;
            const bool deleted = std::count(c.deleted.begin(), c.deleted.end(), r.id) > 0;
            if (deleted) {
                EXPECT_EQ(row(r.id), nullptr) << r.id;
                continue;
            }
            ASSERT_NE(row(r.id), nullptr) << r.id;
            EXPECT_EQ(row(r.id)->status, voided ? L"void" : r.status) << r.id;
        }
        EXPECT_EQ(page->pendingVoidId, c.armedVoid);
        EXPECT_EQ(page->pendingDeleteId, c.armedDelete);
        EXPECT_EQ(toastOf(app()), c.lastToast);
        EXPECT_FALSE(toastIsErrorOf(app()));
        expectNothingSent();
    }

    // Two rows with one id: each kind is armed on its own, and a delete takes both.
    page->rows = riwayatDemoRows();
    RiwayatItem twin = page->rows[0];
    twin.jenis = L"fnb";
    page->rows.push_back(twin);
    page->hapusRiwayat(app(), 101, L"fnb");
    EXPECT_EQ(page->pendingJenis, L"fnb");
    page->hapusRiwayat(app(), 101, L"fnb");
    EXPECT_EQ(row(101), nullptr);
    EXPECT_EQ(page->total, 7);
}

TEST_F(RiwayatDemo, DeletingNeedsTheRight) {
    Operator& op = operatorOf(app());
    op.role = L"pegawai";
    op.permissions = {{"hapus_riwayat", false}};
    page->voidTransaksi(app(), 101, L"sewa");
    page->hapusRiwayat(app(), 101, L"sewa");
    EXPECT_EQ(toastOf(app()), L"Anda tidak punya izin menghapus riwayat transaksi.");
    EXPECT_TRUE(toastIsErrorOf(app()));
    EXPECT_EQ(page->pendingVoidId, 101) << "the refusal leaves the armed void alone";
    EXPECT_EQ(page->pendingDeleteId, 0);
    frame();
    EXPECT_TRUE(std::none_of(page->rowActions.begin(), page->rowActions.end(),
                             [](const RowActionHit& hit) { return hit.kind == RowActionHapus; }))
        << "no pressable Hapus without the right";

    op.permissions = {{"hapus_riwayat", true}};
    frame();
    // Running and paused sessions are never deleted; the rest may be.
    EXPECT_EQ(hitOf(102, RowActionHapus), nullptr);
    EXPECT_EQ(hitOf(104, RowActionHapus), nullptr);
    EXPECT_NE(hitOf(107, RowActionHapus), nullptr);
    // Bookings and top-ups are never voided, and only rentals and F&B have a receipt.
    EXPECT_EQ(hitOf(105, RowActionVoid), nullptr);
    EXPECT_EQ(hitOf(105, RowActionStruk), nullptr);
    EXPECT_NE(hitOf(103, RowActionStruk), nullptr);
}

TEST_F(RiwayatDemo, TheDateRangeIsCheckedBeforeAnythingLoads) {
    page->page = 3;
    page->dateRange.setRange(L"2026-13-01", L"2026-11-08");
    page->terapkanTanggal(app());
    EXPECT_EQ(page->errorText, L"Format tanggal harus YYYY-MM-DD.");
    EXPECT_EQ(page->rows.size(), 8u);
    EXPECT_EQ(page->page, 3) << "nothing applied";

    // A valid range given backwards is put in order and starts at page 1.
    page->dateRange.setRange(L"2026-11-08", L"2026-10-01");
    page->terapkanTanggal(app());
    EXPECT_EQ(page->dateRange.from.text, L"2026-10-01");
    EXPECT_EQ(page->dateRange.to.text, L"2026-11-08");
    EXPECT_EQ(page->page, 1);
    EXPECT_EQ(page->errorText, L"");
    expectNothingSent();

    // Typed into the field with the keys the page passes on; Enter applies.
    page->dateRange.setRange(L"", L"2026-11-08");
    page->dateRange.focus = 0;
    page->dateRange.from.focused = true;
    for (wchar_t ch : std::wstring(L"2026x-11-3l1")) page->onChar(app(), ch);
    EXPECT_EQ(page->dateRange.from.text, L"2026-11-31");
    page->onKeyDown(app(), vk::Return, false, false);
    EXPECT_EQ(page->errorText, L"Format tanggal harus YYYY-MM-DD.") << "November has no day 31";
    expectNothingSent();
}

TEST_F(RiwayatDemo, CsvOfEveryLoadedRowReadsBackCellForCell) {
    const std::wstring golden =
        L"No_ID,Jenis,Unit_atau_Pelanggan,Rincian,Waktu,Status,Sistem_Bayar,Metode_Bayar,Nominal\r\n"
        L"101,\"sewa\",\"PS 1\",\"Paket 1 Jam \u2022 Raka\",\"8 November 2026 \u2022 16:12\",\"completed\","
        L"\"Bayar di Depan\",\"Cash\",25000\r\n"
        L"102,\"sewa\",\"PS 3\",\"Open Billing \u2022 Dimas\",\"8 November 2026 \u2022 15:58\",\"ongoing\","
        L"\"Bayar di Belakang\",\"\",120000\r\n"
        L"103,\"fnb\",\"Es Teh Manis (x2)\",\"F&B Kasir POS \u2022 QRIS\",\"8 November 2026 \u2022 15:44\","
        L"\"completed\",\"Bayar di Depan\",\"QRIS\",16000\r\n"
        L"104,\"sewa\",\"PS 2\",\"Paket 2 Jam \u2022 Sinta\",\"8 November 2026 \u2022 15:31\",\"paused\","
        L"\"Bayar di Depan\",\"QRIS\",90000\r\n"
        L"105,\"booking\",\"Fajar\",\"Booking BKG-0091 \u2022 PS 4\",\"8 November 2026 \u2022 15:10\","
        L"\"completed\",\"'-\",\"Transfer\",150000\r\n"
        L"106,\"sewa\",\"PS 5\",\"Paket 3 Jam \u2022 Nadia\",\"8 November 2026 \u2022 14:47\",\"completed\","
        L"\"Bayar di Belakang\",\"Cash\",60000\r\n"
        L"107,\"sewa\",\"PS 4\",\"Paket 1 Jam \u2022 Umum\",\"8 November 2026 \u2022 14:02\",\"pending\","
        L"\"Bayar di Belakang\",\"\",25000\r\n"
        L"108,\"fnb\",\"Mie Instan Goreng + Kopi\",\"F&B Kasir POS \u2022 Cash\",\"8 November 2026 \u2022 13:30\","
        L"\"completed\",\"Bayar di Depan\",\"Cash\",22000\r\n";
    // The filters and the search do not narrow the export.
    page->typeFilter = TypeTopup;
    page->statusFilter = StatusRunning;
    page->search.text = L"tidak ada";
    EXPECT_EQ(page->teksCsv(), golden);

    // A guest's hostile text and a top-up's "+" detail, written and read back.
    RiwayatItem odd;
    odd.id = 109;
    odd.jenis = L"topup";
    odd.unitOrCustomer = L"=HYPERLINK(\"http://contoh.invalid\",\"klik\")";
    odd.rincian = L"+60 menit \u2022 baris\r\nkedua";
    odd.status = L"completed";
    odd.paymentMethod = L"@Cash";
    odd.nominal = 20000;
    page->rows.push_back(odd);

    testpeers::ScratchDir dir("rilo-csv");
    SaveDialog dialog;
    dialog.path = dir.file("riwayat.csv");
    platform::setFileDialogProvider(&dialog);
    page->eksporCsv(app());
    ASSERT_EQ(dialog.calls, 1);
    EXPECT_EQ(dialog.last.defaultName, "Riwayat_Transaksi_RiloBilling.csv");
    EXPECT_EQ(toastOf(app()), L"Data transaksi diekspor ke: " + toWide(dialog.path));
    const std::string bytes = testpeers::readWholeFile(dialog.path);
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");

    int exitCode = -1;
    const std::string out = testpeers::runAndCapture(
        {"python3", "-c",
         "import csv, json, sys\n"
         "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
         "    print(json.dumps(list(csv.reader(f))))\n",
         dialog.path},
        &exitCode);
    ASSERT_EQ(exitCode, 0) << out;
    const json table = json::parse(out, nullptr, false);
    ASSERT_TRUE(table.is_array()) << out;
    ASSERT_EQ(table.size(), 10u);
    for (const json& record : table) EXPECT_EQ(record.size(), 9u) << record.dump();
    EXPECT_EQ(table[5][6], "'-");
    EXPECT_EQ(table[9], json({"109", "topup", "'=HYPERLINK(\"http://contoh.invalid\",\"klik\")",
                              "'+60 menit \u2022 baris  kedua", "", "completed", "'-", "'@Cash", "20000"}));

    // A cancelled dialog says nothing; an empty page still offers the header.
    clearToast(app());
    dialog.cancel = true;
    page->rows.clear();
    page->eksporCsv(app());
    EXPECT_EQ(dialog.calls, 2);
    EXPECT_EQ(toastOf(app()), L"");
    EXPECT_EQ(page->teksCsv(), L"No_ID,Jenis,Unit_atau_Pelanggan,Rincian,Waktu,Status,Sistem_Bayar,Metode_Bayar,"
                               L"Nominal\r\n");
}

TEST_F(RiwayatDemo, ClicksActOnWhatTheLastFrameShowed) {
    EXPECT_TRUE(h->saveFrame("riwayat_demo_page.png"));
    EXPECT_GT(h->nonUniformFraction(), 0.05);

    // A row button through the shell's routing: the first click arms, with its toast.
    const RowActionHit* voidHit = hitOf(101, RowActionVoid);
    ASSERT_NE(voidHit, nullptr);
    app().onMouseDown(centre(voidHit->rect));
    EXPECT_EQ(page->pendingVoidId, 101);
    frame();
    EXPECT_TRUE(h->saveFrame("riwayat_demo_armed.png"));

    // A type chip filters without a request and brings the table to the top.
    page->scrollTarget = 40;
    app().onMouseDown(centre(page->typeChipRects[TypeFnb]));
    EXPECT_EQ(page->typeFilter, TypeFnb);
    EXPECT_EQ(page->scrollTarget, 0);
    frame();
    EXPECT_EQ(hitOf(101, RowActionStruk), nullptr) << "filtered rows offer no buttons";
    EXPECT_NE(hitOf(103, RowActionStruk), nullptr);
    app().onMouseDown(centre(page->statusChipRects[StatusDone]));
    EXPECT_EQ(page->statusFilter, StatusDone);
    app().onMouseDown(centre(page->typeChipRects[TypeAll]));
    app().onMouseDown(centre(page->statusChipRects[StatusAll]));

    // The search field takes the keys, F2 included, and types filter at once.
    app().onMouseDown(centre(page->searchRect));
    ASSERT_TRUE(page->search.focused);
    EXPECT_TRUE(page->capturesKeyboard());
    for (wchar_t ch : std::wstring(L"QRIS")) app().onChar(ch);
    app().onKeyDown(vk::F1 + 1, false, false);
    EXPECT_EQ(app().currentScreen.get(), page) << "F2 stays with the focused field";
    frame();
    EXPECT_EQ(page->search.text, L"QRIS");
    EXPECT_NE(hitOf(104, RowActionStruk), nullptr);
    EXPECT_EQ(hitOf(101, RowActionStruk), nullptr);
    app().onKeyDown(vk::Escape, false, false);
    EXPECT_EQ(page->search.text, L"");
    EXPECT_FALSE(page->capturesKeyboard());

    // Pager buttons of a one-page list do nothing.
    EXPECT_FALSE(page->onMouseDown(app(), centre(page->toolbarRects[2])));
    EXPECT_FALSE(page->onMouseDown(app(), centre(page->toolbarRects[3])));
}

TEST_F(RiwayatDemo, RowButtonsReactOnlyOnTheirVisiblePart) {
    h.reset();
    open(1100, 520);
    // Enough rows to scroll: the list area here is about 220 high.
    for (int i = 0; i < 6; ++i) {
        RiwayatItem extra = page->rows[size_t(i)];
        extra.id = 200 + i;
        page->rows.push_back(extra);
    }
    frame();
    const float listTop = page->searchRect.y + 88;  // below the date row
    const float listBottom = float(520) - 62;       // above the pager
    auto hitsStayInTheList = [&] {
        ASSERT_FALSE(page->rowActions.empty());
        for (const RowActionHit& hit : page->rowActions) {
            EXPECT_GE(hit.rect.y, listTop - 0.01f);
            EXPECT_LE(hit.rect.bottom(), listBottom + 0.01f);
        }
    };
    hitsStayInTheList();
    page->onWheel(app(), 68 * 3);
    h->run(1500, 16);
    EXPECT_GT(page->scroll, 150);
    EXPECT_EQ(hitOf(101, RowActionStruk), nullptr) << "scrolled out of the list";
    hitsStayInTheList();
    // A button cut by the list's top edge keeps only its visible part.
    EXPECT_TRUE(std::any_of(page->rowActions.begin(), page->rowActions.end(),
                            [&](const RowActionHit& hit) { return hit.rect.h < 25.9f; }));
    // The narrow window leaves out status chips that would reach the CSV button.
    size_t shown = 0;
    for (const Rect& r : page->statusChipRects) shown += r.isEmpty() ? 0 : 1;
    EXPECT_LT(shown, 4u);
    for (const Rect& r : page->statusChipRects) {
        if (r.isEmpty()) continue;
        EXPECT_LE(r.right(), page->toolbarRects[1].x - 8);
    }
    EXPECT_TRUE(h->saveFrame("riwayat_demo_scrolled.png"));
}

TEST_F(RiwayatDemo, ReceiptViewTakesEveryKeyAndClick) {
    page->bukaStruk(app(), 105, L"booking");
    EXPECT_FALSE(page->receiptOpen);
    EXPECT_EQ(toastOf(app()), L"Struk tersedia untuk transaksi sewa TV dan F&B.");
    page->bukaStruk(app(), 0, L"sewa");
    EXPECT_FALSE(page->receiptOpen);

    page->bukaStruk(app(), 103, L"fnb");
    ASSERT_TRUE(page->receiptOpen);
    EXPECT_FALSE(page->receiptLoading);
    EXPECT_EQ(page->receipt.fnb.size(), 2u);
    expectNothingSent();
    h->run(400, 16);
    EXPECT_TRUE(h->saveFrame("riwayat_demo_struk.png"));
    EXPECT_TRUE(page->capturesKeyboard());

    // Clicks beside the buttons, the wheel and other keys do nothing.
    const float scroll = page->scrollTarget;
    app().onMouseDown(Vec2(700, 300));  // inside the receipt, on no button
    page->onWheel(app(), 200);
    app().onKeyDown(vk::F1 + 1, false, false);
    app().onChar(L'x');
    EXPECT_TRUE(page->receiptOpen);
    EXPECT_EQ(page->scrollTarget, scroll);
    EXPECT_EQ(app().currentScreen.get(), page);

    // Without a desktop clipboard (no window here) the copy says it failed.
    app().onMouseDown(centre(page->modalButtonRects[0]));
    EXPECT_EQ(toastOf(app()), L"Gagal menyalin struk ke clipboard.");
    EXPECT_TRUE(toastIsErrorOf(app()));

    app().onKeyDown(vk::Escape, false, false);
    EXPECT_FALSE(page->receiptOpen);
    page->bukaStruk(app(), 101, L"sewa");
    app().onMouseDown(centre(page->modalButtonRects[2]));
    EXPECT_FALSE(page->receiptOpen) << "Tutup closes";
}

// An export whose file could not be written says so; a cancelled dialog says nothing.
TEST_F(RiwayatDemo, ACsvThatCouldNotBeWrittenSaysSo) {
    testpeers::ScratchDir dir("rilo-csv-fail");
    SaveDialog dialog;
    dialog.path = dir.file("tidak-ada/riwayat.csv");  // a folder that does not exist
    platform::setFileDialogProvider(&dialog);
    app().toasts.text.clear();
    page->eksporCsv(app());
    EXPECT_TRUE(app().toasts.isError);
    EXPECT_EQ(toastOf(app()), L"Gagal menulis file CSV: " + toWide(dialog.path));

    app().toasts.text.clear();
    app().toasts.timeLeft = 0;
    dialog.cancel = true;
    page->eksporCsv(app());
    EXPECT_TRUE(app().toasts.text.empty());
}
