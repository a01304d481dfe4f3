// The module page against the loopback cloud: list requests and their parameters, reply
// handling (row limit, failures, sign-out), the exact bodies of the form and the row
// actions, one write at a time, and customers, bookings and member balances changing in
// the shop behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <tuple>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "foundation/utf.h"
#include "platform/file_dialog.h"
#include "screens/admin/admin_registration.h"
#include "screens/admin/list_screen.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"
#include "support/headless_app.h"

namespace {

using nlohmann::json;

int indexOf(const wchar_t* title) {
    const auto& c = moduleCatalog();
    for (size_t i = 0; i < c.size(); ++i)
        if (std::wstring(c[i].title) == title) return static_cast<int>(i);
    return -1;
}

class ModuleOnline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.width = 480;
        o.height = 360;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        signIn(fake_accounts::kAdminUser, L"admin");
    }

    void signIn(const std::string& username, const wchar_t* role) {
        const std::string token = cloud.withState([&](FakeCloudState& s) { return s.openSession(username); });
        Operator op;
        op.username = toWide(username);
        op.role = role;
        app().setSession(toWide(token), op);
    }

    App& app() { return h->app(); }

    std::unique_ptr<ListScreen> enter(const wchar_t* title) {
        auto s = std::make_unique<ListScreen>(indexOf(title));
        s->onEnter(app());
        settle(*s);
        return s;
    }

    static bool pending(const ListScreen& s) {
        return s.listRequest || s.actionRequest || s.kategoriRequest || s.tvRequest || s.unitRequest ||
               s.paketRequest;
    }

    void settle(ListScreen& s) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pending(s) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            s.update(app(), 0.016f);
        }
        ASSERT_FALSE(pending(s));
    }

    // The last POST to the endpoint: its query pairs and its body less the idempotency key.
    std::pair<std::string, std::string> lastPost() {
        const auto posts = cloud.posts();
        if (posts.empty()) return {};
        const FakeCloudRequest& r = posts.back();
        std::string query;
        for (auto& [k, v] : r.params) query += (query.empty() ? "" : "&") + k + "=" + v;
        // Members in the order sent, less the idempotency key every write carries.
        nlohmann::ordered_json body = nlohmann::ordered_json::parse(r.body, nullptr, false);
        if (!body.is_object() || !body.contains("client_uid")) return {r.endpoint + "?" + query, "no client_uid"};
        body.erase("client_uid");
        return {r.endpoint + "?" + query, body.dump()};
    }

    json table(const char* name) {
        return cloud.withState([&](FakeCloudState& s) { return arrayTable(s, name); });
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
};

TEST_F(ModuleOnline, CustomerAddEditDelete) {
    auto s = enter(L"Pelanggan");
    ASSERT_EQ(cloud.requestsTo("pelanggan", "").back().params,
              (std::vector<std::pair<std::string, std::string>>{{"limit", "50"}}));
    const size_t before = s->rows.size();
    ASSERT_GE(before, 7u);

    s->bukaForm(app(), 0);
    const wchar_t* values[] = {L"Wati Lestari", L"0812999", L"wati@contoh.id", L"Bandung", L"Jl. Merdeka 1"};
    for (int i = 0; i < 5; ++i) s->formInputs[static_cast<size_t>(i)].text = values[i];
    s->simpanForm(app());
    EXPECT_FALSE(s->formOpen);
    settle(*s);
    EXPECT_EQ(lastPost().first, "pelanggan?action=create");
    EXPECT_EQ(lastPost().second, R"({"nama_lengkap":"Wati Lestari","no_whatsapp":"0812999","email":"wati@contoh.id",)"
                                 R"("kota":"Bandung","alamat_lengkap":"Jl. Merdeka 1"})");
    settle(*s);  // the reload after the write
    ASSERT_EQ(s->rows.size(), before + 1);
    const ListRow added = s->rows.back();
    EXPECT_EQ(added.title, L"Wati Lestari");
    EXPECT_EQ(added.extras[0], L"Bandung");
    EXPECT_EQ(app().toasts.text, L"Pelanggan ditambahkan.");

    s->bukaForm(app(), added.id);
    EXPECT_EQ(s->formInputs[3].text, L"Bandung");
    s->formInputs[3].text = L"Solo";
    s->simpanForm(app());
    settle(*s);
    const std::string id = std::to_string(added.id);
    EXPECT_EQ(lastPost().first, "pelanggan?action=update&id=" + id);
    EXPECT_EQ(lastPost().second, R"({"id":)" + id +
                                     R"(,"nama_lengkap":"Wati Lestari","no_whatsapp":"0812999","email":"wati@contoh.id",)"
                                     R"("kota":"Solo","alamat_lengkap":"Jl. Merdeka 1"})");
    settle(*s);
    EXPECT_EQ(s->rows.back().extras[0], L"Solo");

    // One click on the row's delete only arms it; the second deletes.
    s->tekanHapusBaris(app(), added.id);
    EXPECT_FALSE(s->actionRequest);
    s->tekanHapusBaris(app(), added.id);
    settle(*s);
    EXPECT_EQ(lastPost().first, "pelanggan?action=delete&id=" + id);
    EXPECT_EQ(lastPost().second, "{}");
    settle(*s);
    EXPECT_EQ(s->rows.size(), before);
    EXPECT_EQ(table(fake_tv::kCustomersTable).size(), before);
}

TEST_F(ModuleOnline, RequestShapesOfFormsAndDeletes) {
    auto paket = enter(L"Paket & Harga");
    paket->hapusData(app(), 5);
    settle(*paket);
    EXPECT_EQ(lastPost().first, "paket?action=delete");
    EXPECT_EQ(lastPost().second, R"({"id":5})");
    settle(*paket);

    // Number fields are read by their kind, whole or not at all; an empty optional one is 0.
    paket->bukaForm(app(), 0);
    settle(*paket);  // the category picker
    EXPECT_FALSE(paket->kategoriOptions.empty());
    paket->formInputs[0].text = L"Paket Uji";
    paket->formInputs[1].text = L"15.000";
    paket->formInputs[2].text = L"90abc";
    paket->formInputs[3].text = L"";
    paket->pilihKategori(1);
    EXPECT_EQ(paket->formInputs[3].text, L"2");
    const size_t postsBefore = cloud.posts().size();
    paket->simpanForm(app());
    EXPECT_EQ(paket->modalError, L"Durasi (menit) harus berupa satu angka bulat, misalnya 90.");
    EXPECT_EQ(cloud.posts().size(), postsBefore);
    paket->formInputs[2].text = L"1.440";
    paket->formInputs[3].text = L"";
    paket->simpanForm(app());
    settle(*paket);
    EXPECT_EQ(lastPost().first, "paket?action=save");
    EXPECT_EQ(lastPost().second, R"({"nama_paket":"Paket Uji","harga":15000,"durasi_menit":1440,"kategori_id":0})");
    settle(*paket);

    // An amount that is not one reaches nobody; the form stays open with the reason.
    paket->bukaForm(app(), 0);
    paket->formInputs[1].text = L"15rb";
    const size_t posts = cloud.posts().size();
    paket->simpanForm(app());
    EXPECT_TRUE(paket->formOpen);
    EXPECT_EQ(paket->modalError, L"Harga (Rp) harus berupa satu angka bulat, misalnya 15.000.");
    EXPECT_EQ(cloud.posts().size(), posts);

    // Operators: the password goes only when typed, as new_password on edit.
    auto ops = enter(L"Operator");
    ASSERT_EQ(ops->rows.size(), 3u);
    ops->bukaForm(app(), 2);
    EXPECT_TRUE(ops->formInputs[2].password);
    ops->simpanForm(app());
    settle(*ops);
    EXPECT_EQ(lastPost().first, "pegawai?action=edit&id=2");
    EXPECT_EQ(lastPost().second, R"({"id":2,"nama_operator":"Kasir Pagi","username":"kasir","role":"pegawai"})");
    settle(*ops);
    ops->bukaForm(app(), 2);
    ops->formInputs[2].text = L"sandi-baru-9";
    ops->simpanForm(app());
    settle(*ops);
    EXPECT_EQ(lastPost().second,
              R"({"id":2,"nama_operator":"Kasir Pagi","username":"kasir","new_password":"sandi-baru-9","role":"pegawai"})");
    settle(*ops);
    ops->bukaForm(app(), 0);
    ops->formInputs[0].text = L"Kasir Malam";
    ops->formInputs[1].text = L"malam";
    ops->formInputs[2].text = L"rahasia-1";
    ops->formInputs[3].text = L"pegawai";
    ops->simpanForm(app());
    settle(*ops);
    EXPECT_EQ(lastPost().first, "pegawai?action=create");
    EXPECT_EQ(lastPost().second,
              R"({"nama_operator":"Kasir Malam","username":"malam","password":"rahasia-1","role":"pegawai"})");
    settle(*ops);
    ops->ubahStatus(app(), RowOperatorActive, 3);  // inactive: switch on
    settle(*ops);
    EXPECT_EQ(lastPost().first, "pegawai?action=aktifkan&id=3");
    EXPECT_EQ(lastPost().second, "{}");

    // A new member from a package: member.php, with the package's minutes and price.
    auto member = enter(L"Member & Saldo");
    member->bukaForm(app(), 0);
    settle(*member);
    ASSERT_FALSE(member->paketOptions.empty());
    member->formInputs[0].text = L"Nadia";
    member->formInputs[1].text = L"0813";
    member->pilihSaldoAwal(1);  // "Paket 1 Jam", 60 minutes, 10000
    member->simpanForm(app());
    settle(*member);
    EXPECT_EQ(lastPost().first, "member?action=create_member");
    EXPECT_EQ(lastPost().second, R"({"nama_lengkap":"Nadia","no_whatsapp":"0813","saldo_menit":60,"poin_awal":0,)"
                                 R"("nominal_bayar":10000,"keterangan":"Saldo awal paket Paket 1 Jam"})");
}

TEST_F(ModuleOnline, DatedListQueryAndReplyHandling) {
    auto s = enter(L"Pengeluaran");
    const auto req = cloud.requestsTo("pengeluaran", "list").back();
    ASSERT_EQ(req.params.size(), 3u);
    EXPECT_EQ(req.params[0], (std::pair<std::string, std::string>{"action", "list"}));
    EXPECT_EQ(req.params[1].first, "dari");
    EXPECT_EQ(req.params[2].first, "sampai");
    EXPECT_EQ(req.params[1].second, toUtf8(s->dateRange.from.text));
    EXPECT_EQ(req.params[2].second, toUtf8(s->dateRange.to.text));
    ASSERT_EQ(s->rows.size(), 1u);

    // 250 records: the first 200, in order.
    cloud.on("pengeluaran", "list", [](FakeCloudState&, const FakeCloudRequest&) {
        json items = json::array();
        for (int i = 1; i <= 250; ++i) items.push_back({{"id", i}, {"keterangan", "Biaya " + std::to_string(i)}});
        return okReply(items);
    });
    s->muatData(app());
    s->muatData(app());  // a second load while one runs sends nothing
    settle(*s);
    ASSERT_EQ(s->rows.size(), 200u);
    EXPECT_EQ(s->rows[199].title, L"Biaya 200");
    EXPECT_EQ(cloud.requestsTo("pengeluaran", "list").size(), 2u);

    // A failed load keeps the rows and shows the reason; the next good one clears it.
    cloud.inject("pengeluaran", "list", FaultPlan::refuse("Server sibuk").once());
    s->muatData(app());
    settle(*s);
    EXPECT_EQ(s->errorText, L"Server sibuk");
    EXPECT_EQ(s->rows.size(), 200u);
    s->muatData(app());
    settle(*s);
    EXPECT_EQ(s->errorText, L"");

    // A write answered with a QR link does not reload; the toast says it was copied.
    cloud.on("pengeluaran", "save", [](FakeCloudState&, const FakeCloudRequest&) {
        return okReply({{"qr_url", "http://127.0.0.1/qr/1"}});
    });
    const size_t loads = cloud.requestsTo("pengeluaran", "list").size();
    s->bukaForm(app(), 0);
    s->formInputs[2].text = L"1.000";  // the amount is required
    s->simpanForm(app());
    settle(*s);
    EXPECT_EQ(app().toasts.text, L"Link QR Menu disalin ke Clipboard!");
    EXPECT_EQ(cloud.requestsTo("pengeluaran", "list").size(), loads);

    // 401 on the list signs the operator out.
    cloud.inject("pengeluaran", "list", FaultPlan::unauthorized());
    s->muatData(app());
    settle(*s);
    EXPECT_FALSE(app().signedIn());
}

TEST_F(ModuleOnline, BookingConfirmAndPayment) {
    auto s = enter(L"Booking");
    ASSERT_EQ(s->rows.size(), 2u);
    EXPECT_EQ(s->rows[0].status, L"pending");
    EXPECT_EQ(s->rowPills(app(), s->rows[0]), (std::vector<int>{RowBayar, RowBookingStatus}));
    s->bukaStatusBooking(1);
    s->ubahStatusBooking(app(), s->formId, bookingStatusKeys[1]);
    EXPECT_EQ(s->modal, ModalNone);
    settle(*s);
    EXPECT_EQ(lastPost().first, "booking?action=update_status&id=1");
    EXPECT_EQ(lastPost().second, R"({"status":"confirmed"})");
    settle(*s);
    EXPECT_EQ(s->rows[0].status, L"confirmed");

    s->bukaPembayaran(1);
    s->modalInputs[0].text = L"";
    s->modalInputs[1].text = L"50.000";
    s->catatPembayaran(app(), 1);
    settle(*s);
    EXPECT_EQ(lastPost().first, "pembayaran?action=create");
    EXPECT_EQ(lastPost().second, R"({"booking_id":1,"tipe":"dp","nominal":50000,"metode":"tunai","catatan":""})");

    // The add form fetches both pickers; a TV fills the total and only tv_id is sent.
    s->bukaForm(app(), 0);
    settle(*s);
    ASSERT_FALSE(s->tvOptions.empty());
    ASSERT_FALSE(s->unitOptions.empty());
    s->formInputs[2].text = L"gamekoper";
    s->formInputs[4].text = L"2";
    s->pilihUnitBooking(0);
    EXPECT_EQ(s->formInputs[5].text, L"150.000");
    s->simpanForm(app());
    settle(*s);
    EXPECT_EQ(lastPost().first, "booking?action=create");
    const json body = json::parse(lastPost().second);
    EXPECT_EQ(body["unit_id"], 1);
    EXPECT_FALSE(body.contains("tv_id"));
    EXPECT_EQ(body["total_harga"], 150000);
}

TEST_F(ModuleOnline, MemberTopUpsCorrectionsAndOneWriteAtATime) {
    auto s = enter(L"Member & Saldo");
    ASSERT_FALSE(s->rows.empty());
    EXPECT_EQ(s->rows[2].extras[0], L"300 mnt");  // 18000 seconds

    // Two identical top-ups, each answered, are two top-ups.
    for (int i = 0; i < 2; ++i) {
        s->bukaTopUp(app(), 3);
        settle(*s);
        s->modalInputs[0].text = L"30";
        s->modalInputs[1].text = L"10.000";
        s->topUpSaldo(app(), 3);
        EXPECT_EQ(s->modal, ModalNone);
        settle(*s);
        settle(*s);
    }
    EXPECT_EQ(lastPost().first, "member?action=topup");
    EXPECT_EQ(lastPost().second, R"({"pelanggan_id":3,"menit":30,"nominal_bayar":10000,"payment_method":"Cash",)"
                                 R"("keterangan":"Top up saldo waktu"})");
    EXPECT_EQ(table(fake_admin::kMemberLogTable).size(), 2u);
    EXPECT_EQ(s->rows[2].extras[0], L"360 mnt");

    // With a package chosen, its id goes along.
    s->bukaTopUp(app(), 3);
    s->pilihPaketTopUp(0);
    s->topUpSaldo(app(), 3);
    settle(*s);
    EXPECT_EQ(json::parse(lastPost().second)["paket_id"], 1);
    settle(*s);

    // While one write is in flight a second is ignored and its dialog stays open.
    cloud.inject("member", "koreksi", FaultPlan().untilReleased());
    s->bukaKoreksi(3);
    s->modalInputs[0].text = L"0";
    s->koreksiSaldo(app(), 3);
    ASSERT_TRUE(s->actionRequest);
    s->bukaTopUp(app(), 3);
    s->modalInputs[0].text = L"15";
    s->topUpSaldo(app(), 3);
    EXPECT_EQ(s->modal, ModalTopUp);
    s->ubahStatus(app(), RowMakeMember, 4);
    cloud.release();
    settle(*s);
    settle(*s);
    EXPECT_EQ(cloud.requestsTo("member", "set_member").size(), 0u);
    EXPECT_EQ(lastPost().first, "member?action=koreksi");
    EXPECT_EQ(lastPost().second, R"({"pelanggan_id":3,"menit_baru":0,"keterangan":"Koreksi saldo manual"})");
    EXPECT_EQ(s->rows[2].extras[0], L"0 mnt");
}

TEST_F(ModuleOnline, RefusedWriteAndSignOutOnAWrite) {
    signIn(fake_accounts::kStaffUser, L"pegawai");
    auto s = enter(L"Pelanggan");
    s->hapusData(app(), 1);
    settle(*s);
    EXPECT_EQ(app().toasts.text, L"Anda tidak punya izin.");
    EXPECT_TRUE(app().signedIn());
    cloud.inject("pelanggan", "delete", FaultPlan::unauthorized());
    s->hapusData(app(), 1);
    settle(*s);
    EXPECT_FALSE(app().signedIn());
}

struct PickedPhoto : platform::FileDialogProvider {
    std::string path;
    platform::FileDialogOutcome show(const platform::FileDialogRequest&, const std::function<void()>&,
                                     std::string& out) override {
        if (path.empty()) return platform::FileDialogOutcome::Cancelled;
        out = path;
        return platform::FileDialogOutcome::Chosen;
    }
};

// The four requests the page's click handler sends itself: a unit photo upload and removal,
// the unit's QR link, and marking every notification read.
TEST_F(ModuleOnline, PhotoUploadRemovalQrLinkAndMarkAllRead) {
    // A full-size window, so every row and dialog lies on the page.
    HeadlessOptions o;
    o.apiBase = cloud.baseUrl();
    h = std::make_unique<HeadlessApp>(std::move(o));
    signIn(fake_accounts::kAdminUser, L"admin");
    PickedPhoto picker;
    platform::setFileDialogProvider(&picker);
    const std::string photo = h->home().root() + "/foto.jpg";
    {
        std::ofstream out(photo, std::ios::binary);
        out << "\xFF\xD8\xFF\xE0 foto";
    }
    // Opened through the shell, which lays out the page's place under the top bar.
    registerAdminSubsystem();
    auto shown = [&](const wchar_t* title) {
        app().openModuleByName(title);
        auto page = std::dynamic_pointer_cast<ListScreen>(app().currentScreen);
        EXPECT_TRUE(page);
        if (page) settle(*page);
        h->run(1000);  // past the page's entrance: its buttons sit still
        return page;
    };
    auto s = shown(L"Unit Sewa");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->rows.size(), 2u);
    auto hitOf = [&](int action, int64_t row) -> Rect {
        for (const auto& hit : s->rowActions)
            if (hit.action == action && hit.rowId == row) return hit.rect;
        return {};
    };
    auto centre = [](const Rect& r) { return Vec2{r.centerX(), r.centerY()}; };
    // One frame of the page alone, as the window would draw it.
    auto drawn = [&](ListScreen& page) {
        app().renderer.begin(Color(0, 0, 0, 1));
        page.draw(app(), app().renderer, 0.016f);
        app().renderer.end();
    };
    drawn(*s);
    const Rect foto = hitOf(RowFoto, 2);
    ASSERT_FALSE(foto.isEmpty());
    s->onMouseDown(app(), centre(foto));
    ASSERT_EQ(s->modal, ModalFotoUnit);
    drawn(*s);
    // A cancelled pick sends nothing and keeps the dialog.
    s->onMouseDown(app(), centre(s->photoRects[1]));
    EXPECT_EQ(s->modal, ModalFotoUnit);
    EXPECT_FALSE(s->actionRequest);
    picker.path = photo;
    s->onMouseDown(app(), centre(s->photoRects[1]));
    EXPECT_EQ(s->modal, ModalNone);
    settle(*s);
    auto [url, body] = lastPost();
    EXPECT_EQ(url, "booking?action=unit_upload_foto");
    EXPECT_EQ(body, R"({"id":2,"slot":2,"photo_base64":"/9j/4CBmb3Rv"})");
    EXPECT_EQ(app().toasts.text, L"Foto unit tersimpan.");
    settle(*s);
    EXPECT_EQ(s->rows[1].photos[1], L"http://127.0.0.1/foto/unit-2-2.jpg");

    // The reloaded row offers the removal of that slot.
    drawn(*s);
    s->onMouseDown(app(), centre(hitOf(RowFoto, 2)));
    drawn(*s);
    ASSERT_FALSE(s->photoRects[4].isEmpty());
    s->onMouseDown(app(), centre(s->photoRects[4]));
    settle(*s);
    std::tie(url, body) = lastPost();
    EXPECT_EQ(url, "booking?action=unit_remove_foto");
    EXPECT_EQ(body, R"({"id":2,"slot":2})");
    settle(*s);
    EXPECT_EQ(s->rows[1].photos[1], L"");

    // The QR link: one GET with the unit's id; a second click while it runs sends nothing more.
    cloud.clearRequests();
    drawn(*s);
    s->onMouseDown(app(), centre(hitOf(RowLinkQr, 1)));
    s->onMouseDown(app(), centre(hitOf(RowLinkQr, 1)));
    settle(*s);
    const auto qr = cloud.requestsTo("qr_menu", "token");
    ASSERT_EQ(qr.size(), 1u);
    EXPECT_EQ(qr[0].method, "GET");
    EXPECT_EQ(qr[0].param("type"), "unit");
    EXPECT_EQ(qr[0].param("id"), "1");

    auto n = shown(L"Notifikasi");
    ASSERT_TRUE(n);
    drawn(*n);
    ASSERT_FALSE(n->headerActionRect.isEmpty());
    n->onMouseDown(app(), centre(n->headerActionRect));
    settle(*n);
    std::tie(url, body) = lastPost();
    EXPECT_EQ(url, "notifications?action=mark_all_read");
    EXPECT_EQ(body, "{}");
    platform::setFileDialogProvider(nullptr);
}

} // namespace
