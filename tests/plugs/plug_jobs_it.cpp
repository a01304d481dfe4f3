// Switching jobs end to end: plug list from the loopback cloud, plugs on loopback
// addresses 127.0.0.2.. sharing one port, reports back to the cloud.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/api_client.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "plugs/plug_jobs.h"
#include "support/fake_cloud.h"
#include "support/fake_plug.h"
#include "support/temp_home.h"

using namespace TuyaLocal;
using nlohmann::json;

namespace {

// Runs real jobs against a loopback cloud and fake plugs. The memory list, the plug port and the
// request counter are process-wide, so the fixture resets them around each test.
class PlugJobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        setApiBaseUrlForTests(cloud.baseUrl());
        token = toWide(cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kAdminUser); }));
        OnAccountChanged();
        // The counter is shared by the fake plugs of the whole process, so an earlier test's
        // maximum would otherwise remain.
        FakePlug::resetConcurrentRequests();
    }
    void TearDown() override {
        OnAccountChanged();
        // startPlugs changes the port for the whole process; the standard one is put back for
        // whatever runs next.
        SetLanPort(kTuyaTcpPort);
    }

    // Plugs on 127.0.0.2, .3, ... all on one port, which becomes the plug layer's port.
    void startPlugs(std::vector<FakePlugOptions> options) {
        // The plug layer knows a single port, so the plugs must share one. The first binds port 0
        // and gets a free port from the system, and the rest ask for that same port on their own
        // addresses. If one of them finds it taken, the whole group is dropped and another port is
        // tried, up to 20 times.
        for (int attempt = 0; attempt < 20 && plugs.empty(); ++attempt) {
            uint16_t port = 0;
            std::vector<std::unique_ptr<FakePlug>> started;
            for (size_t i = 0; i < options.size(); ++i) {
                options[i].bindAddress = platform::kIpv4Loopback + 1 + static_cast<uint32_t>(i);
                options[i].port = port;
                auto plug = std::make_unique<FakePlug>(options[i]);
                if (!plug->start()) break;
                port = plug->port();
                started.push_back(std::move(plug));
            }
            if (started.size() == options.size()) {
                plugs = std::move(started);
                SetLanPort(port);
            }
        }
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on, and
        // at() in served then throws for a missing plug.
        ASSERT_EQ(plugs.size(), options.size());
    }
    static std::string ipOf(size_t index) { return "127.0.0." + std::to_string(index + 2); }

    // Takes device id and key from the running plug so that both sides agree, which means
    // startPlugs has to be called first. The row's version may deliberately differ from what the
    // plug speaks.
    json served(size_t index, int64_t id, int64_t tvId, const std::string& version = "3.3") {
        const FakePlugOptions& o = plugs.at(index)->options();
        return {{"id", id},          {"tv_id", tvId},       {"nama", "Colokan " + std::to_string(id)},
                {"device_id", o.deviceId}, {"ip_address", ipOf(index)}, {"local_key", o.localKey},
                {"version", version}, {"last_state", nullptr}};
    }
    void servePlugs(const json& list) {
        cloud.withState([&](FakeCloudState& s) {
            s.tables[fake_tuya::kPlugsTable] = list;
            return 0;
        });
    }
    // One entry for each report the service accepted, with the switched plugs under "items".
    json reports() {
        return cloud.withState([](FakeCloudState& s) { return s.tables[fake_tuya::kReportsTable]; });
    }

    // Tests read the reports right after this returns, so they rely on a job sending its report
    // before it completes.
    static HttpResult wait(const std::shared_ptr<HttpRequest>& job) { return WaitForRequest(job, 60000); }
    // With exceptions off, an unreadable body gives a discarded value instead of throwing inside
    // the parse.
    static json body(const HttpResult& r) { return json::parse(r.body, nullptr, false); }

    TempHome home;
    FakeCloud cloud;
    std::wstring token;
    std::vector<std::unique_ptr<FakePlug>> plugs;
};

// An action of -1 means toggle, while 1 and 0 mean on and off. One plug that is on makes the unit
// count as on, so both are switched off rather than each being flipped.
TEST_F(PlugJobsTest, ToggleTurnsAUnitWithOnePlugOnOffAsAWhole) {
    startPlugs({FakePlugOptions{}, FakePlugOptions{}});
    plugs[0]->setPower("1", true);
    // Plug 99 shares the second plug's address but belongs to unit 6. It must stay out of the
    // counts and the report, hence a plug_count of 2.
    servePlugs(json::array({served(0, 11, 5, "3.3"), served(1, 12, 5, "3.5"), served(1, 99, 6)}));

    const HttpResult r = wait(ToggleTv(5, -1, token));
    EXPECT_EQ(r.status, 200);
    const ApiResponse api = parseApiResponse(r);
    EXPECT_TRUE(api.ok);
    // For several plugs the name slot is filled with "2 colokan TV", for a single one with the
    // plug's own name, which is why the word "Colokan" can appear twice in a row.
    EXPECT_EQ(toUtf8(api.message), "Colokan 2 colokan TV dimatikan (LAN)");
    EXPECT_EQ(body(r)["data"], (json{{"is_on", false}, {"plug_count", 2}, {"ok_count", 2}, {"source", "lan"}}));
    // Checked on the raw text because the order of the members, success and then message, is lost
    // once the JSON is parsed.
    EXPECT_EQ(r.body.rfind("{\"success\":true,\"message\":", 0), 0u);
    EXPECT_FALSE(plugs[0]->power("1"));
    EXPECT_FALSE(plugs[1]->power("1"));

    const json sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["items"], (json::array({{{"id", 11}, {"state", 0}, {"version", "3.3"}},
                                             {{"id", 12}, {"state", 0}, {"version", "3.5"}}})));
    EXPECT_TRUE(sent[0].contains("client_uid"));

    // The memory list learned the states; the next toggle (no plug answers now) uses them.
    std::string note;
    for (const PlugInfo& p : GetPlugs(token, false, note)) {
        if (p.tv_id == 5) {
            EXPECT_EQ(p.last_state, 0) << p.id;
        }
    }
    // With the plugs gone no state can be read, so the remembered 0 decides: the target becomes
    // on, and success is false because no plug could be switched.
    for (auto& plug : plugs) plug->stop();
    const HttpResult again = wait(ToggleTv(5, -1, token));
    EXPECT_EQ(body(again)["data"]["is_on"], true);
    EXPECT_EQ(body(again)["success"], false);
}

// A toggle decides by the switch the plug reports, past metering reports and the refused
// plain 3.3 query; a status without the switch leaves the decision to the stored state.
TEST_F(PlugJobsTest, ToggleReadsTheSwitchPastReportsAndRefusals) {
    // In each case the plug's real state and the stored state disagree, so the outcome reveals
    // which of them decided. In the first, the plug is on and the stored state is 0: going by the
    // plug gives off, going by the stored state would give on.
    struct Case {
        const char* name;
        const char* version;
        bool refusesPlainQuery;
        std::string statusOverride;
        bool poweredOn;
        int lastState;
        bool expectOn;   // after the toggle
    };
    const Case cases[] = {
        {"3.3 refusing the plain query", "3.3", true, "", true, 0, false},
        {"3.3 refusing, switched off", "3.3", true, "", false, 1, true},
        {"3.4", "3.4", false, "", true, 0, false},
        {"3.5", "3.5", false, "", true, 0, false},
        {"3.4 status without the switch", "3.4", false, "{\"dps\":{\"19\":215}}", false, 1, false},
    };
    std::vector<FakePlugOptions> options;
    for (const Case& c : cases) {
        FakePlugOptions o;
        o.versions = {c.version};
        // A report is sent ahead of the status answer, so taking the first message as the answer
        // would miss the switch.
        o.reportBeforeStatus = true;
        o.refusesPlainQuery = c.refusesPlainQuery;
        o.statusOverride = c.statusOverride;
        options.push_back(o);
    }
    startPlugs(options);
    json list = json::array();
    for (size_t i = 0; i < std::size(cases); ++i) {
        plugs[i]->setPower("1", cases[i].poweredOn);
        // Each case gets its own unit, 300 + i, holding the single plug 200 + i, so one toggle
        // touches one plug only.
        json row = served(i, 200 + static_cast<int64_t>(i), 300 + static_cast<int64_t>(i), cases[i].version);
        row["last_state"] = cases[i].lastState;
        list.push_back(row);
    }
    servePlugs(list);

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const HttpResult r = wait(ToggleTv(300 + static_cast<int64_t>(i), -1, token));
        EXPECT_TRUE(parseApiResponse(r).ok) << r.body;
        EXPECT_EQ(body(r)["data"]["is_on"], cases[i].expectOn);
        // Checks the plug itself as well, since the answer alone would only show what the job
        // intended.
        EXPECT_EQ(plugs[i]->power("1"), cases[i].expectOn);
    }
}

TEST_F(PlugJobsTest, EachReportIsItsOwnActionSoTheServiceKeepsTheLastState) {
    startPlugs({FakePlugOptions{}});
    servePlugs(json::array({served(0, 15, 16)}));
    // On, off and on again within a minute: the third report repeats the first one's body.
    for (int action : {1, 0, 1}) EXPECT_TRUE(parseApiResponse(wait(ToggleTv(16, action, token))).ok);
    EXPECT_TRUE(plugs[0]->power("1"));

    const auto posts = cloud.requestsTo("tuya", "lan_report");
    ASSERT_EQ(posts.size(), 3u);
    const json first = posts[0].json(), second = posts[1].json(), third = posts[2].json();
    // The first and third reports carry the same items, so an id derived from the content would
    // repeat; client_uid has to differ for each run.
    EXPECT_EQ(first["items"], third["items"]);
    EXPECT_NE(first["client_uid"], second["client_uid"]);
    EXPECT_NE(second["client_uid"], third["client_uid"]);
    EXPECT_NE(first["client_uid"], third["client_uid"]);
    EXPECT_EQ(reports().size(), 3u) << "a report was answered from an earlier one";
    const json plugsServed = cloud.withState([](FakeCloudState& s) { return s.tables[fake_tuya::kPlugsTable]; });
    // Had the third report been taken as a repeat of the first, the table would still show 0 from
    // the second.
    EXPECT_EQ(plugsServed[0]["last_state"], 1);
}

TEST_F(PlugJobsTest, PartialFailureNamesTheLastFailedPlugAndReportsTheOthers) {
    startPlugs({FakePlugOptions{}, FakePlugOptions{}, FakePlugOptions{}});
    servePlugs(json::array({served(0, 21, 7), served(1, 22, 7), served(2, 23, 7)}));
    // The failing plug sits in the middle, so the test also shows that the job carries on with the
    // third plug after a failure.
    plugs[1]->stop();   // the second plug refuses connections
    const HttpResult r = wait(ToggleTv(7, 1, token));
    const json b = body(r);
    EXPECT_EQ(r.status, 200);
    // One failed plug makes the whole result unsuccessful, although the HTTP status stays 200 and
    // two of the three were switched.
    EXPECT_EQ(b["success"], false);
    const std::string where = "127.0.0.3:" + std::to_string(LanPort());
    const std::string message = b["message"].get<std::string>();
    // Either wording is accepted, because a connection to a stopped plug can be reported as
    // refused or as a general failure to connect.
    EXPECT_TRUE(message == "2 dari 3 colokan 3 colokan TV dinyalakan. Gagal: Colokan 22: Koneksi ke " + where + " ditolak." ||
                message == "2 dari 3 colokan 3 colokan TV dinyalakan. Gagal: Colokan 22: Tidak bisa terhubung ke " + where + ".")
        << message;
    EXPECT_EQ(b["data"]["ok_count"], 2);
    EXPECT_EQ(b["data"]["plug_count"], 3);
    EXPECT_TRUE(plugs[0]->power("1"));
    EXPECT_TRUE(plugs[2]->power("1"));
    // Plug 22 must be absent: its state is unknown, and reporting it would store a state it never
    // took.
    const json sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0]["items"].size(), 2u);
    EXPECT_EQ(sent[0]["items"][0]["id"], 21);
    EXPECT_EQ(sent[0]["items"][1]["id"], 23);

    std::string log;
    ASSERT_TRUE(platform::readFile(dataFilePath("rilo.log"), log));
    EXPECT_NE(log.find("Tuya LAN gagal Colokan 22 (127.0.0.3): "), std::string::npos) << log;
}

TEST_F(PlugJobsTest, UnreachablePlugsAreNamedWithoutAnyTraffic) {
    // A working plug is started on purpose, so that an attempted connection would be recorded and
    // the later check for none means something.
    startPlugs({FakePlugOptions{}});
    json noIp = served(0, 31, 8);
    noIp["ip_address"] = "";
    json noKey = served(0, 32, 9);
    noKey["local_key"] = "";
    // A device id without a stored match keeps the key from being filled in from the file, so the
    // key is really missing when the job runs.
    noKey["device_id"] = "never-stored";
    servePlugs(json::array({noIp, noKey}));

    HttpResult r = wait(ToggleTv(8, 1, token));
    EXPECT_EQ(body(r)["message"],
              "Gagal mengontrol colokan lewat LAN. IP lokal colokan Colokan 31 belum diisi. Buka menu Tuya, Scan/ubah "
              "colokan lalu isi IP Address lokal.");
    EXPECT_EQ(body(r)["data"]["ok_count"], 0);
    r = wait(TogglePlug(32, 0, token));
    EXPECT_EQ(body(r)["message"],
              "Gagal mengontrol colokan lewat LAN. Local Key colokan Colokan 32 belum ada di PC ini. Login sekali "
              "sebagai admin (atau upload tuya.php terbaru ke server) supaya kunci tersimpan.");
    EXPECT_TRUE(plugs[0]->connections().empty());
    // Nothing was switched, so there is nothing to report and no request is made.
    EXPECT_TRUE(cloud.requestsTo("tuya", "lan_report").empty());
}

TEST_F(PlugJobsTest, UnknownUnitsAndPlugsAfterAForcedRefresh) {
    servePlugs(json::array());
    // An unknown unit is not rejected on the first look: the job fetches once more with force, and
    // only then answers 404.
    HttpResult r = wait(ToggleTv(40, 1, token));
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(body(r), (json{{"success", false}, {"message", "TV ini belum punya colokan Tuya"}}));
    EXPECT_EQ(cloud.requestsTo("tuya", "lan_list").size(), 2u);   // memory, then forced
    r = wait(TogglePlug(41, 1, token));
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(parseApiResponse(r).message, L"Colokan tidak ditemukan");

    // A plug added after the memory list was made is found by the forced fetch.
    startPlugs({FakePlugOptions{}});
    servePlugs(json::array({served(0, 42, 43)}));
    r = wait(TogglePlug(42, 1, token));
    EXPECT_TRUE(parseApiResponse(r).ok) << r.body;
    EXPECT_EQ(parseApiResponse(r).message, L"Colokan Colokan 42 dinyalakan (LAN)");
}

// The list claims 3.5 but the plug speaks only 3.4, so the job has to go on to another version.
// The one that worked goes into both the report and the memory list, where the next job finds it.
TEST_F(PlugJobsTest, VersionThatAnsweredIsRememberedAndReported) {
    FakePlugOptions only34;
    only34.versions = {"3.4"};
    startPlugs({only34});
    servePlugs(json::array({served(0, 51, 52, "3.5")}));
    const HttpResult r = wait(ToggleTv(52, 1, token));
    ASSERT_TRUE(parseApiResponse(r).ok) << r.body;
    EXPECT_EQ(reports()[0]["items"][0]["version"], "3.4");
    std::string note;
    const std::vector<PlugInfo> memory = GetPlugs(token, false, note);
    ASSERT_EQ(memory.size(), 1u);
    EXPECT_EQ(memory[0].version, "3.4");
    EXPECT_EQ(memory[0].last_state, 1);
    ASSERT_EQ(LoadPlugCache().size(), 1u);
    EXPECT_EQ(LoadPlugCache()[0].version, "3.5");   // the file changes only with a fetch
}

TEST_F(PlugJobsTest, StoredListIsUsedWhenTheServiceIsDownAndDemoSendsNoReport) {
    startPlugs({FakePlugOptions{}});
    servePlugs(json::array({served(0, 61, 62)}));
    std::string note;
    ASSERT_EQ(GetPlugs(token, false, note).size(), 1u);   // stores the file
    // Empties the memory list but leaves the file, so the next job has to fetch, meets the 502 and
    // falls back to the stored plugs.
    OnAccountChanged();

    cloud.inject("tuya", "lan_list", FaultPlan::html(502));
    HttpResult r = wait(ToggleTv(62, 1, token));
    EXPECT_EQ(parseApiResponse(r).message,
              L"Colokan Colokan 61 dinyalakan (LAN) (server tidak terjangkau, memakai data colokan tersimpan)");
    // The note is only appended to the message; working from the stored list still counts as
    // success.
    EXPECT_TRUE(parseApiResponse(r).ok);
    EXPECT_EQ(cloud.requestsTo("tuya", "lan_report").size(), 1u);   // the report is still tried

    OnAccountChanged();
    // Clears the earlier report from the log so that the empty check below speaks for the demo run
    // alone.
    cloud.clearRequests();
    // The "demo" token still switches the plug over the LAN; only the report to the cloud is left
    // out.
    r = wait(ToggleTv(62, 0, L"demo"));
    EXPECT_TRUE(parseApiResponse(r).ok) << r.body;
    EXPECT_FALSE(plugs[0]->power("1"));
    EXPECT_TRUE(cloud.requestsTo("tuya", "lan_report").empty());
}

TEST_F(PlugJobsTest, TwoJobsAtOnceNeverTalkToPlugsTogether) {
    FakePlugOptions slow;
    // Slow answers stretch each conversation, so two jobs running side by side would be sure to
    // overlap and show in the counter.
    slow.holdMs = 400;
    startPlugs({slow, slow});
    servePlugs(json::array({served(0, 71, 81), served(1, 72, 82)}));
    std::string note;
    GetPlugs(token, false, note);   // both jobs start from the same memory list

    // Both jobs are started before either is waited for; waiting in between would serialize them
    // and prove nothing.
    auto first = ToggleTv(81, 1, token);
    auto second = ToggleTv(82, 1, token);
    const HttpResult a = wait(first);
    const HttpResult b = wait(second);
    EXPECT_TRUE(parseApiResponse(a).ok) << a.body;
    EXPECT_TRUE(parseApiResponse(b).ok) << b.body;
    EXPECT_EQ(FakePlug::maxConcurrentRequests(), 1);
    // Each run's connection ended before the other run's began.
    ASSERT_TRUE(plugs[0]->waitClosedConnections(1, 5000));
    ASSERT_TRUE(plugs[1]->waitClosedConnections(1, 5000));
    const FakePlugConnection c0 = plugs[0]->connections().at(0);
    const FakePlugConnection c1 = plugs[1]->connections().at(0);
    // Either job may go first, so both orders are accepted, with 50 ms of slack for timing. If one
    // connection closes at 1000, the other may open at 960 but not at 940.
    EXPECT_TRUE(c0.closedMs <= c1.openedMs + 50 || c1.closedMs <= c0.openedMs + 50);
}

} // namespace
