// The loyalty page against the loopback cloud: each tab's request and reply, a tab switch
// during a load (the reply of the tab left never reaches the new one), settings defaults,
// the exact bodies of every write, one write at a time, failures and sign-out.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "foundation/utf.h"
#include "screens/admin/loyalty_screen.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"
#include "support/headless_app.h"

namespace {

using nlohmann::json;

// Runs the loyalty screen against a fake cloud on the loopback. SetUp signs an admin in and waits
// for the first load. The tests then call the screen's methods directly and use settle() to let
// the replies arrive.
class LoyaltyOnline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.width = 480;
        o.height = 360;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        // The fake cloud issues the token itself, so the requests that follow carry a session it
        // knows.
        const std::string token =
            cloud.withState([&](FakeCloudState& st) { return st.openSession(fake_accounts::kAdminUser); });
        Operator op;
        op.username = L"owner";
        op.role = L"admin";
        app().setSession(toWide(token), op);
        // Entering the screen loads the members tab, so counts of members requests in the tests
        // start at 1, not 0.
        s.onEnter(app());
        settle();
    }

    App& app() { return h->app(); }

    // The screen is busy while a tab load, a write or the package list is outstanding.
    bool pending() const { return s.tabRequest || s.actionRequest || s.packageRequest; }

    // Pumps update() on the test's own thread until no request is left. Since pending() is read
    // again after each update, the reload that follows a write is waited for as well. The 30
    // second limit turns a hang into a failure. The ASSERT leaves only this function, so the
    // calling test is marked failed but carries on.
    void settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pending() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            s.update(app(), 0.016f);
        }
        ASSERT_FALSE(pending());
    }

    // "<endpoint>?<action> <body less client_uid>" of the last POST.
    std::string lastPost() {
        // Gives an empty string when nothing was posted. Dropping client_uid leaves a text that
        // can be compared exactly, such as loyalty?delete_reward {"id":32}.
        const auto posts = cloud.posts();
        if (posts.empty()) return {};
        const FakeCloudRequest& r = posts.back();
        return r.endpoint + "?" + r.action + " " + bodyWithoutClientUid(r.body);
    }

    // Members are destroyed in reverse order: the screen first, then the app, and the cloud last,
    // so the service outlives whatever may still be talking to it.
    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    LoyaltyScreen s;
};

TEST_F(LoyaltyOnline, EachTabLoadsItsOwnList) {
    ASSERT_EQ(s.members.size(), 2u);
    // A negative balance from the service is shown as it is, not raised to 0.
    EXPECT_EQ(s.members[1].points, -3);
    EXPECT_EQ(cloud.requestsTo("loyalty", "members").size(), 1u);

    s.pilihTab(app(), LoyaltyTabRewards);
    settle();
    ASSERT_EQ(s.rewards.size(), 2u);
    EXPECT_EQ(s.rewards[1].stock, -1);
    EXPECT_EQ(s.activeRewards(), 1);

    s.pilihTab(app(), LoyaltyTabRedemptions);
    settle();
    // The request itself filters by status, so the list holds only claims still waiting. A claim
    // that has been processed drops out at the next load.
    EXPECT_EQ(cloud.requestsTo("loyalty", "redemptions").back().param("status"), "menunggu");
    ASSERT_EQ(s.redemptions.size(), 1u);
    EXPECT_EQ(s.redemptions[0].time, L"17 Desember 2026 \u2022 15:20");

    s.pilihTab(app(), LoyaltyTabSettings);
    settle();
    // The order of the fields is that of the save body: aktif, menit_per_poin, poin_per_kelipatan,
    // min_menit_dapat_poin, poin_daftar_member.
    const wchar_t* expected[5] = {L"1", L"30", L"2", L"60", L"5"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.settings[i].text, expected[i]) << i;
    s.pilihTab(app(), LoyaltyTabSettings);
    EXPECT_FALSE(s.tabRequest) << "the current tab is not reloaded by choosing it again";
}

TEST_F(LoyaltyOnline, ASwitchDuringALoadRequestsTheNewTabAndNeverFillsItWithTheOldReply) {
    s.pilihTab(app(), LoyaltyTabSettings);
    settle();
    // The reply to the next members request is held until release(), and only that one, so the
    // test decides when the old reply may arrive.
    cloud.inject("loyalty", "members", FaultPlan().untilReleased().once());
    s.pilihTab(app(), LoyaltyTabMembers);
    ASSERT_TRUE(s.tabRequest);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits until the service has the request. The first of the two came from SetUp and the second
    // is the held one. Switching tabs before it got there would not test a late reply.
    while (cloud.requestsTo("loyalty", "members").size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(cloud.requestsTo("loyalty", "members").size(), 2u) << "the members load is held at the service";
    s.pilihTab(app(), LoyaltyTabSettings);
    ASSERT_TRUE(s.tabRequest) << "the new tab is requested at once";
    // Released only after the switch, so the members reply becomes free while the settings tab is
    // the one being loaded.
    cloud.release();
    settle();
    // A members reply read as settings would lack the keys and give the defaults, 0 here and 60 in
    // the next field, instead of the service's 1 and 30.
    EXPECT_EQ(s.settings[0].text, L"1") << "the members reply did not turn the programme off";
    EXPECT_EQ(s.settings[1].text, L"30");
    EXPECT_EQ(cloud.requestsTo("loyalty", "settings").size(), 2u);

    // A reply without keys shows the defaults; saving sends every field as a number.
    cloud.inject("loyalty", "settings", FaultPlan::raw(200, R"({"success":true,"message":"OK","data":{}})"));
    // Choosing the current tab again loads nothing, so the test leaves the settings and comes back
    // to force a new request.
    s.pilihTab(app(), LoyaltyTabMembers);
    s.pilihTab(app(), LoyaltyTabSettings);
    settle();
    const wchar_t* defaults[5] = {L"0", L"60", L"1", L"0", L"0"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.settings[i].text, defaults[i]) << i;
    cloud.clearFaults();
    // A field that is not one whole number is refused with its name; nothing is sent.
    s.settings[0].text = L"ya";
    // Fields are checked in order and the first bad one is named. With field 0 corrected, the next
    // attempt names field 1, although field 4 is still empty.
    s.settings[1].text = L"45 menit";
    s.settings[4].text = L"";
    const size_t postsBefore = cloud.posts().size();
    s.simpanPengaturan(app());
    EXPECT_EQ(app().toasts.text,
              L"Aktifkan loyalty (1 = ya, 0 = tidak) harus berupa satu angka bulat, misalnya 12.");
    EXPECT_EQ(cloud.posts().size(), postsBefore);
    s.settings[0].text = L"0";
    s.simpanPengaturan(app());
    EXPECT_EQ(app().toasts.text, L"Menit per 1 poin harus berupa satu angka bulat, misalnya 12.");
    // Fields 2 and 3 are left alone, so the body below carries their defaults, 1 and 0.
    s.settings[1].text = L"45";
    s.settings[4].text = L"0";
    s.simpanPengaturan(app());
    settle();
    EXPECT_EQ(lastPost(), R"(loyalty?save_settings {"aktif":0,"menit_per_poin":45,"poin_per_kelipatan":1,)"
                          R"("min_menit_dapat_poin":0,"poin_daftar_member":0})");
    EXPECT_EQ(app().toasts.text, L"Pengaturan loyalty disimpan");
}

TEST_F(LoyaltyOnline, WritesSendTheirBodiesOneAtATime) {
    s.bukaDialogPoin(21, L"Rizky Pratama", false);
    // The last argument chooses the dialog: false adjusts the points, true resets them.
    s.dialogFields[0].text = L"+5";
    s.kirimDialog(app());
    EXPECT_EQ(s.dialog, LoyaltyDialogNone);
    // There is no settle() before this, because the adjustment must still be in flight when the
    // reset is submitted.
    s.bukaDialogPoin(21, L"Rizky Pratama", true);
    s.dialogFields[0].text = L"";
    s.kirimDialog(app());
    EXPECT_EQ(s.dialog, LoyaltyDialogReset) << "a write while another is in flight is ignored";
    settle();
    // The typed "+5" goes out as the plain number 5, with a standard note because none was typed.
    EXPECT_EQ(lastPost(), R"(loyalty?adjust {"pelanggan_id":21,"poin":5,"keterangan":"Penyesuaian poin manual"})");
    EXPECT_EQ(s.members[0].points, 50) << "the reload after the write";
    // The reset dialog stayed open when it was ignored, so it can simply be submitted again. Its
    // emptied reason is replaced by "Reset poin".
    s.kirimDialog(app());
    settle();
    EXPECT_EQ(lastPost(), R"(loyalty?reset {"pelanggan_id":21,"keterangan":"Reset poin"})");

    // Id 0 means a new reward, and the body then has no id. The emptied type becomes "custom" and
    // the emptied stock -1, while 20 points and the value 10000 are what the dialog was filled
    // with.
    s.bukaDialogHadiah(0);
    s.dialogFields[0].text = L"Topi";
    s.dialogFields[1].text = L"";
    s.dialogFields[4].text = L"";
    s.kirimDialog(app());
    settle();
    EXPECT_EQ(lastPost(), R"(loyalty?save_reward {"nama_reward":"Topi","tipe":"custom","poin_dibutuhkan":20,)"
                          R"("nilai":10000,"stok":-1,"deskripsi":"","aktif":1})");

    s.pilihTab(app(), LoyaltyTabRewards);
    settle();
    // The dialog is filled from the loaded row, so changing one field still sends the whole
    // reward. That is why the rewards tab is loaded first.
    s.bukaDialogHadiah(31);
    s.dialogFields[2].text = L"25";
    s.kirimDialog(app());
    settle();
    EXPECT_EQ(lastPost(), R"(loyalty?save_reward {"id":31,"nama_reward":"Gratis Main 1 Jam","tipe":"waktu_gratis",)"
                          R"("poin_dibutuhkan":25,"nilai":60,"stok":-1,"deskripsi":"Bonus sewa 60 menit","aktif":1})");
    // The first press arms the delete and the second carries it out. No update() runs in between,
    // so the arming cannot expire.
    s.tekanHapusHadiah(app(), 32);
    s.tekanHapusHadiah(app(), 32);
    settle();
    EXPECT_EQ(lastPost(), R"(loyalty?delete_reward {"id":32})");
    EXPECT_EQ(s.rewards.size(), 2u) << "31 and the new Topi remain";

    s.pilihTab(app(), LoyaltyTabRedemptions);
    settle();
    // The last argument is the decision: false rejects the claim, sent as "ditolak".
    s.prosesPenukaran(app(), 41, false);
    settle();
    EXPECT_EQ(lastPost(),
              R"(loyalty?process_redemption {"id":41,"status":"ditolak","catatan_admin":"Ditolak kasir"})");
    EXPECT_TRUE(s.redemptions.empty());
    EXPECT_EQ(app().toasts.text, L"Penukaran ditolak");
}

TEST_F(LoyaltyOnline, NewMemberBodiesFollowTheChosenPackage) {
    cloud.withState([](FakeCloudState& st) {
        arrayTable(st, fake_tv::kPackagesTable) =
            json::array({{{"id", 7}, {"nama_paket", "2 JAM"}, {"harga", 10000}, {"durasi_menit", 120}},
                         {{"id", 8}, {"nama_paket", ""}, {"harga", 1}, {"durasi_menit", 5}},
                         {{"id", 9}, {"nama_paket", "Nol"}, {"harga", 1}, {"durasi_menit", 0}}});
    });
    // Online, opening the dialog also requests the package list, hence the settle() before it is
    // counted.
    s.bukaDialogMember(app());
    settle();
    ASSERT_EQ(s.packages.size(), 1u) << "packages without a name or minutes are left out";
    const struct {
        // A position in the chip row, not a package id: 0 is no package and 1 is the first one
        // listed, here the package with id 7.
        int chip;
        // Null keeps the minutes the chip filled in. The typed "-30" goes out as saldo_menit 0.
        const wchar_t* minutes;
        const char* body;
    } cases[] = {
        {0, L"-30", R"({"nama_lengkap":"Budi","no_whatsapp":"0812","saldo_menit":0,"poin_awal":0})"},
        {1, nullptr,
         R"({"nama_lengkap":"Budi","no_whatsapp":"0812","saldo_menit":120,"poin_awal":0,"nominal_bayar":10000,)"
         R"("keterangan":"Saldo awal paket 2 JAM"})"},
        {0, nullptr, R"({"nama_lengkap":"Budi","no_whatsapp":"0812","saldo_menit":0,"poin_awal":0})"},
    };
    for (const auto& c : cases) {
        s.bukaDialogMember(app());
        // The package is picked before the minutes are typed because picking overwrites that
        // field. The last case returns to chip 0 and shows that no payment is carried over from
        // the package before it.
        s.pilihPaket(c.chip);
        if (c.minutes) s.dialogFields[2].text = c.minutes;
        s.dialogFields[0].text = L"Budi";
        s.dialogFields[1].text = L"0812";
        s.kirimDialog(app());
        settle();
        EXPECT_EQ(lastPost(), std::string("member?create_member ") + c.body) << c.chip;
    }
}

// An employee without "kelola_member" adding a member with a time balance and starting
// points: refused in the dialog, nothing sent.
TEST_F(LoyaltyOnline, ANewMemberWithoutTheMemberRightIsRefusedAndNothingIsSent) {
    const std::string token =
        cloud.withState([&](FakeCloudState& st) { return st.openSession(fake_accounts::kStaffUser); });
    Operator staff;
    staff.username = toWide(fake_accounts::kStaffUser);
    staff.role = L"pegawai";
    staff.permissions["kelola_loyalty"] = true;  // points alone do not make members
    app().setSession(toWide(token), staff);
    s.bukaDialogMember(app());
    settle();
    // Forgets the earlier requests, so that an empty list of posts speaks for this submission
    // alone.
    cloud.clearRequests();
    s.dialogFields[0].text = L"Budi";
    s.dialogFields[1].text = L"0812";
    s.dialogFields[2].text = L"6000";
    s.dialogFields[3].text = L"500";
    s.kirimDialog(app());
    settle();
    EXPECT_TRUE(cloud.posts().empty()) << lastPost();
    EXPECT_EQ(s.dialogError, refusalText(ShopAction::MemberManage));
    EXPECT_EQ(s.dialog, LoyaltyDialogMember) << "the typed data stays for the owner to see";
}

TEST_F(LoyaltyOnline, FailuresKeepTheRowsAndOnlyATabLoadSignsOut) {
    cloud.inject("loyalty", "members", FaultPlan::refuse("Server loyalty sibuk"));
    s.muatTab(app());
    // Called while the first load is still out. The two requests counted below are the one from
    // SetUp and the one from the first call.
    s.muatTab(app());
    settle();
    EXPECT_EQ(cloud.requestsTo("loyalty", "members").size(), 2u) << "a second load while one runs does nothing";
    EXPECT_EQ(s.errorText, L"Server loyalty sibuk");
    EXPECT_EQ(s.members.size(), 2u);

    // The same refusal is used twice in this test: here on a write, which only shows an error, and
    // at the end on a tab load, which ends the session.
    cloud.inject("loyalty", "adjust", FaultPlan::unauthorized());
    s.bukaDialogPoin(21, L"Rizky", false);
    s.dialogFields[0].text = L"3";
    s.kirimDialog(app());
    settle();
    EXPECT_TRUE(app().toasts.isError);
    EXPECT_FALSE(app().session.token.empty()) << "a refused write does not sign out";

    // An employee without the loyalty right: the service is never asked.
    Operator cashier;
    cashier.role = L"pegawai";
    // The token stays the same and only the operator changes, so what stops the two writes below
    // is the screen's own check of rights, not the service.
    const std::wstring token = app().session.token;
    app().setSession(token, cashier);
    const size_t posts = cloud.posts().size();
    s.hapusHadiah(app(), 31);
    s.simpanPengaturan(app());
    EXPECT_EQ(cloud.posts().size(), posts);

    cloud.inject("loyalty", "members", FaultPlan::unauthorized());
    // Loading is not held back by the missing loyalty right: the request goes out, and its refusal
    // clears the token.
    s.muatTab(app());
    settle();
    EXPECT_TRUE(app().session.token.empty());
}

} // namespace
