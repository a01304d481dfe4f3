// The shift and package pages against the loopback cloud, opened and clicked through the
// shell: going off and on duty (one request per press while one is out), a rental and an F&B
// sale taken into the running shift, the close with counted cash typed the way a cashier
// writes it ("1.500.000") and the same number in the request, on screen and on paper (a real
// loopback IPP printer); a refused close keeping what was typed; the reload after a close
// that arrives during a load; the package grid with its categories, its failure banner and
// the sign-out on 401.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/screen_registry.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "platform/linux/printer_cups.h"
#include "platform/open_url.h"
#include "screens/sales/paket_screen.h"
#include "screens/sales/sales_app_state.h"
#include "screens/sales/sales_registration.h"
#include "screens/sales/shift_screen.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/ipp_peers.h"
#include "support/request_wait.h"
#include "support/scoped_env_var.h"

namespace {

using nlohmann::json;

// Presses in these tests go through the shell's mouse handling at the middle of a control's
// rectangle, so they depend on the rectangle the page currently holds.
Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

// Fixture with a fresh loopback cloud and a headless shell for each test. signIn puts a session in
// both, open brings up a page, and framesUntil or settle run frames until the replies are in.
// Tests then compare three views of one event: the fields of the page, the requests the cloud
// recorded and the rows it stored.
class ShiftOnline : public ::testing::Test {
protected:
    // A failed assertion here skips the test body but TearDown still runs, which is why TearDown
    // touches nothing that needs the shell to exist.
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        // Loading comes first; the assignments below would otherwise be overwritten by whatever
        // load reads.
        Settings::load();
        Settings::tourDone = true;
        Settings::receiptFooter = L"Terima kasih";
        setCurrencyLabelIdr(false);
        registerSalesSubsystem();
        // The hook captures the fixture, so TearDown has to unset it before the fixture is
        // destroyed.
        setShiftClosedHook([this](App&) { ++summaries; });
    }
    void TearDown() override {
        setShiftClosedHook(nullptr);
        // The print backend is a local of the test that sets it, so the pointer kept here must not
        // outlast that test.
        platform::setPrintBackend(nullptr);
        cloud.clearFaults();
        // A test that stops at a failed assertion can leave a reply held. No test here holds more
        // than one at a time, so four releases are ample.
        for (int i = 0; i < 4; ++i) cloud.release();
        clearScreenMakers();
    }

    // Opens the session in the cloud's own state and copies the account's names and rights into
    // the shell, so no login request is made. The username must exist, because the lookup result
    // is dereferenced unchecked.
    void signIn(const std::string& username) {
        token = cloud.withState([&](FakeCloudState& s) { return s.openSession(username); });
        const FakeAccount account = cloud.withState([&](FakeCloudState& s) { return *s.findAccount(username); });
        Operator op;
        op.username = toWide(username);
        op.displayName = toWide(account.displayName);
        op.rentalName = toWide(account.rentalName);
        op.role = toWide(account.role);
        // get<bool> throws if a permission value is not a JSON boolean.
        for (const auto& [key, allowed] : account.permissions.items()) op.permissions[key] = allowed.get<bool>();
        app().setSession(toWide(token), op);
    }
    // Returns null when the screen shown is not a T. The raw pointer stays valid after the shell
    // moves to another screen, such as the login page on a 401, because keep shares ownership
    // until the next open.
    template <class T>
    T* open(int screenId) {
        app().navigate(screenId, 0);
        keep = app().currentScreen;
        T* page = dynamic_cast<T*>(keep.get());
        h->run(600, 16);  // past the page transition, which takes no clicks
        return page;
    }
    // The assertions here and in settle only leave the helper they stand in. The calling test
    // carries on, so it must not count on openShift to stop it.
    void openShift(const std::string& username) {
        signIn(username);
        shift = open<ShiftScreen>(ScreenShift);
        ASSERT_NE(shift, nullptr);
        settle();
    }

    App& app() { return h->app(); }

    // Covers the three loads and the one action slot of the shift page. With no shift page open it
    // is false at once, so settle does not wait for any other page.
    bool pending() const {
        return shift && (shift->currentRequest || shift->jagaRequest || shift->riwayatRequest || shift->actionRequest);
    }
    // Replies arrive in real time but the page picks them up while frames run, so each turn sleeps
    // briefly and then advances one frame. The condition is evaluated once more after the loop, so
    // it must be repeatable and free of side effects.
    template <typename F>
    void framesUntil(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestWaitMs);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h->frameAfter(16);
        }
        ASSERT_TRUE(done());
    }
    // The condition is looked at only between frames, so a reload started in the same frame that
    // consumes a reply is waited for too.
    void settle() {
        framesUntil([&] { return !pending(); });
        h->frameAfter(16);
    }
    // Talks to the service directly with the session's token, past the page. The page learns of
    // the change only at its next load, and signIn must have run first.
    void post(const char* endpoint, const char* action, const char* body) {
        auto r = apiPost(endpoint, {{"action", action}}, JsonValue::parse(body), toWide(token));
        ASSERT_TRUE(waitForRequest(r));
        const ApiResponse reply = parseApiResponse(r->result());
        ASSERT_TRUE(reply.ok) << toUtf8(reply.message);
    }
    size_t count(const char* action) const { return cloud.requestsTo("shift", action).size(); }

    // Members are destroyed in reverse order: the page reference goes first, then the shell, and
    // the cloud last, so the server is still there while its clients shut down.
    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    std::string token;
    std::shared_ptr<Screen> keep;
    ShiftScreen* shift = nullptr;
    int summaries = 0;
};

// Follows one shift from duty change to close. Each later figure is built from the amounts seen
// before it, so a wrong total at any stage shows up in the recap or the close.
TEST_F(ShiftOnline, DutyRentalSaleCloseAndRecapCarryTheSameNumbers) {
    openShift(fake_accounts::kAdminUser);
    ASSERT_EQ(count("current"), 1u);
    ASSERT_EQ(count("jaga"), 1u);
    const std::vector<FakeCloudRequest> riwayat = cloud.requestsTo("shift", "riwayat");
    ASSERT_EQ(riwayat.size(), 1u);
    // Only the query is compared, as the host and path are not the point. Without a '?' substr
    // would throw instead of comparing.
    EXPECT_EQ(riwayat[0].target.substr(riwayat[0].target.find('?')), "?action=riwayat&limit=15");
    EXPECT_TRUE(shift->hasCurrentShift);
    EXPECT_EQ(shift->namaKasir, L"Sari Kasir");
    EXPECT_EQ(shift->totalTunai, 350000);
    EXPECT_EQ(shift->totalSemua, 520000);
    EXPECT_TRUE(shift->onDuty);
    EXPECT_EQ(shift->onDutyName, L"Sari Kasir");
    ASSERT_EQ(shift->history.size(), 3u);
    EXPECT_FALSE(shift->history[2].adaSelisih);

    // Off duty, then on duty as the signed-in owner; a second press while the first is out
    // sends nothing.
    cloud.inject("shift", "selesai_jaga", FaultPlan().untilReleased().once());
    app().onMouseDown(centre(shift->dutyRect));
    // Pressed again before any frame has run; the third press below comes when the cloud already
    // has the request and is holding its reply. Both moments must be blocked.
    app().onMouseDown(centre(shift->dutyRect));
    framesUntil([&] { return count("selesai_jaga") == 1; });
    app().onMouseDown(centre(shift->dutyRect));
    cloud.release();
    settle();
    EXPECT_EQ(count("selesai_jaga"), 1u);
    // Zero here shows that the extra presses did not turn into the opposite action either.
    EXPECT_EQ(count("mulai_jaga"), 0u);
    EXPECT_FALSE(shift->onDuty);
    EXPECT_EQ(count("current"), 2u);  // the reload after the reply
    app().onMouseDown(centre(shift->dutyRect));
    settle();
    EXPECT_EQ(count("mulai_jaga"), 1u);
    EXPECT_TRUE(shift->onDuty);
    EXPECT_EQ(shift->onDutyName, L"Pak Rilo");
    EXPECT_EQ(toastOf(app()), L"Mulai jaga shift kasir.");

    // A rental paid in cash and an F&B sale paid by QRIS, at the same shop.
    const int64_t itemId =
        cloud.withState([](FakeCloudState& s) { return s.tables[fake_fnb::kMenuTable][0]["id"].get<int64_t>(); });
    post("sewa.php", "stop", R"({"tv_id":1,"payment_method":"Cash"})");
    post("fnb.php", "jual",
         (R"({"id":)" + std::to_string(itemId) + R"(,"qty":1,"payment_method":"QRIS","bayar_sekarang":true})").c_str());
    // The newest row is the last one in the table. Taking the amounts from the stored rows keeps
    // the expected totals in step with the cloud's own prices.
    const json rental = cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kTransactionsTable].back(); });
    const json sale = cloud.withState([](FakeCloudState& s) { return s.tables[fake_fnb::kSalesTable].back(); });
    // 350000 and 120000 are the shift's cash and QRIS before the two payments. A rental of 72000,
    // for example, makes the cash 422000.
    const int64_t cash = 350000 + rental["total_bayar"].get<int64_t>();
    const int64_t qris = 120000 + sale["total"].get<int64_t>();
    app().onMouseDown(centre(shift->refreshRect));
    settle();
    EXPECT_EQ(shift->totalTunai, cash);
    EXPECT_EQ(shift->totalQris, qris);
    EXPECT_EQ(shift->jumlahTransaksi, 11);

    // The recap on the counter printer carries the screen's figures.
    testpeers::ScratchDir printHome{"rilo-print-home"};
    // These variables and the per-user CUPS options under HOME can choose a default printer, so
    // the settings of the machine running the test are kept out of the way.
    ScopedEnvVar lpdest{"LPDEST", nullptr};
    ScopedEnvVar printerVar{"PRINTER", nullptr};
    ScopedEnvVar home{"HOME", printHome.path().c_str()};
    testpeers::IppEvePrinter printer;
    ASSERT_TRUE(printer.running()) << printer.failure();
    testpeers::FakeIppScheduler scheduler("Kasir_Depan", printer.uri());
    platform::CupsPrintBackend backend(platform::CupsPrintBackend::Options{scheduler.server()});
    platform::setPrintBackend(&backend);
    const std::wstring recap = shift->teksRekap(app());
    app().onMouseDown(centre(shift->printRect));
    EXPECT_EQ(toastOf(app()), L"Struk dikirim ke printer: Kasir_Depan");
    // No frame runs between the press and this read, so the job must be complete when the press
    // returns.
    const std::vector<std::string> docs = printer.keptDocuments();
    ASSERT_EQ(docs.size(), 1u);
    const std::string paper = testpeers::readWholeFile(docs[0]);
    // rfind with position 0 tests for a prefix: the paper must begin with the recap text, and more
    // may follow it.
    EXPECT_EQ(paper.rfind(toUtf8(recap), 0), 0u);
    EXPECT_NE(paper.find(toUtf8(L"Kas Tunai   : " + formatRupiah(cash) + L"\r\n")), std::string::npos);
    EXPECT_NE(paper.find("Rental   : Rilo Game Center\r\n"), std::string::npos);
    // The recap names the cashier the shift belongs to, although Pak Rilo is on duty by now.
    EXPECT_NE(paper.find("Kasir    : Sari Kasir\r\n"), std::string::npos);

    // Close with the count written with grouping dots: the request carries that number and
    // the service's difference is the one the dialog showed.
    app().onMouseDown(centre(shift->closeRect));
    // The dialog takes two presses to open.
    app().onMouseDown(centre(shift->closeRect));
    ASSERT_TRUE(shift->dialogOpen);
    h->frameAfter(16);
    // With cash at 422000 the count is 417000, which gives the difference of -5000 expected on
    // screen and in the history.
    const int64_t counted = cash - 5000;
    shift->kasFisikInput.text = formatInt(counted);  // e.g. "417.000"
    for (wchar_t ch : std::wstring(L"Kurang 5rb")) {
        // Focus is set to the first field, the note, before each character, so the typing cannot
        // land in the count.
        shift->focusIndex = 0;
        app().onChar(ch);
    }
    h->frameAfter(16);
    EXPECT_EQ(shift->statusKas().text, L"STATUS KAS: KURANG / SELISIH -Rp 5.000");
    h->saveFrame("shift_online_dialog.png");
    const size_t loadsBefore = count("current");
    app().onMouseDown(centre(shift->submitRect));
    EXPECT_FALSE(shift->dialogOpen);
    settle();
    const std::vector<FakeCloudRequest> closes = cloud.requestsTo("shift", "close");
    ASSERT_EQ(closes.size(), 1u);
    const json body = json::parse(closes[0].body);
    EXPECT_EQ(body["kas_fisik"], counted);
    EXPECT_EQ(body["catatan"], "Kurang 5rb");
    // Amount fields left empty are omitted from the request, not sent as zero.
    EXPECT_FALSE(body.contains("kas_awal"));
    EXPECT_FALSE(body.contains("kas_setor"));
    EXPECT_TRUE(body.contains("client_uid"));
    // Members in the order the service documents.
    EXPECT_LT(closes[0].body.find("\"catatan\""), closes[0].body.find("\"kas_fisik\""));
    EXPECT_EQ(toastOf(app()), L"Shift berhasil ditutup.");
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(count("current"), loadsBefore + 1);
    // The closed shift is put in front of the three earlier ones, so index 0 is the newest.
    ASSERT_EQ(shift->history.size(), 4u);
    EXPECT_EQ(shift->history[0].kasFisik, counted);
    EXPECT_EQ(shift->history[0].selisihKas, -5000);
    EXPECT_EQ(shift->totalTunai, 0);  // the next shift has begun
    EXPECT_EQ(shift->namaKasir, L"Pak Rilo");
    h->run(400, 16);
    EXPECT_TRUE(h->saveFrame("shift_online_closed.png"));
}

// The first close is held and then refused with a 503. The fault applies once, so the second close
// goes through with the same fields.
TEST_F(ShiftOnline, RefusedCloseKeepsTheFieldsAndAPendingOneSendsNothingMore) {
    openShift(fake_accounts::kAdminUser);
    cloud.inject("shift", "close", FaultPlan::refuseWith(503, "Server sibuk, coba lagi").untilReleased().once());
    // Starts the button from its unarmed state, so the two calls below count as first and second
    // press.
    shift->closeArmTimer = 0;
    shift->tekanTutupShift(app());
    shift->tekanTutupShift(app());
    shift->kasFisikInput.text = L"Rp 1.500.000";
    shift->kasAwalInput.text = L"200.000";
    shift->catatanInput.text = L"Tutup malam";
    shift->tutupShift(app());
    EXPECT_FALSE(shift->dialogOpen);
    // Reopened while the close is out: the submit does nothing and the dialog stays.
    shift->tekanTutupShift(app());
    shift->tekanTutupShift(app());
    ASSERT_TRUE(shift->dialogOpen);
    shift->tutupShift(app());
    EXPECT_TRUE(shift->dialogOpen);
    shift->dialogOpen = false;
    // The request must have reached the cloud before the release, so that there is a held reply to
    // let go.
    framesUntil([&] { return count("close") == 1; });
    cloud.release();
    settle();
    ASSERT_EQ(count("close"), 1u);
    const json body = json::parse(cloud.requestsTo("shift", "close")[0].body);
    // The "Rp" prefix and the grouping dots are dropped: "Rp 1.500.000" is sent as the number
    // 1500000.
    EXPECT_EQ(body["kas_fisik"], 1500000);
    EXPECT_EQ(body["kas_awal"], 200000);
    EXPECT_EQ(toastOf(app()), L"Server sibuk, coba lagi");
    EXPECT_TRUE(toastIsErrorOf(app()));
    EXPECT_EQ(summaries, 0);
    EXPECT_EQ(count("current"), 1u);  // no reload after a failure

    // The next opening keeps what was counted and written.
    shift->closeArmTimer = 0;
    shift->tekanTutupShift(app());
    shift->tekanTutupShift(app());
    ASSERT_TRUE(shift->dialogOpen);
    EXPECT_EQ(shift->kasFisikInput.text, L"Rp 1.500.000");
    EXPECT_EQ(shift->catatanInput.text, L"Tutup malam");
    // 1500000 counted is above the shift's 350000 in cash even with the 200000 opening cash added,
    // hence a surplus.
    EXPECT_EQ(shift->statusKas().state, CashState::Lebih);
    shift->tutupShift(app());
    settle();
    EXPECT_EQ(count("close"), 2u);
    EXPECT_EQ(summaries, 1);
    // After a success the next opening starts fresh again.
    shift->closeArmTimer = 0;
    shift->tekanTutupShift(app());
    shift->tekanTutupShift(app());
    EXPECT_TRUE(shift->catatanInput.text.empty());
}

// A reload asked for while a load is still out must be remembered and not dropped, or the page
// would go on showing the closed shift.
TEST_F(ShiftOnline, CloseAnsweredDuringALoadStillReloads) {
    openShift(fake_accounts::kAdminUser);
    cloud.inject("shift", "current", FaultPlan().untilReleased().once());
    app().onMouseDown(centre(shift->refreshRect));
    ASSERT_TRUE(shift->loading);
    shift->kasFisikInput.text = L"350000";
    shift->tutupShift(app());
    // Waits for the close alone; settle would time out here because the load is still held.
    framesUntil([&] { return !shift->actionRequest; });
    EXPECT_EQ(toastOf(app()), L"Shift berhasil ditutup.");
    EXPECT_TRUE(shift->loading);
    cloud.release();
    settle();
    // The held load answered with the old shift; the one after it brings the new one.
    EXPECT_EQ(count("current"), 3u);
    EXPECT_EQ(shift->totalTunai, 0);
    EXPECT_EQ(shift->history.size(), 4u);
}

TEST_F(ShiftOnline, FailuresBannerAndSignOut) {
    // Injected before the page opens, so the fault hits the very first load.
    cloud.inject("shift", "current", FaultPlan::html(502).once());
    openShift(fake_accounts::kStaffUser);
    EXPECT_FALSE(shift->errorText.empty());
    EXPECT_FALSE(shift->hasCurrentShift);
    EXPECT_EQ(shift->history.size(), 3u);  // the other two loads still answered
    h->run(300, 16);
    EXPECT_TRUE(h->saveFrame("shift_online_banner.png"));
    // The staff account has no right to close.
    app().onMouseDown(centre(shift->closeRect));
    EXPECT_EQ(toastOf(app()), L"Anda tidak punya izin menutup shift.");

    cloud.inject("shift", "current", FaultPlan::unauthorized().once());
    app().onMouseDown(centre(shift->refreshRect));
    // Only this handle is awaited, since the 401 takes the shell off the page while its other
    // loads may still be out.
    framesUntil([&] { return !shift->currentRequest; });
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
}

TEST_F(ShiftOnline, PackageGridWithCategoriesBannerAndSignOut) {
    signIn(fake_accounts::kStaffUser);
    PaketScreen* page = open<PaketScreen>(ScreenPaket);
    ASSERT_NE(page, nullptr);
    // The package page has its own request handle, which settle does not watch.
    framesUntil([&] { return !page->request; });
    ASSERT_EQ(page->items.size(), 8u);
    EXPECT_EQ(page->items[0].nama_paket, L"Paket 1 Jam");
    EXPECT_EQ(page->items[0].kategori_nama, L"PlayStation");
    EXPECT_EQ(page->items[6].kategori_nama, L"Simulator");
    EXPECT_EQ(page->items[0].harga, 10000);
    h->run(900, 16);
    EXPECT_TRUE(h->saveFrame("paket_online.png"));

    cloud.inject("paket", "", FaultPlan::refuse("Database sedang dirawat").once());
    app().onMouseDown(centre(page->reloadRect));
    EXPECT_TRUE(page->loading);
    EXPECT_TRUE(page->error.empty());
    framesUntil([&] { return !page->request; });
    EXPECT_EQ(page->error, L"Database sedang dirawat");
    // A failed reload leaves the packages already loaded in place beside the message.
    EXPECT_EQ(page->items.size(), 8u);
    h->run(200, 16);
    EXPECT_TRUE(h->saveFrame("paket_online_banner.png"));

    cloud.inject("paket", "", FaultPlan::unauthorized().once());
    app().onMouseDown(centre(page->reloadRect));
    framesUntil([&] { return !page->request; });
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
}

} // namespace
