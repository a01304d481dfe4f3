// What the TV page keeps per account across restarts: the last lists, each unit's newest
// action stamp and the session ends the expiry guard handled. A "restart" forgets what is in
// memory and reads the files again.
#include <gtest/gtest.h>

#include "foundation/json_value.h"
#include "platform/files.h"
#include "support/temp_home.h"
#include "tv/account_memory.h"
#include "tv/expiry_guard.h"
#include "tv/offline_queue.h"
#include "tv/tv_unit.h"
#include "tv_test_json.h"

namespace {

void restart(const std::string& account, const std::string& folder) {
    AccountMemory::ResetForTests();
    OfflineQueue::ResetForTests();
    OfflineQueue::SetAccount(account, folder);
}

class AccountMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { restart(kAccount, home.appData()); }
    void TearDown() override {
        AccountMemory::ResetForTests();
        OfflineQueue::ResetForTests();
    }
    static constexpr const char* kAccount = "http://127.0.0.1:1/mobile/api_native/|kasir";
    TempHome home;
};

TvUnit endedUnit(int64_t tvId, int64_t trxId, int64_t target) {
    TvUnit u;
    u.tvId = tvId;
    u.name = L"PS " + std::to_wstring(tvId);
    u.status = L"active";
    u.trxId = trxId;
    u.targetEpoch = target;
    u.secondsLeft = 0;
    return u;
}

} // namespace

TEST_F(AccountMemoryTest, ListsAndStampsSurviveARestartAndStayWithTheirAccount) {
    ASSERT_TRUE(AccountMemory::saveList("units", parseJson(R"([{"id":1,"nama_tv":"PS 1"}])"), -42));
    EXPECT_EQ(AccountMemory::nextStamp(1, 1000), 1000);
    EXPECT_EQ(AccountMemory::nextStamp(1, 1000), 1001);

    restart(kAccount, home.appData());
    int64_t offset = 0;
    const auto rows = AccountMemory::loadList("units", &offset);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->items.size(), 1u);
    EXPECT_EQ(offset, -42);
    EXPECT_EQ(AccountMemory::lastStamp(1), 1001);
    EXPECT_EQ(AccountMemory::nextStamp(1, 990), 1002) << "a clock behind the last stamp";

    // Another account on the same machine starts with nothing of this one.
    restart("http://127.0.0.1:1/mobile/api_native/|kasir2", home.appData());
    EXPECT_FALSE(AccountMemory::loadList("units"));
    EXPECT_EQ(AccountMemory::lastStamp(1), 0);

    // A damaged file counts as nothing kept.
    restart(kAccount, home.appData());
    const std::string file = platform::joinPath(home.appData(), "tv_units_" + OfflineQueue::accountKey() + ".json");
    ASSERT_TRUE(platform::atomicWriteFile(file, "{\"rows\":[{\"id\""));
    EXPECT_FALSE(AccountMemory::loadList("units"));
}

TEST_F(AccountMemoryTest, ASessionEndHandledBeforeARestartIsNotHandledAgain) {
    const int64_t now = 1767225600;
    const std::vector<TvUnit> units = {endedUnit(1, 5001, now - 120), endedUnit(2, 5002, now - 60)};
    expiryWatchList() = buildExpiryWatch(units, true, now, {});
    ASSERT_EQ(expiryWatchList().size(), 2u);
    EXPECT_FALSE(expiryWatchList()[0].expired);
    // The guard handles the first (a demo-free session with a token); its mark goes to disk.
    ExpiryGuardContext c;
    c.token = L"tok";
    c.username = L"kasir";
    c.now = now;
    c.mediaMode = "none";
    int toasts = 0;
    c.toast = [&](const std::wstring&) { ++toasts; };
    expiryWatchList().resize(1);
    expiryWatchList()[0].fullyPaid = false;
    runExpiryGuard(c);
    EXPECT_EQ(toasts, 1);

    restart(kAccount, home.appData());
    const std::vector<ExpiryWatchEntry> again = buildExpiryWatch(units, true, now + 600, {});
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(again[0].expired) << "the same session and end: handled already";
    EXPECT_FALSE(again[1].expired) << "never handled";
    // An extension that moved the end, or a new session on the unit, is watched afresh.
    EXPECT_FALSE(buildExpiryWatch({endedUnit(1, 5001, now + 1800)}, true, now + 1900, {})[0].expired);
    EXPECT_FALSE(buildExpiryWatch({endedUnit(1, 5009, now - 120)}, true, now, {})[0].expired);
    clearExpiryWatch();
}
