// The stock page against the loopback cloud: the overview filling the tabs, the exact body of
// every action, one action at a time, what each reply does (toast, dialog, reload), failures in
// the banner without signing out, demo actions answered on this machine, an order made and received
// raising the F&B stock, and pictures of the four tabs and the three dialogs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/input.h"
#include "screens/fnb/stock_page.h"
#include "screens/fnb/stock_screen.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/poll_until.h"

namespace {

using nlohmann::json;

// What the client makes of the fake's 401.
constexpr const wchar_t* kSessionRefused = L"Sesi tidak valid, silakan masuk lagi";

// Opens the session straight in the cloud's state and returns its token. No login request is made,
// so the request counts in these tests start with the page's own traffic.
std::string openSession(FakeCloud& cloud, const std::string& username) {
    return cloud.withState([&](FakeCloudState& s) { return s.openSession(username); });
}

// Returns a copy of the row as the cloud holds it now, which lets a test check the service's stock
// apart from what the page shows.
json menuItem(FakeCloud& cloud, int64_t id) {
    return cloud.withState([&](FakeCloudState& s) {
        for (const json& i : s.tables[fake_fnb::kMenuTable])
            if (i["id"] == id) return i;
        // An unknown id gives a null value. Reading "stok" from that gives null again, so a
        // comparison with a number fails instead of crashing.
        return json();
    });
}

// Drives a screen object directly, outside the shell's navigation; the app supplies the session
// and the toasts. Members are destroyed in reverse order, so the screen goes before the app, and
// the app before the cloud it talks to.
class StockOnline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        start(false);
    }

    // A signed-in staff session, or a demo session in place of it.
    void start(bool demo) {
        // Drops the previous app before the next is built, so two never exist at once when a test
        // calls start again after SetUp.
        h.reset();
        HeadlessOptions o;
        o.width = 480;
        o.height = 360;
        o.demo = demo;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        // A demo app gets no session from the cloud, and token keeps its earlier value.
        if (demo) return;
        Operator op;
        op.username = L"kasir";
        op.role = L"pegawai";
        op.permissions["kelola_fnb"] = true;  // as the shop's cashier account holds
        // The token is registered in the cloud and handed to the app, so requests from the page
        // carry a bearer the cloud knows.
        app().setSession(toWide(openSession(cloud, fake_accounts::kStaffUser)), op);
        token = sessionTokenOf(app());
    }

    // Updates the page until every request it sent is answered and taken.
    void settle() {
        // Waits for both kinds of request, since a finished action is followed by a new overview
        // load. The extra step afterwards may itself start a load, and that one is not waited for.
        ASSERT_TRUE(pollUntil([&] { return !screen.overviewRequest && !screen.actionRequest; }, [&] { step(); }));
        step();
    }
    // Advances the page by a fixed 16 ms without drawing, which is why these tests call the page's
    // methods instead of clicking.
    void step() { screen.update(app(), 0.016f); }

    // Entering starts the first overview load, so after this the lists are filled and the load
    // count stands at 1 for an online session.
    void enter() {
        screen.onEnter(app());
        settle();
    }

    // Replaces the whole text and puts the caret at its end. No key events are involved, so it
    // acts like a paste and skips whatever typing would do.
    static void type(TextInput& input, const std::wstring& text) {
        input.text = text;
        input.caret = text.size();
    }

    // Counts the loads that reached the cloud, not the calls to muatStok; a call the page ignores
    // leaves it unchanged.
    size_t overviewLoads() { return cloud.requestsTo("stock", "overview").size(); }

    App& app() { return h->app(); }
    const std::wstring& toast() { return shownToast(app()); }
    bool toastIsError() { return shownToastIsError(app()); }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    std::wstring token;
    StockScreen screen;
};

} // namespace

TEST_F(StockOnline, TheOverviewFillsEveryTab) {
    enter();
    const auto loads = cloud.requestsTo("stock", "overview");
    // Entering the page must load once, not once per tab.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].method, "GET");
    EXPECT_EQ(toWide(loads[0].bearer()), token);
    ASSERT_EQ(screen.suppliers.size(), 2u);
    EXPECT_EQ(screen.suppliers[0].nama, L"CV Sumber Segar");
    EXPECT_EQ(screen.suppliers[1].kontak, L"");
    ASSERT_EQ(screen.purchaseOrders.size(), 1u);
    EXPECT_EQ(screen.purchaseOrders[0].status, L"received");
    EXPECT_EQ(screen.purchaseOrders[0].total, 96000);
    ASSERT_EQ(screen.items.size(), 6u);
    EXPECT_EQ(screen.items[2].namaBarang, L"Mie Instan Goreng");
    EXPECT_EQ(screen.items[2].hargaBeli, 8000);
    EXPECT_EQ(screen.lowStockCount, 2);  // Mie Instan Goreng and Air Mineral
    EXPECT_TRUE(screen.errorText.empty());
    EXPECT_FALSE(screen.loading);
}

// The cases share one page and one cloud and run in order, so later ones lean on earlier ones. The
// cloud starts with order 1; the three create_po cases add orders 2, 3 and 4, and order 2 is then
// received and order 3 deleted.
TEST_F(StockOnline, EveryActionSendsExactlyItsBody) {
    enter();
    struct Case {
        const char* action;
        // Runs later, inside the loop, so it sees the lists as the previous case left them.
        std::function<void()> act;
        std::string body;
        std::wstring toast;
    };
    const std::vector<Case> cases = {
        {"save_supplier",
         [&] {
             screen.bukaDialogSupplier();
             // The quotes must arrive escaped in the JSON, and the spaces around the address below
             // must arrive untouched.
             type(screen.supplierFields[0], L"Toko \"Baru\"");
             type(screen.supplierFields[2], L" Jl. Mawar 3 ");
             screen.simpanSupplier(app());
         },
         R"({"nama":"Toko \"Baru\"","kontak":"","alamat":" Jl. Mawar 3 "})", L"Supplier Toko \"Baru\" tersimpan"},
        {"create_po",
         [&] {
             screen.bukaDialogPo();
             // Supplier choice 2 goes out as supplier_id 2, while item choice 2 goes out as fnb_id
             // 3, because items are counted from zero. The empty quantity becomes 1, and "Rp
             // 4.500" becomes 4500 as the dot groups thousands.
             screen.pilihSupplierPo(2);
             screen.pilihBarangPo(2);
             type(screen.poFields[0], L"");
             type(screen.poFields[1], L"Rp 4.500");
             screen.buatPo(app());
         },
         R"({"supplier_id":2,"fnb_id":3,"qty":1,"harga_beli":4500})", L""},
        {"create_po",
         [&] {
             screen.bukaDialogPo();
             // Choice 0 means no supplier, and supplier_id is then left out of the body instead of
             // being sent as 0. "1.000" is read as a thousand, and an empty price is sent as 0.
             screen.pilihSupplierPo(0);
             type(screen.poFields[0], L"1.000");
             type(screen.poFields[1], L"");
             screen.buatPo(app());
         },
         R"({"fnb_id":1,"qty":1000,"harga_beli":0})", L""},
        {"create_po",
         [&] {
             // A pasted price with cents: refused, the dialog keeps it; written whole it goes.
             screen.bukaDialogPo();
             // Nothing is picked here, so the body shows the dialog's starting choice: the first
             // supplier and the first item.
             type(screen.poFields[0], L"2");
             type(screen.poFields[1], L"4.500,50");
             screen.buatPo(app());
             EXPECT_EQ(app().toasts.text, L"Harga beli / unit (Rp) harus angka bulat, tanpa pecahan di belakang koma.");
             EXPECT_EQ(screen.dialog, StockDialogPurchaseOrder);
             EXPECT_EQ(screen.poFields[1].text, L"4.500,50");
             // A fraction of zeros loses nothing, so this text is accepted as 4500.
             type(screen.poFields[1], L"4.500,00");
             screen.buatPo(app());
         },
         R"({"supplier_id":1,"fnb_id":1,"qty":2,"harga_beli":4500})", L""},
        {"receive_po",
         [&] {
             // The first call arms the row and the second sends. Order 2 came from the first
             // create_po case, one Mie Instan Goreng, hence the "bertambah 1" in the expected
             // toast.
             screen.terimaPo(app(), 2);
             screen.terimaPo(app(), 2);
         },
         R"({"id":2})", L"PO diterima, stok Mie Instan Goreng bertambah 1"},
        {"delete_po",
         [&] {
             screen.hapusPo(app(), 3);
             screen.hapusPo(app(), 3);
         },
         R"({"id":3})", L"Purchase order dihapus"},
        {"delete_supplier",
         [&] {
             screen.hapusSupplier(app(), 2);
             screen.hapusSupplier(app(), 2);
         },
         R"({"id":2})", L"Supplier dihapus"},
        {"opname",
         [&] {
             screen.bukaDialogOpname(1);
             type(screen.opnameFields[0], L"30");
             type(screen.opnameFields[1], L"2 gelas pecah");
             screen.simpanOpname(app());
         },
         R"({"fnb_id":1,"stok_fisik":30,"keterangan":"2 gelas pecah"})", L"Stok opname Es Teh Manis tersimpan"},
    };
    for (const Case& c : cases) {
        // Both counters are taken before the action, so the checks below measure this case alone.
        const size_t before = cloud.posts().size();
        const size_t loads = overviewLoads();
        c.act();
        settle();
        const auto sent = cloud.posts();
        // Exactly one more post: an arming call, or the price refused above, must not reach the
        // cloud.
        ASSERT_EQ(sent.size(), before + 1) << c.action;
        EXPECT_EQ(sent.back().action, c.action);
        EXPECT_EQ(sent.back().endpoint, "stock");
        EXPECT_EQ(toWide(sent.back().bearer()), token);
        // The bodies are compared as text, so a changed field order fails as well as a changed
        // value.
        EXPECT_EQ(bodyWithoutClientUid(sent.back().body), c.body) << c.action;
        EXPECT_FALSE(toastIsError()) << toUtf8(toast());
        // The create_po cases leave their toast empty, which means its wording is not checked.
        if (!c.toast.empty()) {
            EXPECT_EQ(toast(), c.toast);
        }
        EXPECT_EQ(screen.dialog, StockDialogNone) << c.action;
        EXPECT_EQ(overviewLoads(), loads + 1) << c.action;  // the page reloads what changed
    }
    EXPECT_EQ(screen.suppliers.size(), 2u);  // one added, one deleted
    // A count replaces the stock with the number entered; it is not added to the old figure.
    EXPECT_EQ(screen.items[0].stok, 30);
}

TEST_F(StockOnline, ACountOfAStockBelowZeroStartsEmptyAndInventsNothing) {
    cloud.withState([](FakeCloudState& s) {
        // The row is changed by reference before the page is entered, so the first overview
        // already carries -2.
        for (json& i : s.tables[fake_fnb::kMenuTable])
            if (i["id"] == 1) i["stok"] = -2;
    });
    enter();
    screen.bukaDialogOpname(1);
    EXPECT_EQ(screen.opnameSystemStock, -2);
    EXPECT_EQ(screen.opnameFields[0].text, L"") << "no sign-less copy of the system's figure";
    const size_t before = cloud.posts().size();
    // The empty field is refused on the page. The typed "-2" below must also be refused for its
    // sign, not read as 2.
    screen.simpanOpname(app());
    EXPECT_EQ(toast(), L"Jumlah stok fisik wajib diisi.");
    type(screen.opnameFields[0], L"-2");
    screen.simpanOpname(app());
    EXPECT_EQ(toast(), L"Jumlah stok fisik tidak boleh negatif.");
    // Neither attempt was sent, and the dialog stays open for a correction.
    EXPECT_EQ(cloud.posts().size(), before);
    EXPECT_EQ(screen.dialog, StockDialogOpname);
    EXPECT_EQ(menuItem(cloud, 1)["stok"], -2);
}

TEST_F(StockOnline, AnOrderMadeAndReceivedRaisesTheStockOfBothPages) {
    enter();
    screen.bukaDialogPo();
    screen.pilihBarangPo(2);  // Mie Instan Goreng, 6 in stock, minimum 10
    // Only the quantity is typed. The supplier is the dialog's first, and the price comes from the
    // item's own purchase price of 8000, which gives 12 * 8000 = 96000.
    type(screen.poFields[0], L"12");
    screen.buatPo(app());
    settle();
    ASSERT_EQ(screen.purchaseOrders.size(), 2u);
    // Kept as a copy because the reload after the next action refills the list.
    const PurchaseOrder made = screen.purchaseOrders[0];  // newest first
    EXPECT_EQ(made.status, L"ordered");
    EXPECT_EQ(made.supplierNama, L"CV Sumber Segar");
    EXPECT_EQ(made.total, 12 * 8000);
    // Counts the lines of the order, not the 12 units in it.
    EXPECT_EQ(made.itemCount, 1);
    EXPECT_EQ(poStatusLabel(made.status), std::wstring(L"Dipesan"));
    EXPECT_EQ(screen.items[2].stok, 6);  // ordering alone changes no stock

    screen.terimaPo(app(), made.id);
    EXPECT_FALSE(screen.actionRequest);  // the first click only arms
    screen.terimaPo(app(), made.id);
    settle();
    EXPECT_EQ(screen.purchaseOrders[0].status, L"received");
    // 6 in stock plus 12 received is 18, above the minimum of 10, so the low count drops from 2 to
    // 1 and Air Mineral is the one left.
    EXPECT_EQ(screen.items[2].stok, 18);
    EXPECT_EQ(screen.lowStockCount, 1);
    EXPECT_EQ(menuItem(cloud, 3)["stok"], 18);  // what the F&B page loads

    // A received order can be neither received nor deleted again at the service either.
    screen.terimaPo(app(), made.id);
    screen.terimaPo(app(), made.id);
    settle();
    EXPECT_EQ(toast(), L"Purchase order ini sudah diterima");
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(screen.items[2].stok, 18);
}

TEST_F(StockOnline, OneActionAtATime) {
    enter();
    FaultPlan held;
    // The cloud holds back its reply until release() is called, which keeps the page busy for the
    // checks between.
    cloud.inject("stock", "delete_supplier", held.untilReleased());
    screen.hapusSupplier(app(), 1);
    screen.hapusSupplier(app(), 1);
    ASSERT_TRUE(screen.actionRequest);
    // The two requests are the overview from entering and this delete. Waiting for both proves the
    // delete has arrived before the other actions are tried.
    ASSERT_TRUE(cloud.waitForRequests(2, 10000));

    // A second delete, a receive and an order do nothing while the first waits — not even
    // arm — but the validation still speaks.
    screen.hapusSupplier(app(), 2);
    screen.hapusSupplier(app(), 2);
    EXPECT_FALSE(screen.isArmed(StockRowDeleteSupplier, 2));
    screen.terimaPo(app(), 1);
    EXPECT_FALSE(screen.isArmed(StockRowReceivePo, 1));
    screen.bukaDialogPo();
    // This order is complete with the dialog's starting values, so the busy page is what stops it;
    // no create_po request may appear below.
    screen.buatPo(app());
    screen.bukaDialogSupplier();
    // The empty name is checked before the busy state, so the operator hears about it even while
    // the delete waits.
    screen.simpanSupplier(app());
    EXPECT_EQ(toast(), L"Nama supplier wajib diisi.");
    EXPECT_TRUE(toastIsError());

    cloud.release();
    settle();
    EXPECT_EQ(cloud.requestsTo("stock", "delete_supplier").size(), 1u);
    EXPECT_TRUE(cloud.requestsTo("stock", "create_po").empty());
    EXPECT_TRUE(cloud.requestsTo("stock", "save_supplier").empty());
    ASSERT_EQ(screen.suppliers.size(), 1u);
    // Supplier 1 is gone and supplier 2 is still there, so the ignored clicks were not saved up
    // and run later.
    EXPECT_EQ(screen.suppliers[0].id, 2);
}

TEST_F(StockOnline, RepliesToastAndKeepTheDialogOnFailure) {
    enter();
    // A refusal keeps the dialog and its texts for a correction.
    cloud.inject("stock", "save_supplier", FaultPlan::refuse("Nama supplier sudah terdaftar").once());
    screen.bukaDialogSupplier();
    type(screen.supplierFields[0], L"CV Sumber Segar");
    type(screen.supplierFields[1], L"0812");
    screen.simpanSupplier(app());
    settle();
    EXPECT_EQ(toast(), L"Nama supplier sudah terdaftar");
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(screen.dialog, StockDialogSupplier);
    EXPECT_EQ(screen.supplierFields[1].text, L"0812");
    // A refused action triggers no reload; the one load is from entering.
    EXPECT_EQ(overviewLoads(), 1u);
    app().toasts.timeLeft = 0;  // the error has run its time (a new toast waits while it shows)
    type(screen.supplierFields[0], L"CV Sumber Segar 2");
    // The refusal was planned for one request, so this second try reaches the service's normal
    // handling and closes the dialog.
    screen.simpanSupplier(app());
    settle();
    EXPECT_FALSE(toastIsError());
    EXPECT_EQ(screen.dialog, StockDialogNone);

    // A success without a message gets the page's own word.
    cloud.on("stock", "delete_po", [](FakeCloudState&, const FakeCloudRequest&) { return okReply(nullptr, ""); });
    // The handler set above replies with success and an empty message, so the text in the toast
    // has to come from the page.
    screen.hapusPo(app(), 1);
    screen.hapusPo(app(), 1);
    settle();
    EXPECT_EQ(toast(), L"Berhasil.");
    EXPECT_FALSE(toastIsError());

    // A 401 is one more failure here: the operator stays signed in.
    cloud.inject("stock", "opname", FaultPlan::unauthorized().once());
    screen.bukaDialogOpname(4);
    // Nothing is typed: the dialog opens with the system's stock filled in, which is a valid count
    // and gets past the page's own checks to the 401.
    screen.simpanOpname(app());
    settle();
    EXPECT_EQ(toast(), kSessionRefused);
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(screen.dialog, StockDialogOpname);
    EXPECT_EQ(sessionTokenOf(app()), token);
}

TEST_F(StockOnline, LoadFailuresShowInTheBannerAndKeepTheListsAndTheSession) {
    enter();
    struct Case {
        FaultPlan fault;
        std::wstring banner;
    };
    const std::vector<Case> cases = {
        {FaultPlan::unauthorized(), kSessionRefused},
        {FaultPlan::html(502), L"Server hosting terlambat merespons (502). Tunggu sebentar lalu coba lagi."},
        {FaultPlan::refuse("Database sibuk"), L"Database sibuk"},
    };
    for (const Case& c : cases) {
        // A copy, because the case is const while once() is applied to the plan. It limits the
        // fault to the next load, so later loads are answered normally.
        FaultPlan fault = c.fault;
        cloud.inject("stock", "overview", fault.once());
        screen.muatStok(app());
        EXPECT_TRUE(screen.loading);
        // Starting a load clears the old banner at once, before the reply is known.
        EXPECT_TRUE(screen.errorText.empty());
        settle();
        EXPECT_EQ(screen.errorText, c.banner);
        // A failed load leaves the earlier lists on screen instead of emptying them.
        EXPECT_EQ(screen.suppliers.size(), 2u);
        EXPECT_EQ(screen.items.size(), 6u);
        EXPECT_EQ(sessionTokenOf(app()), token);
    }
    // The refresh that works clears the banner.
    screen.muatStok(app());
    settle();
    EXPECT_TRUE(screen.errorText.empty());

    // One load at a time.
    FaultPlan held;
    cloud.inject("stock", "overview", held.untilReleased().once());
    screen.muatStok(app());
    screen.muatStok(app());
    cloud.release();
    settle();
    // One load from entering, three that failed, one that worked and one that was held make 6; the
    // second muatStok during the held load sent nothing.
    EXPECT_EQ(overviewLoads(), 6u);
}

TEST_F(StockOnline, AnActionAnsweredDuringALoadIsFollowedByAnotherLoad) {
    enter();
    FaultPlan held;
    cloud.inject("stock", "overview", held.untilReleased().once());
    screen.muatStok(app());
    // Makes sure the held load is already at the cloud, so the delete really happens while it is
    // out.
    ASSERT_TRUE(cloud.waitForRequests(2, 10000));
    screen.hapusSupplier(app(), 2);
    screen.hapusSupplier(app(), 2);
    // settle() cannot be used here: it also waits for the overview, which stays held until
    // release().
    ASSERT_TRUE(pollUntil([&] { return !screen.actionRequest; }, [&] { step(); }));
    // The page cannot start a second load now, so it remembers that one is due after the current
    // one ends.
    EXPECT_TRUE(screen.reloadQueued);
    cloud.release();
    settle();
    // The first settle may return just as the queued load starts, and the second one waits for
    // that load. Together with the load from entering this makes the 3 expected below.
    settle();
    EXPECT_EQ(overviewLoads(), 3u);
    ASSERT_EQ(screen.suppliers.size(), 1u);  // the held load may have answered before the delete
}

TEST_F(StockOnline, DemoActionsAreAnsweredOnThisMachine) {
    // Replaces the staff app that SetUp made. The cloud keeps running, so its request log can show
    // that nothing was sent.
    start(true);
    enter();
    EXPECT_EQ(overviewLoads(), 0u);  // the overview is the sample
    ASSERT_EQ(screen.suppliers.size(), 1u);

    // Each of the six actions changes the sample as the service would, and nothing is sent.
    screen.hapusSupplier(app(), 1);
    // There is no settle() after the demo actions: the lists and the toast are already changed
    // when the call returns.
    screen.hapusSupplier(app(), 1);
    EXPECT_EQ(toast(), L"Supplier dihapus (demo).");
    EXPECT_FALSE(toastIsError());
    EXPECT_TRUE(screen.suppliers.empty());

    // The fields are filled without opening the dialog, since the save reads them directly.
    type(screen.supplierFields[0], L"Toko Sumber Rejeki");
    type(screen.supplierFields[1], L"0812-1111-2222");
    screen.simpanSupplier(app());
    ASSERT_EQ(screen.suppliers.size(), 1u);
    EXPECT_EQ(screen.suppliers[0].nama, L"Toko Sumber Rejeki");

    // An order for "Mie Instan" (3 in stock, under its minimum of 5), then received.
    screen.poItemIndex = 1;
    // Index 0 here is the first supplier in the list, the one just added, unlike choice 0 of
    // pilihSupplierPo, which means none.
    screen.poSupplierIndex = 0;
    type(screen.poFields[0], L"10");
    type(screen.poFields[1], L"Rp 2.500");
    screen.buatPo(app());
    ASSERT_EQ(screen.purchaseOrders.size(), 2u);
    const PurchaseOrder made = screen.purchaseOrders[0];
    // A demo order starts as "draft", where the service answers "ordered". Its total is 10 * 2500
    // = 25000.
    EXPECT_EQ(made.status, L"draft");
    EXPECT_EQ(made.total, 25000);
    EXPECT_EQ(made.supplierNama, L"Toko Sumber Rejeki");
    EXPECT_EQ(screen.lowStockCount, 1);
    screen.terimaPo(app(), made.id);
    screen.terimaPo(app(), made.id);
    EXPECT_EQ(screen.purchaseOrders[0].status, L"received");
    // 3 in stock plus 10 received is 13, above the minimum of 5, so no item is low any more.
    EXPECT_EQ(screen.items[1].stok, 13);
    EXPECT_EQ(screen.lowStockCount, 0);

    // This is the item's id, not its place in the list; id 1 is items[0].
    screen.opnameItemId = 1;
    type(screen.opnameFields[0], L"40");
    screen.simpanOpname(app());
    EXPECT_EQ(screen.items[0].stok, 40);

    screen.hapusPo(app(), made.id);
    screen.hapusPo(app(), made.id);
    // The order made here is removed and the sample's own order stays.
    EXPECT_EQ(screen.purchaseOrders.size(), 1u);
    EXPECT_FALSE(screen.actionRequest);
    for (const char* action : {"save_supplier", "delete_supplier", "create_po", "receive_po", "delete_po", "opname"})
        EXPECT_TRUE(cloud.requestsTo("stock", action).empty()) << action;
}

// ---- Through the shell, with pictures ---------------------------------------------------------

namespace {

// The cloud is a member of this derived class, so it is destroyed before the base's app pointer.
// That works because TearDown has already released the app while the cloud still exists.
class StockShell : public StockPageTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        // One order of each status, and suppliers with and without a contact.
        cloud.withState([](FakeCloudState& s) {
            json& orders = s.tables[fake_stock::kPurchaseOrdersTable];
            // The quantity is fixed at 1, so the unit price and the total are the same number.
            auto order = [](int64_t id, const char* number, const char* supplier, int64_t total, const char* status) {
                return json{{"id", id},       {"nomor", number}, {"supplier_nama", supplier}, {"fnb_id", 2},
                            {"qty", 1},       {"harga_beli", total}, {"total", total}, {"item_count", 1},
                            {"status", status}, {"created_at", "2026-01-06 10:00:00"}};
            };
            // Together with the received order the cloud starts with, these cover the four
            // statuses. The one without a supplier name exercises the page's substitute text.
            orders.push_back(order(2, "PO-20260106-0002", "Toko Grosir Makmur", 140000, "draft"));
            orders.push_back(order(3, "PO-20260106-0003", "", 75000, "cancelled"));
            orders.push_back(order(4, "PO-20260107-0004", "CV Sumber Segar", 1250000, "ordered"));
            s.tables[fake_stock::kSuppliersTable].push_back(
                {{"id", 3}, {"nama", "Distributor Minuman Nusantara"}, {"kontak", "022-7301234"}, {"alamat", ""}});
            s.tables[fake_stock::kSuppliersTable].push_back({{"id", 4}, {"nama", "Pak Darto"}, {"kontak", ""}, {"alamat", ""}});
        });
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        makeApp(std::move(o));
        Operator op;
        op.username = L"owner";
        op.role = L"admin";
        op.displayName = L"Pak Rilo";
        // No permission is set for this operator: the admin role alone is enough for the page to
        // allow changes.
        app().setSession(toWide(openSession(cloud, fake_accounts::kAdminUser)), op);
        h->run(200);
        enterPage();
        // The lists must be in before a test clicks, because rows and chips are drawn from them.
        settle();
    }

    void picture(const std::string& name) {
        h->run(700);  // past the hover and focus springs
        EXPECT_TRUE(h->saveFrame(name));
        // A blank or nearly flat frame would still save without error, so more than a fifth of it
        // has to vary.
        EXPECT_GT(h->nonUniformFraction(), 0.2) << name;
    }

    FakeCloud cloud;
};

} // namespace

TEST_F(StockShell, PicturesOfTheFourTabsAndTheDialogs) {
    picture("stock_tab_supplier.png");
    page().bukaDialogSupplier();
    typeText(L"CV Baru Jaya");
    picture("stock_dialog_supplier.png");
    key(platform::vk::Escape);

    // A click ends with a frame, so the rows of the new tab are drawn and their hit areas filled
    // before the next line uses them.
    click(page().tabRects[StockTabPurchaseOrder]);
    click(page().rowHits[StockRowDeletePo][0].rect);  // armed: asks for the second click
    picture("stock_tab_purchase_order.png");
    click(page().actionRect);
    // The first index picks the group, 0 for suppliers and 1 for items; the second is the chip
    // within it.
    click(page().chipRects[1][3]);
    picture("stock_dialog_purchase_order.png");
    key(platform::vk::Escape);

    click(page().tabRects[StockTabLowStock]);
    picture("stock_tab_low_stock.png");
    click(page().tabRects[StockTabOpname]);
    picture("stock_tab_opname.png");
    click(page().rowHits[StockRowCount][2].rect);
    picture("stock_dialog_opname.png");
    key(platform::vk::Escape);

    // The banner text is set by hand, so the picture needs no failing load.
    page().errorText = L"Server sedang bermasalah (503).";
    picture("stock_banner.png");
    EXPECT_TRUE(page().actionRequest == nullptr);
}

TEST_F(StockShell, AnOrderIsMadeAndReceivedWithMouseAndKeyboard) {
    click(page().tabRects[StockTabPurchaseOrder]);
    click(page().actionRect);
    ASSERT_EQ(page().dialog, StockDialogPurchaseOrder);
    // The supplier chips begin with the choice of no supplier, so chip 2 is the second supplier.
    // The item chips have no such entry, and chip 3 is items[3].
    click(page().chipRects[0][2]);  // Toko Grosir Makmur
    click(page().chipRects[1][3]);  // Air Mineral 600ml, 0 in stock
    // Picking an item fills in its purchase price, written with the dot for thousands.
    EXPECT_EQ(page().poFields[1].text, L"3.000");
    // Removes the digit the quantity field starts with; without this the typed 24 would be added
    // after it.
    key(platform::vk::Back);
    typeText(L"24");
    key(platform::vk::Return);
    settle();
    EXPECT_EQ(page().dialog, StockDialogNone);
    // Four orders were there before, the cloud's own and the three from SetUp, and the new one is
    // listed first.
    ASSERT_EQ(page().purchaseOrders.size(), 5u);
    const PurchaseOrder made = page().purchaseOrders[0];
    EXPECT_EQ(made.supplierNama, L"Toko Grosir Makmur");
    EXPECT_EQ(made.total, 24 * 3000);

    // Draws the reloaded list, so the hit areas belong to the new rows and not to the ones before
    // the order.
    frame();
    ASSERT_FALSE(page().rowHits[StockRowReceivePo].empty());
    ASSERT_EQ(page().rowHits[StockRowReceivePo][0].id, made.id);
    click(page().rowHits[StockRowReceivePo][0].rect);
    // The first click armed the row and redrew it, and this one confirms. The area is read again
    // from the latest frame.
    click(page().rowHits[StockRowReceivePo][0].rect);
    settle();
    EXPECT_EQ(page().purchaseOrders[0].status, L"received");
    // The item had 0 in stock, so the 24 received are the whole stock, on the page and in the
    // cloud alike.
    EXPECT_EQ(page().items[3].stok, 24);
    EXPECT_EQ(menuItem(cloud, 4)["stok"], 24);
    frame();
    // Its row has no buttons any more.
    for (const StockRowHit& hit : page().rowHits[StockRowReceivePo]) EXPECT_NE(hit.id, made.id);
}

// Stock, suppliers and orders are changed under the same right as the F&B page's "+ Stok"
// and "Opname": an employee without it gets no dialog, arms no row and sends nothing, by
// mouse or by keyboard, and is told why at once.
TEST_F(StockShell, WithoutTheFnbRightNothingIsChangedOrSent) {
    Operator trainee;
    trainee.username = L"magang";
    trainee.role = L"pegawai";
    // The session changes while the page is open, so the right has to be checked when a button is
    // pressed, not just on entry.
    app().setSession(toWide(openSession(cloud, fake_accounts::kTraineeUser)), trainee);
    frame();
    // Clears the log of the setup's traffic, so the final check covers what the trainee does.
    cloud.clearRequests();
    const std::wstring refused = L"Anda tidak punya izin mengelola stok & supplier F&B.";
    auto pressed = [&](const Rect& r, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(r.isEmpty());
        // Emptied first, so the message must come from this press and not be left over from the
        // one before.
        shownToast(app()).clear();
        click(r);
        click(r);  // a second press would confirm an armed row
        EXPECT_EQ(page().dialog, StockDialogNone);
        EXPECT_EQ(toast(), refused);
    };
    pressed(page().actionRect, "Tambah Supplier");
    ASSERT_FALSE(page().rowHits[StockRowDeleteSupplier].empty());
    pressed(page().rowHits[StockRowDeleteSupplier][0].rect, "Hapus supplier");
    // Looking at the other tabs needs no right; only the buttons that change something are
    // refused.
    click(page().tabRects[StockTabPurchaseOrder]);
    pressed(page().actionRect, "Buat PO");
    ASSERT_FALSE(page().rowHits[StockRowReceivePo].empty());
    pressed(page().rowHits[StockRowReceivePo][0].rect, "Terima");
    ASSERT_FALSE(page().rowHits[StockRowDeletePo].empty());
    pressed(page().rowHits[StockRowDeletePo][0].rect, "Hapus PO");
    click(page().tabRects[StockTabOpname]);
    ASSERT_GT(page().rowHits[StockRowCount].size(), 2u);
    pressed(page().rowHits[StockRowCount][2].rect, "Opname");
    // A dialog opened another way is refused at its Enter.
    page().bukaDialogOpname(page().items[2].id);
    // A valid count is typed, so the refusal at Enter is about the missing right and not about the
    // number.
    typeText(L"7");
    key(platform::vk::Return);
    EXPECT_EQ(toast(), refused);
    settle();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(cloud.posts().empty()) << cloud.posts().front().path;
}
