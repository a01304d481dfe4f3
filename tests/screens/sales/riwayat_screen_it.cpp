// The history page against the loopback cloud, opened and clicked through the shell: the
// list request and its paging, every failure in the operator's language, voiding and
// deleting with the right and the two clicks, the list reloading after a change even while
// a load was running, and the receipt — loaded, printed on a real loopback IPP printer and
// handed to the desktop as a WhatsApp link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/screen_registry.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "foundation/share_link.h"
#include "platform/input.h"
#include "platform/linux/printer_cups.h"
#include "platform/open_url.h"
#include "screens/sales/riwayat_screen.h"
#include "screens/sales/sales_app_state.h"
#include "screens/sales/sales_registration.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/ipp_peers.h"
#include "support/request_wait.h"
#include "support/scoped_env_var.h"

namespace {

namespace vk = platform::vk;
using nlohmann::json;

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

int64_t wallNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class RiwayatOnline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        // The service seeds its history from the wall clock; the page's 30 days follow ours.
        h->clock().setUnixMs(wallNowMs());
        Settings::load();
        Settings::tourDone = true;
        setCurrencyLabelIdr(false);
        registerSalesSubsystem();
    }
    void TearDown() override {
        cloud.clearFaults();
        for (int i = 0; i < 4; ++i) cloud.release();
        clearScreenMakers();
    }

    void openAs(const std::string& username) {
        token = cloud.withState([&](FakeCloudState& s) { return s.openSession(username); });
        const FakeAccount account = cloud.withState([&](FakeCloudState& s) { return *s.findAccount(username); });
        Operator op;
        op.username = toWide(username);
        op.role = toWide(account.role);
        for (const auto& [key, allowed] : account.permissions.items()) op.permissions[key] = allowed.get<bool>();
        app().setSession(toWide(token), op);
        app().navigate(ScreenRiwayat, 0);
        // Held here too, so a sign-out that replaces the page leaves it readable.
        keep = app().currentScreen;
        page = dynamic_cast<RiwayatScreen*>(keep.get());
        ASSERT_NE(page, nullptr);
        h->run(600, 16);  // past the page transition, which takes no clicks
        settle();
    }

    App& app() { return h->app(); }

    bool pending() const { return page->listRequest || page->receiptRequest || page->actionRequest; }

    // Frames until every request of the page is answered and taken (and one more, so the
    // hit areas are those of the rows now loaded).
    void settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestWaitMs);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h->frameAfter(16);
        } while (pending() && std::chrono::steady_clock::now() < deadline);
        ASSERT_FALSE(pending());
        h->frameAfter(16);
    }

    // Frames until `done` holds.
    template <typename F>
    void framesUntil(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestWaitMs);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h->frameAfter(16);
        }
        ASSERT_TRUE(done());
    }

    std::vector<FakeCloudRequest> listLoads() const {
        std::vector<FakeCloudRequest> out;
        for (const FakeCloudRequest& r : cloud.requestsTo("riwayat", ""))
            if (r.method == "GET" && r.action.empty()) out.push_back(r);
        return out;
    }
    std::vector<FakeCloudRequest> posts() const {
        std::vector<FakeCloudRequest> out;
        for (const FakeCloudRequest& r : cloud.requests())
            if (r.method == "POST" && r.endpoint != "auth") out.push_back(r);
        return out;
    }

    const RiwayatItem* row(int64_t id) const {
        for (const RiwayatItem& r : page->rows)
            if (r.id == id) return &r;
        return nullptr;
    }
    const RowActionHit* hitOf(int64_t id, int32_t kind) const {
        for (const RowActionHit& hit : page->rowActions)
            if (hit.id == id && hit.kind == kind) return &hit;
        return nullptr;
    }
    // Wheels the table until the button shows whole (rows below the list area offer none).
    void reveal(int64_t id, int32_t kind) {
        for (int i = 0; i < 40; ++i) {
            const RowActionHit* hit = hitOf(id, kind);
            if (hit && hit->rect.h > 25.9f) return;
            size_t k = 0;
            while (k < page->rows.size() && page->rows[k].id != id) ++k;
            app().onMouseMove(Vec2(700, 500));  // over the table, not the sidebar
            app().onWheelNotches(36 + float(k) * 64 - page->scroll < 0 ? 1.0f : -1.0f);
            h->run(300, 16);
        }
    }
    void click(int64_t id, int32_t kind) {
        reveal(id, kind);
        const RowActionHit* hit = hitOf(id, kind);
        ASSERT_NE(hit, nullptr) << "no button " << kind << " on #" << id;
        // The mascot and its hint bubble sit over the lowest row's buttons in the corner; an
        // operator would scroll or close the hint first. Kept out of these presses.
        Assistant& mascot = h->assistant().widget;
        mascot.bubbleShown = false;
        mascot.visibility = 0;
        app().onMouseDown(centre(hit->rect));
    }

    json transaction(int64_t id) {
        return cloud.withState([&](FakeCloudState& s) {
            for (const json& t : s.tables[fake_sales::kTransactionsTable])
                if (t["id"] == id) return t;
            return json();
        });
    }

    // The body as sent, less the idempotency key the client adds last.
    static std::string withoutClientUid(const std::string& body) {
        const std::string marker = ",\"client_uid\":\"";
        const size_t at = body.rfind(marker);
        if (at == std::string::npos || body.back() != '}') return "no client_uid in " + body;
        return body.substr(0, at) + "}";
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    std::shared_ptr<Screen> keep;
    RiwayatScreen* page = nullptr;
    std::string token;
};

std::string isoDaysAgo(int days) {
    const platform::LocalTime t = platform::clock().localTime();
    const CivilDate d = civilFromDays(daysFromCivil(t.year, t.month, t.day) - days);
    return toUtf8(formatIsoDate(d));
}

} // namespace

TEST_F(RiwayatOnline, OnePageOfTheLastThirtyDaysThenTheNext) {
    openAs(fake_accounts::kStaffUser);
    std::vector<FakeCloudRequest> loads = listLoads();
    ASSERT_EQ(loads.size(), 1u);
    const std::string query = "?page=1&limit=50&dari=" + isoDaysAgo(29) + "&sampai=" + isoDaysAgo(0);
    EXPECT_EQ(loads[0].target.substr(loads[0].target.find('?')), query) << "pairs in this order";
    EXPECT_EQ(loads[0].bearer(), token);
    ASSERT_EQ(page->rows.size(), 50u);
    EXPECT_EQ(page->total, 60);
    EXPECT_EQ(page->rows[0].id, 1060) << "newest first";
    EXPECT_EQ(page->rows[49].id, 1011);
    EXPECT_EQ(page->errorText, L"");
    // The service's rows as the page reads them: the open session paid at the end, the
    // running one paid up front (neither sent a timing).
    EXPECT_EQ(row(1058)->paymentTiming, L"selesai");
    EXPECT_EQ(row(1060)->paymentTiming, L"depan");

    app().onMouseDown(centre(page->toolbarRects[3]));
    settle();
    loads = listLoads();
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].param("page"), "2");
    ASSERT_EQ(page->rows.size(), 10u);
    EXPECT_EQ(page->rows[0].id, 1010);
    EXPECT_EQ(page->page, 2);
    EXPECT_FALSE(page->adaHalamanBerikutnya()) << "2 x 50 reaches the 60 there are";
    EXPECT_FALSE(page->onMouseDown(app(), centre(page->toolbarRects[3])));
    app().onMouseDown(centre(page->toolbarRects[2]));
    settle();
    EXPECT_EQ(page->page, 1);
    EXPECT_EQ(listLoads().back().param("page"), "1");

    // A wrong date is named and nothing is asked.
    const size_t before = listLoads().size();
    page->dateRange.setRange(L"2026-02-30x", L"kemarin");
    page->terapkanTanggal(app());
    settle();
    EXPECT_EQ(listLoads().size(), before);
    EXPECT_EQ(page->errorText, L"Format tanggal harus YYYY-MM-DD.");
    EXPECT_EQ(page->rows.size(), 50u);
}

TEST_F(RiwayatOnline, ALoadUnderWayIsNeverDoubledAndAnotherPageFollowsIt) {
    openAs(fake_accounts::kStaffUser);
    cloud.inject("riwayat", "", FaultPlan().untilReleased().once());
    app().onMouseDown(centre(page->toolbarRects[0]));
    framesUntil([&] { return listLoads().size() == 2; });
    ASSERT_TRUE(page->loading);
    // Refreshing the same page sends nothing; the rows on screen stay meanwhile.
    app().onMouseDown(centre(page->toolbarRects[0]));
    app().onMouseDown(centre(page->toolbarRects[0]));
    h->run(200, 16);
    EXPECT_EQ(listLoads().size(), 2u);
    EXPECT_EQ(page->rows.size(), 50u);

    // Asking for the next page meanwhile: it is loaded once the first answer is in.
    app().onMouseDown(centre(page->toolbarRects[3]));
    EXPECT_EQ(page->page, 2);
    h->run(200, 16);
    EXPECT_EQ(listLoads().size(), 2u);
    cloud.release();
    settle();
    const std::vector<FakeCloudRequest> loads = listLoads();
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[2].param("page"), "2");
    EXPECT_EQ(page->rows.size(), 10u) << "the rows shown are those of the page shown";
}

TEST_F(RiwayatOnline, ListFailuresAreSaidInIndonesianAndKeepTheRows) {
    openAs(fake_accounts::kStaffUser);
    struct Case {
        const char* name;
        FaultPlan plan;
        std::wstring text;  // empty: any non-empty text
    };
    const Case cases[] = {
        {"the service's own words", FaultPlan::refuse("Toko sedang dalam perawatan"), L"Toko sedang dalam perawatan"},
        {"no words from the service", FaultPlan::refuse(""), L"Permintaan gagal."},
        {"hosting error page", FaultPlan::html(502),
         L"Server hosting terlambat merespons (502). Tunggu sebentar lalu coba lagi."},
        {"connection dropped", FaultPlan::closeWithoutAnswer(), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.inject("riwayat", "", FaultPlan(c.plan).once());
        app().onMouseDown(centre(page->toolbarRects[0]));
        settle();
        if (c.text.empty())
            EXPECT_FALSE(page->errorText.empty());
        else
            EXPECT_EQ(page->errorText, c.text);
        EXPECT_EQ(page->rows.size(), 50u);
        EXPECT_EQ(page->total, 60);
        EXPECT_FALSE(page->loading);
    }
    h->saveFrame("riwayat_online_error.png");
    // The next load clears the banner.
    app().onMouseDown(centre(page->toolbarRects[0]));
    settle();
    EXPECT_EQ(page->errorText, L"");

    // An expired session signs the operator out.
    cloud.inject("riwayat", "", FaultPlan::unauthorized().once());
    app().onMouseDown(centre(page->toolbarRects[0]));
    framesUntil([&] { return tokenOf(app()).empty(); });
    EXPECT_EQ(toastOf(app()), L"Anda sudah keluar.");
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
}

TEST_F(RiwayatOnline, CashierVoidsWithTwoClicksAndTheListShowsIt) {
    openAs(fake_accounts::kStaffUser);
    ASSERT_EQ(row(1055)->status, L"completed");
    click(1055, RowActionVoid);
    EXPECT_EQ(toastOf(app()), L"Klik Void sekali lagi untuk membatalkan transaksi ini.");
    h->frameAfter(16);
    click(1055, RowActionVoid);
    const size_t loadsBefore = listLoads().size();
    settle();

    const std::vector<FakeCloudRequest> sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].endpoint, "riwayat");
    EXPECT_EQ(sent[0].action, "void");
    EXPECT_EQ(withoutClientUid(sent[0].body),
              R"({"id":1055,"jenis":"sewa","alasan":"Dibatalkan dari aplikasi Windows"})");
    EXPECT_EQ(toastOf(app()), L"Transaksi #1055 berhasil di-void");
    EXPECT_FALSE(toastIsErrorOf(app()));
    EXPECT_EQ(listLoads().size(), loadsBefore + 1) << "the page reloads after the change";
    EXPECT_EQ(row(1055)->status, L"void");
    EXPECT_EQ(hitOf(1055, RowActionVoid), nullptr);
    EXPECT_EQ(transaction(1055)["status"], "void");
    const json voids = cloud.withState([](FakeCloudState& s) { return s.tables[fake_sales::kVoidsTable]; });
    ASSERT_EQ(voids.size(), 1u);
    EXPECT_EQ(voids[0]["by"], fake_accounts::kStaffUser);
    EXPECT_EQ(voids[0]["alasan"], "Dibatalkan dari aplikasi Windows");

    // The cashier has no delete right: no button, and a direct call is refused at once.
    EXPECT_EQ(hitOf(1054, RowActionHapus), nullptr);
    page->hapusRiwayat(app(), 1054, L"fnb");
    page->hapusRiwayat(app(), 1054, L"fnb");
    EXPECT_EQ(toastOf(app()), L"Anda tidak punya izin menghapus riwayat transaksi.");
    EXPECT_TRUE(toastIsErrorOf(app()));
    h->run(200, 16);
    EXPECT_EQ(posts().size(), 1u);
}

TEST_F(RiwayatOnline, AChangeDuringALoadIsFollowedByAFreshLoad) {
    openAs(fake_accounts::kStaffUser);
    click(1055, RowActionVoid);
    cloud.inject("riwayat", "", FaultPlan().untilReleased().once());
    app().onMouseDown(centre(page->toolbarRects[0]));
    framesUntil([&] { return listLoads().size() == 2; });
    ASSERT_TRUE(page->loading);
    click(1055, RowActionVoid);
    // The void is answered while the list load still waits.
    framesUntil([&] { return !page->actionRequest; });
    EXPECT_TRUE(page->loading);
    EXPECT_EQ(listLoads().size(), 2u);
    cloud.release();
    settle();
    EXPECT_EQ(listLoads().size(), 3u) << "a load after the change, not only the one before it";
    EXPECT_EQ(row(1055)->status, L"void");
}

TEST_F(RiwayatOnline, OwnerDeletesAndTheServiceHasTheLastWord) {
    openAs(fake_accounts::kAdminUser);
    EXPECT_EQ(hitOf(1060, RowActionHapus), nullptr) << "a running session has no Hapus";
    EXPECT_EQ(hitOf(1058, RowActionHapus), nullptr);
    click(1049, RowActionHapus);
    EXPECT_EQ(toastOf(app()), L"Klik Hapus sekali lagi untuk menghapus permanen.");
    h->frameAfter(16);
    click(1049, RowActionHapus);
    settle();
    std::vector<FakeCloudRequest> sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, "hapus");
    EXPECT_EQ(withoutClientUid(sent[0].body), R"({"id":1049,"jenis":"sewa"})");
    EXPECT_EQ(toastOf(app()), L"Berhasil diproses.");
    EXPECT_EQ(row(1049), nullptr);
    EXPECT_EQ(page->total, 59);
    EXPECT_TRUE(transaction(1049).is_null());

    // Refusals are shown as the service words them, the rows stay, nobody is signed out.
    const size_t loads = listLoads().size();
    page->hapusRiwayat(app(), 1060, L"sewa");
    page->hapusRiwayat(app(), 1060, L"sewa");
    settle();
    EXPECT_EQ(toastOf(app()), L"Sesi yang masih berjalan tidak bisa dihapus");
    EXPECT_TRUE(toastIsErrorOf(app()));
    EXPECT_EQ(listLoads().size(), loads);
    cloud.inject("riwayat", "void", FaultPlan::unauthorized().once());
    click(1043, RowActionVoid);
    h->frameAfter(16);
    click(1043, RowActionVoid);
    settle();
    EXPECT_EQ(toastOf(app()), L"Sesi tidak valid, silakan masuk lagi") << "the service's words";
    EXPECT_EQ(tokenOf(app()), toWide(token));
    cloud.inject("riwayat", "void", FaultPlan::refuse("").once());
    click(1043, RowActionVoid);
    h->frameAfter(16);
    click(1043, RowActionVoid);
    settle();
    EXPECT_EQ(toastOf(app()), L"Permintaan gagal.");
    EXPECT_EQ(transaction(1043)["status"], "completed");
}

// No printer of the machine's own: the counter printer is the test's.
class RiwayatReceipt : public RiwayatOnline {
protected:
    void TearDown() override {
        platform::setPrintBackend(nullptr);
        platform::setOpenerForTests("");
        RiwayatOnline::TearDown();
    }

    testpeers::ScratchDir printHome{"rilo-print-home"};
    ScopedEnvVar lpdest{"LPDEST", nullptr};
    ScopedEnvVar printerVar{"PRINTER", nullptr};
    ScopedEnvVar home{"HOME", printHome.path().c_str()};
};

TEST_F(RiwayatReceipt, LoadedPrintedOnTheCounterPrinterAndShared) {
    openAs(fake_accounts::kStaffUser);
    click(1049, RowActionStruk);
    EXPECT_TRUE(page->receiptOpen);
    EXPECT_TRUE(page->receiptLoading);
    EXPECT_TRUE(page->capturesKeyboard());
    h->frameAfter(16);
    h->saveFrame("riwayat_struk_loading.png");
    settle();
    const std::vector<FakeCloudRequest> asked = cloud.requestsTo("struk", "");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target.substr(asked[0].target.find('?')), "?trx_id=1049&jenis=sewa");
    ASSERT_FALSE(page->receiptLoading);
    EXPECT_EQ(page->receipt.trx_id, 1049);
    EXPECT_EQ(page->receipt.nama_rental, toWide(fake_accounts::kRentalName));
    ASSERT_EQ(page->receipt.fnb.size(), 1u);
    const std::wstring text = page->teksStruk();
    EXPECT_EQ(text.rfind(L"=== Rilo Game Center ===\r\nJl. Dago No. 88, Bandung\r\nWA: 0812-3456-7890\r\n", 0), 0u);
    EXPECT_NE(text.find(L"Es Teh Manis x2 : Rp 16.000\r\n"), std::wstring::npos);
    h->run(400, 16);
    EXPECT_TRUE(h->saveFrame("riwayat_struk_online.png"));

    // Printed again on the shop's default printer (a real IPP printer on loopback).
    testpeers::IppEvePrinter printer;
    ASSERT_TRUE(printer.running()) << printer.failure();
    testpeers::FakeIppScheduler scheduler("Kasir_Depan", printer.uri());
    platform::CupsPrintBackend backend(platform::CupsPrintBackend::Options{scheduler.server()});
    platform::setPrintBackend(&backend);
    app().onMouseDown(centre(page->modalButtonRects[1]));
    EXPECT_EQ(toastOf(app()), L"Struk dikirim ke printer: Kasir_Depan");
    const std::vector<std::string> docs = printer.keptDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(testpeers::readWholeFile(docs[0]), toUtf8(text) + "\r\n\r\n\r\n");

    // Shared: the desktop opener gets the one encoded link.
    const std::string dir = h->home().root() + "/opener";
    std::filesystem::create_directories(dir);
    const std::string record = dir + "/record.txt", opener = dir + "/opener";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << record << "'\n";
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
    platform::setOpenerForTests(opener);
    app().onMouseDown(centre(page->modalButtonRects[3]));
    EXPECT_EQ(toastOf(app()), L"Membuka WhatsApp untuk mengirim struk\u2026");
    std::string line;
    for (int i = 0; i < 1500 && line.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(record);
        std::getline(in, line);
    }
    EXPECT_EQ(line, whatsAppShareUrl(text));

    app().onKeyDown(vk::Escape, false, false);
    EXPECT_FALSE(page->receiptOpen);
}

TEST_F(RiwayatReceipt, AFailedReceiptClosesTheViewAndIsAlwaysSaid) {
    openAs(fake_accounts::kStaffUser);
    page->bukaStruk(app(), 987654, L"sewa");
    settle();
    EXPECT_FALSE(page->receiptOpen);
    EXPECT_EQ(toastOf(app()), L"Transaksi tidak ditemukan");
    EXPECT_TRUE(toastIsErrorOf(app()));

    // Closed before the answer came: the failure is still told, and a 401 signs nobody out.
    cloud.inject("struk", "", FaultPlan::unauthorized().untilReleased().once());
    click(1049, RowActionStruk);
    framesUntil([&] { return cloud.requestsTo("struk", "").size() == 2; });
    app().onMouseDown(centre(page->modalButtonRects[2]));
    EXPECT_FALSE(page->receiptOpen);
    clearToast(app());
    cloud.release();
    settle();
    EXPECT_EQ(toastOf(app()), L"Sesi tidak valid, silakan masuk lagi") << "the service's words";
    EXPECT_EQ(tokenOf(app()), toWide(token));
}
