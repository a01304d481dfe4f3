// The TV control page in demo mode, driven frame by frame through the application object
// with a fake clock: the sample shop, the summaries other pages read, the one-minute
// warning, the requests other pages leave and the guards that make them wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "app/screen_registry.h"
#include "foundation/utf.h"
#include "support/headless_app.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

// Each test gets its own demo application whose time moves when a test moves it. SetUp opens the
// TV page and replaces its dialog hook with a recorder. A test then changes a unit or leaves a
// request through app(), runs frames with after(), and reads the result from the toast, the
// recorded dialogs, the request's outcome or the unit itself. Units, clock and toast live on
// between the steps of one test, so later expectations build on earlier ones.
class DemoTv : public ::testing::Test {
protected:
    // The order matters: the audio driver is chosen and the page makers are registered before the
    // application exists, and the page has to be open before a hook can be put on it.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The offset is set through a free function and outlives the application object, so a
        // value left by another test would shift the open-billing times here.
        setServerClockOffset(0);
        registerTvSubsystem();
        HeadlessOptions o;
        o.demo = true;
        h = std::make_unique<HeadlessApp>(std::move(o));
        h->frameAfter(16);
        app().navigate(ScreenTv, 0);
        h->frameAfter(16);
        // A fatal failure here ends SetUp and skips the test body; otherwise the next line would
        // follow a null pointer.
        ASSERT_NE(screen(), nullptr);
        // The hook writes down the kind and the unit instead of opening anything. A "start" or
        // "stop" therefore leaves the unit's status as it was, which the request tests rely on.
        screen()->hooks.openUnitDialog = [this](TvScreen&, App&, UnitDialogKind kind, int64_t tvId) {
            dialogs.emplace_back(kind, tvId);
        };
    }
    // The application goes first, while the members its hook writes to still exist. Clearing the
    // makers afterwards lets the next SetUp register them afresh.
    void TearDown() override {
        h.reset();
        clearScreenMakers();
    }

    App& app() { return h->app(); }
    // Gives null while no page has been made, and also when the page held there is of another
    // type.
    TvScreen* screen() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    // Use it just for ids that are in the list, since the result of findUnit is followed
    // unchecked. The reference points into the units vector, so adding units or swapping the list
    // can leave it dangling.
    TvUnit& unit(int64_t id) { return *screen()->findUnit(id); }
    // Moves the clock on in one step and runs one frame.
    void after(int64_t ms) {
        // However long the step, the page sees one frame at its end. A jump of 100000 ms shows it
        // the state 100 s later and nothing in between, so a test that needs a value in between to
        // be noticed must stop there.
        h->clock().advance(ms);
        app().frame();
    }
    // Emptying the toast first means that a text found afterwards comes from the step under test
    // and not from an earlier one.
    void clearToast() {
        app().toasts.text.clear();
        app().toasts.isError = false;
    }

    std::unique_ptr<HeadlessApp> h;
    // Filled in the order the dialogs were asked for. It keeps growing until a test clears it.
    std::vector<std::pair<UnitDialogKind, int64_t>> dialogs;
    // What a demo extension of a unit says.
    std::wstring extended(int64_t id, int minutes) {
        // For unit 6 and 30 minutes this gives "Waktu Racing Rig ditambah +30 menit."
        return L"Waktu " + unit(id).name + L" ditambah +" + std::to_wstring(minutes) + L" menit.";
    }
};

} // namespace

TEST_F(DemoTv, TheSampleShopIsExactlyTheTablesWithLoopbackTvAddresses) {
    struct Row {
        int64_t id;
        const wchar_t* name;
        const wchar_t* category;
        int64_t categoryId;
        const wchar_t* status;
        const wchar_t* package;
        const wchar_t* brand;
        int64_t total;
        int32_t secondsLeft;
        bool hasPlug;
        bool bridge;
    };
    // Rows are matched with the units by position, so the order of the list is checked along with
    // the values.
    const Row rows[] = {
        {1, L"PS 1", L"PlayStation", 1, L"active", L"Paket 1 Jam", L"Android TV", 20000, 2145, true, true},
        {2, L"PS 2", L"PlayStation", 1, L"active", L"Paket 3 Jam", L"LG WebOS", 60000, 7600, true, true},
        {3, L"PS 3", L"PlayStation", 1, L"paused", L"Open Billing", L"Samsung", 0, 940, true, true},
        {4, L"PS 4", L"PlayStation", 1, L"available", L"", L"Android TV", 0, 0, true, true},
        {5, L"PS 5", L"PlayStation", 1, L"available", L"", L"", 0, 0, false, false},
        {6, L"Racing Rig", L"Simulator", 2, L"active", L"Paket 2 Jam", L"Android TV", 40000, 260, true, true},
    };
    const TvScreen& tv = *screen();
    // Fatal, because the loop below indexes the units by row and would read past the end of a
    // shorter list.
    ASSERT_EQ(tv.units.size(), std::size(rows));
    std::set<std::wstring> addresses, codes;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const TvUnit& u = tv.units[i];
        SCOPED_TRACE(u.tvId);
        EXPECT_EQ(u.tvId, r.id);
        EXPECT_EQ(u.name, r.name);
        EXPECT_EQ(u.category, r.category);
        EXPECT_EQ(u.categoryId, r.categoryId);
        EXPECT_EQ(u.status, r.status);
        EXPECT_EQ(u.package, r.package);
        EXPECT_EQ(u.brand, r.brand);
        EXPECT_EQ(u.total, r.total);
        // This is the stored countdown, not the remaining time, so the frames run by SetUp do not
        // affect it.
        EXPECT_EQ(u.secondsLeft, r.secondsLeft);
        EXPECT_EQ(u.hasPlug, r.hasPlug);
        EXPECT_EQ(u.bridgeConfigured(), r.bridge);
        EXPECT_EQ(u.bridgeOnline, r.bridge);
        // Both directions are checked: a free unit has no customer, and a unit that is active or
        // paused has one.
        EXPECT_EQ(u.customer.empty(), u.status == L"available");
        if (!r.bridge) {
            EXPECT_TRUE(u.ip.empty());
            EXPECT_TRUE(u.pairingCode.empty());
            // "PS 5" has neither address nor code, so the format checks do not apply to it and it
            // adds nothing to the two sets.
            continue;
        }
        // A demo never commands a TV on the shop's network: each sample TV is a port of this
        // machine of its own.
        EXPECT_EQ(u.ip.rfind(L"127.0.0.1:", 0), 0u) << std::string(u.ip.begin(), u.ip.end());
        EXPECT_EQ(u.pairingCode.size(), 8u);
        addresses.insert(u.ip);
        codes.insert(u.pairingCode);
    }
    // The sets drop duplicates. Five entries from the five units with a bridge mean that no two
    // share an address or a code.
    EXPECT_EQ(addresses.size(), 5u);
    EXPECT_EQ(codes.size(), 5u);

    // Open billing of "PS 3": 940 s at 500 a minute, frozen by the pause.
    const TvUnit& ps3 = tv.units[2];
    EXPECT_TRUE(ps3.open);
    EXPECT_EQ(ps3.tariffPerMin, 500);
    EXPECT_EQ(ps3.secondsAtPause, 940);
    EXPECT_EQ(ps3.openElapsed(), 940);
    // 940 s hold 15 whole minutes, and 15 times 500 is 7500. The remaining 40 s cost nothing, and
    // the stored total adds 0.
    EXPECT_EQ(ps3.runningBill(), 7500);
    for (const TvUnit& u : tv.units) EXPECT_EQ(u.open, u.tvId == 3) << u.tvId;

    // The fields are copied into tuples so that one comparison covers number, order and content of
    // the whole list. The packages and the F&B items below are checked the same way.
    std::vector<std::tuple<int64_t, std::wstring, int64_t>> categories;
    for (const TvCategory& c : tv.categories) categories.emplace_back(c.id, c.nama_kategori, c.tarif_open_per_menit);
    EXPECT_EQ(categories, (decltype(categories){{1, L"PlayStation", 0}, {2, L"Simulator", 0}}));

    std::vector<std::tuple<int64_t, std::wstring, int64_t, int64_t, int32_t>> packages;
    for (const TvPackage& p : tv.packages)
        packages.emplace_back(p.id, p.nama_paket, p.harga, p.kategori_id, p.durasi_menit);
    EXPECT_EQ(packages, (decltype(packages){{1, L"Paket 1 Jam", 20000, 1, 60},
                                            {2, L"Paket 2 Jam", 38000, 1, 120},
                                            {3, L"Paket 3 Jam", 55000, 1, 180},
                                            {4, L"Paket Malam (5 Jam)", 80000, 1, 300},
                                            {5, L"Simulator 1 Jam", 25000, 2, 60},
                                            {6, L"Simulator 2 Jam", 45000, 2, 120}}));

    std::vector<std::tuple<int64_t, std::wstring, int64_t, int32_t, std::wstring, int32_t>> fnb;
    for (const TvFnbItem& f : tv.fnbItems)
        fnb.emplace_back(f.id, f.nama_barang, f.harga_jual, f.stok, f.kategori, f.stok_minimum);
    EXPECT_EQ(fnb, (decltype(fnb){{1, L"Es Teh Manis", 8000, 42, L"Minuman", 10},
                                  {2, L"Kopi Hitam", 10000, 18, L"Minuman", 10},
                                  {3, L"Mie Instan", 12000, 6, L"Makanan", 8},
                                  {4, L"Air Mineral", 5000, 60, L"Minuman", 10},
                                  {5, L"Keripik", 7000, 21, L"Snack", 5},
                                  {6, L"Nasi Goreng", 18000, 9, L"Makanan", 5},
                                  {7, L"Cola / Fanta / Sprite", 6000, 51, L"Minuman", 10},
                                  {8, L"Floridina", 5000, 23, L"Minuman", 10},
                                  {9, L"Frestea", 6000, 20, L"Minuman", 10},
                                  {10, L"ABC Kopi", 5000, 20, L"Minuman", 10},
                                  {11, L"Roti Bakar Cokelat Keju", 15000, 12, L"Makanan", 5},
                                  {12, L"Kentang Goreng", 12000, 4, L"Snack", 5},
                                  {13, L"Sosis Bakar", 10000, 15, L"Snack", 5},
                                  {14, L"4 Player PS3", 1000, 999, L"Tambahan", 0},
                                  {15, L"4 Player PS4", 2000, 1000, L"Tambahan", 0},
                                  {16, L"4 Player PS5", 3000, 1000, L"Tambahan", 0},
                                  {17, L"Roti Bakar", 15000, 3, L"", 0}}));

    // The entry for all categories comes first, followed by the category names in catalog order.
    EXPECT_EQ(tv.categoryFilters, (std::vector<std::wstring>{L"Semua Kategori", L"PlayStation", L"Simulator"}));
    EXPECT_TRUE(tv.packagesLoaded);
    EXPECT_TRUE(tv.fnbLoaded);
    EXPECT_FALSE(tv.unitsLoading);
    // With the loaded flags set and no request object held, the sample data is in place without a
    // call to the service still pending.
    EXPECT_FALSE(tv.unitsRequest);
    EXPECT_FALSE(tv.packagesRequest);
    EXPECT_FALSE(tv.categoriesRequest);
    EXPECT_FALSE(tv.voucherRequest);
}

TEST_F(DemoTv, LocalChangesSurviveAReloadAndTheCatalogsComeBack) {
    unit(4).status = L"active";
    unit(4).secondsLeft = 3600;
    // The list is emptied by hand so that the six packages counted at the end must have come from
    // the reload. No frame runs in between, so the demo reload does its work within the call.
    screen()->packages.clear();
    screen()->reload(app());
    EXPECT_EQ(unit(4).status, L"active");
    EXPECT_EQ(unit(4).secondsLeft, 3600);
    EXPECT_EQ(screen()->units.size(), 6u);
    EXPECT_EQ(screen()->packages.size(), 6u);
}

TEST_F(DemoTv, OtherPagesReadLiveSummariesThroughTheApplication) {
    // The list is a snapshot held by this variable. It has to be fetched again after the clock has
    // moved.
    auto summaries = app().tvUnitSummaries();
    ASSERT_EQ(summaries.size(), 6u);
    EXPECT_EQ(summaries[0].unitId, 1);
    EXPECT_EQ(summaries[0].name, L"PS 1");
    EXPECT_EQ(summaries[0].category, L"PlayStation");
    EXPECT_EQ(summaries[0].status, L"active");
    EXPECT_EQ(summaries[0].package, L"Paket 1 Jam");
    EXPECT_FALSE(summaries[0].customer.empty());
    EXPECT_EQ(summaries[0].secondsLeft, 2145);
    // A fixed package has no minutes to add, so its running bill is just the stored total.
    EXPECT_EQ(summaries[0].runningBill, 20000);
    EXPECT_TRUE(summaries[0].raConfigured);
    EXPECT_TRUE(summaries[2].openBilling);
    EXPECT_EQ(summaries[2].openBillingElapsed, 940);
    EXPECT_EQ(summaries[2].runningBill, 7500);
    EXPECT_FALSE(summaries[4].raConfigured);
    EXPECT_FALSE(summaries[4].raOnline);

    // 2145 s less 100 s leaves 2045. The few milliseconds of the SetUp frames do not cost another
    // second, because whole elapsed seconds are counted.
    after(100000);
    summaries = app().tvUnitSummaries();
    EXPECT_EQ(summaries[0].secondsLeft, 2045);
    EXPECT_EQ(summaries[2].runningBill, 7500) << "a paused bill does not grow";
    EXPECT_EQ(summaries[3].secondsLeft, 0);

    // An address without a pairing code is not a configured TV.
    unit(5).ip = L"127.0.0.1:7955";
    EXPECT_FALSE(app().tvUnitSummaries()[4].raConfigured);

    // A page that has not loaded anything has no units, and must answer with an empty list.
    TvScreen empty;
    EXPECT_TRUE(empty.unitSummaries().empty());
}

TEST_F(DemoTv, FindUnitTakesTheFirstOfAnIdAndNothingForAnUnknownOne) {
    TvUnit twin = unit(2);
    twin.name = L"PS 2 (salinan)";
    // The twin is a separate copy, so growing the vector cannot disturb it. It lands behind the
    // original, which is the one a lookup by id must return.
    screen()->units.push_back(twin);
    ASSERT_NE(screen()->findUnit(2), nullptr);
    EXPECT_EQ(screen()->findUnit(2)->name, L"PS 2");
    EXPECT_EQ(screen()->findUnit(99), nullptr);
    // Requests use 0 to say that they carry no id, so it must not match a unit.
    EXPECT_EQ(screen()->findUnit(0), nullptr);
}

TEST_F(DemoTv, TheOneMinuteWarningComesOncePerEndAndAgainAfterAnExtension) {
    const std::wstring warning = L"Peringatan: Waktu sewa Racing Rig tersisa kurang dari 1 menit!";
    clearToast();
    // The unit starts at 260 s. After 199 s it has 61 left, one second above the limit, and the
    // next step reaches 60 and warns.
    after(199000);  // "Racing Rig" at 61 s
    EXPECT_EQ(unit(6).remainingSeconds(), 61);
    // Compared with the warning text instead of with an empty toast, so an unrelated message would
    // not fail the test.
    EXPECT_NE(app().toasts.text, warning);
    after(1000);  // 60 s
    EXPECT_EQ(app().toasts.text, warning);
    EXPECT_FALSE(app().toasts.isError);
    clearToast();
    // The steps lead to 50 s and then to 10 s, both inside the last minute, where a second warning
    // could appear.
    after(10000);
    after(40000);
    EXPECT_TRUE(app().toasts.text.empty()) << "once per end";
    after(20000);  // at 0 nothing changes
    EXPECT_EQ(unit(6).remainingSeconds(), 0);
    EXPECT_TRUE(app().toasts.text.empty());

    // An extension to 600 s lifts it above 120 s: the next end warns again.
    unit(6).secondsLeft = 600;
    // The tick must be renewed together with the seconds. With the old one, the 270 s already
    // played would be taken off again and 330 s would be left instead of 600.
    unit(6).syncTick = tickSeconds();
    // This frame lets the page see the unit at 600 s. Without it the next jump would take the page
    // from 0 straight to 45 s, and it would have no sign of an extension.
    after(16);
    after(555000);  // 45 s
    EXPECT_EQ(app().toasts.text, warning);

    // A unit that is not running never warns, however little time it has stored.
    clearToast();
    // "PS 3" is paused, so even 30 s, well below the limit, must stay silent.
    unit(3).secondsLeft = 30;
    after(1000);
    EXPECT_TRUE(app().toasts.text.empty());
}

TEST_F(DemoTv, ARequestFindsItsUnitByIdElseByTheOneNameRule) {
    struct Case {
        int64_t unitId;
        const wchar_t* name;
        const wchar_t* action;
        int minutes;
        int dialog;  // UnitDialogKind opened, -1 none
        int64_t dialogUnit;
        int64_t extendedUnit;  // 0 none
        const wchar_t* toast;  // error toast, empty none; nullptr: the extension's own
    };
    const int start = static_cast<int>(UnitDialogKind::StartPackage);
    const int finish = static_cast<int>(UnitDialogKind::FinishPay);
    // In the first row the id decides, although the name fits no unit. Id 99 is refused instead of
    // falling back to its name. "PS 4" can be started in several rows and still counts as free
    // further down, because the recorded dialog does not begin a rental.
    const Case cases[] = {
        {4, L"apa saja", L"start", 0, start, 4, 0, L""},
        {0, L"ps 4", L"start", 0, start, 4, 0, L""},
        {0, L"PS 1", L"stop", 0, finish, 1, 0, L""},
        {0, L"ps 3", L"stop", 0, finish, 3, 0, L""},       // paused sessions are finished too
        {0, L"ps4", L"start", 0, start, 4, 0, L""},        // the blank between letters and number
        {0, L"tv 3", L"stop", 0, finish, 3, 0, L""},       // "tv" and the one name ending in 3
        {0, L"racing rig", L"extend", 30, -1, 0, 6, nullptr},
        // Never guessed: a part of a name, a number inside a name, nothing at all.
        {0, L"RACING", L"extend", 30, -1, 0, 0,
         L"\"RACING\" bisa berarti Racing Rig. Sebutkan nama unitnya; tidak ada yang diubah."},
        {0, L"4", L"start", 0, start, 4, 0, L""},
        {0, L"ps", L"stop", 0, -1, 0, 0,
         L"\"ps\" bisa berarti PS 1, PS 2, PS 3, PS 4 atau PS 5. Sebutkan nama unitnya; tidak ada yang diubah."},
        {0, L"", L"extend", 10, -1, 0, 0, L"Unit \"\" tidak ditemukan. Perintah tidak dijalankan."},
        {99, L"rig", L"extend", 15, -1, 0, 0, L"Unit rig sudah tidak ada di daftar. Perintah tidak dijalankan."},
        {0, L"Xbox", L"start", 0, -1, 0, 0, L"Unit \"Xbox\" tidak ditemukan. Perintah tidak dijalankan."},
        {0, L"ps 4", L"stop", 0, -1, 0, 0, L"PS 4 sedang tidak disewa."},
        {0, L"ps 4", L"extend", 60, -1, 0, 0, L"PS 4 sedang tidak disewa; tidak ada waktu untuk ditambah."},
        {0, L"PS 1", L"start", 0, -1, 0, 0, L"PS 1 sedang dipakai."},
        {0, L"PS 3", L"start", 0, -1, 0, 0, L"PS 3 sedang dipakai."},
        {0, L"PS 1", L"pause", 0, -1, 0, 0, L""},
        // A button pressed on a unit drawn free acts only while it is still free.
        {1, L"PS 1", L"extend", 30, -1, 0, 0, L"Status PS 1 sudah berubah sejak tombol ditekan. Perintah tidak dijalankan."},
    };
    for (const Case& c : cases) {
        const std::string what = toUtf8(c.name) + "/" + toUtf8(c.action);
        dialogs.clear();
        clearToast();
        // Taken before the request, since the extension changes it. The frame that carries out the
        // request may also cross a full second, which is why the comparison below allows a
        // difference of 1.
        const int32_t leftBefore = c.extendedUnit ? unit(c.extendedUnit).remainingSeconds() : 0;
        // True for the last row alone. It passes "available" as the status the button was drawn
        // with while "PS 1" is active, and the mismatch must stop the request.
        const bool changedSince = c.unitId == 1 && c.minutes == 30;
        const uint64_t id = app().requestTvAction(c.unitId, c.name, c.action, c.minutes, false,
                                                  changedSince ? L"available" : L"");
        after(16);
        // A refused or ignored request must leave the line as well; if it stayed, it would hold up
        // the ones behind it or be tried again.
        EXPECT_TRUE(app().tv.waiting.empty()) << what << ": taken whatever happens";
        const TvRequestOutcome o = app().tvActionOutcome(id);
        if (c.dialog >= 0) {
            ASSERT_EQ(dialogs.size(), 1u) << what;
            EXPECT_EQ(static_cast<int>(dialogs[0].first), c.dialog) << what;
            EXPECT_EQ(dialogs[0].second, c.dialogUnit) << what;
            EXPECT_EQ(o.state, TvRequestState::Sent) << what;
            EXPECT_EQ(o.unitName, unit(c.dialogUnit).name) << what;
        } else {
            EXPECT_TRUE(dialogs.empty()) << what;
        }
        if (c.extendedUnit) {
            // Demo mode extends the sample unit at once, by the minutes asked for.
            EXPECT_EQ(app().toasts.text, extended(c.extendedUnit, c.minutes)) << what;
            EXPECT_FALSE(app().toasts.isError) << what;
            // "Racing Rig" has about 260 s left here, and 30 minutes add 1800, which gives about
            // 2060.
            EXPECT_NEAR(unit(c.extendedUnit).remainingSeconds(), leftBefore + c.minutes * 60, 1) << what;
            EXPECT_EQ(o.state, TvRequestState::Sent) << what;
            EXPECT_EQ(o.unitName, unit(c.extendedUnit).name) << what;
            EXPECT_EQ(o.minutes, c.minutes) << what;
            // Needed before the checks below: the toast of an extension row is a null pointer, and
            // they read it.
            continue;
        }
        EXPECT_EQ(toUtf8(app().toasts.text), toUtf8(c.toast)) << what;
        // Rows with an empty toast either opened a dialog or, like "pause", name an action that is
        // dropped without a message. For "pause" the outcome is left unchecked.
        if (*c.toast) {
            EXPECT_TRUE(app().toasts.isError) << what;
            EXPECT_EQ(o.state, TvRequestState::Refused) << what;
            EXPECT_EQ(o.message, c.toast) << what;
        }
    }
}

TEST_F(DemoTv, RequestsWaitWhileTheScreenIsBusyAndRunInTheOrderMade) {
    struct Blocker {
        const char* what;
        std::function<void()> block;
        std::function<void()> release;
    };
    bool recovering = false;
    std::vector<TvUnit> kept;
    // Each entry makes the page busy in one way and undoes exactly that. The last one swaps the
    // units out into a local list, and the same swap brings them back.
    const Blocker blockers[] = {
        {"a rental request in flight", [&] { screen()->actionRequest = std::make_shared<HttpRequest>(); },
         [&] { screen()->actionRequest.reset(); }},
        {"a timer recovery pending", [&] { recovering = true; }, [&] { recovering = false; }},
        {"a reload after a recovery awaited", [&] { screen()->reloadAfterRecovery = true; },
         [&] { screen()->reloadAfterRecovery = false; }},
        {"no units yet", [&] { kept.swap(screen()->units); }, [&] { kept.swap(screen()->units); }},
    };
    screen()->hooks.timerRecoveryPending = [&](const TvScreen&) { return recovering; };
    for (const Blocker& b : blockers) {
        clearToast();
        b.block();
        const uint64_t first = app().requestTvAction(0, L"PS 1", L"extend", 30, false);
        after(16);
        // A frame separates the two requests, so the order checked later is the order of arrival
        // across frames.
        const uint64_t second = app().requestTvAction(0, L"PS 2", L"extend", 60, false);
        after(16);
        // Five more seconds pass and both requests are still waiting, so this delay lies within
        // their lifetime.
        after(5000);
        EXPECT_TRUE(app().toasts.text.empty()) << b.what;
        ASSERT_EQ(app().tv.waiting.size(), 2u) << b.what;
        EXPECT_EQ(app().tvActionOutcome(first).state, TvRequestState::Waiting) << b.what;
        b.release();
        // Read after the release, because in the last case the units are gone until then and
        // unit() would follow a null pointer. Reading afresh each round also matters since every
        // round extends the same two units.
        const int32_t left1 = unit(1).remainingSeconds();
        const int32_t left2 = unit(2).remainingSeconds();
        // One frame carries out one request. The toast therefore still names "PS 1" here, and the
        // next frame replaces it with the text for "PS 2".
        after(16);
        EXPECT_EQ(app().toasts.text, extended(1, 30)) << b.what << ": the older one first";
        EXPECT_NEAR(unit(1).remainingSeconds(), left1 + 30 * 60, 1) << b.what;
        after(16);
        EXPECT_EQ(app().toasts.text, extended(2, 60)) << b.what;
        EXPECT_NEAR(unit(2).remainingSeconds(), left2 + 60 * 60, 1) << b.what;
        EXPECT_TRUE(app().tv.waiting.empty()) << b.what;
        // The outcomes can still be read by id after the requests have left the line.
        EXPECT_EQ(app().tvActionOutcome(first).unitName, L"PS 1") << b.what;
        EXPECT_EQ(app().tvActionOutcome(second).state, TvRequestState::Sent) << b.what;
        EXPECT_EQ(app().tvActionOutcome(second).minutes, 60) << b.what;
    }
}

TEST_F(DemoTv, ARequestThatWaitedTooLongIsRefusedAndAFullLineRefusesTheNewOne) {
    // The object is not sent anywhere; its presence alone tells the page that a rental action is
    // under way.
    screen()->actionRequest = std::make_shared<HttpRequest>();
    std::vector<uint64_t> ids;
    for (size_t i = 0; i < TvLink::kMaxWaiting; ++i)
        ids.push_back(app().requestTvAction(0, L"PS 1", L"extend", 30, false));
    clearToast();
    // An id of 0 means that the request was not accepted, so there is no outcome to look up and
    // the toast is what reports it.
    EXPECT_EQ(app().requestTvAction(0, L"PS 2", L"extend", 15, false), 0u);
    EXPECT_EQ(app().toasts.text, L"Terlalu banyak perintah menunggu Kontrol TV. Perintah untuk PS 2 tidak dijalankan; "
                                 L"tunggu sebentar lalu coba lagi.");
    EXPECT_EQ(app().tv.waiting.size(), TvLink::kMaxWaiting);

    // Kept for the last line, where an unchanged total shows that none of the expired extensions
    // was applied.
    const int64_t total1 = unit(1).total;
    // Time passes in frames of 100 ms to just beyond the lifetime. Since 0 and the end are both
    // included, a lifetime of 2 s would give 22 frames, or 2200 ms.
    for (int ms = 0; ms <= int(TvLink::kLifetimeSeconds * 1000) + 100; ms += 100) after(100);
    EXPECT_TRUE(app().tv.waiting.empty());
    for (uint64_t id : ids) {
        // The toast has room for one message, so the refusal of each request is checked through
        // its own outcome.
        const TvRequestOutcome o = app().tvActionOutcome(id);
        EXPECT_EQ(o.state, TvRequestState::Refused);
        EXPECT_EQ(o.message, L"Perintah tambah 30 menit untuk PS 1 dibatalkan: Kontrol TV belum siap menjalankannya. "
                             L"Coba lagi.");
    }
    // Nothing runs late once the page is free again.
    screen()->actionRequest.reset();
    after(100);
    EXPECT_EQ(unit(1).total, total1);
}

TEST_F(DemoTv, ARequestLeftBeforeThePageWasMadeIsCarriedOutOnEntry) {
    // The application from SetUp has already made its page. A new one that has not navigated there
    // is needed to have a request without a page.
    h.reset();
    HeadlessOptions o;
    o.demo = true;
    h = std::make_unique<HeadlessApp>(std::move(o));
    h->frameAfter(16);
    std::vector<int64_t> opened;
    // Removes the maker registered in SetUp, so that the page is built by the one below.
    clearScreenMakers();
    registerTvPageMaker([&](App&) {
        auto tv = std::make_shared<TvScreen>();
        // The hook is set while the page is being made, because the request is already waiting and
        // could be carried out in its first frame.
        tv->hooks.openUnitDialog = [&](TvScreen&, App&, UnitDialogKind, int64_t id) { opened.push_back(id); };
        return tv;
    });
    // The floor plan's "start" on a unit: the page is made for it and shown.
    app().requestTvAction(0, L"ps 5", L"start", 0, true);
    // No frame has run since the request, so the page was made within the call. The action itself
    // follows in the next frame.
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(app().currentScreen, app().tv.screen);
    after(16);
    // Comparing the whole list also proves that the dialog was asked for once and not again.
    EXPECT_EQ(opened, std::vector<int64_t>{5});
}

namespace {

TEST_F(DemoTv, TheRunningBillSumIsTheOneTheAssistantAddsUp) {
    // The demo shop's paused open-billing session has 15 minutes on its bill.
    int64_t fromSummaries = 0, totals = 0;
    // The sum is 20000 + 60000 + 7500 + 40000 = 127500. The stored totals below give 120000, and
    // the difference is the 15 open minutes of "PS 3" at 500 each.
    for (const TvUnitSummary& s : app().tvUnitSummaries())
        if (s.status == L"active" || s.status == L"paused") fromSummaries += s.runningBill;
    for (const TvUnit& u : screen()->units)
        if (u.status == L"active" || u.status == L"paused") totals += u.total;
    EXPECT_EQ(runningBillSum(screen()->units), fromSummaries);
    EXPECT_GT(fromSummaries, totals) << "the minutes of open billing count on both pages";
}

} // namespace

// Demo mode stays at home: the sample TVs answer as online without a heartbeat (no error
// toast 30 s in), the LAN search and the connection test answer without a packet, and
// "Scan LAN" gives the units without an address one on this machine.
TEST_F(DemoTv, DemoModeRunsNoHeartbeatOrLanSearchAndKeepsAddressesOnThisMachine) {
    clearToast();
    // 70 frames of 500 ms make 35 s.
    for (int i = 0; i < 70; ++i) after(500);  // past the first two heartbeats
    for (const TvUnit& u : screen()->units) {
        if (u.bridgeConfigured()) EXPECT_TRUE(u.bridgeOnline) << toUtf8(u.name);
    }
    EXPECT_FALSE(app().toasts.isError && !app().toasts.text.empty()) << toUtf8(app().toasts.text);
    // A ping that had been sent would be listed here while its answer was awaited.
    EXPECT_TRUE(screen()->raLink.pendingPings.empty());

    screen()->searchTvByCode(app(), L"K7M2Q9XA");
    EXPECT_TRUE(app().toasts.isError);
    EXPECT_NE(app().toasts.text.find(L"mode demo"), std::wstring::npos);
    // The refusal must come before the search begins, not merely accompany it.
    EXPECT_FALSE(screen()->raLink.codeSearchActive);

    clearToast();
    // The test reads the address and the code from the editor fields, so they are filled as if
    // typed in.
    screen()->editorIp.text = L"127.0.0.1:7951";
    screen()->editorPairing.text = L"K7M2Q9XA";
    screen()->testConnection(app());
    EXPECT_FALSE(app().toasts.isError);
    EXPECT_FALSE(screen()->raLink.connectionTest);

    screen()->scanLan(app());
    // "PS 5" started without an address and must have one now. The check directly follows the
    // call, so the demo scan fills it in without waiting for a frame.
    for (const TvUnit& u : screen()->units) EXPECT_EQ(u.ip.rfind(L"127.0.0.1:", 0), 0u) << toUtf8(u.name);
    EXPECT_TRUE(screen()->raLink.scanJobs.empty());
}
