// The F&B page drawn and worked through the shell in demo mode: the pictures of the page, the
// kitchen queue, every form and the QR modal (build/artifacts/fnb_*.png), the row buttons in
// their order, the permission rule, the two-click deletion, filters and sorting, the forms'
// keyboard, and which layer takes a click.
#include <algorithm>
#include <string>
#include <vector>

#include "fnb_page.h"
#include "foundation/format.h"
#include "platform/input.h"

namespace vk = platform::vk;

namespace {

FnbItem item(int64_t id, const wchar_t* name, const wchar_t* category, int64_t sell, int32_t stock, int32_t minimum) {
    FnbItem i;
    i.id = id;
    i.nama_barang = name;
    i.kategori = category;
    i.harga_jual = sell;
    i.stok = stock;
    i.stok_minimum = minimum;
    return i;
}

std::vector<int64_t> ids(const std::vector<const FnbItem*>& shown) {
    std::vector<int64_t> out;
    for (const FnbItem* i : shown) out.push_back(i->id);
    return out;
}

} // namespace

TEST_F(FnbPageTest, PicturesOfThePageQueueFormsAndQrModal) {
    makeDemoApp();
    ASSERT_TRUE(h->saveFrame("fnb_page.png"));
    EXPECT_EQ(page().rowActions.size(), 8u * 5u);

    click(page().hits.kitchen);
    ASSERT_TRUE(page().kitchenOpen);
    h->run(300);
    ASSERT_TRUE(h->saveFrame("fnb_kitchen.png"));
    click(page().hits.kitchen);

    struct Form {
        int kind;
        const char* picture;
        int mode;
    };
    const Form forms[] = {{FnbRowEdit, "fnb_form_edit.png", FnbEditorEdit},
                          {FnbRowStockIn, "fnb_form_stock_in.png", FnbEditorStockIn},
                          {FnbRowSell, "fnb_form_sale.png", FnbEditorSale},
                          {FnbRowStockCount, "fnb_form_stock_count.png", FnbEditorStockCount}};
    for (const Form& f : forms) {
        click(actionRect(f.kind, 6));
        ASSERT_EQ(page().forms.editorMode, f.mode) << f.picture;
        h->run(300);
        ASSERT_TRUE(h->saveFrame(f.picture));
        key(vk::Escape);
        ASSERT_FALSE(page().forms.isOpen());
    }
    click(page().hits.tambah);
    ASSERT_EQ(page().forms.editorMode, FnbEditorAdd);
    h->run(300);
    ASSERT_TRUE(h->saveFrame("fnb_form_add.png"));
    key(vk::Escape);

    click(page().hits.generateQr);
    ASSERT_TRUE(page().qr.qrModalOpen);
    h->run(300);
    ASSERT_TRUE(h->saveFrame("fnb_qr_modal.png"));
}

TEST_F(FnbPageTest, RowButtonsLieInTheirOrderRightToLeft) {
    makeDemoApp();
    const std::vector<FnbRowAction>& actions = page().rowActions;
    ASSERT_EQ(actions.size() % 5, 0u);
    const int expected[5] = {FnbRowDelete, FnbRowStockCount, FnbRowStockIn, FnbRowSell, FnbRowEdit};
    for (size_t row = 0; row < actions.size() / 5; ++row) {
        for (size_t k = 0; k < 5; ++k) {
            const FnbRowAction& a = actions[row * 5 + k];
            EXPECT_EQ(a.kind, expected[k]);
            EXPECT_EQ(a.id, actions[row * 5].id);
            if (k > 0) EXPECT_LT(a.rect.right(), actions[row * 5 + k - 1].rect.x) << "drawn right to left";
        }
    }
    // Sorted by name: Air Mineral first, Roti Bakar last.
    EXPECT_EQ(actions.front().id, 4);
    EXPECT_EQ(actions.back().id, 7);
    // The last row's delete sits 44 from the list's right edge, 26 high.
    const Rect c = app().contentRect();
    EXPECT_FLOAT_EQ(actions[0].rect.right(), c.right() - 8 - 44 + 28);
    EXPECT_FLOAT_EQ(actions[0].rect.h, 26);
}

TEST_F(FnbPageTest, CardsAndCountFollowTheData) {
    makeDemoApp();
    const FnbCategoryCounts counts = fnbCategoryCounts(page().data);
    EXPECT_EQ(counts.makanan, 3);
    EXPECT_EQ(counts.minuman, 3);
    EXPECT_EQ(counts.snack, 2);
    EXPECT_EQ(fnbCategoryChipLabel(FnbCategoryAll, counts), L"Semua (8)");
    EXPECT_EQ(fnbCategoryChipLabel(FnbCategoryLowStock, counts), L"Stok Tipis (2)");
    EXPECT_EQ(fnbCategoryChipLabel(FnbCategoryOutOfStock, counts), L"Habis (0)");

    FnbItem cheap = item(1, L"A", L"Snack", 0, 5, 1);
    cheap.harga_beli = 100;
    EXPECT_EQ(fnbPriceLine(cheap), L"Jual: " + formatRupiah(0) + L"   \u2022   Modal: " + formatRupiah(100) +
                                       L"   \u2022   Laba: +" + formatRupiah(0) + L" (0%)");
    FnbItem tea = item(2, L"Es Teh", L"Minuman", 8000, 0, 10);
    tea.harga_beli = 5000;
    EXPECT_EQ(fnbPriceLine(tea), L"Jual: " + formatRupiah(8000) + L"   \u2022   Modal: " + formatRupiah(5000) +
                                     L"   \u2022   Laba: +" + formatRupiah(3000) + L" (37%)");
    EXPECT_EQ(fnbStockLabel(tea), L"Habis (0)");
    EXPECT_EQ(fnbStockLabel(item(3, L"B", L"", 1, 4, 4)), L"4 stok (Tipis!)");
    EXPECT_EQ(fnbStockLabel(item(3, L"B", L"", 1, 5, 4)), L"5 stok");
    EXPECT_TRUE(fnbSnackColoured(item(4, L"C", L"Snack Ringan", 1, 1, 1)));
    EXPECT_FALSE(fnbSnackColoured(item(4, L"C", L"Snack & Minuman", 1, 1, 1)));
}

TEST_F(FnbPageTest, NarrowWindowSkipsChipsThatReachTheToggle) {
    makeDemoApp(900, 700);
    const FnbHits& hits = page().hits;
    int drawn = 0;
    for (const Rect& chip : hits.categories) {
        if (chip.isEmpty()) continue;
        ++drawn;
        EXPECT_LE(chip.right(), hits.kitchen.x - 8);
    }
    EXPECT_GE(drawn, 1);
    EXPECT_LT(drawn, kFnbCategoryCount);
    ASSERT_TRUE(h->saveFrame("fnb_page_narrow.png"));
}

TEST_F(FnbPageTest, WithoutTheFnbRightEveryChangeIsRefused) {
    makeDemoApp();
    takeAwayFnbRight();
    const std::wstring refusal = L"Anda tidak punya izin mengubah menu F&B.";
    struct Case {
        const char* name;
        std::function<Rect()> where;
    };
    const Case refused[] = {
        {"Tambah Menu", [&] { return page().hits.tambah; }},
        {"edit", [&] { return actionRect(FnbRowEdit, 1); }},
        {"+ Stok", [&] { return actionRect(FnbRowStockIn, 1); }},
        {"delete", [&] { return actionRect(FnbRowDelete, 1); }},
        {"Jual", [&] { return actionRect(FnbRowSell, 1); }},
        {"Opname", [&] { return actionRect(FnbRowStockCount, 1); }},
    };
    for (const Case& c : refused) {
        app().toasts.text.clear();
        click(c.where());
        EXPECT_EQ(toast(), refusal) << c.name;
        EXPECT_TRUE(toastIsError()) << c.name;
        EXPECT_FALSE(page().forms.isOpen()) << c.name;
        EXPECT_EQ(page().data.pendingDeleteId, 0) << c.name;
    }
    EXPECT_EQ(page().data.items.size(), 8u);

    // Viewing needs no right: chips, sorting, the queue and the QR modal still work.
    app().toasts.text.clear();
    click(page().hits.categories[FnbCategoryMakanan]);
    EXPECT_EQ(page().categoryFilter, FnbCategoryMakanan);
    click(page().hits.sorts[FnbSortHighestPrice]);
    EXPECT_EQ(page().sortMode, FnbSortHighestPrice);
    click(page().hits.refresh);
    click(page().hits.kitchen);
    ASSERT_TRUE(page().kitchenOpen);
    EXPECT_TRUE(toast().empty());
    // ... but the kitchen's stage buttons are changes.
    click(actionRect(FnbRowStage, 101));
    EXPECT_EQ(toast(), refusal);
    EXPECT_EQ(page().data.findOrder(101)->stage, QrOrderNew);
    click(page().hits.kitchen);
    click(page().hits.generateQr);
    EXPECT_TRUE(page().qr.qrModalOpen);
}

TEST_F(FnbPageTest, DeleteWantsASecondClickWithinFourSeconds) {
    makeDemoApp();
    click(actionRect(FnbRowDelete, 2));
    EXPECT_EQ(toast(), L"Klik sekali lagi untuk menghapus menu ini.");
    EXPECT_EQ(page().data.pendingDeleteId, 2);

    // Another row's delete in between arms that row instead.
    click(actionRect(FnbRowDelete, 3));
    EXPECT_EQ(page().data.pendingDeleteId, 3);
    click(actionRect(FnbRowDelete, 2));
    EXPECT_NE(page().data.findItem(2), nullptr) << "re-armed, not deleted";

    // Within 4 s the second click deletes.
    h->run(320);
    click(actionRect(FnbRowDelete, 2));
    EXPECT_EQ(page().data.findItem(2), nullptr);
    EXPECT_EQ(toast(), L"Menu F&B dihapus.");
    EXPECT_EQ(page().data.pendingDeleteId, 0);

    // After 4 s the arming has run out and the click arms again.
    click(actionRect(FnbRowDelete, 5));
    h->run(400);
    EXPECT_EQ(page().data.pendingDeleteId, 5) << "still armed";
    h->run(9000);
    EXPECT_EQ(page().data.pendingDeleteId, 0);
    click(actionRect(FnbRowDelete, 5));
    EXPECT_NE(page().data.findItem(5), nullptr);
    EXPECT_EQ(page().data.pendingDeleteId, 5);
}

TEST(FnbCatalogue, FilterSearchAndSort) {
    const std::vector<FnbItem> items = {
        item(1, L"es teh", L"Minuman", 8000, 40, 10),     item(2, L"Bakso", L"Makanan", 15000, 3, 5),
        item(3, L"Keripik", L"Snack", 7000, 0, 5),         item(4, L"Kacang", L"Camilan", 6000, 12, 5),
        item(5, L"Combo", L"Makanan & Minuman", 30000, 5, 5), item(6, L"Air", L"", 5000, -2, 0),
    };
    struct Case {
        int filter;
        const wchar_t* search;
        int sort;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        {FnbCategoryAll, L"", FnbSortName, {6, 2, 5, 1, 4, 3}},
        {FnbCategoryMakanan, L"", FnbSortName, {2, 5}},
        {FnbCategoryMinuman, L"", FnbSortName, {5, 1}},
        {FnbCategorySnack, L"", FnbSortName, {4, 3}},
        {FnbCategoryLowStock, L"", FnbSortName, {2, 5}},
        {FnbCategoryOutOfStock, L"", FnbSortName, {6, 3}},
        {FnbCategoryAll, L"MINUM", FnbSortName, {5, 1}},
        {FnbCategoryAll, L"teh min", FnbSortName, {1}},
        {FnbCategoryAll, L"", FnbSortLowestStock, {6, 3, 2, 5, 4, 1}},
        {FnbCategoryAll, L"", FnbSortHighestPrice, {5, 2, 1, 3, 4, 6}},
        {FnbCategoryMakanan, L"bak", FnbSortHighestPrice, {2}},
        {FnbCategoryAll, L"tidak ada", FnbSortName, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(fnbVisibleItems(items, c.filter, c.search, c.sort)), c.expected)
            << "filter " << c.filter << " sort " << c.sort;

    EXPECT_TRUE(lessNamaCaseInsensitive(L"abc", L"ABD"));
    EXPECT_TRUE(lessNamaCaseInsensitive(L"Ab", L"abc"));
    EXPECT_FALSE(lessNamaCaseInsensitive(L"ABC", L"abc"));
}

TEST_F(FnbPageTest, SearchFieldFiltersAndScrollsBackToTheTop) {
    makeDemoApp(1360, 500);
    app().onMouseMove(Vec2(app().contentRect().centerX(), 400));
    app().onWheel(200);
    h->run(300);
    ASSERT_GT(page().scrollTarget, 0) << "the list is longer than the window";
    app().onWheel(100000);
    frame();
    EXPECT_FLOAT_EQ(page().scrollTarget, page().contentHeight - (500 - (app().contentRect().y + 158) - 14))
        << "held to the list's end";

    click(page().hits.search);
    ASSERT_TRUE(page().search.focused);
    EXPECT_TRUE(page().capturesKeyboard());
    typeText(L"goreng");
    EXPECT_EQ(page().scrollTarget, 0);
    EXPECT_EQ(page().visibleItems().size(), 3u);

    page().scrollTarget = 10;
    key(vk::Escape);
    EXPECT_TRUE(page().search.text.empty());
    EXPECT_FALSE(page().search.focused);
    EXPECT_EQ(page().scrollTarget, 10) << "Esc leaves the scroll";
    EXPECT_FALSE(page().capturesKeyboard());

    // Any other click on the page takes the focus away.
    click(page().hits.search);
    click(page().hits.sorts[FnbSortLowestStock]);
    EXPECT_FALSE(page().search.focused);
}

TEST_F(FnbPageTest, FormsTakeKeysCharactersAndClicksInTheirOwnWay) {
    makeDemoApp();
    // Sale: characters go to the focused input; Tab moves between the two.
    click(actionRect(FnbRowSell, 1));
    ASSERT_EQ(page().forms.editorMode, FnbEditorSale);
    // The quantity starts as "1" and the cash as the total, each selected when entered, so
    // what is typed replaces it.
    typeText(L"12");
    EXPECT_EQ(page().forms.editorInputs[0].text, L"12");
    h->saveFrame("fnb_form_sale_short.png");
    key(vk::Tab);
    EXPECT_EQ(page().forms.editorFocus, 1);
    EXPECT_TRUE(page().forms.cashInput.focused);
    key(vk::Back);
    EXPECT_TRUE(page().forms.cashInput.text.empty()) << "one Backspace clears the selected amount";
    // Letters are kept as typed; they read as no cash at all.
    typeText(L"x1");
    EXPECT_EQ(page().forms.cashInput.text, L"x1");
    EXPECT_LT(page().forms.kembalian(), 0);
    click(page().hits.cashChips[0]);
    EXPECT_EQ(page().forms.cashInput.text, L"96.000");
    EXPECT_EQ(page().forms.kembalian(), 0);
    click(page().hits.qtyField);
    EXPECT_EQ(page().forms.editorFocus, 0);
    click(page().hits.paymentChips[1]);
    EXPECT_EQ(page().forms.paymentMethod, 1);
    // A click outside the form's buttons does nothing and does not reach the page.
    click(Vec2(5, 5));
    click(page().hits.sorts[FnbSortHighestPrice]);
    EXPECT_TRUE(page().forms.isOpen());
    EXPECT_EQ(page().sortMode, FnbSortName);
    // F1..F5 stay off while a form is open.
    EXPECT_TRUE(page().capturesKeyboard());
    key(vk::Return);
    EXPECT_FALSE(page().forms.isOpen());
    EXPECT_EQ(page().data.findItem(1)->stok, 30);

    // "Uang Pas" with an empty quantity takes one portion.
    click(actionRect(FnbRowSell, 6));
    key(vk::Back);
    EXPECT_TRUE(page().forms.editorInputs[0].text.empty());
    click(page().hits.cashChips[0]);
    EXPECT_EQ(page().forms.cashInput.text, L"18.000");
    click(page().hits.batal);
    EXPECT_FALSE(page().forms.isOpen());

    // Stock in: letters reach the quantity input.
    click(actionRect(FnbRowStockIn, 1));
    typeText(L"1x");
    EXPECT_EQ(page().forms.editorInputs[0].text, L"1x");
    key(vk::Tab);
    typeText(L"dus");
    EXPECT_EQ(page().forms.noteInput.text, L"dus");
    key(vk::Escape);

    // Add: Tab walks the six inputs, Shift+Tab from the first goes to the last.
    click(page().hits.tambah);
    ASSERT_EQ(page().forms.editorMode, FnbEditorAdd);
    key(vk::Tab, true);
    EXPECT_EQ(page().forms.editorFocus, 5);
    EXPECT_TRUE(page().forms.editorInputs[5].focused);
    EXPECT_FALSE(page().forms.editorInputs[0].focused);
    key(vk::Tab);
    EXPECT_EQ(page().forms.editorFocus, 0);
    typeText(L"Es Jeruk");
    key(vk::Back);
    EXPECT_EQ(page().forms.editorInputs[0].text, L"Es Jeru");
    // A click on an input of this form focuses it: what is typed next goes there.
    click(Vec2(page().hits.panel.x + 40, page().hits.panel.y + 52 + 60 * 3 + 20));
    EXPECT_EQ(page().forms.editorFocus, 3);
    EXPECT_TRUE(page().forms.editorInputs[3].focused);
    EXPECT_FALSE(page().forms.editorInputs[0].focused);
    typeText(L"12.000");
    EXPECT_EQ(page().forms.editorInputs[3].text, L"12.000");
    EXPECT_EQ(page().forms.editorInputs[0].text, L"Es Jeru");
    key(vk::Escape);
    EXPECT_FALSE(page().forms.isOpen());
}

TEST_F(FnbPageTest, KitchenStagesMoveOrdersInDemo) {
    makeDemoApp();
    click(page().hits.kitchen);
    ASSERT_TRUE(page().kitchenOpen);
    for (const FnbRowAction& a : page().rowActions) EXPECT_EQ(a.kind, FnbRowStage);
    EXPECT_EQ(page().rowActions.size(), 5u);

    click(actionRect(FnbRowStage, 101));
    EXPECT_EQ(page().data.findOrder(101)->stage, QrOrderCooking);
    EXPECT_EQ(toast(), L"Pesanan PS 1 (Lantai 1) mulai dimasak di dapur.");
    // Now in the second column.
    const float cw = (app().contentRect().w - 28) / 3;
    EXPECT_GE(actionRect(FnbRowStage, 101).x, app().contentRect().x + cw + 14);
    click(actionRect(FnbRowStage, 101));
    EXPECT_EQ(page().data.findOrder(101)->stage, QrOrderReady);
    click(actionRect(FnbRowStage, 101));
    EXPECT_EQ(page().data.findOrder(101), nullptr);
    EXPECT_EQ(toast(), L"Pesanan PS 1 (Lantai 1) selesai diantar!");

    // An empty column is 156 high; the queue never scrolls less than 260.
    page().data.qrOrders.clear();
    frame();
    EXPECT_FLOAT_EQ(page().contentHeight, 260);
    EXPECT_TRUE(page().rowActions.empty());
    h->saveFrame("fnb_kitchen_empty.png");

    click(page().hits.kitchen);
    EXPECT_FALSE(page().kitchenOpen);
    EXPECT_EQ(page().rowActions.size(), 40u);
}

TEST_F(FnbPageTest, TheQrModalTakesEveryClickAndOnlyEsc) {
    makeDemoApp();
    click(page().hits.generateQr);
    FnbQrMenu& qr = page().qr;
    ASSERT_TRUE(qr.qrModalOpen);
    // In demo the first TV is chosen at once, with its link and code, and nothing is sent.
    EXPECT_EQ(qr.qrTargetIndex, 1);
    EXPECT_EQ(qr.qrLabel, L"QR Menu F&B \u2014 TV 1");
    EXPECT_EQ(qr.qrLink, L"https://rilobilling.id/mobile/api_mobile/qr_menu.php?t=demo_tv_1");
    EXPECT_GT(qr.qrMatrix.size, 0);
    EXPECT_FALSE(qr.tokenRequest);
    ASSERT_EQ(page().hits.qrTargets.size(), 4u);

    click(page().hits.qrTargets[0]);
    EXPECT_EQ(qr.qrTargetIndex, 0);
    EXPECT_EQ(qr.qrLink, L"https://rilobilling.id/mobile/api_mobile/qr_menu.php?t=demo_rental");
    EXPECT_EQ(qr.qrLabel, L"QR Menu F&B (Umum Rental)");
    click(page().hits.qrTargets[3]);
    EXPECT_EQ(qr.qrLink, L"https://rilobilling.id/mobile/api_mobile/qr_menu.php?t=demo_tv_3");

    // Clicks beside the buttons and on the page beneath do nothing; keys other than Esc neither.
    click(Vec2(3, 3));
    click(page().hits.kitchen);
    EXPECT_FALSE(page().kitchenOpen);
    app().onWheel(-200);
    EXPECT_EQ(page().scrollTarget, 0);
    key(vk::Return);
    typeText(L"abc");
    EXPECT_TRUE(qr.qrModalOpen);
    EXPECT_TRUE(page().capturesKeyboard());
    key(vk::Escape);
    EXPECT_FALSE(qr.qrModalOpen);

    click(page().hits.generateQr);
    // The assistant's greeting may cover the button's lower right; its upper left is clear.
    click(Vec2(page().hits.qrClose.x + 4, page().hits.qrClose.y + 4));
    EXPECT_FALSE(qr.qrModalOpen);
}

TEST_F(FnbPageTest, TheQrBoxShrinksWithManyChipRows) {
    makeDemoApp();
    click(page().hits.generateQr);
    FnbQrMenu& qr = page().qr;
    qr.tvList.clear();
    for (int i = 1; i <= 30; ++i) qr.tvList.push_back({i, L"Ruang VIP Lantai Dua Nomor " + std::to_wstring(i)});
    frame();
    ASSERT_EQ(page().hits.qrTargets.size(), 19u) << "Umum Rental and 18 TVs";
    for (const Rect& chip : page().hits.qrTargets) {
        EXPECT_LE(chip.w, 140.0f);
        EXPECT_LE(chip.right(), page().hits.qrPanel.right() - 22);
    }
    h->saveFrame("fnb_qr_modal_many_tvs.png");
}

// Rows scrolled up under the header, the chips and the search keep only their visible part:
// a press there where a row's "Hapus", "Opname", "Stok", "Jual" or edit button lies hidden
// opens no form and arms no deletion.
TEST_F(FnbPageTest, RowButtonsScrolledUnderTheHeaderCannotBePressed) {
    makeDemoApp(1360, 500);
    const float listTop = app().contentRect().y + 158;
    ASSERT_GE(page().rowActions.size(), 5u);
    const std::vector<FnbRowAction> firstRow(page().rowActions.begin(), page().rowActions.begin() + 5);
    for (const FnbRowAction& a : firstRow) ASSERT_GE(a.rect.y, listTop) << "the first row shows whole";
    const int sortMode = page().sortMode;
    for (float under : {4.0f, 12.0f, 24.0f}) {
        for (const FnbRowAction& a : firstRow) {
            SCOPED_TRACE(std::to_string(a.kind) + " " + std::to_string(under));
            page().scrollTarget = a.rect.centerY() - (listTop - under);
            h->run(800);
            ASSERT_NEAR(page().scroll, page().scrollTarget, 1.0f);
            for (const FnbRowAction& b : page().rowActions)
                if (!b.rect.isEmpty()) EXPECT_GE(b.rect.y, listTop - 0.5f);
            click(Vec2(a.rect.centerX(), listTop - under));
            EXPECT_FALSE(page().forms.isOpen());
            EXPECT_EQ(page().data.pendingDeleteId, 0);
            // A chip or the search may lie there and take the press: back to the same list.
            page().search.focused = false;
            page().search.text.clear();
            page().categoryFilter = FnbCategoryAll;
            page().sortMode = sortMode;
        }
    }
}

// A form or the QR modal owns the window: the dimmed sidebar, the top bar and the shortcut
// keys reach nothing while it is open.
TEST_F(FnbPageTest, FormsAndTheQrModalKeepTheShellAway) {
    makeDemoApp();
    Rect transaksi;
    for (const HitRect& hit : app().sidebar.hits)
        if (app().sidebar.items[static_cast<size_t>(hit.id)].label == L"Transaksi") transaksi = hit.rect;
    ASSERT_FALSE(transaksi.isEmpty());
    const Rect lock = app().topBar.lockButton;
    struct Opener {
        const char* name;
        std::function<void()> open;
    };
    const Opener openers[] = {
        {"Tambah Menu", [&] { click(page().hits.tambah); }},
        {"Jual", [&] { click(actionRect(FnbRowSell, 6)); }},
        {"QR", [&] { click(page().hits.generateQr); }},
    };
    for (const Opener& o : openers) {
        SCOPED_TRACE(o.name);
        for (int which = 0; which < 3; ++which) {
            o.open();
            ASSERT_TRUE(page().modalOpen());
            if (which == 0) click(Vec2(transaksi.centerX(), transaksi.centerY()));
            if (which == 1) click(Vec2(lock.centerX(), lock.centerY()));
            if (which == 2) app().onKeyDown(vk::F1 + 2, false, false);
            h->run(600);
            EXPECT_EQ(app().currentScreenId, ScreenFnb) << which;
            EXPECT_FALSE(app().lock.active) << which;
            page().forms.tutupEditor();
            page().qr.qrModalOpen = false;
            frame();
        }
    }
}
