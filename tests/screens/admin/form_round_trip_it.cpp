// Load -> save unchanged, for every form of every module and the loyalty dialogs, against the
// loopback cloud: the record the service sends is opened in its edit form, saved without a
// key pressed, and what goes back must equal what came, field by field. Numbers of a
// thousand and more are the ones that used to come back cut ("10.000" read as 10).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "app/app.h"
#include "foundation/utf.h"
#include "screens/admin/list_screen.h"
#include "screens/admin/loyalty_screen.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"
#include "support/headless_app.h"

namespace {

using nlohmann::json;

// The position found here is what ListScreen and moduleAt take. An unknown title gives -1, which
// the caller must rule out before using it.
int indexOf(const std::wstring& title) {
    const auto& c = moduleCatalog();
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].title == title) return static_cast<int>(i);
    return -1;
}

// A member as the service holds it, next to the same member as the form sent it back:
// numbers compare as numbers (a service may send "15000" or "15000.00" for 15000), texts as
// texts.
void expectSameField(const std::string& where, const std::string& key, const json& loaded, const json& sent) {
    // The helper is shared by all forms, so the trace adds the form and the field to a failure
    // that would otherwise point only here.
    SCOPED_TRACE(where + " field " + key);
    // Text that comes back as a number is compared by value: a loaded "1500.00" and a sent 1500
    // both become 1500. Text that comes back as text must match exactly, so a phone number "0812"
    // has to keep its leading zero.
    if (loaded.is_number() || (loaded.is_string() && sent.is_number())) {
        ASSERT_TRUE(sent.is_number()) << sent.dump();
        const double want = loaded.is_number() ? loaded.get<double>() : std::stod(loaded.get<std::string>());
        EXPECT_EQ(sent.get<double>(), want) << "loaded " << loaded.dump() << ", sent " << sent.dump();
    } else {
        EXPECT_EQ(sent, loaded);
    }
}

// One record together with what is needed to serve it: where the list is requested and how the
// reply wraps it. A form field that is missing from both the record and notEchoed fails the test,
// so a new field in a form needs a value here.
struct ModuleCase {
    const wchar_t* title;
    std::string endpoint;    // without ".php"
    std::string listAction;  // the list request's action ("" for none)
    const char* listKey;     // "" = the data is the array itself
    json record;             // one record as the service sends it
    std::set<std::string> notEchoed;  // form fields the edit does not send back (a password)
};

// Most amounts are a thousand or more, so that digit grouping comes into play when the form shows
// them. Some texts hold grouped digits as well, such as "Token 1.500.000", and must come back
// untouched. Voucher appears three times, once for each tipe, with nilai as an amount, as minutes
// and as a percentage. The decimal texts "1500.00" and "500000.00" cover prices that arrive as
// strings.
std::vector<ModuleCase> moduleCases() {
    return {
        {L"Paket & Harga", "paket", "", "",
         {{"id", 7}, {"nama_paket", "Paket Malam"}, {"harga", 10000}, {"durasi_menit", 1440}, {"kategori_id", 1532},
          {"kategori_nama", "PS5"}},
         {}},
        {L"Kategori Unit", "kategori", "", "",
         {{"id", 3}, {"nama_kategori", "VIP Room"}, {"tarif_open_per_menit", "1500.00"}, {"urutan", 1200}},
         {}},
        {L"Voucher", "voucher", "", "",
         {{"id", 4}, {"kode", "HEMAT10K"}, {"tipe", "diskon_nominal"}, {"nilai", 10000}, {"kuota", 2500},
          {"keterangan", "Promo akhir pekan"}, {"is_active", 1}},
         {}},
        {L"Voucher", "voucher", "", "",
         {{"id", 5}, {"kode", "MALAM"}, {"tipe", "saldo_waktu_menit"}, {"nilai", 1500}, {"kuota", 0},
          {"keterangan", ""}, {"is_active", 1}},
         {}},
        {L"Voucher", "voucher", "", "",
         {{"id", 6}, {"kode", "DISKON15"}, {"tipe", "diskon_persen"}, {"nilai", 15}, {"kuota", 1000},
          {"keterangan", ""}, {"is_active", 1}},
         {}},
        {L"Pelanggan", "pelanggan", "", "items",
         {{"id", 9}, {"nama_lengkap", "Wati Lestari"}, {"no_whatsapp", "081299900011"}, {"email", "wati@contoh.id"},
          {"kota", "Bandung"}, {"alamat_lengkap", "Jl. Merdeka 1.000"}, {"status_verifikasi", "verified"}},
         {}},
        {L"Booking", "booking", "", "",
         {{"id", 12}, {"nama_penyewa", "Budi"}, {"no_wa_penyewa", "0812"}, {"tipe_booking", "gamekoper"},
          {"tanggal_mulai", "2026-11-09 10:00"}, {"durasi", 1200}, {"total_harga", 1250000}, {"status", "pending"},
          {"no_booking", "BK-1"}},
         {}},
        {L"Member & Saldo", "pelanggan", "", "items",
         {{"id", 21}, {"nama_lengkap", "Sari"}, {"no_whatsapp", "0813"}, {"saldo_menit", 1500}, {"poin_awal", 2000},
          {"is_member", 1}},
         {}},
        {L"Operator", "pegawai", "", "items",
         {{"id", 31}, {"nama_operator", "Kasir Pagi"}, {"username", "kasir1"}, {"role", "pegawai"}, {"is_active", 1}},
         {"password"}},
        {L"Tuya \u2014 Perangkat", "tuya", "", "",
         {{"id", 41}, {"nama", "Colokan PS 12"}, {"device_id", "bf12ab"}, {"ip_address", "127.0.0.9"},
          {"local_key", "k3y"}, {"tv_id", 1532}, {"version", "3.4"}},
         {}},
        {L"Pengeluaran", "pengeluaran", "list", "",
         {{"id", 51}, {"kategori", "Listrik"}, {"keterangan", "Token 1.500.000"}, {"nominal", 1500000},
          {"tanggal", "2026-11-09"}},
         {}},
        {L"Unit Sewa", "booking", "", "",
         {{"id", 61}, {"nomor_unit", "GK-01"}, {"tipe_unit", "PS5"}, {"kondisi", "baik"},
          {"harga_sewa_per_hari", 150000}, {"harga_sewa_per_jam", 25000}, {"deposit_default", "500000.00"},
          {"status", "available"}},
         {}},
    };
}

// Holds one cloud and one signed-in app for both tests. The page under test is made in the test
// itself, which is why settle takes the check for open requests and the frame step as callables.
class FormRoundTrip : public ::testing::Test {
protected:
    // Signs in as the admin account, both in the cloud's session and in the operator record given
    // to the app. The server must be up first, because the app is built with its address.
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.width = 480;
        o.height = 360;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        const std::string token =
            cloud.withState([&](FakeCloudState& s) { return s.openSession(fake_accounts::kAdminUser); });
        Operator op;
        op.username = toWide(fake_accounts::kAdminUser);
        op.role = L"admin";
        app().setSession(toWide(token), op);
    }

    App& app() { return h->app(); }

    // Works for both page types: pending says whether a request is still open, and step runs one
    // update so that the page can take a reply that has arrived. After 30 seconds it gives up and
    // fails.
    template <typename Pending, typename Step>
    void settle(Pending pending, Step step) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pending() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            step();
        }
        ASSERT_FALSE(pending());
    }

    // The body of the last POST, less the idempotency key.
    json lastPostBody() {
        const auto posts = cloud.posts();
        // With no POST recorded the result is a null value, which the callers report as nothing
        // sent.
        if (posts.empty()) return json();
        // The last argument turns exceptions off. A malformed body gives a discarded value that is
        // no object, so the caller's assertion fails in place of an exception.
        json body = json::parse(posts.back().body, nullptr, false);
        // The key isn't part of the record, so it has no loaded value to be compared with.
        if (body.is_object()) body.erase("client_uid");
        return body;
    }

    // Declared ahead of the app so that it is destroyed after it, and the app never outlives its
    // server.
    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
};

// For each case the cloud is told to serve a single record, the page loads it, and the form is
// opened and saved at once. The POST is then compared field by field, driven by the module's own
// field list and not by the record, so extra members such as kategori_nama are ignored.
TEST_F(FormRoundTrip, EveryModuleFormSavesBackWhatItLoaded) {
    std::set<std::wstring> covered;
    for (const ModuleCase& c : moduleCases()) {
        // The id is part of the label because several cases share one title.
        const std::string where = toUtf8(c.title) + " #" + std::to_string(c.record["id"].get<int>());
        SCOPED_TRACE(where);
        const json record = c.record;
        const bool units = std::wstring(c.title) == L"Unit Sewa";
        // The handler stays registered in the cloud after the loop has moved on, so it captures
        // copies and no references to the current case. A page may ask for both booking lists; for
        // the Booking case a request with units=1 gets an empty array, and for Unit Sewa a request
        // without it does.
        cloud.on(c.endpoint, c.listAction, [record, c, units](FakeCloudState&, const FakeCloudRequest& r) {
            // Bookings and rental units share an address; only the asked list is the record.
            if (c.endpoint == "booking" && (r.param("units") == "1") != units) return okReply(json::array());
            // A case with listKey "items" is answered with an object holding the array under that
            // name, the others with the bare array.
            json list = json::array({record});
            return okReply(*c.listKey ? json{{c.listKey, list}} : list);
        });
        const int index = indexOf(c.title);
        ASSERT_GE(index, 0);
        ListScreen page(index);
        // Besides the list and the save, a page may look up categories, TVs, units and packages.
        // These have to be finished before the form opens, so that a field choosing from such a
        // list can find the record's value, for example kategori_id 1532.
        auto pending = [&] {
            return page.listRequest || page.actionRequest || page.kategoriRequest || page.tvRequest ||
                   page.unitRequest || page.paketRequest;
        };
        page.onEnter(app());
        settle(pending, [&] { page.update(app(), 0.016f); });
        const int64_t id = record["id"].get<int64_t>();
        // Exactly one row with the right id shows that the reply was unwrapped correctly; without
        // it the form below would have no record to open.
        ASSERT_EQ(page.rows.size(), 1u);
        ASSERT_EQ(page.rows[0].id, id);

        // Earlier requests are dropped so that the POST read later can only come from this save.
        cloud.clearRequests();
        page.bukaForm(app(), id);
        ASSERT_TRUE(page.formOpen);
        page.simpanForm(app());
        EXPECT_EQ(page.modalError, L"") << "an unchanged form is refused";
        // The form closes as soon as the save is accepted, before the reply is in; the request
        // itself is waited for on the next line.
        EXPECT_FALSE(page.formOpen);
        settle(pending, [&] { page.update(app(), 0.016f); });
        const json sent = lastPostBody();
        ASSERT_TRUE(sent.is_object()) << "nothing was sent";

        const ModuleDef& m = moduleAt(index);
        for (int i = 0; i < m.fieldCount; ++i) {
            const std::string key = m.fieldKeys[i];
            // A field that isn't sent back must be absent from the body altogether. An empty
            // password in the body would count as a failure too.
            if (c.notEchoed.count(key)) {
                EXPECT_FALSE(sent.contains(key)) << key;
                continue;
            }
            // Checking the record first tells a gap in the table apart from a field that the form
            // failed to send.
            ASSERT_TRUE(record.contains(key)) << "the case lacks " << key;
            ASSERT_TRUE(sent.contains(key)) << key << " was not sent";
            expectSameField(where, key, record[key], sent[key]);
        }
        // A set, so the three voucher cases count once.
        covered.insert(c.title);
    }
    // Every module with a form is in the table.
    for (const ModuleDef& m : moduleCatalog())
        if (m.createAction && *m.createAction) EXPECT_TRUE(covered.count(m.title)) << toUtf8(m.title);
}

// The loyalty dialogs aren't list modules, so the previous test can't reach them. Two rewards are
// used because the meaning of nilai depends on tipe: 10000 off a bill in one, 1200 minutes in the
// other. A stok of -1 has to survive as well, sign included.
TEST_F(FormRoundTrip, LoyaltyRewardAndSettingsSaveBackWhatTheyLoaded) {
    const json reward = {{"id", 8},           {"nama_reward", "Voucher 10rb"}, {"tipe", "voucher_diskon"},
                         {"poin_dibutuhkan", 1500}, {"nilai", 10000},           {"stok", -1},
                         {"deskripsi", "Potong 10.000"}, {"aktif", 1}};
    const json timeReward = {{"id", 9},           {"nama_reward", "Main 2 jam"}, {"tipe", "voucher_waktu"},
                             {"poin_dibutuhkan", 2000}, {"nilai", 1200},        {"stok", 1500},
                             {"deskripsi", ""},    {"aktif", 1}};
    const json settings = {{"aktif", true},
                           {"menit_per_poin", 1500},
                           {"poin_per_kelipatan", 1000},
                           {"min_menit_dapat_poin", 1200},
                           {"poin_daftar_member", 2500}};
    cloud.on("loyalty", "rewards", [&](FakeCloudState&, const FakeCloudRequest&) {
        return okReply(json::array({reward, timeReward}));
    });
    cloud.on("loyalty", "settings", [&](FakeCloudState&, const FakeCloudRequest&) { return okReply(settings); });

    LoyaltyScreen page;
    page.onEnter(app());
    auto pending = [&] { return page.tabRequest || page.actionRequest || page.packageRequest; };
    auto step = [&] { page.update(app(), 0.016f); };
    settle(pending, step);
    // The rewards are loaded when their tab is chosen, and the dialog takes its values from that
    // list, so the reply must be in before a dialog is opened.
    page.pilihTab(app(), LoyaltyTabRewards);
    settle(pending, step);
    ASSERT_EQ(page.rewards.size(), 2u);

    const std::pair<const char*, const char*> rewardKeys[] = {{"nama_reward", "nama_reward"}, {"tipe", "tipe"},
                                                             {"poin_dibutuhkan", "poin_dibutuhkan"},
                                                             {"nilai", "nilai"}, {"stok", "stok"},
                                                             {"deskripsi", "deskripsi"}};
    for (const json& loaded : {reward, timeReward}) {
        SCOPED_TRACE(loaded["nama_reward"].get<std::string>());
        // Without clearing, a second dialog that sent nothing would be judged by the POST of the
        // first.
        cloud.clearRequests();
        page.bukaDialogHadiah(loaded["id"].get<int64_t>());
        page.kirimDialog(app());
        // Read before settling, so it covers the form's own checks: an unchanged reward must not
        // be refused.
        EXPECT_EQ(page.dialogError, L"");
        settle(pending, step);
        const json sent = lastPostBody();
        ASSERT_TRUE(sent.is_object());
        // The id makes the save an update of the loaded reward; a missing one would read as 0 here
        // and fail.
        EXPECT_EQ(sent.value("id", 0), loaded["id"].get<int>());
        // A member missing from the body is passed on as null, which matches neither a number nor
        // a text and so fails under the field's name.
        for (const auto& [sentKey, loadedKey] : rewardKeys)
            expectSameField("hadiah", sentKey, loaded[loadedKey], sent.value(sentKey, json()));
    }

    page.pilihTab(app(), LoyaltyTabSettings);
    settle(pending, step);
    // Loading the tab is finished at this point, so the only POST left to read is the save of the
    // settings.
    cloud.clearRequests();
    page.simpanPengaturan(app());
    settle(pending, step);
    const json sent = lastPostBody();
    ASSERT_TRUE(sent.is_object());
    // Checked apart from the others because it changes type: it is loaded as the boolean true and
    // sent as the number 1, which the JSON comparison would not treat as equal.
    EXPECT_EQ(sent.value("aktif", -1), 1);
    // The four numbers are all above a thousand, so a value cut at the grouping dot, such as 2.500
    // read as 2, would show up here.
    for (const char* key : {"menit_per_poin", "poin_per_kelipatan", "min_menit_dapat_poin", "poin_daftar_member"})
        expectSameField("pengaturan", key, settings[key], sent.value(key, json()));
}

} // namespace
