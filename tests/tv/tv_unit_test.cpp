// A unit as the unit list describes it, and the values derived from the clocks: the
// countdown, the open-billing time and bill by the minute, and the amount still due.
#include <gtest/gtest.h>

#include <limits>

#include "support/fake_clock.h"
#include "tv/server_clock.h"
#include "tv/tv_unit.h"
#include "tv_test_json.h"

// Units are built from JSON or by hand, and their derived values are read under a fake clock. The
// countdown follows the tick, while open billing follows the local clock plus the service offset.
// The running bill builds on the open-billing time, and the amount due builds on that bill. The
// offset is shared between tests, so those that change it set it back to 0.
TEST(TvUnit, ReadsEveryFieldOfAListElement) {
    // Nearly every key has a value of its own, so a field filled from the wrong key shows up as a
    // mismatch.
    const JsonValue row = parseJson(R"({
        "id": 7, "nama_tv": "PS 7", "nama_kategori": "PlayStation", "status": "active",
        "nama_paket": "Paket 2 Jam", "nama_pelanggan": "Sinta Dewi", "ip_address": "127.0.0.1:7957",
        "tv_brand": "TCL", "pairing_token": "h3n6r1yc", "kategori_id": 1, "total_bayar": 19000,
        "sisa_detik": 3100, "has_plug": 1, "start_time_epoch": 1741330000, "tarif_per_menit": 0,
        "sisa_detik_pause": 12, "jenis_paket": "paket", "fnb_summary": "Es Teh Manis x2",
        "fnb_total": 16000, "trx_id": 5007, "target_selesai_epoch": 1741337200,
        "recovery_revision": 3, "payment_status": "paid", "payment_timing": "bayar_di_depan",
        "payment_method": "QRIS", "dibayar_depan": 35000, "foto_url": "http://127.0.0.1/p.png"})");
    const TvUnit u = TvUnit::fromJson(row, 1234.5);
    EXPECT_EQ(u.tvId, 7);
    EXPECT_EQ(u.name, L"PS 7");
    EXPECT_EQ(u.category, L"PlayStation");
    EXPECT_EQ(u.status, L"active");
    EXPECT_EQ(u.package, L"Paket 2 Jam");
    EXPECT_EQ(u.customer, L"Sinta Dewi");
    EXPECT_EQ(u.ip, L"127.0.0.1:7957");
    EXPECT_EQ(u.brand, L"TCL");
    EXPECT_EQ(u.pairingCode, L"h3n6r1yc");
    EXPECT_EQ(u.categoryId, 1);
    EXPECT_EQ(u.total, 19000);
    EXPECT_EQ(u.secondsLeft, 3100);
    EXPECT_TRUE(u.hasPlug);
    // The list says nothing about the connection, so a unit that was just read counts as offline
    // even when its address and code are known.
    EXPECT_FALSE(u.bridgeOnline);
    // The tick is handed in by the caller and stored unchanged. It marks the moment from which the
    // countdown is measured.
    EXPECT_DOUBLE_EQ(u.syncTick, 1234.5);
    EXPECT_EQ(u.openStart, 1741330000);
    // One key feeds two fields: the start of the session and the start used for open billing both
    // come from "start_time_epoch".
    EXPECT_EQ(u.startEpoch, 1741330000);
    EXPECT_EQ(u.secondsAtPause, 12);
    EXPECT_FALSE(u.open);
    EXPECT_FALSE(u.overlayHidden);
    EXPECT_EQ(u.fnbSummary, L"Es Teh Manis x2");
    EXPECT_EQ(u.fnbTotal, 16000);
    EXPECT_EQ(u.trxId, 5007);
    EXPECT_EQ(u.targetEpoch, 1741337200);
    EXPECT_EQ(u.revision, 3);
    EXPECT_EQ(u.payStatus, L"paid");
    EXPECT_EQ(u.payTiming, L"bayar_di_depan");
    EXPECT_EQ(u.payMethod, L"QRIS");
    EXPECT_TRUE(u.hasPrepaid);
    EXPECT_EQ(u.prepaid, 35000);
    EXPECT_EQ(u.photoUrl, L"http://127.0.0.1/p.png");
    EXPECT_TRUE(u.bridgeConfigured());
}

TEST(TvUnit, MissingAndOddValuesGetTheDefaults) {
    struct Case {
        const char* row;
        const wchar_t* name;
        const wchar_t* status;
        const wchar_t* package;
        bool open;
        bool hasPrepaid;
        int64_t id;
        int32_t secondsLeft;
    };
    // The empty object gives the baseline. The other rows change one or a few keys, and an empty
    // or null name or status must end up at the same defaults as a missing one.
    const Case cases[] = {
        {R"({})", L"TV", L"available", L"", false, false, 0, 0},
        {R"({"nama_tv": "", "status": ""})", L"TV", L"available", L"", false, false, 0, 0},
        {R"({"nama_tv": null, "status": null, "id": null})", L"TV", L"available", L"", false, false, 0, 0},
        // Open billing without a package name shows "Open Billing"; a fixed session does not.
        {R"({"jenis_paket": "open", "nama_paket": ""})", L"TV", L"available", L"Open Billing", true, false, 0, 0},
        {R"({"jenis_paket": "open", "nama_paket": "Malam"})", L"TV", L"available", L"Malam", true, false, 0, 0},
        {R"({"jenis_paket": "paket", "nama_paket": ""})", L"TV", L"available", L"", false, false, 0, 0},
        // The kind is compared exactly.
        {R"({"jenis_paket": "OPEN"})", L"TV", L"available", L"", false, false, 0, 0},
        // The prepaid key counts by being there, whatever its value.
        {R"({"dibayar_depan": 0})", L"TV", L"available", L"", false, true, 0, 0},
        {R"({"dibayar_depan": null})", L"TV", L"available", L"", false, true, 0, 0},
        // Numbers sent as text are read as numbers.
        {R"({"id": "12", "sisa_detik": "90", "status": "paused"})", L"TV", L"paused", L"", false, false, 12, 90},
        // A countdown beyond the range of the field stops at its end instead of wrapping.
        {R"({"sisa_detik": 99999999999})", L"TV", L"available", L"", false, false, 0,
         std::numeric_limits<int32_t>::max()},
        {R"({"sisa_detik": -99999999999})", L"TV", L"available", L"", false, false, 0,
         std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        // The tick can be 0 because the stored seconds are compared, not the remaining time.
        const TvUnit u = TvUnit::fromJson(parseJson(c.row), 0);
        EXPECT_EQ(u.name, c.name) << c.row;
        EXPECT_EQ(u.status, c.status) << c.row;
        EXPECT_EQ(u.package, c.package) << c.row;
        EXPECT_EQ(u.open, c.open) << c.row;
        EXPECT_EQ(u.hasPrepaid, c.hasPrepaid) << c.row;
        EXPECT_EQ(u.tvId, c.id) << c.row;
        EXPECT_EQ(u.secondsLeft, c.secondsLeft) << c.row;
    }
}

TEST(TvUnit, ARunningCountdownFallsWithTheTickAndNeverBelowZero) {
    FakeClockGuard clock;
    TvUnit u;
    u.status = L"active";
    u.secondsLeft = 100;
    u.syncTick = tickSeconds();
    EXPECT_EQ(u.remainingSeconds(), 100);
    // 30.9 s count as 30, so 70 of the 100 s are left. The next step completes 100 s and reaches
    // exactly 0.
    clock->advance(30900);  // whole seconds only
    EXPECT_EQ(u.remainingSeconds(), 70);
    clock->advance(69100);
    EXPECT_EQ(u.remainingSeconds(), 0);
    clock->advance(3600000);
    EXPECT_EQ(u.remainingSeconds(), 0);
    // Paused or free: the stored value, whatever the clock does.
    u.status = L"paused";
    // The running countdown is computed on reading and does not change the stored seconds. That is
    // why the full 100 reappears as soon as the unit is not active.
    EXPECT_EQ(u.remainingSeconds(), 100);
    u.status = L"available";
    EXPECT_EQ(u.remainingSeconds(), 100);
    // The wall clock does not move a countdown: only the tick does.
    u.status = L"active";
    u.syncTick = tickSeconds();
    // The wall clock jumps a whole day while the tick stands still, as when the system time is
    // corrected.
    clock->setUnixMs(clock->unixMs() + 86400000);
    EXPECT_EQ(u.remainingSeconds(), 100);
}

TEST(TvUnit, OpenBillingChargesEveryWholeMinuteOnTheServiceClock) {
    FakeClockGuard clock;
    struct Case {
        int64_t offset;   // service clock minus local clock
        int64_t elapsed;  // seconds played
        int64_t total;
        int64_t bill;
    };
    // 3725 s hold 62 whole minutes, which cost 31000 at 500 each. With 12000 already on the total,
    // two minutes give 13000. The rows with an offset must charge the same as those without one.
    const Case cases[] = {
        {0, 0, 0, 0},         {0, 59, 0, 0},         {0, 60, 0, 500},       {0, 119, 0, 500},
        {0, 120, 0, 1000},    {0, 3725, 0, 31000},   {0, 120, 12000, 13000}, {300, 119, 0, 500},
        {-45, 120, 0, 1000},
    };
    for (const Case& c : cases) {
        setServerClockOffset(c.offset);
        TvUnit u;
        u.status = L"active";
        u.open = true;
        u.tariffPerMin = 500;
        u.total = c.total;
        // The start is written in the service's time. Seen from there, now is the local time plus
        // the offset, so exactly the wanted seconds have passed whichever way the clocks differ.
        u.openStart = localEpochSeconds() + c.offset - c.elapsed;
        EXPECT_EQ(u.openElapsed(), c.elapsed) << c.elapsed << " offset " << c.offset;
        EXPECT_EQ(u.runningBill(), c.bill) << c.elapsed << " offset " << c.offset;
    }
    setServerClockOffset(0);

    // No open session: nothing elapses and the bill is the total.
    TvUnit fixed;
    fixed.status = L"active";
    fixed.total = 20000;
    // The start lies ten minutes back, yet it must not count because the unit is not marked as
    // open.
    fixed.openStart = localEpochSeconds() - 600;
    EXPECT_EQ(fixed.openElapsed(), 0);
    EXPECT_EQ(fixed.runningBill(), 20000);
    TvUnit unstarted;
    unstarted.open = true;
    unstarted.tariffPerMin = 500;
    // Without a start there is nothing to measure from. Taking the empty value as a time would
    // charge for every minute since the epoch.
    EXPECT_EQ(unstarted.openElapsed(), 0);
    // A start ahead of the service's clock is no time played, not negative time.
    unstarted.openStart = localEpochSeconds() + 90;
    EXPECT_EQ(unstarted.openElapsed(), 0);
    EXPECT_EQ(unstarted.runningBill(), 0);
}

TEST(TvUnit, APausedOpenSessionKeepsItsTimeAndBillWhileClocksMove) {
    FakeClockGuard clock;
    setServerClockOffset(0);
    TvUnit u;
    u.status = L"paused";
    u.open = true;
    u.tariffPerMin = 500;
    u.openStart = localEpochSeconds() - 5000;
    // The start lies 5000 s back, which would be 83 minutes or 41500. The pause value must win: 15
    // whole minutes, or 7500.
    u.secondsAtPause = 940;
    EXPECT_EQ(u.openElapsed(), 940);
    EXPECT_EQ(u.runningBill(), 7500);
    clock->advance(600000);
    setServerClockOffset(3600);
    EXPECT_EQ(u.openElapsed(), 940);
    EXPECT_EQ(u.runningBill(), 7500);
    // A negative pause value is read as no time played, so it cannot lower the bill.
    u.secondsAtPause = -5;
    EXPECT_EQ(u.openElapsed(), 0);
    setServerClockOffset(0);
}

TEST(TvUnit, AmountDueTakesPrepaymentAndFnbIntoAccountAndIsNeverNegative) {
    FakeClockGuard clock;
    setServerClockOffset(0);
    struct Case {
        const char* what;
        bool hasPrepaid;
        int64_t prepaid;
        const wchar_t* payStatus;
        int64_t fnbTotal;
        int64_t total;
        int64_t due;
    };
    // When the prepaid key was sent, the amount due is the bill less the prepayment, whatever the
    // payment status says. Without it, "paid" clears the bill as long as no F&B is on it; with
    // 5000 of F&B the whole 25000 is due. Results below zero become 0.
    const Case cases[] = {
        {"unpaid: the whole bill", false, 0, L"", 0, 20000, 20000},
        {"paid, nothing else on the bill", false, 0, L"paid", 0, 20000, 0},
        {"paid, F&B added afterwards", false, 0, L"paid", 5000, 25000, 25000},
        {"prepaid key of 0 wins over the paid status", true, 0, L"paid", 0, 20000, 20000},
        {"partly prepaid", true, 5000, L"", 0, 20000, 15000},
        {"prepaid more than the bill", true, 30000, L"paid", 0, 20000, 0},
        {"a negative bill from the service", false, 0, L"", 0, -4000, 0},
    };
    for (const Case& c : cases) {
        TvUnit u;
        u.status = L"active";
        u.hasPrepaid = c.hasPrepaid;
        u.prepaid = c.prepaid;
        u.payStatus = c.payStatus;
        u.fnbTotal = c.fnbTotal;
        u.total = c.total;
        EXPECT_EQ(u.amountDue(), c.due) << c.what;
    }
    // Open billing: the running bill less the prepayment.
    TvUnit open;
    open.status = L"active";
    open.open = true;
    open.tariffPerMin = 500;
    // 600 s are ten minutes at 500, so the bill is 5000, and 3000 remains after the prepaid 2000.
    open.openStart = localEpochSeconds() - 600;
    open.hasPrepaid = true;
    open.prepaid = 2000;
    EXPECT_EQ(open.amountDue(), 3000);
}

TEST(TvUnit, AbsurdNumbersFromTheServiceStopAtTheEndsOfTheRange) {
    FakeClockGuard clock;
    setServerClockOffset(0);
    // The tariff and the total each just fit into 64 bits. Multiplying by the minutes since a
    // start at second 1 does not, and a wrapped result could turn negative.
    TvUnit u = TvUnit::fromJson(parseJson(R"({"status": "active", "jenis_paket": "open",
        "tarif_per_menit": 9.2e18, "total_bayar": 9.2e18, "start_time_epoch": 1})"),
                                tickSeconds());
    EXPECT_EQ(u.runningBill(), std::numeric_limits<int64_t>::max());
    EXPECT_GE(u.amountDue(), 0);
    u.hasPrepaid = true;
    // Taking away the lowest possible number means adding more than the type can hold, so the
    // subtraction has to stop at the upper end too.
    u.prepaid = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(u.amountDue(), std::numeric_limits<int64_t>::max());
}
