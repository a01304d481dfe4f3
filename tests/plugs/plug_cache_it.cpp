// The plug list against the loopback cloud service: fetching, the older list call, falling
// back to the protected file, the 120 s memory list and account changes.
#include <gtest/gtest.h>

#include <thread>

#include "foundation/api_client.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "plugs/plug_cache.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/temp_home.h"

using namespace TuyaLocal;
using nlohmann::json;

namespace {

// Compared whole, leading space included: the space lets the text be appended directly to a result
// message.
const char* const kNote = " (server tidak terjangkau, memakai data colokan tersimpan)";

// The memory list belongs to the process and not to the fixture, so SetUp and TearDown both empty
// it; otherwise the request counts would depend on which test ran before.
class PlugListTest : public ::testing::Test {
protected:
    // The base URL has to point at the loopback cloud before a fetch is made. The token comes from
    // a session opened on that same cloud, and the final call makes the first GetPlugs of a test
    // go out as a request.
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        setApiBaseUrlForTests(cloud.baseUrl());
        token = toWide(cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kAdminUser); }));
        OnAccountChanged();
    }
    void TearDown() override { OnAccountChanged(); }

    void servePlugs(const json& plugs) {
        cloud.withState([&](FakeCloudState& s) {
            s.tables[fake_tuya::kPlugsTable] = plugs;
            return 0;
        });
    }
    // List calls of either form (requestsTo with an empty action matches every action).
    size_t listRequests() {
        // Reports go to the same endpoint as the list calls, so they are filtered out; each
        // comparison adds 0 or 1.
        size_t n = 0;
        for (const FakeCloudRequest& r : cloud.requestsTo("tuya", "")) n += r.action != "lan_report";
        return n;
    }
    // An empty action cannot be used to ask for calls lacking one, because it matches them all, so
    // the filter is applied here.
    std::vector<FakeCloudRequest> callsWithoutAction() {
        std::vector<FakeCloudRequest> out;
        for (const FakeCloudRequest& r : cloud.requestsTo("tuya", ""))
            if (r.action.empty()) out.push_back(r);
        return out;
    }

    TempHome home;
    FakeCloud cloud;
    std::wstring token;
};

// One row as the service would send it. The default device id is shared between rows, so a test
// about matching stored plugs must pass its own.
json servedPlug(int id, const std::string& key, const std::string& ip, const std::string& device = "devA") {
    return {{"id", id}, {"tv_id", 1}, {"nama", "Colokan " + std::to_string(id)}, {"device_id", device},
            {"ip_address", ip}, {"local_key", key}, {"version", ""}, {"last_state", nullptr}};
}

TEST_F(PlugListTest, FetchedListIsCachedInMemoryAndProtectedOnDisk) {
    servePlugs(json::array({servedPlug(1, "0123456789abcdef", "192.0.2.1"), servedPlug(2, "", "192.0.2.2")}));
    // A marker text: a successful fetch must leave the caller's note alone, not clear it.
    std::string note = "unchanged";
    const std::vector<PlugInfo> plugs = GetPlugs(token, false, note);
    ASSERT_EQ(plugs.size(), 2u);
    EXPECT_EQ(note, "unchanged");
    EXPECT_EQ(plugs[0].local_key, "0123456789abcdef");
    ASSERT_EQ(cloud.requestsTo("tuya", "lan_list").size(), 1u);
    EXPECT_EQ(cloud.requestsTo("tuya", "lan_list")[0].header("Authorization"), "Bearer " + toUtf8(token));

    std::string raw;
    ASSERT_TRUE(platform::readFile(PlugCachePath(), raw));
    // The key must not be readable in the raw bytes, while the load below still returns both
    // plugs, so the content is encoded and not dropped.
    EXPECT_EQ(raw.find("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(LoadPlugCache().size(), 2u);

    // The memory list answers without a request; force and another session fetch.
    EXPECT_EQ(GetPlugs(token, false, note).size(), 2u);
    EXPECT_EQ(listRequests(), 1u);
    GetPlugs(token, true, note);
    EXPECT_EQ(listRequests(), 2u);
    // The memory list is tied to the token it was fetched with. The count runs 1 for the first
    // fetch, 2 after force, 3 for this session, 4 after invalidation and 5 after the account
    // change.
    const std::wstring other = toWide(cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); }));
    GetPlugs(other, false, note);
    EXPECT_EQ(listRequests(), 3u);
    InvalidatePlugCache();
    GetPlugs(other, false, note);
    EXPECT_EQ(listRequests(), 4u);
    // Signing in or out empties the memory list.
    OnAccountChanged();
    GetPlugs(other, false, note);
    EXPECT_EQ(listRequests(), 5u);
}

TEST_F(PlugListTest, OlderServiceIsAskedWithoutParameters) {
    servePlugs(json::array({servedPlug(1, "0123456789abcdef", "192.0.2.1")}));
    // A 404 for the named action is taken as a service that does not know it, so GetPlugs asks
    // once more without an action. The result is one request of each form and no note.
    cloud.inject("tuya", "lan_list", FaultPlan::html(404));
    std::string note;
    EXPECT_EQ(GetPlugs(token, false, note).size(), 1u);
    EXPECT_EQ(note, "");
    EXPECT_EQ(cloud.requestsTo("tuya", "lan_list").size(), 1u);
    const std::vector<FakeCloudRequest> requests = callsWithoutAction();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].params.empty()) << requests[0].target;
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + toUtf8(token));
}

TEST_F(PlugListTest, UnreachableServiceFallsBackToTheStoredList) {
    servePlugs(json::array({servedPlug(1, "0123456789abcdef", "192.0.2.1"), servedPlug(2, "fedcba9876543210", "")}));
    std::string note;
    // Fills the protected file that the failing fetches below fall back to.
    ASSERT_EQ(GetPlugs(token, false, note).size(), 2u);

    const struct {
        const char* name;
        FaultPlan fault;
    } cases[] = {{"no answer", FaultPlan::closeWithoutAnswer()}, {"server error", FaultPlan::html(500)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the log so that the count of one request below covers this case alone.
        cloud.clearRequests();
        cloud.inject("tuya", "", c.fault);
        note.clear();
        // Force is needed here: the memory list is still fresh and would otherwise answer without
        // reaching the injected fault.
        const std::vector<PlugInfo> plugs = GetPlugs(token, true, note);
        ASSERT_EQ(plugs.size(), 2u);
        EXPECT_EQ(plugs[1].local_key, "fedcba9876543210");
        EXPECT_EQ(note, kNote);
        // Neither is a client error: no second request.
        EXPECT_EQ(cloud.requests().size(), 1u);
        cloud.clearFaults();
    }
    // The stored list became the memory list, returned without the note.
    note.clear();
    EXPECT_EQ(GetPlugs(token, false, note).size(), 2u);
    EXPECT_EQ(note, "");

    // Nothing stored: empty list, empty note.
    ASSERT_TRUE(platform::removeFile(PlugCachePath()));
    cloud.inject("tuya", "", FaultPlan::html(500));
    // A leftover note must be cleared when there is no stored list to speak of.
    note = "x";
    EXPECT_TRUE(GetPlugs(token, true, note).empty());
    EXPECT_EQ(note, "");
}

TEST_F(PlugListTest, MemoryListLastsOneHundredTwentySeconds) {
    // Installed before the first fetch so that the list's age is measured on this clock from the
    // start.
    FakeClockGuard clock;
    servePlugs(json::array({servedPlug(1, "0123456789abcdef", "192.0.2.1")}));
    std::string note;
    GetPlugs(token, false, note);
    ASSERT_EQ(listRequests(), 1u);
    // The boundary is exclusive: at an age of 119999 ms the list still answers, and one more
    // millisecond, 120000, causes a fetch.
    clock->advance(119999);
    GetPlugs(token, false, note);
    EXPECT_EQ(listRequests(), 1u);
    clock->advance(1);
    GetPlugs(token, false, note);
    EXPECT_EQ(listRequests(), 2u);
}

// Stored values fill gaps only if the fetched key is unusable and the device id is unchanged. The
// first round stores four plugs; the second serves three of them with different gaps.
TEST_F(PlugListTest, MissingKeysComeFromTheStoredPlugOnlyWhenIdsMatch) {
    servePlugs(json::array({servedPlug(7, "0123456789abcdef", "192.0.2.7", "abc"), servedPlug(8, "fedcba9876543210", "192.0.2.8", "def"),
                            servedPlug(9, "aaaabbbbccccdddd", "192.0.2.9", "ghi"), servedPlug(10, "eeeeffff00001111", "192.0.2.10")}));
    std::string note;
    GetPlugs(token, false, note);
    ASSERT_EQ(LoadPlugCache().size(), 4u);

    // The service now sends no keys (and sometimes no address), and one plug was re-paired.
    json served = json::array({servedPlug(7, "", "", "abc"), servedPlug(8, "short", "", "other-device"),
                               servedPlug(9, "9999888877776666", "", "ghi")});
    served[0]["version"] = "";
    servePlugs(served);
    const std::vector<PlugInfo> plugs = GetPlugs(token, true, note);
    ASSERT_EQ(plugs.size(), 3u);
    // Plug 7 came without a key but with the same device id "abc", so both the key and the address
    // are taken from the file.
    EXPECT_EQ(plugs[0].local_key, "0123456789abcdef");
    EXPECT_EQ(plugs[0].ip_address, "192.0.2.7");
    // Plug 8 has an unusable key too, but its device id changed from "def". The stored key belongs
    // to the former device, so neither it nor the old address is carried over.
    EXPECT_EQ(plugs[1].local_key, "short");
    EXPECT_EQ(plugs[1].ip_address, "");
    EXPECT_EQ(plugs[2].local_key, "9999888877776666");
    EXPECT_EQ(plugs[2].ip_address, "");   // a usable fetched key is taken as it is

    // The file mirrors the last list: plug 10 is gone from it.
    const std::vector<PlugInfo> stored = LoadPlugCache();
    ASSERT_EQ(stored.size(), 3u);
    // The merged key is what gets saved, not the empty one served, so the key survives further
    // fetches that omit it.
    EXPECT_EQ(stored[0].local_key, "0123456789abcdef");
}

// An empty list is a valid answer and not a failure: it overwrites the file instead of triggering
// the fallback.
TEST_F(PlugListTest, EmptyServiceListReplacesEverything) {
    servePlugs(json::array({servedPlug(1, "0123456789abcdef", "192.0.2.1")}));
    std::string note;
    GetPlugs(token, false, note);
    servePlugs(json::array());
    EXPECT_TRUE(GetPlugs(token, true, note).empty());
    EXPECT_TRUE(LoadPlugCache().empty());
    EXPECT_EQ(listRequests(), 2u);
    // The count stays at 2 because an empty memory list is still a list; emptiness must not be
    // read as "nothing fetched yet".
    GetPlugs(token, false, note);
    EXPECT_EQ(listRequests(), 2u);
}

TEST_F(PlugListTest, AFetchOverlappingAnAccountChangeIsNotKept) {
    servePlugs(json::array({servedPlug(1, "0123456789abcdef", "192.0.2.1")}));
    // Holds the answer back so that the account change below falls between request and reply.
    cloud.inject("tuya", "lan_list", FaultPlan::late(600));
    std::vector<PlugInfo> seen;
    std::thread job([&] {
        std::string note;
        seen = GetPlugs(token, false, note);
    });
    // Without this wait the account change could come before the fetch began, and the list would
    // then rightly be kept.
    ASSERT_TRUE(cloud.waitForRequests(1, 5000));
    OnAccountChanged();   // sign-out while the list is on its way
    // The thread writes seen without a lock, so it may be read only after the join.
    job.join();
    EXPECT_EQ(seen.size(), 1u);   // the running job still gets its answer
    EXPECT_TRUE(LoadPlugCache().empty());
    cloud.clearFaults();
    std::string note;
    GetPlugs(token, false, note);
    // The second request shows that the late answer did not become the memory list either.
    EXPECT_EQ(listRequests(), 2u);
}

} // namespace
