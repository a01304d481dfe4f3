// The Tuya module against the loopback cloud and fake plugs on 127.0.0.2 and 127.0.0.3:
// the cloud settings (load, empty region, save body, test), the cloud scan matched through
// an ARP table and the plugs' UDP announcements on loopback ports, the import of two plugs,
// switching one from its row until the fake plug's state changes, and the failure paths
// (scan and import refused, replies that come after their dialog closed).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "foundation/storage.h"
#include "foundation/utf.h"
#include "platform/files.h"
#include "platform/net.h"
#include "plugs/lan_scan.h"
#include "plugs/plug_cache.h"
#include "plugs/tuya_session.h"
#include "screens/admin/list_screen.h"
#include "screens/admin/tuya_devices.h"
#include "support/fake_cloud.h"
#include "support/fake_plug.h"
#include "support/headless_app.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;   // 127.255.255.255
// The served settings and the search through the log share this constant, so the two cannot drift
// apart.
const char* const kSecret = "rahasia-cloud-9f2c";

// The module is looked up by its title, so a reordered catalogue does not break the tests.
// Building a std::wstring compares the characters and not the pointers. A title that is not found
// gives -1.
int tuyaIndex() {
    const auto& c = moduleCatalog();
    for (size_t i = 0; i < c.size(); ++i)
        if (std::wstring(c[i].title) == L"Tuya \u2014 Perangkat") return static_cast<int>(i);
    return -1;
}

// Every socket stays open until the last one has its port, so the system cannot hand out the same
// port twice. They are released on return for the scan to bind. Any failure gives an empty list,
// which startDiscovery catches by its size.
std::vector<uint16_t> freeUdpPorts(size_t count) {
    std::vector<platform::UdpSocket> holders(count);
    std::vector<uint16_t> ports;
    for (platform::UdpSocket& s : holders) {
        // Port 0 lets the system choose; localPort() then tells which one it was.
        if (!s.create() || !s.bind(platform::kIpv4Any, 0)) return {};
        ports.push_back(s.localPort());
    }
    return ports;
}

class TuyaOnline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        // The scan settings belong to the whole process and not to this fixture, so they are kept
        // here for TearDown to put back.
        savedScan = TuyaLocal::ScanConfig();
        HeadlessOptions o;
        o.width = 1360;
        o.height = 860;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        signIn(fake_accounts::kAdminUser, L"admin");
        TuyaLocal::OnAccountChanged();
    }
    void TearDown() override {
        // The ARP source, scan settings and plug port are shared by the process. Left as they are,
        // they would send a later test to fake plugs that are gone.
        setTuyaArpSource({});
        TuyaLocal::SetScanConfig(savedScan);
        TuyaLocal::SetLanPort(TuyaLocal::kTuyaTcpPort);
        TuyaLocal::OnAccountChanged();
    }

    // The session is opened in the fake cloud and the same token handed to the app, so requests
    // are accepted without going through a login page. The role is a separate argument and has to
    // match the user name. Calling this again replaces the session, as the cashier test does.
    void signIn(const std::string& username, const wchar_t* role) {
        const std::string token = cloud.withState([&](FakeCloudState& s) { return s.openSession(username); });
        Operator op;
        op.username = toWide(username);
        op.role = role;
        app().setSession(toWide(token), op);
    }
    App& app() { return h->app(); }

    // The test owns this screen instead of opening it through the shell, so nothing but frame()
    // needs to drive it. It comes back after its first list load has ended.
    std::unique_ptr<ListScreen> enter() {
        auto s = std::make_unique<ListScreen>(tuyaIndex());
        s->onEnter(app());
        settle(*s);
        return s;
    }
    // Each member is non-null while its work runs. The LAN match is included, so settle() waits
    // for that too. A new kind of request has to be added here, or settle() returns while it is
    // still running.
    static bool pending(const ListScreen& s) {
        const TuyaDevices& t = s.tuya;
        return s.listRequest || s.actionRequest || t.tuyaSettingsRequest || t.tuyaScanRequest || t.tuyaImportRequest ||
               t.lanMatchJob;
    }
    // One frame: the application's clock (a fake one here) moves on with it, so the LAN
    // match's listening time passes too.
    void frame(ListScreen& s) {
        // The short real pause gives the network threads time to work, while the fake clock moves
        // 16 ms. A listening time of 2500 ms therefore passes in about 157 frames, well under the
        // real time it stands for.
        std::this_thread::sleep_for(2ms);
        h->clock().advance(16);
        s.update(app(), 0.016f);
    }
    void settle(ListScreen& s) {
        // The limit is taken from the real clock, so a request that never ends fails after 60
        // seconds however fast the fake clock runs.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (pending(s) && std::chrono::steady_clock::now() < deadline) frame(s);
        // A fatal assertion leaves only the function it is in, so after a failure here the calling
        // test goes on with its next line.
        ASSERT_FALSE(pending(s));
    }
    // The whole table is replaced, not merged with what it held.
    void setTable(const char* name, const json& value) {
        cloud.withState([&](FakeCloudState& s) {
            s.tables[name] = value;
            return 0;
        });
    }
    // The result is a copy, so a test can look at it while the cloud goes on serving requests.
    json table(const char* name) {
        return cloud.withState([&](FakeCloudState& s) { return s.tables[name]; });
    }
    std::string lastBody(const char* action) {
        const auto sent = cloud.requestsTo("tuya", action);
        if (sent.empty()) return {};
        // Members in the order sent, less the idempotency key every write carries.
        nlohmann::ordered_json body = nlohmann::ordered_json::parse(sent.back().body, nullptr, false);
        // Parsing was told not to throw, so a broken body arrives here as a non-object. The text
        // returned then matches no expected body and shows in the failure what was sent.
        if (!body.is_object() || !body.contains("client_uid")) return "no client_uid: " + sent.back().body;
        // The key differs between writes, so it is taken out after its presence was checked; what
        // is left can be compared with a fixed string.
        body.erase("client_uid");
        return body.dump();
    }

    // Two plugs on 127.0.0.2 and .3 sharing one TCP port, which becomes the plug layer's.
    void startPlugs() {
        // The first plug gets a port from the system and the second needs the same number on its
        // own address. If that one is taken, the pair is dropped and a new attempt starts with
        // another port, up to 20 times.
        for (int attempt = 0; attempt < 20 && plugs.empty(); ++attempt) {
            uint16_t port = 0;
            std::vector<std::unique_ptr<FakePlug>> started;
            for (uint32_t i = 0; i < 2; ++i) {
                FakePlugOptions o;
                o.deviceId = i == 0 ? "bf0000000000000000a1" : "bf0000000000000000b2";
                o.localKey = i == 0 ? "k3yF0rPlug#0001A" : "k3yF0rPlug#0002B";
                o.bindAddress = platform::kIpv4Loopback + 1 + i;
                o.port = port;
                auto plug = std::make_unique<FakePlug>(o);
                if (!plug->start()) break;
                port = plug->port();
                started.push_back(std::move(plug));
            }
            if (started.size() == 2) {
                plugs = std::move(started);
                // The plug layer knows one port for every plug, which is why both have to listen
                // on the same one.
                TuyaLocal::SetLanPort(port);
            }
        }
        ASSERT_EQ(plugs.size(), 2u);
    }

    // Discovery on loopback: the scan's ports are free ones, its request goes to
    // 127.255.255.255, and only the second plug answers (announcing 127.0.0.3, version 3.5).
    void startDiscovery(int durationMs) {
        // Call startPlugs() first: the answering plug is plugs[1]. The settings must also be in
        // place before a scan starts its LAN match.
        TuyaLocal::LanScanConfig c;
        c.bindAddress = platform::kIpv4Any;
        c.ports = freeUdpPorts(3);
        // Asserted because ports[1] is read below, and freeUdpPorts() gives an empty list on
        // failure.
        ASSERT_EQ(c.ports.size(), 3u);
        c.broadcastAddress = kLoopbackBroadcast;
        c.durationMs = durationMs;
        TuyaLocal::SetScanConfig(c);
        PlugAnnouncement a;
        a.ip = "127.0.0.3";
        a.version = "3.5";
        ASSERT_TRUE(plugs[1]->startDiscoveryResponder(c.ports[1], kLoopbackBroadcast, PlugAnnounceFormat::Ecb55AA, {a}));
    }

    // Needs started plugs, whose ids and keys it copies into the cloud's list so that the screen
    // can later control them.
    void serveCloud() {
        setTable(fake_tuya::kCloudSettingsTable, {{"access_id", "akses-toko"}, {"access_secret", kSecret}, {"region", "sg"}});
        // The order is mixed on purpose: the screen must list the new plugs by name and the
        // registered one last. The MAC addresses differ in case and separator, and "Lama" has no
        // MAC or product name at all, so missing members have to be accepted.
        setTable(fake_tuya::kCloudDevicesTable,
                 json::array({{{"name", "TV 2"}, {"id", plugs[1]->options().deviceId},
                               {"local_key", plugs[1]->options().localKey}, {"mac", "A4:CF:12:00:00:B2"},
                               {"product_name", "Smart Plug+"}, {"online", true}},
                              {{"name", "Lama"}, {"id", "bf-sudah-terdaftar"}, {"local_key", "x"}, {"online", false}},
                              {{"name", "TV 1"}, {"id", plugs[0]->options().deviceId},
                               {"local_key", plugs[0]->options().localKey}, {"mac", "a4-cf-12-00-00-a1"},
                               {"product_name", "Smart Plug"}, {"online", true}}}));
        // This stored plug has the same device id as "Lama" in the cloud list, which is what marks
        // that entry as registered.
        setTable(fake_tuya::kPlugsTable,
                 json::array({{{"id", 1}, {"tv_id", 0}, {"nama", "Lama"}, {"device_id", "bf-sudah-terdaftar"},
                               {"ip_address", ""}, {"local_key", "x"}, {"version", "3.3"}, {"last_state", nullptr}}}));
        // Only the first plug is in the ARP table (dashes there, colons in the cloud list).
        setTuyaArpSource([] {
            return std::vector<std::pair<std::string, std::string>>{{"11-22-33-44-55-66", "127.0.0.9"},
                                                                    {"A4-CF-12-00-00-A1", "127.0.0.2"}};
        });
    }

    // Members are destroyed in reverse order: the plugs go first, then the application, and the
    // cloud last, so the application never outlives the server it talks to.
    FakeCloud cloud;
    TuyaLocal::LanScanConfig savedScan;
    std::unique_ptr<HeadlessApp> h;
    std::vector<std::unique_ptr<FakePlug>> plugs;
};

TEST_F(TuyaOnline, ScanImportTwoPlugsAndSwitchOneFromItsRow) {
    startPlugs();
    startDiscovery(2500);
    serveCloud();
    auto s = enter();
    // The one row is "Lama", the plug already stored.
    ASSERT_EQ(s->rows.size(), 1u);
    TuyaDevices& t = s->tuya;

    t.scanTuyaCloud(*s, app());
    EXPECT_TRUE(t.tuyaScanning);
    // The scan reply: ARP addresses at once, the LAN match running behind.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (t.tuyaScanRequest && std::chrono::steady_clock::now() < deadline) frame(*s);
    // Only the scan request was waited for. settle() would also wait out the LAN match and miss
    // the state in between, where TV 1 has an address and TV 2 has none.
    ASSERT_FALSE(t.tuyaScanRequest);
    ASSERT_EQ(t.tuyaDevices.size(), 3u);
    EXPECT_TRUE(t.lanMatching);
    EXPECT_EQ(t.tuyaDevices[0].name, L"TV 1");
    EXPECT_EQ(t.tuyaDevices[0].ip, L"127.0.0.2") << "found through the ARP table before the LAN match";
    EXPECT_EQ(t.tuyaDevices[1].name, L"TV 2");
    EXPECT_EQ(t.tuyaDevices[1].ip, L"");
    EXPECT_EQ(t.tuyaDevices[2].name, L"Lama");
    // "Lama" stood second in the cloud's reply and is now last, behind the two unregistered plugs.
    EXPECT_TRUE(t.tuyaDevices[2].registered);
    settle(*s);
    EXPECT_FALSE(t.lanMatching);
    EXPECT_EQ(t.tuyaDevices[0].ip, L"127.0.0.2") << "no announcement: the ARP address stays";
    // Nothing announced a version for TV 1 and the cloud list has none, so 3.4 is what the screen
    // assumes; the 3.5 of TV 2 comes from its announcement.
    EXPECT_EQ(t.tuyaDevices[0].version, L"3.4");
    EXPECT_EQ(t.tuyaDevices[1].ip, L"127.0.0.3");
    EXPECT_EQ(t.tuyaDevices[1].version, L"3.5");

    // Untick the registered one and import the two new plugs.
    t.pilihPerangkatTuya(2);
    t.importTuya(*s, app());
    ASSERT_TRUE(t.tuyaImportRequest);
    EXPECT_EQ(s->modal, kModalTuyaScan) << "the dialog waits for the reply";
    settle(*s);
    const std::string sent = lastBody("import");
    // Neither the MAC nor the product name is sent. The address of TV 1 came from the ARP table
    // and that of TV 2 from its announcement, so this one body covers both ways of finding a plug.
    EXPECT_EQ(sent, R"({"devices":[{"name":"TV 1","device_id":"bf0000000000000000a1","local_key":"k3yF0rPlug#0001A",)"
                    R"("ip":"127.0.0.2","version":"3.4"},{"name":"TV 2","device_id":"bf0000000000000000b2",)"
                    R"("local_key":"k3yF0rPlug#0002B","ip":"127.0.0.3","version":"3.5"}]})");
    // Only a successful reply closes the dialog and empties the list; the refused import in a
    // later test keeps both.
    EXPECT_EQ(s->modal, 0);
    EXPECT_TRUE(t.tuyaDevices.empty());
    EXPECT_EQ(app().toasts.text, L"2 perangkat baru, 0 diperbarui.");
    ASSERT_EQ(s->rows.size(), 3u) << "the rows were reloaded";

    // Switch TV 2 on from its row: the fake plug's state changes.
    const ListRow* tv2 = nullptr;
    for (const ListRow& r : s->rows)
        if (r.title == L"TV 2") tv2 = &r;
    ASSERT_TRUE(tv2);
    // The id is copied out because tv2 points into s->rows, and a reload replaces those rows and
    // would leave the pointer dangling.
    const int64_t tv2Id = tv2->id;
    EXPECT_FALSE(plugs[1]->power("1"));
    s->tuya.tekanColokan(*s, app(), tv2Id);
    ASSERT_TRUE(s->actionRequest);
    settle(*s);
    EXPECT_TRUE(plugs[1]->power("1"));
    // Both plugs listen on the same port, so the address alone tells them apart; the first one
    // staying off shows that the right one was reached.
    EXPECT_FALSE(plugs[0]->power("1"));
    EXPECT_NE(app().toasts.text.find(L"TV 2"), std::wstring::npos) << toUtf8(app().toasts.text);
    settle(*s);
    for (const ListRow& r : s->rows)
        if (r.id == tv2Id) EXPECT_TRUE(colokanMenyala(r.extras[1])) << toUtf8(r.extras[1]);
    // And off again: the row now reads on, so the pill switches it off.
    s->tuya.tekanColokan(*s, app(), tv2Id);
    settle(*s);
    EXPECT_FALSE(plugs[1]->power("1"));

    // Neither the secret nor a key ever reached the log.
    std::string log;
    platform::readFile(dataFilePath("rilo.log"), log);
    for (const char* secret : {kSecret, "k3yF0rPlug#0001A", "k3yF0rPlug#0002B"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(TuyaOnline, SettingsLoadSaveAndTest) {
    setTable(fake_tuya::kCloudSettingsTable, {{"access_id", "akses-lama"}, {"access_secret", kSecret}, {"region", ""}});
    auto s = enter();
    s->tuya.muatTuyaCloud(*s, app());
    // The dialog opens before the reply is in, with the region already filled in as sg.
    EXPECT_EQ(s->modalInputs[2].text, L"sg");
    settle(*s);
    ASSERT_EQ(s->modalInputs.size(), 3u);
    EXPECT_EQ(s->modalInputs[0].text, L"akses-lama");
    EXPECT_EQ(toUtf8(s->modalInputs[1].text), kSecret);
    EXPECT_TRUE(s->modalInputs[1].password && !s->modalInputs[1].reveal) << "loaded masked";
    EXPECT_EQ(s->modalInputs[2].text, L"sg") << "an empty region reads sg";
    // The caret sits behind the loaded text, so typing adds to it.
    EXPECT_EQ(s->modalInputs[0].caret, s->modalInputs[0].text.size());

    s->modalInputs[1].text = L"rahasia-baru";
    // The region is emptied again to test the other direction: a blank field must be sent as sg.
    s->modalInputs[2].text = L"";
    s->tuya.simpanTuyaCloud(*s, app());
    EXPECT_EQ(s->modal, 0) << "closed at once, before the reply";
    settle(*s);
    EXPECT_EQ(lastBody("cloud_settings_save"), R"({"access_id":"akses-lama","access_secret":"rahasia-baru","region":"sg"})");
    EXPECT_EQ(app().toasts.text, L"Pengaturan Tuya Cloud disimpan.");
    settle(*s);

    // Saving closed the dialog, so it is opened and loaded again before the connection test.
    s->tuya.muatTuyaCloud(*s, app());
    settle(*s);
    s->tuya.tesTuyaCloud(*s, app());
    EXPECT_EQ(s->modal, kModalTuyaSettings) << "the test keeps the dialog";
    settle(*s);
    // None of the fields is sent, so the server tests the settings it has stored. Changes typed in
    // the dialog count only after a save.
    EXPECT_EQ(lastBody("cloud_test"), "{}");
    EXPECT_EQ(app().toasts.text, L"Koneksi Tuya Cloud terhubung (Region: SG).");

    // A settings reply that comes after its dialog closed, or after another one opened,
    // changes nothing.
    for (int other : {0, kModalTuyaScan}) {
        // The reply is held until release() and not for a set time, so closing the dialog is
        // certain to come first. once() leaves later requests normal.
        cloud.inject("tuya", "cloud_settings", FaultPlan::late(0).untilReleased().once());
        s->tuya.muatTuyaCloud(*s, app());
        // 0x1B is the Escape key, which closes the dialog.
        if (other == 0) s->onKeyDown(app(), 0x1B, false, false);
        else s->tuya.scanTuyaCloud(*s, app());
        EXPECT_TRUE(s->modalInputs.empty() || other != 0);
        // A copy, so that the fields can be compared by value after the late reply has been
        // handled.
        const std::vector<TextInput> before = s->modalInputs;
        cloud.release();
        settle(*s);
        ASSERT_EQ(s->modalInputs.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(s->modalInputs[i].text, before[i].text);
        // Round two leaves the scan dialog open, so it is closed here before the screen goes away.
        s->tuya.tutupScanTuya(*s);
    }
}

TEST_F(TuyaOnline, ScanAndImportFailuresAndAClosedDialogIgnoresTheLanMatch) {
    startPlugs();
    startDiscovery(1500);
    serveCloud();
    auto s = enter();
    TuyaDevices& t = s->tuya;
    // Kept for comparison: no failure below may end the session.
    const std::wstring token = app().session.token;

    // A refusal shows the server's own message, and one without a message gives the general text.
    // An empty list is accepted both as data.list and as data itself. A null message means that
    // some text must appear but its wording is left open.
    const struct {
        FaultPlan plan;
        const wchar_t* message;
    } failures[] = {
        {FaultPlan::refuse("Kredensial Tuya salah"), L"Kredensial Tuya salah"},
        {FaultPlan::raw(200, R"({"success":false})"), L"Permintaan gagal."},
        {FaultPlan::raw(200, R"({"success":true,"data":{"list":[]}})"), L"Tidak ada perangkat Tuya di cloud."},
        {FaultPlan::raw(200, R"({"success":true,"data":[]})"), L"Tidak ada perangkat Tuya di cloud."},
        {FaultPlan::unauthorized(), nullptr},
    };
    for (const auto& f : failures) {
        // once() is applied to a copy because the table is const.
        cloud.inject("tuya", "cloud_devices", FaultPlan(f.plan).once());
        t.scanTuyaCloud(*s, app());
        settle(*s);
        EXPECT_TRUE(t.tuyaDevices.empty());
        EXPECT_FALSE(t.lanMatching);
        if (f.message) EXPECT_EQ(t.tuyaScanMessage, f.message);
        else EXPECT_FALSE(t.tuyaScanMessage.empty());
        // This holds for the unauthorized reply too: it is reported in the dialog and the user
        // stays signed in.
        EXPECT_EQ(app().session.token, token) << "no sign-out on the scan";
    }

    // Closing while the LAN match runs ends it at once; its result never comes back.
    t.scanTuyaCloud(*s, app());
    while (t.tuyaScanRequest) frame(*s);
    ASSERT_TRUE(t.lanMatching);
    ASSERT_TRUE(t.lanMatchJob);
    // A weak pointer watches the job without keeping it alive; a shared one held here would stop
    // it from ever expiring.
    std::weak_ptr<HttpRequest> job = t.lanMatchJob;
    t.tutupScanTuya(*s);
    EXPECT_FALSE(t.lanMatching);
    EXPECT_FALSE(t.lanMatchJob);
    EXPECT_EQ(s->modal, 0);
    // The loop allows up to 2000 * 16 = 32000 ms on the fake clock, far more than the 1500 ms of
    // listening, so a job that ends by itself has time to do so.
    for (int i = 0; i < 2000 && !job.expired(); ++i) frame(*s);
    EXPECT_TRUE(job.expired()) << "the abandoned job ran to its end";
    EXPECT_TRUE(t.tuyaDevices.empty());
    EXPECT_FALSE(t.lanMatching);

    // A refused import keeps the dialog, its list and its ticks.
    t.scanTuyaCloud(*s, app());
    settle(*s);
    // Three devices again: the match given up earlier does not get in the way of a new scan.
    ASSERT_EQ(t.tuyaDevices.size(), 3u);
    // One tick is removed so that the checks below can tell kept ticks from ticks set afresh.
    t.pilihPerangkatTuya(0);
    cloud.inject("tuya", "import", FaultPlan::refuse("Kuota perangkat penuh").once());
    t.importTuya(*s, app());
    settle(*s);
    EXPECT_EQ(app().toasts.text, L"Kuota perangkat penuh");
    EXPECT_EQ(s->modal, kModalTuyaScan);
    ASSERT_EQ(t.tuyaDevices.size(), 3u);
    EXPECT_FALSE(t.tuyaDevices[0].selected);
    EXPECT_TRUE(t.tuyaDevices[1].selected);
    // An HTML page with status 502 is not JSON at all, yet it must end like a refusal: dialog
    // open, session kept.
    cloud.inject("tuya", "import", FaultPlan::html(502).once());
    t.importTuya(*s, app());
    settle(*s);
    EXPECT_EQ(s->modal, kModalTuyaScan);
    EXPECT_EQ(app().session.token, token);
    // The one row is the plug that serveCloud() put there.
    EXPECT_EQ(table(fake_tuya::kPlugsTable).size(), 1u) << "nothing was imported";
}

TEST_F(TuyaOnline, CashierSessionSendsNoSettingsScanOrImport) {
    // The plugs are never switched in this test, but serveCloud() reads their ids and keys.
    startPlugs();
    serveCloud();
    // Replaces the administrator's session from SetUp, on the server and in the application.
    signIn(fake_accounts::kStaffUser, L"pegawai");
    auto s = enter();
    // Emptied after the screen has loaded, so the checks below see just the requests made from
    // here on.
    cloud.clearRequests();
    s->tuya.muatTuyaCloud(*s, app());
    s->tuya.scanTuyaCloud(*s, app());
    // The refused scan leaves no devices, and importing an empty list could stop for that reason
    // alone. With one entry added by hand, the role is what has to stop the import.
    s->tuya.tuyaDevices.push_back(TuyaCloudDevice{});
    s->tuya.tuyaDevices.back().deviceId = L"x";
    s->tuya.importTuya(*s, app());
    settle(*s);
    EXPECT_TRUE(cloud.requestsTo("tuya", "cloud_settings").empty());
    EXPECT_TRUE(cloud.requestsTo("tuya", "cloud_devices").empty());
    EXPECT_TRUE(cloud.requestsTo("tuya", "import").empty());
    EXPECT_EQ(app().toasts.text, L"Hanya admin yang dapat mengatur perangkat Tuya.");
}

} // namespace
