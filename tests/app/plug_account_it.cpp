// The shell tells the plug layer of every change of account, on its own sign-in (the login
// page against the fake cloud) and sign-out (the sidebar's button) paths: the plug list of
// the previous account is forgotten, and a list still on its way when the operator signs out
// is kept neither in memory nor in the protected file.
#include <thread>

#include "plugs/plug_cache.h"
#include "signin_flow.h"

namespace {

using nlohmann::json;

class PlugAccountTest : public SignInFlow {
protected:
    void SetUp() override {
        SignInFlow::SetUp();
        TuyaLocal::OnAccountChanged();
        cloud.withState([](FakeCloudState& s) {
            s.tables[fake_tuya::kPlugsTable] =
                json::array({{{"id", 7},
                              {"tv_id", 1},
                              {"nama", "Colokan PS 1"},
                              {"device_id", "dev7"},
                              {"ip_address", "127.0.0.1"},
                              {"local_key", "0123456789abcdef"},
                              {"version", "3.4"},
                              {"last_state", nullptr}}});
            return 0;
        });
    }
    void TearDown() override { TuyaLocal::OnAccountChanged(); }

    // The plug layer's memory list: whether it answers without asking, and how many plugs.
    bool cacheValid() {
        TuyaLocal::PlugCache& c = TuyaLocal::plugCache();
        std::lock_guard<std::mutex> lock(c.mutex);
        return c.valid;
    }
    size_t cachedPlugs() {
        TuyaLocal::PlugCache& c = TuyaLocal::plugCache();
        std::lock_guard<std::mutex> lock(c.mutex);
        return c.plugs.size();
    }

    void signInAsOwner() {
        signIn(toWide(fake_accounts::kAdminUser), toWide(fake_accounts::kAdminPassword));
        ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenDashboard && app().transition.done; }));
        frames(100);  // the sidebar is drawn, so its sign-out button is where a press finds it
    }

    void signOutWithTheSidebarButton() {
        ASSERT_FALSE(app().sidebar.logoutButton.isEmpty());
        click(app().sidebar.logoutButton);
        ASSERT_EQ(app().currentScreenId, ScreenLogin);
        ASSERT_TRUE(app().session.token.empty());
    }
};

} // namespace

TEST_F(PlugAccountTest, SignInAndSignOutForgetThePlugListOfThePreviousAccount) {
    // A list fetched under another account's session before this sign-in.
    const std::wstring before =
        toWide(cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); }));
    std::string note;
    ASSERT_EQ(TuyaLocal::GetPlugs(before, false, note).size(), 1u);
    ASSERT_TRUE(cacheValid());

    signInAsOwner();
    EXPECT_FALSE(cacheValid()) << "the sign-in forgets the previous account's list";
    EXPECT_EQ(cachedPlugs(), 0u);

    ASSERT_EQ(TuyaLocal::GetPlugs(app().session.token, false, note).size(), 1u);
    ASSERT_TRUE(cacheValid());
    signOutWithTheSidebarButton();
    EXPECT_FALSE(cacheValid()) << "the sign-out forgets the signed-out account's list";
    EXPECT_EQ(cachedPlugs(), 0u);
}

TEST_F(PlugAccountTest, AListStillOnItsWayAtSignOutIsNotKept) {
    signInAsOwner();
    // The job asks under a second session of the same account: the sign-out ends the app's
    // own session at the service, which would otherwise refuse the held reply whenever the
    // logout is served first. What is checked is what this program keeps afterwards.
    const std::wstring token =
        toWide(cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kAdminUser); }));
    const size_t asked = cloud.requestsTo("tuya", "lan_list").size();
    cloud.inject("tuya", "lan_list", FaultPlan().untilReleased().once());

    std::vector<TuyaLocal::PlugInfo> fetched;
    std::thread job([&] {
        std::string note;
        fetched = TuyaLocal::GetPlugs(token, true, note);
    });
    bool arrived = runUntil([&] { return cloud.requestsTo("tuya", "lan_list").size() > asked; });
    if (arrived) signOutWithTheSidebarButton();
    cloud.release();
    job.join();
    ASSERT_TRUE(arrived) << "the list request never reached the service";

    EXPECT_EQ(fetched.size(), 1u) << "the job that asked still gets its answer";
    EXPECT_FALSE(cacheValid()) << "but the signed-out account's list is not kept in memory";
    EXPECT_EQ(cachedPlugs(), 0u);
    EXPECT_FALSE(platform::fileExists(TuyaLocal::PlugCachePath())) << "nor in the protected file";
}
