// Load -> save unchanged for the F&B and stock forms against the loopback cloud: the item the
// service holds is opened, saved without a key pressed, and what goes back equals what came;
// a stock changed in the shop meanwhile is not put back by an edit of the name or price; a
// sale the service refuses keeps the form with what was typed; a kitchen stage pressed twice
// before the queue reloads is sent once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "foundation/utf.h"
#include "screens/fnb/fnb_screen.h"
#include "screens/fnb/stock_screen.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"

namespace {

using nlohmann::json;

class FnbRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.width = 480;
        o.height = 360;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        const std::string token =
            cloud.withState([&](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
        Operator op;
        op.username = toWide(fake_accounts::kStaffUser);
        op.role = L"pegawai";
        op.permissions["kelola_fnb"] = true;  // as the shop's cashier account holds: stock counts and orders
        app().setSession(toWide(token), op);
        // Item 1 with numbers of a thousand and more, prices stored as decimals.
        setItem(1, {{"harga_beli", 12500}, {"harga_jual", 15000}, {"stok", 1800}, {"stok_minimum", 1200}});
    }

    App& app() { return h->app(); }

    void setItem(int64_t id, const json& fields) {
        cloud.withState([&](FakeCloudState& s) {
            for (json& i : s.tables[fake_fnb::kMenuTable])
                if (i["id"] == id) i.update(fields);
        });
    }
    json item(int64_t id) {
        return cloud.withState([&](FakeCloudState& s) {
            for (const json& i : s.tables[fake_fnb::kMenuTable])
                if (i["id"] == id) return i;
            return json();
        });
    }
    json lastBody() {
        const auto posts = cloud.posts();
        if (posts.empty()) return json();
        json body = json::parse(posts.back().body, nullptr, false);
        if (body.is_object()) body.erase("client_uid");
        return body;
    }

    template <typename Pending, typename Step>
    void settle(Pending pending, Step step) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pending() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            step();
        }
        ASSERT_FALSE(pending());
    }
    void settleFnb() {
        settle([&] { return fnb.data.menuRequest || fnb.data.qrOrdersRequest || fnb.data.actionRequest; },
               [&] { fnb.update(app(), 0.016f); });
    }
    void settleStock() {
        settle([&] { return stock.overviewRequest || stock.actionRequest; }, [&] { stock.update(app(), 0.016f); });
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    FnbScreen fnb;
    StockScreen stock;
};

} // namespace

TEST_F(FnbRoundTrip, EveryFormSavesBackWhatItLoaded) {
    const json loaded = item(1);
    fnb.onEnter(app());
    settleFnb();

    // The item form: every field as loaded; the stock, unchanged, is not sent at all.
    fnb.forms.bukaEditorMenu(1);
    EXPECT_EQ(fnb.forms.editorInputs[3].text, L"15.000");
    fnb.forms.kirimForm(app());
    EXPECT_EQ(fnb.forms.modalError, L"");
    settleFnb();
    EXPECT_FALSE(fnb.forms.isOpen()) << "closed once the service said yes";
    json sent = lastBody();
    for (const char* key : {"nama_barang", "kategori", "harga_beli", "harga_jual", "stok_minimum"})
        EXPECT_EQ(sent.value(key, json()), loaded[key]) << key;
    EXPECT_FALSE(sent.contains("stok"));
    EXPECT_EQ(item(1)["stok"], 1800);

    // The stock count on the F&B page: the count shown is the stock loaded.
    fnb.forms.bukaOpname(1);
    fnb.forms.kirimForm(app());
    settleFnb();
    EXPECT_EQ(lastBody().value("stok_fisik", json()), 1800);

    // The stock page's count and order: the same numbers go back.
    stock.onEnter(app());
    settleStock();
    stock.bukaDialogOpname(1);
    EXPECT_EQ(stock.opnameFields[0].text, L"1.800");
    stock.simpanOpname(app());
    settleStock();
    EXPECT_EQ(lastBody().value("stok_fisik", json()), 1800);
    stock.bukaDialogPo();
    for (int i = 0; i < static_cast<int>(stock.items.size()); ++i)
        if (stock.items[size_t(i)].id == 1) stock.pilihBarangPo(i);
    EXPECT_EQ(stock.poFields[1].text, L"12.500");
    stock.buatPo(app());
    settleStock();
    sent = lastBody();
    EXPECT_EQ(sent.value("harga_beli", json()), 12500);
    EXPECT_EQ(sent.value("qty", json()), 1);
}

TEST_F(FnbRoundTrip, AnEditDoesNotPutBackAStockSoldMeanwhile) {
    fnb.onEnter(app());
    settleFnb();
    fnb.forms.bukaEditorMenu(1);
    // A QR order takes two while the form is open.
    setItem(1, {{"stok", 1798}});
    fnb.forms.editorInputs[0].text = L"Es Teh Jumbo";
    fnb.forms.kirimForm(app());
    settleFnb();
    EXPECT_EQ(item(1)["nama_barang"], "Es Teh Jumbo");
    EXPECT_EQ(item(1)["stok"], 1798);
    // A stock the person did change is sent.
    fnb.forms.bukaEditorMenu(1);
    fnb.forms.editorInputs[4].text = L"2.000";
    fnb.forms.kirimForm(app());
    settleFnb();
    EXPECT_EQ(item(1)["stok"], 2000);
}

TEST_F(FnbRoundTrip, ASaleTheServiceRefusesKeepsTheFormWithWhatWasTyped) {
    fnb.onEnter(app());
    settleFnb();
    fnb.forms.bukaJual(1);
    // Sold elsewhere since the menu loaded: the service has only one left.
    setItem(1, {{"stok", 1}});
    fnb.forms.editorInputs[0].text = L"2";
    fnb.forms.kirimForm(app());
    EXPECT_TRUE(fnb.forms.isOpen());
    settleFnb();
    EXPECT_TRUE(fnb.forms.isOpen());
    EXPECT_EQ(fnb.forms.editorMode, FnbEditorSale);
    EXPECT_EQ(fnb.forms.editorInputs[0].text, L"2");
    EXPECT_NE(fnb.forms.modalError.find(L"tidak cukup"), std::wstring::npos) << toUtf8(fnb.forms.modalError);
    EXPECT_EQ(item(1)["stok"], 1);
}

TEST_F(FnbRoundTrip, AKitchenStagePressedAgainBeforeTheQueueReloadsIsSentOnce) {
    fnb.onEnter(app());
    settleFnb();
    ASSERT_NE(fnb.data.findOrder(201), nullptr);
    cloud.clearRequests();
    // The queue's reload after the stage write is held back.
    cloud.inject("fnb", "qr_orders", FaultPlan::late(0).untilReleased());
    fnb.data.prosesPesananQr(app(), 201);
    settle([&] { return fnb.data.actionRequest != nullptr; }, [&] { fnb.update(app(), 0.016f); });
    ASSERT_TRUE(fnb.data.qrOrdersRequest) << "the reload is on its way";
    fnb.data.prosesPesananQr(app(), 201);
    EXPECT_EQ(cloud.posts().size(), 1u) << "the old stage is not sent again";
    cloud.release();
    cloud.clearFaults();
    settleFnb();
    // With the queue reloaded, the next press sends the next stage.
    fnb.data.prosesPesananQr(app(), 201);
    settleFnb();
    const auto posts = cloud.posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_NE(bodyWithoutClientUid(posts[0].body), bodyWithoutClientUid(posts[1].body));
}
