// The stock page in a demo session, driven through the shell as the operator drives it: the
// sample at once, what each tab lists, the dialogs with their chips, fields, keys and
// characters, validation, the armed row buttons, the wheel, and the way to the F&B page.
// Nothing here is sent: every case stops before an action would go to the service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "screens/fnb/stock_page.h"

namespace {

namespace vk = platform::vk;

class StockDemo : public StockPageTest {
protected:
    void SetUp() override {
        HeadlessOptions o;
        o.demo = true;
        makeApp(std::move(o));
        enterPage();
    }

    void showTab(int tab) {
        click(page().tabRects[size_t(tab)]);
        ASSERT_EQ(page().tab, tab);
        frame();
    }

    void expectNothingSent() {
        EXPECT_FALSE(page().actionRequest);
        EXPECT_FALSE(page().overviewRequest);
    }

    static std::vector<StockItem> itemsNamed(int n) {
        std::vector<StockItem> out;
        for (int i = 1; i <= n; ++i) out.push_back({i, L"Barang " + std::to_wstring(i), 10 + i, 5, 1000 * i});
        return out;
    }
};

} // namespace

TEST_F(StockDemo, SampleRowsAtOnceAndEachTabListsItsOwn) {
    expectNothingSent();
    EXPECT_FALSE(page().loading);
    EXPECT_EQ(page().tab, StockTabSupplier);
    ASSERT_EQ(page().rowHits[StockRowDeleteSupplier].size(), 1u);
    EXPECT_EQ(page().rowHits[StockRowDeleteSupplier][0].id, 1);

    showTab(StockTabPurchaseOrder);
    EXPECT_TRUE(page().rowHits[StockRowDeleteSupplier].empty());
    EXPECT_EQ(page().rowHits[StockRowReceivePo].size(), 1u);  // a draft may be received
    EXPECT_EQ(page().rowHits[StockRowDeletePo].size(), 1u);

    showTab(StockTabLowStock);
    EXPECT_FLOAT_EQ(page().listHeight, 56);  // Mie Instan only

    showTab(StockTabOpname);
    ASSERT_EQ(page().rowHits[StockRowCount].size(), 2u);
    EXPECT_EQ(page().rowHits[StockRowCount][1].id, 2);
    expectNothingSent();
}

TEST_F(StockDemo, ListsFollowTheirRules) {
    // Orders: a received one offers no buttons; a capitalised status is a draft that does.
    page().purchaseOrders = {{11, L"PO-A", L"X", L"received", 1000, 1, L""},
                             {12, L"PO-B", L"X", L"Received", 1000, 1, L""},
                             {13, L"PO-C", L"X", L"cancelled", 1000, 1, L""}};
    showTab(StockTabPurchaseOrder);
    ASSERT_EQ(page().rowHits[StockRowReceivePo].size(), 2u);
    EXPECT_EQ(page().rowHits[StockRowReceivePo][0].id, 12);
    EXPECT_EQ(page().rowHits[StockRowDeletePo][1].id, 13);
    EXPECT_FLOAT_EQ(page().listHeight, 3 * 68);

    // Low stock: the items at or under their minimum (0 of 0 too), as long as the service
    // counted any; a count with no such item leaves one empty row, not the empty state.
    struct Case {
        std::vector<StockItem> items;
        int32_t count;
        float height;
    };
    const std::vector<Case> cases = {
        {{{1, L"A", 0, 0, 0}, {2, L"B", 5, 2, 0}, {3, L"C", -1, 3, 0}}, 2, 112},
        {{{1, L"A", 9, 2, 0}}, 1, 56},
        {{{1, L"A", 0, 5, 0}}, 0, 240},  // the service says all is well: the empty state
    };
    showTab(StockTabLowStock);
    for (const Case& c : cases) {
        page().items = c.items;
        page().lowStockCount = c.count;
        frame();
        EXPECT_FLOAT_EQ(page().listHeight, c.height) << c.count;
    }

    // While a load runs, an empty list shows nothing at all; once done, its empty state.
    showTab(StockTabSupplier);
    page().suppliers.clear();
    page().loading = true;
    frame();
    EXPECT_FLOAT_EQ(page().listHeight, 0);
    page().loading = false;
    frame();
    EXPECT_FLOAT_EQ(page().listHeight, 240);
}

TEST_F(StockDemo, WheelScrollsOnlyAsFarAsTheListGoes) {
    app().onMouseMove(Vec2(700, 400));  // over the list, not the sidebar
    app().onWheel(68);
    h->run(500);
    EXPECT_FLOAT_EQ(page().scrollTarget, 0);
    EXPECT_FLOAT_EQ(page().scroll, 0);

    for (int i = 2; i <= 30; ++i) page().suppliers.push_back({i, L"Supplier " + std::to_wstring(i), L"", L""});
    frame();
    for (int i = 0; i < 100; ++i) app().onWheel(68);
    h->run(1000);
    // As far as the last row's bottom meets the window's bottom margin, no further.
    const Rect c = app().contentRect();
    const float visible = app().renderer.height() - (c.y + 92) - 12;
    EXPECT_FLOAT_EQ(page().listHeight, 30 * 64);
    EXPECT_FLOAT_EQ(page().scrollTarget, 30 * 64 - visible);
    EXPECT_NEAR(page().scroll, page().scrollTarget, 1.0);

    // A row scrolled under the header takes no click there: every hit lies in the list band.
    for (const StockRowHit& hit : page().rowHits[StockRowDeleteSupplier]) EXPECT_GE(hit.rect.y, c.y + 92);

    // A tab change starts the list at the top again.
    showTab(StockTabPurchaseOrder);
    showTab(StockTabSupplier);
    EXPECT_FLOAT_EQ(page().scrollTarget, 0);
}

TEST_F(StockDemo, ThePurchaseOrderDialogOffersSixSuppliersAndEightItems) {
    page().items = itemsNamed(10);
    for (int i = 2; i <= 9; ++i)
        page().suppliers.push_back({i, L"Distributor Minuman Nusantara Cabang " + std::to_wstring(i), L"", L""});
    showTab(StockTabPurchaseOrder);
    click(page().actionRect);
    ASSERT_EQ(page().dialog, StockDialogPurchaseOrder);
    EXPECT_EQ(page().chipRects[0].size(), 7u);  // "Tanpa Supplier" and six names
    EXPECT_EQ(page().chipRects[1].size(), 8u);
    EXPECT_EQ(page().poSupplierIndex, 0);
    EXPECT_EQ(page().poItemIndex, 0);
    EXPECT_EQ(page().poFields[0].text, L"1");
    EXPECT_TRUE(page().poFields[0].focused);
    EXPECT_EQ(page().poFields[1].text, L"1.000");
    EXPECT_FALSE(page().poFields[1].focused);
    EXPECT_TRUE(app().lastInputLayer == std::string("page"));

    // Choosing an item fills its purchase price; the first supplier chip means none.
    click(page().chipRects[1][7]);
    EXPECT_EQ(page().poItemIndex, 7);
    EXPECT_EQ(page().poFields[1].text, L"8.000");
    EXPECT_EQ(page().poFields[1].caret, 5u);
    click(page().chipRects[0][0]);
    EXPECT_EQ(page().poSupplierIndex, -1);
    click(page().chipRects[0][6]);
    EXPECT_EQ(page().poSupplierIndex, 5);
    // Chips keep inside the dialog, line after line, and the items stay under the suppliers
    // however many lines the names take.
    for (const auto& chips : page().chipRects)
        for (const Rect& chip : chips) EXPECT_LE(chip.right(), page().dialogBox.x + 480 + 0.01f);
    EXPECT_GT(page().chipRects[0].back().y, page().chipRects[0].front().y + 50);  // three lines or more
    EXPECT_GT(page().chipRects[1].front().y, page().chipRects[0].back().bottom() + 20);
    EXPECT_GT(page().dialogFieldRects[0].y, page().chipRects[1].back().bottom());
    expectNothingSent();
}

TEST_F(StockDemo, WithoutItemsAnOrderOnlyAsksForOne) {
    page().items.clear();
    page().suppliers.clear();
    showTab(StockTabPurchaseOrder);
    click(page().actionRect);
    ASSERT_EQ(page().dialog, StockDialogPurchaseOrder);
    EXPECT_EQ(page().poSupplierIndex, -1);
    EXPECT_EQ(page().poItemIndex, -1);
    EXPECT_TRUE(page().poFields[1].text.empty());
    EXPECT_EQ(page().chipRects[0].size(), 1u);
    EXPECT_TRUE(page().chipRects[1].empty());
    click(page().confirmRect);
    EXPECT_EQ(toast(), L"Pilih barang F&B dulu.");
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(page().dialog, StockDialogPurchaseOrder);
    expectNothingSent();
}

TEST_F(StockDemo, DialogsTakeEveryClickKeyAndCharacter) {
    // Supplier dialog: any character, Tab walks the three fields round.
    click(page().actionRect);
    ASSERT_EQ(page().dialog, StockDialogSupplier);
    EXPECT_TRUE(page().capturesKeyboard());
    typeText(L"CV Maju");
    key(vk::Tab);
    typeText(L"0812");
    key(vk::Tab);
    key(vk::Tab);
    EXPECT_EQ(page().supplierFocus, 0);
    EXPECT_TRUE(page().supplierFields[0].focused);
    EXPECT_FALSE(page().supplierFields[1].focused);
    key(vk::Back);
    EXPECT_EQ(page().supplierFields[0].text, L"CV Maj");
    EXPECT_EQ(page().supplierFields[1].text, L"0812");
    click(page().dialogFieldRects[2]);
    EXPECT_EQ(page().supplierFocus, 2);
    // A click on the dimmed page (here: where a tab is) closes without sending and without
    // reaching the page; the texts are gone at the next opening.
    click(page().tabRects[StockTabOpname]);
    EXPECT_EQ(page().dialog, StockDialogNone);
    EXPECT_EQ(page().tab, StockTabSupplier);
    EXPECT_FALSE(page().capturesKeyboard());
    click(page().actionRect);
    EXPECT_TRUE(page().supplierFields[0].text.empty());
    EXPECT_TRUE(page().supplierFields[1].text.empty());
    key(vk::Escape);
    EXPECT_EQ(page().dialog, StockDialogNone);

    // Purchase-order dialog: the number a field starts with is replaced by what is typed;
    // typing and paste go in as they are, and sending reads them by one rule.
    showTab(StockTabPurchaseOrder);
    click(page().actionRect);
    typeText(L"2x5");
    EXPECT_EQ(page().poFields[0].text, L"2x5");
    setClipboardReader([](std::string& text) {
        text = "abc";
        return true;
    });
    key('V', true);
    setClipboardReader(nullptr);
    EXPECT_EQ(page().poFields[0].text, L"2x5abc");
    key(vk::Tab);
    EXPECT_EQ(page().poFocus, 1);
    typeText(L"Rp9");
    EXPECT_EQ(page().poFields[1].text, L"Rp9");  // in place of Es Teh Manis's 4.000
    click(page().cancelRect);
    EXPECT_EQ(page().dialog, StockDialogNone);

    // Stock count: the counted stock starts selected, the note takes everything.
    showTab(StockTabOpname);
    click(page().rowHits[StockRowCount][1].rect);
    ASSERT_EQ(page().dialog, StockDialogOpname);
    EXPECT_EQ(page().opnameItemId, 2);
    EXPECT_EQ(page().opnameItemName, L"Mie Instan");
    EXPECT_EQ(page().opnameFields[0].text, L"3");
    typeText(L"a1");
    EXPECT_EQ(page().opnameFields[0].text, L"a1");
    key(vk::Tab);
    typeText(L"2 rusak");
    EXPECT_EQ(page().opnameFields[1].text, L"2 rusak");
    key(vk::Tab);
    EXPECT_EQ(page().opnameFocus, 0);
    // Inside the box but on no control: nothing happens.
    click(Vec2(page().dialogBox.x + 6, page().dialogBox.y + 6));
    EXPECT_EQ(page().dialog, StockDialogOpname);
    // The wheel does nothing while a dialog is up.
    app().onWheel(68);
    EXPECT_FLOAT_EQ(page().scrollTarget, 0);
    expectNothingSent();
}

TEST_F(StockDemo, ValidationSpeaksWithoutSending) {
    click(page().actionRect);
    key(vk::Return);
    EXPECT_EQ(toast(), L"Nama supplier wajib diisi.");
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(page().dialog, StockDialogSupplier);
    key(vk::Escape);

    // An emptied count is not a count of zero.
    showTab(StockTabOpname);
    click(page().rowHits[StockRowCount][0].rect);
    key(vk::Back);
    key(vk::Back);
    ASSERT_TRUE(page().opnameFields[0].text.empty());
    key(vk::Return);
    EXPECT_EQ(toast(), L"Jumlah stok fisik wajib diisi.");
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(page().dialog, StockDialogOpname);

    // A count for no item is dropped silently.
    shownToast(app()).clear();
    page().opnameItemId = 0;
    page().simpanOpname(app());
    EXPECT_TRUE(toast().empty());
    expectNothingSent();
}

TEST_F(StockDemo, RowButtonsArmForFourSecondsBeforeTheyAct) {
    const Rect remove = page().rowHits[StockRowDeleteSupplier][0].rect;
    click(remove);
    EXPECT_TRUE(page().isArmed(StockRowDeleteSupplier, 1));
    EXPECT_EQ(toast(), L"Klik Hapus sekali lagi untuk menghapus supplier ini.");
    EXPECT_FALSE(toastIsError());
    h->run(4100, 50);
    EXPECT_FALSE(page().isArmed(StockRowDeleteSupplier, 1));
    click(remove);  // armed afresh, still nothing sent
    EXPECT_TRUE(page().isArmed(StockRowDeleteSupplier, 1));
    expectNothingSent();

    // Another button takes the arming over; its own first click only arms it.
    showTab(StockTabPurchaseOrder);
    click(page().rowHits[StockRowReceivePo][0].rect);
    EXPECT_TRUE(page().isArmed(StockRowReceivePo, 1));
    EXPECT_FALSE(page().isArmed(StockRowDeleteSupplier, 1));
    EXPECT_EQ(toast(), L"Klik Terima sekali lagi untuk menerima barang PO ini.");
    click(page().rowHits[StockRowDeletePo][0].rect);
    EXPECT_TRUE(page().isArmed(StockRowDeletePo, 1));
    EXPECT_EQ(toast(), L"Klik Hapus sekali lagi untuk menghapus PO ini.");
    expectNothingSent();
}

TEST_F(StockDemo, KelolaFnbOpensTheFnbPageFromBothItemTabs) {
    for (int tab : {StockTabLowStock, StockTabOpname}) {
        if (!onStockPage()) enterPage();
        showTab(tab);
        click(page().actionRect);
        EXPECT_EQ(app().currentScreenId, ScreenFnb) << tab;
        h->run(600);
    }
}
