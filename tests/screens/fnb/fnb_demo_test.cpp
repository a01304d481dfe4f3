// The F&B page in demo mode: sample data at once, every form changing it locally with its
// toast, the validation texts, the two-click deletions and the kitchen stages — all without
// a single request.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/screen_registry.h"
#include "screens/fnb/fnb_registration.h"
#include "screens/fnb/fnb_screen.h"
#include "support/headless_app.h"

namespace {

// Drives an FnbScreen of its own, without making it the app's current screen. The tests call the
// methods of its data and forms directly; time passes for it only when a test calls update.
class FnbDemo : public ::testing::Test {
protected:
    // The token check stops a test before its body runs if the app did not start in demo mode,
    // since the page could otherwise try to send requests.
    void SetUp() override {
        HeadlessOptions o;
        o.width = 640;
        o.height = 480;
        o.demo = true;
        h = std::make_unique<HeadlessApp>(std::move(o));
        ASSERT_EQ(app().session.token, L"demo");
        screen.onEnter(app());
    }

    App& app() { return h->app(); }
    FnbData& data() { return screen.data; }
    FnbForms& forms() { return screen.forms; }

    // Sets the field without key events. The caret moves to the end, as it would after typing, and
    // never lies outside the new text.
    void type(TextInput& input, const std::wstring& text) {
        input.text = text;
        input.caret = text.size();
    }

    // Checks the latest message only: a toast's text stays readable until something replaces or
    // clears it.
    void expectToast(const std::wstring& text) {
        EXPECT_EQ(app().toasts.text, text);
        EXPECT_FALSE(app().toasts.isError);
    }

    // Covers the menu, the orders, the shared action request and the loading flag, so a demo
    // action that slips onto the network path shows up here.
    void expectNothingSent() {
        EXPECT_FALSE(data().menuRequest);
        EXPECT_FALSE(data().qrOrdersRequest);
        EXPECT_FALSE(data().actionRequest);
        EXPECT_FALSE(data().loading);
    }

    std::unique_ptr<HeadlessApp> h;
    // Declared after h, so it is destroyed first, while the app still exists.
    FnbScreen screen;
};

} // namespace

TEST_F(FnbDemo, SampleDataIsThereAtOnceWithoutRequests) {
    expectNothingSent();
    ASSERT_EQ(data().items.size(), 8u);
    EXPECT_EQ(data().items[0].nama_barang, L"Es Teh Manis");
    EXPECT_EQ(data().qrOrders.size(), 5u);
    // The sum of the stock of all eight items; the deletion test subtracts from the same figure.
    EXPECT_EQ(data().totalStock, 173);

    // Entering again keeps what the visit changed.
    data().items.pop_back();
    screen.onEnter(app());
    EXPECT_EQ(data().items.size(), 7u);
    expectNothingSent();
}

TEST_F(FnbDemo, SaleLowersStockAndPutsTheOrderFirstInTheKitchen) {
    forms().bukaJual(7);  // Roti Bakar Coklat Keju: 3 in stock at Rp 15.000
    EXPECT_EQ(forms().editorInputs[0].text, L"1");
    // The cash field starts with the price of one portion, written with dots between the
    // thousands.
    EXPECT_EQ(forms().cashInput.text, L"15.000");
    // Five with three on the shelf is refused, and the form keeps what was typed.
    type(forms().editorInputs[0], L"5");
    forms().pilihMetodeBayar(1);
    forms().kirimForm(app());
    EXPECT_EQ(forms().modalError, L"Stok Roti Bakar Coklat Keju tinggal 3.");
    EXPECT_EQ(forms().editorInputs[0].text, L"5");
    EXPECT_EQ(data().findItem(7)->stok, 3);
    type(forms().editorInputs[0], L"3");
    // The second try uses the form that was just refused, without opening it again. The payment
    // method chosen before the refusal still holds, which is why the order below says QRIS.
    forms().kirimForm(app());

    EXPECT_FALSE(forms().isOpen());
    EXPECT_EQ(data().findItem(7)->stok, 0);
    // New orders go to the front, and the id follows the five sample orders: 106. This is a
    // reference into the list, so it must not be used after the clear further down.
    const QrOrder& order = data().qrOrders.front();
    EXPECT_EQ(order.id, 106);
    EXPECT_EQ(order.unit, L"Kasir POS");
    // For a counter sale the customer field holds the payment method: method 1 gives "QRIS", and
    // the untouched method 0 gives "Cash".
    EXPECT_EQ(order.nama_pemesan, L"QRIS");
    EXPECT_EQ(order.items, L"3x Roti Bakar Coklat Keju");
    EXPECT_EQ(order.time, L"Baru masuk \u2022 Baru saja");
    // 3 portions at 15000 make 45000.
    EXPECT_EQ(order.total_harga, 45000);
    EXPECT_EQ(order.stage, QrOrderNew);
    expectToast(L"Terjual 3x Roti Bakar Coklat Keju (Rp 45.000 \u2022 Masuk Antrean Dapur).");
    // Item 7 went from 3 to 0, so it now counts as sold out and not as low.
    EXPECT_EQ(data().outOfStockCount, 1);
    EXPECT_EQ(data().lowStockCount, 1);

    // On an empty queue the first counter order is 101; a stock already below zero sells nothing.
    data().qrOrders.clear();
    forms().bukaJual(1);
    // Nothing is typed here: the form's own start values, one portion paid in cash, are enough for
    // a sale.
    forms().kirimForm(app());
    EXPECT_EQ(data().qrOrders.front().id, 101);
    EXPECT_EQ(data().qrOrders.front().nama_pemesan, L"Cash");
    data().findItem(1)->stok = -2;
    forms().bukaJual(1);
    forms().kirimForm(app());
    EXPECT_TRUE(forms().isOpen());
    EXPECT_EQ(data().findItem(1)->stok, -2);
    expectNothingSent();
}

TEST_F(FnbDemo, EveryFormChangesTheSampleDataWithItsToast) {
    // Id 0 opens the form for a new item; the id of an existing item opens it for editing.
    forms().bukaEditorMenu(0);
    EXPECT_EQ(forms().editorMode, FnbEditorAdd);
    type(forms().editorInputs[0], L"Teh Tarik");
    // The fields are, by index: 0 name, 1 category, 2 purchase price, 3 selling price, 4 stock.
    // Index 1 is left empty on purpose.
    type(forms().editorInputs[2], L"6.000");
    type(forms().editorInputs[3], L"12.000");
    type(forms().editorInputs[4], L"20");
    forms().kirimForm(app());
    // The sample items end at id 8, so the new one gets 9 and goes to the end of the list.
    const FnbItem* added = data().findItem(9);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->kategori, L"Makanan") << "an empty category is stored as Makanan";
    EXPECT_EQ(added->harga_beli, 6000);
    EXPECT_EQ(added->harga_jual, 12000);
    EXPECT_EQ(added->stok, 20);
    EXPECT_EQ(data().items.back().id, 9);
    expectToast(L"Menu F&B baru ditambahkan.");

    forms().bukaEditorMenu(2);
    EXPECT_EQ(forms().editorMode, FnbEditorEdit);
    // Prices come back with dots between the thousands, stock as a plain number. Saving without a
    // change must therefore be able to read the dotted form again.
    const std::vector<std::wstring> shown = {L"Kopi Hitam", L"Minuman", L"5.000", L"10.000", L"18", L"8"};
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(forms().editorInputs[i].text, shown[i]);
        EXPECT_EQ(forms().editorInputs[i].caret, shown[i].size());
    }
    EXPECT_TRUE(forms().editorInputs[0].focused);
    type(forms().editorInputs[0], L"Kopi Tubruk");
    // Emptying the category of an existing item falls back to "Makanan" as well, not to its old
    // "Minuman".
    type(forms().editorInputs[1], L"");
    forms().kirimForm(app());
    EXPECT_EQ(data().findItem(2)->nama_barang, L"Kopi Tubruk");
    EXPECT_EQ(data().findItem(2)->kategori, L"Makanan");
    expectToast(L"Menu F&B diperbarui.");

    forms().bukaStokMasuk(3);
    type(forms().editorInputs[0], L"12");
    forms().kirimForm(app());
    // The quantity is added to what is there: 6 + 12 = 18.
    EXPECT_EQ(data().findItem(3)->stok, 18);
    expectToast(L"Stok Mie Instan Goreng bertambah +12.");

    forms().bukaOpname(3);
    // The count form starts with the current stock, so confirming it unchanged changes nothing.
    EXPECT_EQ(forms().editorInputs[0].text, L"18");
    // A count below zero is refused, not taken as some other count.
    type(forms().editorInputs[0], L"-5");
    forms().kirimForm(app());
    EXPECT_EQ(forms().modalError, L"Jumlah stok fisik sebenarnya tidak boleh negatif.");
    EXPECT_EQ(data().findItem(3)->stok, 18);
    // A count replaces the stock instead of adding to it, so 0 is a valid entry here, while a
    // delivery of 0 is refused.
    type(forms().editorInputs[0], L"0");
    forms().kirimForm(app());
    EXPECT_EQ(data().findItem(3)->stok, 0);
    expectToast(L"Stok opname Mie Instan Goreng disesuaikan menjadi 0.");
    EXPECT_EQ(data().outOfStockCount, 1);

    // A form for an item that is gone changes nothing and says nothing.
    app().toasts.text.clear();
    // No item has the id 404. The form still opens and only closes again on sending; the toast was
    // cleared first so that an old message cannot hide a new one.
    forms().bukaStokMasuk(404);
    type(forms().editorInputs[0], L"3");
    forms().kirimForm(app());
    EXPECT_FALSE(forms().isOpen());
    EXPECT_TRUE(app().toasts.text.empty());
    expectNothingSent();
}

TEST_F(FnbDemo, ValidationKeepsTheFormOpenWithItsMessage) {
    // The text in quantity goes into the first field of whichever form is opened. On the form for
    // a new item that field is the name, not an amount.
    struct Case {
        int mode;
        std::wstring quantity;
        std::wstring message;
    };
    // The comma marks the decimals and the dot groups thousands, so "4.500,50" and "12,5" are both
    // refused as fractions. 2147483647 is the largest signed 32-bit value; it must be refused
    // against the stock of 6 without overflowing on the way.
    const std::vector<Case> cases = {
        {FnbEditorAdd, L"", L"Nama barang wajib diisi."},
        {FnbEditorAdd, L"   ", L"Nama barang wajib diisi."},
        {FnbEditorStockIn, L"0", L"Jumlah stok masuk harus lebih dari 0."},
        {FnbEditorStockIn, L"banyak", L"Jumlah masuk harus berupa satu angka bulat, misalnya 12."},
        {FnbEditorStockIn, L"-3", L"Jumlah masuk tidak boleh negatif."},
        {FnbEditorStockIn, L"4.500,50", L"Jumlah masuk harus angka bulat, tanpa pecahan di belakang koma."},
        {FnbEditorStockIn, L"12,5", L"Jumlah masuk harus angka bulat, tanpa pecahan di belakang koma."},
        {FnbEditorSale, L"0", L"Jumlah porsi harus lebih dari 0."},
        {FnbEditorSale, L"", L"Jumlah porsi (qty) wajib diisi."},
        // Above the stock (6 left): refused before anything is sold.
        {FnbEditorSale, L"7", L"Stok Mie Instan Goreng tinggal 6."},
        {FnbEditorSale, L"2147483647", L"Stok Mie Instan Goreng tinggal 6."},
        {FnbEditorStockCount, L"", L"Jumlah stok fisik sebenarnya wajib diisi."},
        {FnbEditorStockCount, L"  ", L"Jumlah stok fisik sebenarnya wajib diisi."},
        {FnbEditorStockCount, L"habis", L"Jumlah stok fisik sebenarnya harus berupa satu angka bulat, misalnya 12."},
        {FnbEditorStockCount, L"-2", L"Jumlah stok fisik sebenarnya tidak boleh negatif."},
    };
    // A fresh copy of the sample items, used for their number: a refused form must neither add nor
    // remove one.
    const std::vector<FnbItem> before = fnbDemoItems();
    for (const Case& c : cases) {
        // Each mode has its own method to open the form, and all but the new item work on item 3
        // with 6 in stock. Opening a form again also replaces the one left over from the refused
        // case before.
        switch (c.mode) {
        case FnbEditorAdd: forms().bukaEditorMenu(0); break;
        case FnbEditorStockIn: forms().bukaStokMasuk(3); break;
        case FnbEditorSale: forms().bukaJual(3); break;
        default: forms().bukaOpname(3); break;
        }
        type(forms().editorInputs[0], c.quantity);
        forms().kirimForm(app());
        EXPECT_EQ(forms().modalError, c.message) << toUtf8(c.quantity);
        EXPECT_EQ(forms().editorMode, c.mode);
        // Checked with ASSERT, so the loop does not go on with a changed list.
        ASSERT_EQ(data().items.size(), before.size());
        EXPECT_EQ(data().findItem(3)->stok, 6) << "nothing changes on a refused form";
    }
    // Opening the next form clears the message.
    forms().bukaJual(1);
    EXPECT_TRUE(forms().modalError.empty());

    // A sold-out item sells nothing.
    data().findItem(3)->stok = 0;
    // With nothing left the message differs from the one for too large a quantity, although the
    // form asks for just one portion.
    forms().bukaJual(3);
    forms().kirimForm(app());
    EXPECT_EQ(forms().modalError, L"Mie Instan Goreng habis: stok 0.");
    EXPECT_EQ(forms().editorMode, FnbEditorSale);
}

TEST_F(FnbDemo, ItemPricesAndStockAreReadWholeOrRefused) {
    struct Case {
        const wchar_t* sell;
        const wchar_t* stock;
        int64_t wantSell;  // -1: refused with `message`
        const wchar_t* message;
    };
    // The comma decides: "12.500,00" has only zeros after it and is taken as 12500, while "12,500"
    // reads as 12 and a fraction. It is refused, not quietly saved as 12 or 12500.
    const Case cases[] = {
        {L"15.000", L"18", 15000, L""},
        {L"12.500,00", L"18", 12500, L""},
        {L"Rp 1.500.000", L"18", 1500000, L""},
        {L"15.000,50", L"18", -1, L"Harga jual (Rp) harus angka bulat, tanpa pecahan di belakang koma."},
        {L"12,500", L"18", -1, L"Harga jual (Rp) harus angka bulat, tanpa pecahan di belakang koma."},
        {L"15k", L"18", -1, L"Harga jual (Rp) harus berupa satu angka bulat, misalnya 15.000."},
        {L"-5000", L"18", -1, L"Harga jual (Rp) tidak boleh negatif."},
        {L"", L"18", -1, L"Harga jual (Rp) wajib diisi."},
        // An emptied stock on the edit form is a slip, not a stock of zero.
        {L"15.000", L"", -1, L"Stok awal wajib diisi."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.sell) + " / " + toUtf8(c.stock));
        // Sets the item back before each case. No case expects 5000 or 42, so a form that closed
        // without saving is noticed.
        data().findItem(1)->harga_jual = 5000;
        data().findItem(1)->stok = 42;
        forms().bukaEditorMenu(1);
        type(forms().editorInputs[3], c.sell);
        type(forms().editorInputs[4], c.stock);
        forms().kirimForm(app());
        // A negative wantSell marks a refused case: the message, the typed text and the old price
        // are all checked.
        if (c.wantSell < 0) {
            EXPECT_EQ(forms().modalError, c.message);
            EXPECT_EQ(forms().editorMode, FnbEditorEdit) << "the form stays with what was typed";
            EXPECT_EQ(forms().editorInputs[3].text, c.sell);
            EXPECT_EQ(data().findItem(1)->harga_jual, 5000);
            // A refused form stays open and is closed by hand, whereas an accepted one has closed
            // itself.
            forms().tutupEditor();
        } else {
            EXPECT_FALSE(forms().isOpen());
            EXPECT_EQ(data().findItem(1)->harga_jual, c.wantSell);
            EXPECT_EQ(data().findItem(1)->stok, 18);
        }
    }
}

TEST_F(FnbDemo, DeletionsNeedASecondClickWithinFourSeconds) {
    forms().bukaEditorMenu(4);
    forms().hapusMenu(app());
    // The first click only arms the deletion and starts the four seconds.
    EXPECT_FLOAT_EQ(forms().editDeleteTimer, 4.0f);
    ASSERT_NE(data().findItem(4), nullptr);
    // 4.1 seconds is just past the limit, so the next click counts as a first one again.
    screen.update(app(), 4.1f);
    forms().hapusMenu(app());  // too late: arms again
    ASSERT_NE(data().findItem(4), nullptr);
    // 3.9 of the 4 seconds are gone and the deletion is still armed, so the next click deletes.
    screen.update(app(), 3.9f);
    forms().hapusMenu(app());
    EXPECT_EQ(data().findItem(4), nullptr);
    EXPECT_FALSE(forms().isOpen());
    expectToast(L"Menu F&B dihapus.");
    // Without item 4 the ids run 1, 2, 3, 5, so index 3 now holds item 5.
    EXPECT_EQ(data().items[3].id, 5) << "the others keep their order";

    // From a catalogue row: arming another row replaces the armed one; arming runs out.
    data().hapusBaris(app(), 1);
    expectToast(L"Klik sekali lagi untuk menghapus menu ini.");
    // Only one row can be armed. Arming 2 disarms 1, so the next click on 1 arms it anew: three
    // clicks and nothing is deleted.
    data().hapusBaris(app(), 2);
    data().hapusBaris(app(), 1);
    ASSERT_NE(data().findItem(1), nullptr);
    EXPECT_EQ(data().pendingDeleteId, 1);
    screen.update(app(), 4.5f);
    // 0 means that no row is armed.
    EXPECT_EQ(data().pendingDeleteId, 0);
    data().hapusBaris(app(), 1);
    data().hapusBaris(app(), 1);
    EXPECT_EQ(data().findItem(1), nullptr);
    expectToast(L"Menu F&B dihapus.");
    // The total loses the stock of the two deleted items: 173 - 60 - 42 = 71.
    EXPECT_EQ(data().totalStock, 173 - 60 - 42);
    expectNothingSent();
}

TEST_F(FnbDemo, KitchenStagesMoveOrdersAlong) {
    // The same call moves an order one stage on each time: new, cooking, ready, and then out of
    // the queue. The three toasts tell the steps apart.
    data().prosesPesananQr(app(), 101);
    EXPECT_EQ(data().findOrder(101)->stage, QrOrderCooking);
    expectToast(L"Pesanan PS 1 (Lantai 1) mulai dimasak di dapur.");
    data().prosesPesananQr(app(), 101);
    EXPECT_EQ(data().findOrder(101)->stage, QrOrderReady);
    expectToast(L"Pesanan PS 1 (Lantai 1) siap diantar ke meja/TV!");
    data().prosesPesananQr(app(), 101);
    EXPECT_EQ(data().findOrder(101), nullptr);
    expectToast(L"Pesanan PS 1 (Lantai 1) selesai diantar!");
    EXPECT_EQ(data().qrOrders.size(), 4u);
    // An id that is not in the queue changes nothing.
    data().prosesPesananQr(app(), 999);
    EXPECT_EQ(data().qrOrders.size(), 4u);
    expectNothingSent();
}

TEST_F(FnbDemo, SaleFormCashAndChange) {
    forms().bukaJual(7);  // Rp 15.000
    type(forms().editorInputs[0], L"2");
    EXPECT_EQ(forms().totalJual(), 30000);
    // The total is 2 * 15000 = 30000 and the cash still 15000. The change goes below zero to show
    // what is missing and is not cut off at 0.
    EXPECT_EQ(forms().kembalian(), -15000) << "the cash starts at one portion's price";
    // The first quick amount is the exact total. It also moves the focus from the quantity to the
    // cash field, with the caret behind the six characters of "30.000".
    forms().pilihUangCepat(0);
    EXPECT_EQ(forms().cashInput.text, L"30.000");
    EXPECT_EQ(forms().cashInput.caret, 6u);
    EXPECT_EQ(forms().editorFocus, 1);
    EXPECT_TRUE(forms().cashInput.focused);
    EXPECT_FALSE(forms().editorInputs[0].focused);
    EXPECT_EQ(forms().kembalian(), 0);
    forms().pilihUangCepat(2);
    // 20000 in change on a total of 30000 means that this button entered 50000.
    EXPECT_EQ(forms().kembalian(), 20000);
    type(forms().cashInput, L"100.000");
    EXPECT_EQ(forms().kembalian(), 70000);
    type(forms().editorInputs[0], L"");
    EXPECT_EQ(forms().totalJual(), 15000) << "an empty quantity counts as one portion";
    // There is no method 9, so the choice stays at 0.
    forms().pilihMetodeBayar(9);
    EXPECT_EQ(forms().paymentMethod, 0);

    // An unknown id gives a price of 0 in the sale form and an empty field in the count form, and
    // neither may crash.
    forms().bukaJual(404);
    EXPECT_EQ(forms().cashInput.text, L"0");
    forms().bukaOpname(404);
    EXPECT_TRUE(forms().editorInputs[0].text.empty());
}

TEST_F(FnbDemo, ChangesNeedTheFnbPermission) {
    EXPECT_TRUE(data().izinUbah(app())) << "the owner may";
    // The operator is changed directly in the session, and the next call to izinUbah already
    // follows it.
    app().session.operatorInfo.role = L"pegawai";
    app().session.operatorInfo.permissions = {{"kelola_fnb", false}};
    app().toasts.text.clear();
    // izinUbah does more than answer: when it refuses, it also shows the message. The toast was
    // cleared above, so the text must come from this call.
    EXPECT_FALSE(data().izinUbah(app()));
    EXPECT_EQ(app().toasts.text, L"Anda tidak punya izin mengubah menu F&B.");
    EXPECT_TRUE(app().toasts.isError);
    app().session.operatorInfo.permissions = {{"kelola_fnb", true}};
    EXPECT_TRUE(data().izinUbah(app()));
}

TEST_F(FnbDemo, TheShellOpensThePageOnceRegistered) {
    // The app can create the page only once its maker is registered, so this comes before
    // navigate.
    registerFnbSubsystem();
    app().navigate(ScreenFnb, 0);
    // This page was created by the app and is not the fixture's own screen, so it is reached
    // through currentScreen and loads its own sample data.
    auto* page = dynamic_cast<FnbScreen*>(app().currentScreen.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->data.items.size(), 8u);
    h->run(4000, 50);
    EXPECT_TRUE(h->saveFrame("fnb_demo_plain.png"));
    // More than one percent of the picture has to differ from a plain surface, so an empty frame
    // fails.
    EXPECT_GT(h->nonUniformFraction(), 0.01);
    // Takes the registration back, so it does not carry over into later tests of the same run.
    clearScreenMakers();
}
