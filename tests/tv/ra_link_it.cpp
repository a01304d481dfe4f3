// The link state against fake TVs on loopback: heartbeat rounds, online/offline with its
// messages and resynchronisation, the connection test, the code search and Scan LAN.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "foundation/json_value.h"
#include "support/fake_tv.h"
#include "support/scoped_env_var.h"
#include "tv/ra_link.h"

namespace {

// The broadcast address of the loopback network, first octet in the highest byte, so discovery
// packets stay on this machine.
constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;  // 127.255.255.255

// What the TV screen keeps of a unit, as far as the link needs it.
struct TestUnit {
    int64_t id = 0;
    std::wstring name;
    std::wstring ip;
    std::wstring code;
    bool online = false;
    // Status and open billing together form the state signature; changing either between rounds is
    // how a test imitates a change made elsewhere.
    std::wstring status = L"available";
    bool open = false;
};

// The link writes online state and addresses back to the units through these views, so the vector
// must not grow while a view is in use. The signature is computed here, so a later status change
// shows only in a fresh set of views.
std::vector<RaLinkUnit> views(std::vector<TestUnit>& units) {
    std::vector<RaLinkUnit> out;
    for (TestUnit& u : units) out.push_back({u.id, u.name, u.ip, u.code, u.online, stateSignature(u.status, u.open)});
    return out;
}

// Covers the four kinds of work a link can have in flight. Messages sent from a resync hook are
// not among them, so tests wait for those on the TV side.
bool idle(const RaLink& link) {
    return link.pendingPings.empty() && !link.connectionTest && !link.codeSearch && link.scanJobs.empty();
}

// Polls as the TV screen does each frame until nothing is in flight; the toasts in order.
std::vector<RaToast> settle(RaLink& link, std::vector<TestUnit>& units, const RaLink::Hooks& hooks = {}) {
    std::vector<RaToast> toasts;
    // The limit gives slow machines at least a minute, and a link that never finishes then fails
    // the expectation below instead of hanging the run.
    for (int i = 0; i < 60000; ++i) {
        std::vector<RaLinkUnit> v = views(units);
        for (RaToast& t : link.poll(v, hooks)) toasts.push_back(std::move(t));
        // Checked after the poll, so the results that made the link idle have already been
        // collected, and even an idle link is polled once.
        if (idle(link)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(idle(link));
    return toasts;
}

std::vector<std::wstring> texts(const std::vector<RaToast>& toasts) {
    std::vector<std::wstring> out;
    // The prefix folds the error flag into the text, so one comparison covers wording, order and
    // severity.
    for (const RaToast& t : toasts) out.push_back((t.error ? L"E:" : L"S:") + t.text);
    return out;
}

class RaLinkLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tv.ok());
        // The discovery settings outlive a single test, so they are kept here and put back in
        // TearDown; otherwise a later test would search on this fake TV's port.
        saved = tvDiscoveryConfig();
    }
    void TearDown() override { setTvDiscoveryConfig(saved); }
    void discoverOnLoopback() {
        // Port 0 lets the system choose a free UDP port, which is why discovery must start before
        // udpPort is read into the settings.
        ASSERT_TRUE(tv.startDiscovery(0));
        TvDiscoveryConfig config;
        config.port = tv.udpPort();
        config.target = kLoopbackBroadcast;
        setTvDiscoveryConfig(config);
    }
    std::wstring addr() const { return tv.address(); }
    std::wstring port() const { return std::to_wstring(tv.port()); }

    ScopedNoProxy noProxy;
    FakeTv tv;
    TvDiscoveryConfig saved;
};

// Twenty reachable units against a limit of sixteen make the link carry its place from round to
// round. The expected order is checked on the link's pending list, and the codes that really went
// out on the TV side.
TEST_F(RaLinkLoopback, HeartbeatGoesRoundTwentyUnitsSixteenAtATime) {
    std::vector<TestUnit> units;
    for (int id = 1; id <= 20; ++id) {
        const std::string code = "RB" + std::to_string(100 + id);
        tv.addTv(code);
        units.push_back({id, L"PS " + std::to_wstring(id), addr(), toWide(code)});
        // Units that cannot be reached are never counted in the rounds.
        if (id == 5) units.push_back({90, L"Tanpa kode", addr(), L""});
        if (id == 9) units.push_back({91, L"Tanpa IP", L"", L"RB999"});
    }
    // Takes the list by value and returns it extended, so calls can be nested to describe a round
    // that wraps past the last unit.
    auto range = [](std::vector<int64_t> ids, int from, int to) {
        for (int i = from; i <= to; ++i) ids.push_back(i);
        return ids;
    };
    // Each round resumes after the last unit pinged. The first ends at 16, the second takes 17 to
    // 20 and wraps to 1 to 12, and the third starts at 13. Units 90 and 91 sit in the middle of
    // the list but use up no place.
    const std::vector<std::vector<int64_t>> rounds = {
        range({}, 1, 16),
        range(range({}, 17, 20), 1, 12),
        range(range({}, 13, 20), 1, 8),
    };
    RaLink link;
    size_t seen = 0;
    for (const std::vector<int64_t>& expected : rounds) {
        link.pingRound(views(units));
        // Read before any poll, because polling removes the pings that have been answered.
        std::vector<int64_t> ids;
        for (const RaLink::PendingPing& p : link.pendingPings) ids.push_back(p.unitId);
        EXPECT_EQ(ids, expected);
        // The TV side heard exactly these units' codes.
        seen += expected.size();
        ASSERT_TRUE(tv.waitForCommands(seen, 60000));
        // The pings travel in parallel and may arrive in any order, so the codes are compared as
        // multisets; a code sent twice would still show.
        std::multiset<std::string> tokens, wanted;
        const std::vector<FakeTvCommand> all = tv.commands();
        // Runs to the end of the log and not just to `seen`, so an unexpected extra command breaks
        // the comparison.
        for (size_t i = seen - expected.size(); i < all.size(); ++i) {
            EXPECT_EQ(all[i].action, "PING");
            tokens.insert(all[i].token);
        }
        for (int64_t id : expected) wanted.insert("RB" + std::to_string(100 + id));
        EXPECT_EQ(tokens, wanted);
        // The round has to be finished before the next begins, since a unit whose ping is still
        // out would not be pinged again.
        settle(link, units);
    }
    for (const TestUnit& u : units) EXPECT_EQ(u.online, u.id < 90) << u.id;
}

// Drives one unit through a chain of answers in which each step depends on the state left by the
// one before, so the steps cannot be reordered or run alone.
TEST_F(RaLinkLoopback, OnlineOfflineMessagesAndResynchronisation) {
    tv.addTv("RB3");
    std::vector<TestUnit> units = {{3, L"PS 3", addr(), L"RB3", false, L"paused", true}};
    RaLink link;
    std::vector<int64_t> resynced;
    RaLink::Hooks hooks;
    // The TV screen's resync: the unit's messages through the sending gate.
    hooks.resync = [&](int64_t id) {
        resynced.push_back(id);
        const TestUnit& u = units[0];
        RaResyncInput in;
        in.status = u.status;
        in.openBilling = u.open;
        in.name = u.name;
        // Deliberately different from the elapsed 900 below, so the check on the restore message
        // can tell which of the two was sent.
        in.secondsAtPause = 600;
        in.openElapsed = 900;
        in.now = 1741338303;
        for (const RaMessage& m : resyncMessages(in)) tvBridgeSend(u.ip, u.code, m.action, m.params);
    };
    const std::wstring gone = L"E:TV PS 3 terputus dari RA Rerada.";
    const std::wstring warn =
        L"E:TV PS 3: izin 'Tampil di atas app lain' belum aktif. Buka app RILO TV di TV itu lalu aktifkan izinnya.";
    struct Step {
        const char* what;
        FakeTvAnswer answer;
        const wchar_t* status;  // the unit's state before the ping
        bool online;
        std::vector<std::wstring> toasts;
        std::vector<std::string> sent;  // what the TV received after the PING
    };
    // A resync is due when the unit comes online or its signature changed while online. A lost TV
    // is reported once, not on each silent round, and the permission warning likewise stays quiet
    // until an Ok answer in between arms it again.
    const Step steps[] = {
        {"answers after silence", FakeTvAnswer::Ok, L"paused", true, {}, {"SETTINGS", "RESTORE_PAUSED"}},
        {"keeps answering, nothing changed", FakeTvAnswer::Ok, L"paused", true, {}, {}},
        {"state changed on another PC", FakeTvAnswer::Ok, L"active", true, {}, {"SETTINGS", "TIMER"}},
        {"goes silent", FakeTvAnswer::Drop, L"active", false, {gone}, {}},
        {"stays silent", FakeTvAnswer::Drop, L"active", false, {}, {}},
        {"comes back", FakeTvAnswer::Ok, L"active", true, {}, {"SETTINGS", "TIMER"}},
        {"loses its permission", FakeTvAnswer::NotReady, L"active", false, {warn}, {}},
        {"still without it", FakeTvAnswer::NotReady, L"active", false, {}, {}},
        {"and again", FakeTvAnswer::NotReady, L"active", false, {}, {}},
        {"permission back", FakeTvAnswer::Ok, L"active", true, {}, {"SETTINGS", "TIMER"}},
        {"lost once more", FakeTvAnswer::NotReady, L"active", false, {warn}, {}},
    };
    size_t seen = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        tv.setAnswer("RB3", step.answer);
        units[0].status = step.status;
        // Both this list and the expected toasts concern a single step, while the TV's command log
        // keeps growing through the whole test.
        resynced.clear();
        link.pingRound(views(units));
        ASSERT_EQ(link.pendingPings.size(), 1u);
        EXPECT_EQ(texts(settle(link, units, hooks)), step.toasts);
        EXPECT_EQ(units[0].online, step.online);
        EXPECT_EQ(resynced.size(), step.sent.empty() ? 0u : 1u);
        // The signature is forgotten when the unit goes offline. That is why "comes back" sends
        // everything again although the status is still active.
        EXPECT_EQ(link.bridgeSignatures.count(3), step.online ? 1u : 0u);
        // One PING plus whatever the resync sends. After the first step this is 3: the PING at
        // index 0 and the two messages at 1 and 2.
        seen += 1 + step.sent.size();
        // The link being idle does not mean the hook's messages have arrived, so the log is read
        // only once the expected number is there.
        ASSERT_TRUE(tv.waitForCommands(seen, 60000));
        const std::vector<FakeTvCommand> all = tv.commands();
        // Stops the step on a surplus command, since the index arithmetic below would otherwise
        // point at the wrong entries.
        ASSERT_EQ(all.size(), seen);
        EXPECT_EQ(all[seen - 1 - step.sent.size()].action, "PING");
        std::vector<std::string> sent;
        for (size_t i = seen - step.sent.size(); i < seen; ++i) sent.push_back(all[i].action);
        // SETTINGS and the timer message run on separate workers: either may arrive first.
        std::sort(sent.begin(), sent.end());
        std::vector<std::string> expected = step.sent;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sent, expected);
        if (step.sent.size() == 2 && std::string(step.what) == "answers after silence") {
            // Either of the last two commands can be the restore, so it is picked by its action
            // and not by position.
            const FakeTvCommand& restore = all[seen - 1].action == "RESTORE_PAUSED" ? all[seen - 1] : all[seen - 2];
            EXPECT_EQ(restore.param("i_seconds"), "600");
            EXPECT_EQ(restore.param("b_recovery_open"), "true");
        }
    }
    EXPECT_EQ(units[0].online, false);
}

TEST_F(RaLinkLoopback, APingForAUnitDeletedMeanwhileChangesNothing) {
    tv.addTv("RB4");
    std::vector<TestUnit> units = {{4, L"PS 4", addr(), L"RB4"}};
    RaLink link;
    link.pingRound(views(units));
    std::vector<TestUnit> none;
    int resyncs = 0;
    RaLink::Hooks hooks;
    hooks.resync = [&](int64_t) { ++resyncs; };
    // The answer arrives while the list of units is empty. With no unit of that id left, it must
    // produce no toast, no resync and no remembered signature.
    EXPECT_TRUE(settle(link, none, hooks).empty());
    EXPECT_EQ(resyncs, 0);
    EXPECT_TRUE(link.bridgeSignatures.empty());
}

TEST_F(RaLinkLoopback, ConnectionTestSaysWhatTheTvAnswered) {
    tv.addTv("RBOK");
    // The reason contains an escape character and a line break. The expected toast keeps the
    // printable "[2J" but none of the control characters, so a TV cannot put them into the
    // message.
    tv.addTv("RBWAIT", FakeTvAnswer::NotReady, "Layar \x1b[2Jterkunci\r\n");
    // With an empty reason the toast falls back to the missing overlay permission.
    tv.addTv("RBWAIT0", FakeTvAnswer::NotReady, "");
    tv.addTv("RBDROP", FakeTvAnswer::Drop);
    struct Case {
        const wchar_t* code;
        bool online;
        const wchar_t* toast;
    };
    // The lower-case code shows that case does not matter in pairing. RBSALAH was not added to the
    // fake TV, which therefore rejects it.
    const Case cases[] = {
        {L"rbok", true, L"S:TV merespons! Koneksi & kode pairing valid."},
        {L"RBWAIT", false, L"E:TV terhubung, tapi belum siap: Layar [2Jterkunci"},
        {L"RBWAIT0", false, L"E:TV terhubung, tapi belum siap: izin 'Tampil di atas app lain' di TV belum aktif."},
        {L"RBSALAH", false, L"E:TV menolak: kode pairing salah."},
        {L"RBDROP", false, L"E:TV tidak merespons. Cek IP, WiFi, dan apakah aplikasi rilo_tv aktif."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.code));
        // Unit 7 has a stored address and code unlike those being tested, and starts with the
        // opposite online state, so the result must come from the passed fields and really be
        // written. Unit 8 shares the TV's address but must stay untouched.
        std::vector<TestUnit> units = {{7, L"PS 7", L"127.0.0.207", L"RB7", !c.online}, {8, L"PS 8", addr(), L"RBOK", false}};
        RaLink link;
        // The editor's fields as they stand, saved or not.
        const std::optional<RaToast> started = link.testConnection(7, addr(), c.code);
        ASSERT_TRUE(started);
        EXPECT_EQ(texts({*started}), std::vector<std::wstring>{L"S:Menghubungi TV " + addr() + L"\u2026"});
        // The empty result also means the running test is not replaced: the toast checked next
        // still belongs to the first code.
        EXPECT_FALSE(link.testConnection(7, addr(), L"RBOK")) << "a second test while one runs is ignored";
        EXPECT_EQ(texts(settle(link, units)), std::vector<std::wstring>{c.toast});
        EXPECT_EQ(units[0].online, c.online);
        EXPECT_FALSE(units[1].online);
    }
    RaLink link;
    EXPECT_EQ(texts({*link.testConnection(7, L"", L"RB7")}),
              std::vector<std::wstring>{L"E:Isi IP dan kode pairing TV terlebih dahulu."});
    // An address that reads as no address sends nothing and says so, never "contacting".
    for (const wchar_t* nowhere : {L"http://", L"  /  ", L"tv rumah:80", L"127.0.0.1:99999"}) {
        const std::optional<RaToast> refused = link.testConnection(7, nowhere, L"RB7");
        ASSERT_TRUE(refused) << toUtf8(nowhere);
        EXPECT_TRUE(refused->error) << toUtf8(nowhere);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check that leaves the rest of the message free.
        EXPECT_EQ(refused->text.rfind(L"Alamat IP TV tidak valid", 0), 0u) << toUtf8(refused->text);
        EXPECT_FALSE(link.connectionTest);
    }
    EXPECT_EQ(texts({*link.testConnection(7, addr(), L"")}),
              std::vector<std::wstring>{L"E:Isi IP dan kode pairing TV terlebih dahulu."});
    EXPECT_FALSE(link.connectionTest);
}

TEST_F(RaLinkLoopback, CodeSearchFillsTheEditorOrSaysNothingWasFound) {
    discoverOnLoopback();
    tv.addTv("RB7K2M9Q");
    // A link runs one code search at a time, so two links let the successful and the failing
    // search run side by side.
    RaLink found, missing;
    EXPECT_EQ(texts({found.searchTvByCode(L"rb7k2m9q")}),
              std::vector<std::wstring>{L"S:Mencari TV dengan kode rb7k2m9q di jaringan lokal\u2026"});
    missing.searchTvByCode(L"RBTIDAKADA");
    EXPECT_EQ(texts({found.searchTvByCode(L"")}),
              std::vector<std::wstring>{L"E:Kode pairing TV masih kosong. Lihat kode RB\u2026 di layar TV."});
    EXPECT_TRUE(found.codeSearch && found.codeSearchActive) << "an empty code leaves the running search alone";

    std::vector<TestUnit> units;
    std::wstring filledAddress, filledCode;
    RaLink::Hooks hooks;
    // The hook stands in for the unit editor. The link hands over the address to enter separately
    // from the announced TV, and both are recorded for the checks.
    hooks.fillEditor = [&](const TvDiscoveryFound& f, const std::wstring& address) {
        filledAddress = address;
        filledCode = f.code;
    };
    // The fake TV announces its own HTTP port, which the address keeps.
    EXPECT_EQ(texts(settle(found, units, hooks)),
              std::vector<std::wstring>{L"S:TV ditemukan di " + addr() + L". IP diisi otomatis."});
    EXPECT_EQ(filledAddress, addr());
    EXPECT_EQ(filledCode, L"RB7K2M9Q");
    EXPECT_FALSE(found.codeSearchActive);
    // Emptied so that a wrong call of the hook by the failing search would be noticed.
    filledAddress.clear();
    EXPECT_EQ(texts(settle(missing, units, hooks)),
              std::vector<std::wstring>{L"E:TV tidak ditemukan. Pastikan TV & PC satu jaringan dan kode benar."});
    EXPECT_TRUE(filledAddress.empty());
}

TEST_F(RaLinkLoopback, ScanLanUpdatesEveryUnitOfAFoundCodeAndCountsChangedAddresses) {
    discoverOnLoopback();
    tv.addTv("RBAAA111");
    tv.addTv("RBBBB222");
    // Five units but three codes to look for: the first two differ only in case and share one
    // search, and the last has none.
    std::vector<TestUnit> units = {
        {1, L"PS 1", L"127.0.0.201", L"RBAAA111"},
        {2, L"PS 2", addr(), L"rbaaa111"},  // same TV code, address already right
        {3, L"PS 3", L"", L"RBBBB222"},
        {4, L"PS 4", L"127.0.0.204", L"RBCCC333"},  // no TV shows this code
        {5, L"PS 5", L"127.0.0.205", L""},
    };
    RaLink link;
    const std::wstring start = L"S:Mencari 3 kode RA Rerada di jaringan lokal\u2026";
    EXPECT_EQ(texts({link.scanLan(views(units))}), std::vector<std::wstring>{start});
    // Started again at once: the first run's searches and count are dropped.
    EXPECT_EQ(texts({link.scanLan(views(units))}), std::vector<std::wstring>{start});
    // Three and not six, so the restart replaced the earlier jobs instead of adding to them.
    EXPECT_EQ(link.scanJobs.size(), 3u);

    // The total counts changed addresses, not matched units: PS 1 and PS 3 get a new address,
    // while PS 2 already had the right one and adds nothing, though it is marked online as well.
    EXPECT_EQ(texts(settle(link, units)),
              std::vector<std::wstring>{L"S:Scan LAN selesai: 2 RA Rerada ditemukan/diperbarui."});
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(units[size_t(i)].ip, addr()) << i;
        EXPECT_TRUE(units[size_t(i)].online) << i;
    }
    EXPECT_EQ(units[3].ip, L"127.0.0.204");
    EXPECT_FALSE(units[3].online);
    EXPECT_EQ(units[4].ip, L"127.0.0.205");

    // A second run finds the same addresses: nothing changed, reported as such.
    link.scanLan(views(units));
    // A total of zero is shown as an error toast, even though the TVs were found and the units are
    // still correct.
    EXPECT_EQ(texts(settle(link, units)),
              std::vector<std::wstring>{L"E:Scan LAN selesai: 0 RA Rerada ditemukan/diperbarui."});

    std::vector<TestUnit> unpaired = {{5, L"PS 5", L"127.0.0.205", L""}};
    EXPECT_EQ(texts({link.scanLan(views(unpaired))}),
              std::vector<std::wstring>{L"E:Belum ada kode pairing. Buka Ubah Unit lalu isi kode RB\u2026 dari layar TV."});
    // Without a single code to search for, the scan must end at once and leave no job behind for
    // later polls.
    EXPECT_TRUE(link.scanJobs.empty());
}

} // namespace
