// The F&B page against the loopback cloud: loading the menu and the kitchen queue, the exact
// bodies of every write, one write at a time, what each reply does (toast, reload,
// sign-out), sales and stock changes showing after the reload, and the product photo going
// up and coming back.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/base64.h"
#include "platform/file_dialog.h"
#include "screens/fnb/fnb_screen.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"

namespace {

using nlohmann::json;

// The open dialog answers with one prepared picture.
struct PictureDialog : platform::FileDialogProvider {
    std::string path;
    // Answers at once and ignores the request, so choosing a photo in these tests needs no
    // interaction and yields the same file each time.
    platform::FileDialogOutcome show(const platform::FileDialogRequest&, const std::function<void()>&,
                                     std::string& chosen) override {
        chosen = path;
        return platform::FileDialogOutcome::Chosen;
    }
};

// These tests call the page's data and forms directly and run frames by hand, so a reply is taken
// only when a test lets a frame run. Several tests depend on that to look at the state between
// sending and taking.
class FnbOnline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.width = 480;
        o.height = 360;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        signIn(fake_accounts::kStaffUser);
        picture.path = h->home().root() + "/es-teh.png";
        // The temporary stream closes at the end of the statement, so the picture is complete on
        // disk before a dialog can offer it.
        std::ofstream(picture.path, std::ios::binary) << pictureBytes;
        platform::setFileDialogProvider(&picture);
    }
    // The provider is a member of this fixture and dies with it, so the platform must not keep
    // pointing at it.
    void TearDown() override { platform::setFileDialogProvider(nullptr); }

    // Opens a session in the fake cloud's state and hands its token to the app, without a login
    // request that would show up among the recorded ones.
    void signIn(const std::string& username) {
        const std::string token = cloud.withState([&](FakeCloudState& s) { return s.openSession(username); });
        Operator op;
        op.username = toWide(username);
        op.role = L"pegawai";
        app().setSession(toWide(token), op);
    }

    // A handle stays set until a frame has taken the reply, so an answered request still counts as
    // pending here.
    bool pending() {
        return screen.data.menuRequest || screen.data.qrOrdersRequest || screen.data.actionRequest ||
               screen.forms.photoRequest;
    }

    // Frames until every request of the page is answered and taken.
    void settle() {
        // All handles are tested again after each frame because taking one reply can start another
        // request, as a write does with the menu reload. The limit of 30 seconds turns a lost
        // reply into a failure instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pending() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            screen.update(app(), 0.016f);
        }
        ASSERT_FALSE(pending());
    }

    void enter() {
        screen.onEnter(app());
        settle();
    }

    // Sets the text as if typed, with the caret moved to its end so that it fits the new length.
    void type(TextInput& input, const std::wstring& text) {
        input.text = text;
        input.caret = text.size();
    }

    // The kitchen queue uses the same endpoint with an action of its own, so the empty action is
    // what singles out the menu loads.
    size_t menuLoads() {
        size_t n = 0;
        for (const FakeCloudRequest& r : cloud.requests())
            if (r.endpoint == "fnb" && r.method == "GET" && r.action.empty()) ++n;
        return n;
    }

    // Reads the service's own record, not the page's copy; an item that is gone gives a null
    // value.
    json menuItem(int64_t id) {
        return cloud.withState([&](FakeCloudState& s) {
            for (const json& i : s.tables[fake_fnb::kMenuTable])
                if (i["id"] == id) return i;
            return json();
        });
    }

    App& app() { return h->app(); }
    FnbData& data() { return screen.data; }
    FnbForms& forms() { return screen.forms; }

    // What the client makes of a refusal that carries no message of its own.
    static std::wstring unexplainedRefusal() {
        // The refusal comes with status 200 here, so only the success flag marks it. The wording
        // is taken from the client's parser and not repeated in the tests.
        HttpResult r;
        r.status = 200;
        r.body = R"({"success":false,"message":""})";
        return parseApiResponse(r).message;
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    FnbScreen screen;
    PictureDialog picture;
    // The PNG signature followed by plain text: enough for the picker here, and easy to recognise
    // byte for byte when it comes back from the service.
    const std::string pictureBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "es teh manis";
};

} // namespace

TEST_F(FnbOnline, MenuAndKitchenQueueComeFromTheService) {
    screen.onEnter(app());
    EXPECT_TRUE(data().loading);
    // Holding the pointer keeps the first request alive, so a new one can't get the same address
    // and the comparison below really means the same request.
    const std::shared_ptr<HttpRequest> queueLoad = data().qrOrdersRequest;
    ASSERT_TRUE(queueLoad);
    screen.onEnter(app());
    EXPECT_EQ(data().qrOrdersRequest, queueLoad) << "a queue load on its way is not started again";
    settle();
    EXPECT_FALSE(data().loading);
    EXPECT_TRUE(data().errorText.empty());
    EXPECT_EQ(menuLoads(), 1u);

    for (const FakeCloudRequest& r : cloud.requestsTo("fnb", "")) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_FALSE(r.bearer().empty());
    }
    ASSERT_EQ(data().items.size(), 6u);
    EXPECT_EQ(data().items[1].nama_barang, L"Kopi Susu Gula Aren");
    // The figures are the stocks in menu order. The single 0 is the sold-out item, which is why it
    // is missing from the low count.
    EXPECT_EQ(data().totalStock, 42 + 18 + 6 + 0 + 21 + 9);
    EXPECT_EQ(data().outOfStockCount, 1);
    EXPECT_EQ(data().lowStockCount, 1);

    ASSERT_EQ(data().qrOrders.size(), 2u);
    EXPECT_EQ(data().qrOrders[0].id, 202);
    EXPECT_EQ(data().qrOrders[0].unit, L"Meja 3");
    EXPECT_EQ(data().qrOrders[0].stage, QrOrderCooking);
    EXPECT_EQ(data().qrOrders[1].unit, L"PS 4 (Lantai 2)") << "no table: the unit label";
    EXPECT_EQ(data().qrOrders[1].stage, QrOrderNew);
}

TEST_F(FnbOnline, EveryWriteSendsExactlyItsBody) {
    enter();
    const std::string photo = base64Encode(pictureBytes);
    // The delete case below reads this by reference in the middle of its action, so it has to be
    // declared before the table and updated before each case.
    size_t sentBefore = 0;
    struct Case {
        const char* action;
        std::function<void()> act;
        std::string body;
    };
    // The cases run in order against one cloud, so a write stays in effect for those after it.
    // That is why the two deletes come late and use items no later case needs.
    const std::vector<Case> cases = {
        {"save",
         [&] {
             // Id 0 opens the form for a new item, so the body has no id but does carry the stock.
             // The dots are thousands separators, and the category and minimum left untyped go out
             // as "" and 0.
             forms().bukaEditorMenu(0);
             type(forms().editorInputs[0], L"Teh Tarik");
             type(forms().editorInputs[2], L"6.000");
             type(forms().editorInputs[3], L"12.000");
             type(forms().editorInputs[4], L"20");
             forms().kirimForm(app());
         },
         R"({"nama_barang":"Teh Tarik","kategori":"","harga_beli":6000,"harga_jual":12000,"stok":20,)"
         R"("stok_minimum":0})"},
        {"save",
         [&] {
             // For an existing item the body has the id and no stock, as that is changed through
             // the stock forms. Fields that were not touched are sent with their present values.
             forms().bukaEditorMenu(1);
             forms().pilihFoto(app());
             forms().kirimForm(app());
         },
         R"({"id":1,"nama_barang":"Es Teh Manis","kategori":"Minuman","harga_beli":4000,"harga_jual":8000,)"
         R"("stok_minimum":10,"photo_base64":")" + photo + R"("})"},
        {"save",
         [&] {
             forms().bukaEditorMenu(1);
             forms().hapusFoto();
             forms().kirimForm(app());
         },
         R"({"id":1,"nama_barang":"Es Teh Manis","kategori":"Minuman","harga_beli":4000,"harga_jual":8000,)"
         R"("stok_minimum":10,"remove_photo":true})"},
        {"save",
         [&] {
             forms().bukaEditorMenu(1);
             // Picking a picture after removing the old one cancels the removal: the body carries
             // the new photo and no remove_photo.
             forms().hapusFoto();
             forms().pilihFoto(app());
             forms().kirimForm(app());
         },
         R"({"id":1,"nama_barang":"Es Teh Manis","kategori":"Minuman","harga_beli":4000,"harga_jual":8000,)"
         R"("stok_minimum":10,"photo_base64":")" + photo + R"("})"},
        {"stok_masuk",
         [&] {
             forms().bukaStokMasuk(3);
             type(forms().editorInputs[0], L"12");
             type(forms().noteInput, L"Kiriman supplier");
             forms().kirimForm(app());
         },
         R"({"id":3,"qty":12,"keterangan":"Kiriman supplier"})"},
        {"stok_opname",
         [&] {
             // No note is typed here, and the body still carries "Stok opname" as its text.
             forms().bukaOpname(3);
             type(forms().editorInputs[0], L"5");
             forms().kirimForm(app());
         },
         R"({"id":3,"stok_fisik":5,"keterangan":"Stok opname"})"},
        {"jual",
         [&] {
             forms().bukaJual(1);
             type(forms().editorInputs[0], L"2");
             // The number is the payment method's position, and 1 is sent to the service as the
             // word QRIS.
             forms().pilihMetodeBayar(1);
             forms().kirimForm(app());
         },
         R"({"id":1,"qty":2,"bayar_sekarang":true,"payment_method":"QRIS"})"},
        {"delete",
         [&] {
             forms().bukaEditorMenu(5);
             forms().hapusMenu(app());
             EXPECT_TRUE(cloud.posts().size() == sentBefore) << "the first press only arms";
             forms().hapusMenu(app());
         },
         R"({"id":5})"},
        {"delete",
         [&] {
             // Deleting from the row takes two presses as well: the first arms it, the second
             // sends.
             data().hapusBaris(app(), 6);
             data().hapusBaris(app(), 6);
         },
         R"({"id":6})"},
        {"qr_order_proses", [&] { data().prosesPesananQr(app(), 201); }, R"({"id":201,"status":"diproses"})"},
    };
    for (const Case& c : cases) {
        sentBefore = cloud.posts().size();
        c.act();
        settle();
        EXPECT_FALSE(forms().isOpen()) << "closed once the service took it: " << c.body;
        const std::vector<FakeCloudRequest> sent = cloud.posts();
        ASSERT_EQ(sent.size(), sentBefore + 1) << c.body;
        EXPECT_EQ(sent.back().action, c.action);
        // The client_uid differs from write to write, so it is taken out before the rest is
        // compared as exact text, including the order of the fields.
        EXPECT_EQ(bodyWithoutClientUid(sent.back().body), c.body);
        EXPECT_FALSE(app().toasts.isError) << toUtf8(app().toasts.text);
    }
}

TEST_F(FnbOnline, NothingIsSentWhileAWriteWaitsForItsAnswer) {
    enter();
    forms().bukaJual(1);
    forms().kirimForm(app());
    ASSERT_TRUE(data().writeInFlight());

    // No frame runs in between, so the first write is still held however fast it is answered.
    forms().bukaStokMasuk(3);
    type(forms().editorInputs[0], L"4");
    forms().kirimForm(app());
    EXPECT_EQ(forms().editorMode, FnbEditorStockIn) << "the form stays open";
    EXPECT_TRUE(forms().modalError.empty());
    // The form is open on another item and delete is pressed twice, which would normally send.
    // With a write on its way the editor just stays as it was.
    forms().bukaEditorMenu(5);
    forms().hapusMenu(app());
    forms().hapusMenu(app());
    EXPECT_EQ(forms().editorMode, FnbEditorEdit);
    forms().tutupEditor();
    data().hapusBaris(app(), 6);
    data().hapusBaris(app(), 6);
    EXPECT_EQ(data().pendingDeleteId, 6) << "the confirming press is ignored, the row stays armed";
    data().prosesPesananQr(app(), 201);

    settle();
    // The count covers the whole test, so the one sale must be the only write that went out,
    // although stock, delete and kitchen actions were tried too.
    const std::vector<FakeCloudRequest> sent = cloud.posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, "jual");
    // Asked of the service itself, so a delete that slipped through would be noticed even if the
    // page still showed the item.
    EXPECT_EQ(menuItem(5)["nama_barang"], "Keripik Singkong Balado");
}

TEST_F(FnbOnline, SalesAndStockChangesShowAfterTheReload) {
    enter();
    const size_t loads = menuLoads();
    for (int sale = 1; sale <= 2; ++sale) {
        // Two guests each buying one Es Teh: the same request twice, each answered, two sales.
        forms().bukaJual(1);
        forms().kirimForm(app());
        settle();
        EXPECT_EQ(app().toasts.text, L"Penjualan tersimpan, pesanan masuk antrean dapur");
        EXPECT_EQ(data().findItem(1)->stok, 42 - sale);
    }
    EXPECT_EQ(menuLoads(), loads + 2) << "each write reloads the menu";
    // The table is returned by value, so the copy can be read after the state has been released.
    const auto sales = cloud.withState([](FakeCloudState& s) { return s.tables[fake_fnb::kSalesTable]; });
    EXPECT_EQ(sales.size(), 2u);
    const std::vector<FakeCloudRequest> sent = cloud.posts();
    ASSERT_EQ(sent.size(), 2u);
    // With equal ids the two sales could not be told apart from one request sent twice.
    EXPECT_NE(json::parse(sent[0].body)["client_uid"], json::parse(sent[1].body)["client_uid"]);

    ASSERT_GE(data().qrOrders.size(), 2u);
    // A copy, because the reloads below replace the queue and a reference into it would dangle.
    const QrOrder counter = data().qrOrders.front();
    EXPECT_EQ(counter.unit, L"Kasir POS");
    EXPECT_EQ(counter.nama_pemesan, L"Cash");
    EXPECT_EQ(counter.items, L"1x Es Teh Manis");
    EXPECT_EQ(counter.total_harga, 8000);
    EXPECT_EQ(counter.stage, QrOrderNew);

    // The kitchen moves it through its stages; delivered orders leave the queue.
    const int32_t stages[] = {QrOrderCooking, QrOrderReady};
    // Each call moves the order one stage on from where it stands: new to cooking, cooking to
    // ready. The third call, after the loop, delivers it.
    for (int32_t want : stages) {
        data().prosesPesananQr(app(), counter.id);
        settle();
        ASSERT_NE(data().findOrder(counter.id), nullptr);
        EXPECT_EQ(data().findOrder(counter.id)->stage, want);
    }
    data().prosesPesananQr(app(), counter.id);
    settle();
    EXPECT_EQ(data().findOrder(counter.id), nullptr);

    forms().bukaStokMasuk(3);
    type(forms().editorInputs[0], L"1.000");
    forms().kirimForm(app());
    settle();
    // Incoming stock is added: 6 + 1000 = 1006. Had the dot been read as a decimal point, the
    // result would be 7.
    EXPECT_EQ(data().findItem(3)->stok, 1006) << "a grouped quantity is read whole";
    forms().bukaOpname(3);
    type(forms().editorInputs[0], L"17");
    type(forms().noteInput, L"Hitung ulang malam");
    forms().kirimForm(app());
    settle();
    // A count replaces the stock instead of adding to it, so 1006 becomes 17. This was the one
    // item at or below its minimum, so the low count drops to 0.
    EXPECT_EQ(data().findItem(3)->stok, 17);
    EXPECT_EQ(data().lowStockCount, 0);
}

TEST_F(FnbOnline, WriteRepliesToastReloadOrSignOut) {
    enter();
    // A failure is expected twice with the same text, as a toast and inside the form. The last
    // field says whether the menu is loaded again, which happens only after a write that was
    // accepted.
    struct Case {
        std::function<void()> act;
        std::wstring toast;
        bool error;
        bool reloads;
    };
    const std::vector<Case> cases = {
        {[&] {
             forms().bukaOpname(5);
             forms().kirimForm(app());
         },
         L"Tersimpan.", false, true},  // answered without a message
        {[&] {
             // None left in the shop, though the menu on screen still shows some: the
             // service refuses and the form stays with what was typed.
             data().findItem(4)->stok = 5;
             forms().bukaJual(4);
             forms().kirimForm(app());
             EXPECT_TRUE(forms().isOpen());
         },
         L"Stok Air Mineral 600ml tidak cukup (sisa 0)", true, false},
        {[&] {
             // Limited to one request, so stock writes after this case are answered normally
             // again.
             cloud.inject("fnb", "stok_masuk", FaultPlan::refuse("").once());
             forms().bukaStokMasuk(3);
             type(forms().editorInputs[0], L"2");
             forms().kirimForm(app());
         },
         unexplainedRefusal(), true, false},
    };
    for (const Case& c : cases) {
        // Counted before the action, so the comparison covers exactly the loads this write caused.
        const size_t loads = menuLoads();
        c.act();
        settle();
        EXPECT_EQ(app().toasts.text, c.toast);
        EXPECT_EQ(app().toasts.isError, c.error) << toUtf8(c.toast);
        EXPECT_EQ(forms().modalError, c.error ? c.toast : std::wstring()) << toUtf8(c.toast);
        EXPECT_EQ(menuLoads(), loads + (c.reloads ? 1 : 0)) << toUtf8(c.toast);
    }
    // The next form starts without the last failure.
    forms().bukaStokMasuk(3);
    EXPECT_TRUE(forms().modalError.empty());
    forms().tutupEditor();

    // Comes last because it ends the session, and the cases above need one.
    cloud.inject("fnb", "jual", FaultPlan::unauthorized());
    forms().bukaJual(1);
    forms().kirimForm(app());
    settle();
    EXPECT_TRUE(app().session.token.empty()) << "a 401 on a write signs the operator out";
}

TEST_F(FnbOnline, MenuLoadFailuresAndOddReplies) {
    struct Case {
        FaultPlan fault;
        std::wstring error;  // empty: any client-worded text
    };
    const std::vector<Case> cases = {
        {FaultPlan::refuse("Database sedang sibuk").once(), L"Database sedang sibuk"},
        {FaultPlan::refuse("").once(), unexplainedRefusal()},
        {FaultPlan::html(502).once(), L""},
    };
    for (const Case& c : cases) {
        cloud.inject("fnb", "", c.fault);
        data().muatMenu(app());
        settle();
        EXPECT_FALSE(data().loading);
        if (c.error.empty())
            EXPECT_FALSE(data().errorText.empty());
        else
            EXPECT_EQ(data().errorText, c.error);
        // Refusals and server errors leave the operator signed in; only the 401 at the end of this
        // test ends the session.
        EXPECT_FALSE(app().session.token.empty());
    }
    // The next load starts clean; an ok reply without a list empties the catalogue.
    data().muatMenu(app());
    // Checked before any frame runs, so it is the start of the load that clears the old error, not
    // its reply.
    EXPECT_TRUE(data().errorText.empty());
    settle();
    EXPECT_EQ(data().items.size(), 6u);
    cloud.on("fnb", "", [](FakeCloudState&, const FakeCloudRequest&) { return okReply(json{{"menu", 1}}); });
    data().muatMenu(app());
    settle();
    EXPECT_TRUE(data().items.empty());
    // The figures are worked out again with the list, so no total from the previous menu is left
    // standing.
    EXPECT_EQ(data().totalStock, 0);

    cloud.inject("fnb", "", FaultPlan::unauthorized().once());
    data().muatMenu(app());
    settle();
    EXPECT_TRUE(app().session.token.empty()) << "a 401 on the menu signs the operator out";
}

TEST_F(FnbOnline, AQueueReplyThatIsNotAListKeepsTheQueue) {
    enter();
    ASSERT_EQ(data().qrOrders.size(), 2u);
    // The same reply signs the operator out when it answers a menu load; here the queue keeps its
    // two orders and the session goes on.
    cloud.inject("fnb", "qr_orders", FaultPlan::unauthorized().once());
    data().muatAntrean(app());
    settle();
    EXPECT_EQ(data().qrOrders.size(), 2u);
    EXPECT_FALSE(app().session.token.empty()) << "the queue never signs out";
    // A successful reply holding an object instead of a list is ignored, unlike for the menu,
    // where it empties the catalogue.
    cloud.on("fnb", "qr_orders", [](FakeCloudState&, const FakeCloudRequest&) { return okReply(json{{"id", 1}}); });
    data().muatAntrean(app());
    settle();
    EXPECT_EQ(data().qrOrders.size(), 2u);
    cloud.on("fnb", "qr_orders", [](FakeCloudState&, const FakeCloudRequest&) { return okReply(json::array()); });
    data().muatAntrean(app());
    settle();
    EXPECT_TRUE(data().qrOrders.empty()) << "an empty list is a real answer";
}

TEST_F(FnbOnline, AMenuLoadOlderThanAWriteIsFollowedByAnother) {
    enter();
    // A menu load on its way, held by the test: its answer may predate the write below.
    auto held = std::make_shared<HttpRequest>();
    // The flag and the handle are set by hand, as during a real load. The held request never
    // reaches the cloud, so it does not show in menuLoads.
    data().loading = true;
    data().menuRequest = held;
    const size_t loads = menuLoads();

    forms().bukaStokMasuk(1);
    type(forms().editorInputs[0], L"5");
    forms().kirimForm(app());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The settle helper can't be used here: the held load keeps it waiting until the test
    // completes it. This loop therefore watches only the write.
    while (data().actionRequest && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        screen.update(app(), 0.016f);
    }
    ASSERT_FALSE(data().actionRequest);
    // With a load still out, the write only notes that another is needed; the unchanged count
    // shows that none was started beside it.
    EXPECT_TRUE(data().menuReloadQueued);
    EXPECT_EQ(menuLoads(), loads);

    HttpResult stale;
    stale.status = 200;
    // This answer still has the stock from before the write, 42.
    stale.body = R"({"success":true,"message":"OK","data":[{"id":1,"nama_barang":"Es Teh Manis","stok":42}]})";
    held->complete(stale);
    // Taking the stale answer starts the queued load. Its reply brings 42 + 5 = 47, so the old
    // number does not remain on the page.
    settle();
    EXPECT_EQ(menuLoads(), loads + 1);
    EXPECT_FALSE(data().menuReloadQueued);
    ASSERT_NE(data().findItem(1), nullptr);
    EXPECT_EQ(data().findItem(1)->stok, 47);
}

TEST_F(FnbOnline, ProductPhotoGoesUpAndComesBack) {
    enter();
    forms().bukaEditorMenu(2);
    EXPECT_FALSE(forms().photoRequest) << "no stored photo, nothing to download";
    forms().pilihFoto(app());
    EXPECT_FALSE(forms().photoBase64.empty());
    forms().kirimForm(app());
    settle();
    // Kept as a copy, since later reloads replace the items it was read from.
    const std::wstring url = data().findItem(2)->foto_url;
    ASSERT_FALSE(url.empty());

    forms().bukaEditorMenu(2);
    EXPECT_EQ(forms().photoUrl, url);
    ASSERT_TRUE(forms().photoRequest);
    settle();
    EXPECT_EQ(std::string(forms().photoBytes.begin(), forms().photoBytes.end()), pictureBytes);
    const size_t photoLoads = cloud.requestsTo("fnb", "foto").size();
    EXPECT_TRUE(cloud.requestsTo("fnb", "foto").back().bearer().empty()) << "the address is fetched as given";

    // Removing the photo drops a download still on its way.
    forms().bukaEditorMenu(2);
    forms().hapusFoto();
    // The handle is dropped at once, without a frame in between, so a picture arriving later has
    // nothing to come in through.
    EXPECT_FALSE(forms().photoRequest);
    EXPECT_TRUE(forms().removePhoto);
    EXPECT_TRUE(forms().photoUrl.empty());
    forms().tutupEditor();

    // A missing picture and an empty answer leave no bytes.
    cloud.on("kosong", "", [](FakeCloudState&, const FakeCloudRequest&) {
        FakeReply r;
        r.contentType = "image/png";
        return r;
    });
    const std::string base = cloud.baseUrl();
    // The first address names an item that does not exist, the second answers as an image with no
    // content. The form has to ask for both and end up with no bytes.
    for (const std::string& address : {base + "/fnb.php?action=foto&id=999", base + "/kosong.php"}) {
        // The address is changed only in the page's own record. No write happens in this loop, so
        // no menu reload puts the service's value back.
        data().findItem(3)->foto_url = toWide(address);
        forms().bukaEditorMenu(3);
        ASSERT_TRUE(forms().photoRequest);
        settle();
        EXPECT_TRUE(forms().photoBytes.empty()) << address;
    }
    // The number must have grown, which shows that the missing picture was really asked for and
    // its empty result is not just a request never sent.
    EXPECT_GT(cloud.requestsTo("fnb", "foto").size(), photoLoads);
}
