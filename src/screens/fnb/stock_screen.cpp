// StockScreen: lifecycle, the overview load, the six actions with their replies, and the
// state of the three dialogs.
#include "screens/fnb/stock_screen.h"

#include <algorithm>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/shop_rights.h"
#include "foundation/number_input.h"
#include "screens/fnb/fnb_data.h"

namespace {

// The page's one look at the session: every request carries this token (demo mode sends
// none: it is answered in stock_screen_demo.cpp).
const std::wstring& sessionToken(const App& app) { return app.session.token; }

// Replaces the whole text and puts the caret behind its last character. The size is read from the
// field after the move, because the parameter no longer holds the text by then.
void setText(TextInput& input, std::wstring text) {
    input.text = std::move(text);
    input.caret = input.text.size();
}

// Assigns fresh objects, so caret and focus go along with the text. Callers therefore fill in
// their starting texts and set the focus after this call, not before it.
template <size_t N>
void resetFields(std::array<TextInput, N>& fields) {
    for (TextInput& f : fields) f = TextInput();
}

} // namespace

// ---- Lifecycle ----------------------------------------------------------------------------

void StockScreen::onEnter(App& app) {
    scroll = 0;
    scrollTarget = 0;
    muatStok(app);
}

// takeOverview runs before takeAction on purpose: when both answers arrive in the same frame,
// `loading` is already false as the action is handled, and its reload starts at once instead of
// being queued.
void StockScreen::update(App& app, float dt) {
    actionAnim.step(dt);
    if (armedTimer > 0) {
        armedTimer -= dt;
        if (armedTimer <= 0) armedAction = -1;
    }
    // Covers the share dt * 13 of the remaining way, about 0.22 of it at 60 frames a second. The
    // clamp holds that share at 1 in a long frame, so the list lands on the target instead of
    // shooting past it.
    scroll += (scrollTarget - scroll) * clamp01(dt * 13);
    takeOverview();
    takeAction(app);
    // The flag is cleared only once no load is running. muatStok returns at once while `loading`
    // is set, so clearing it earlier would lose the reload.
    if (reloadQueued && !loading) {
        reloadQueued = false;
        muatStok(app);
    }
}

// ---- Loading ------------------------------------------------------------------------------

void StockScreen::muatStok(App& app) {
    if (loading) return;
    if (fnbDemoMode(app)) {
        // The sample is there at once and without a request, so `loading` stays false and
        // takeOverview has nothing to pick up.
        StockOverview sample = stockDemoOverview();
        suppliers = std::move(sample.suppliers);
        purchaseOrders = std::move(sample.purchaseOrders);
        items = std::move(sample.items);
        lowStockCount = sample.lowStockCount;
        return;
    }
    loading = true;
    errorText.clear();
    overviewRequest = apiGet(kStockEndpoint, {paramAction("overview")}, sessionToken(app));
}

void StockScreen::takeOverview() {
    // Polled once a frame; until the request reports done, nothing is read from it. The reply is
    // parsed before reset() gives up this page's hold on the request.
    if (!overviewRequest || !overviewRequest->done.load()) return;
    const ApiResponse reply = parseApiResponse(overviewRequest->result());
    overviewRequest.reset();
    loading = false;
    // On a failure the lists and the count keep what the last good load gave, and draw shows the
    // text as a banner above them.
    if (!reply.ok) {
        // A 401 too: this page leaves signing out to the others.
        errorText = reply.message.empty() ? L"Gagal memuat data stok." : reply.message;
        return;
    }
    StockOverview o = stockOverviewFromJson(reply.data);
    suppliers = std::move(o.suppliers);
    purchaseOrders = std::move(o.purchaseOrders);
    items = std::move(o.items);
    lowStockCount = o.lowStockCount;
}

// ---- Actions ------------------------------------------------------------------------------

bool StockScreen::mayChangeStock(App& app) {
    if (mayDo(app.currentOperator(), ShopAction::FnbMenuManage)) return true;
    app.toast(L"Anda tidak punya izin mengelola stok & supplier F&B.", true);
    return false;
}

// Last step of every action. The callers have checked actionInFlight() before they come here;
// without that check the assignment below would replace a request whose reply is still awaited.
void StockScreen::kirim(App& app, const char* action, const JsonValue& body) {
    // Every write of this page changes stock, suppliers or orders: the same right as the F&B
    // page's stock in and count, checked here once more before anything is sent.
    if (!mayChangeStock(app)) return;
    // Demo actions are finished within this call, so actionRequest stays null and the next action
    // need not wait.
    if (fnbDemoMode(app)) {
        kirimDemo(app, action, body);
        return;
    }
    actionRequest = apiPost(kStockEndpoint, {paramAction(action)}, body, sessionToken(app));
}

void StockScreen::takeAction(App& app) {
    if (!actionRequest || !actionRequest->done.load()) return;
    const ApiResponse reply = parseApiResponse(actionRequest->result());
    // Released before the reply is judged, so a failed action frees the page for another try just
    // as a successful one does.
    actionRequest.reset();
    if (!reply.ok) {
        // The dialog and its texts stay, so the operator can correct and send again.
        app.toast(reply.message.empty() ? L"Gagal memproses." : reply.message, true);
        return;
    }
    app.toast(reply.message.empty() ? L"Berhasil." : reply.message, false);
    tutupDialog();
    // muatStok would ignore the call while a load runs, so the wish for a fresh overview is noted
    // and update carries it out afterwards.
    if (loading)
        reloadQueued = true;
    else
        muatStok(app);
}

bool StockScreen::isArmed(int rowAction, int64_t id) const {
    return armedTimer > 0 && armedAction == rowAction && armedId == id;
}

// There is a single armed slot. Clicking delete for id 7 arms it; clicking it for id 9 then moves
// the slot to 9, and 7 needs two clicks again. The confirming click empties the slot first, so a
// further click asks anew.
bool StockScreen::confirmed(App& app, int rowAction, int64_t id, const wchar_t* ask) {
    if (isArmed(rowAction, id)) {
        armedAction = -1;
        armedTimer = 0;
        return true;
    }
    armedAction = rowAction;
    armedId = id;
    armedTimer = kStockArmSeconds;
    app.toast(ask, false);
    return false;
}

void StockScreen::simpanSupplier(App& app) {
    // A name of blanks only names nobody.
    if (std::all_of(supplierFields[0].text.begin(), supplierFields[0].text.end(),
                    [](wchar_t c) { return c == L' ' || c == L'\u00A0' || (c >= L'\t' && c <= L'\r'); })) {
        // An empty name ends here as well, because all_of is true for an empty range.
        app.toast(L"Nama supplier wajib diisi.", true);
        return;
    }
    if (actionInFlight()) return;
    JsonValue body = JsonValue::makeObject();
    body.set("nama", JsonValue(supplierFields[0].text));
    body.set("kontak", JsonValue(supplierFields[1].text));
    body.set("alamat", JsonValue(supplierFields[2].text));
    kirim(app, "save_supplier", body);
}

void StockScreen::hapusSupplier(App& app, int64_t id) {
    aksiBaris(app, StockRowDeleteSupplier, id, L"Klik Hapus sekali lagi untuk menghapus supplier ini.",
              "delete_supplier");
}

// The pending request is tested before confirmed(), so a click made while an action waits for its
// answer neither arms a button nor uses up one that is armed.
void StockScreen::aksiBaris(App& app, int rowAction, int64_t id, const wchar_t* ask, const char* action) {
    if (actionInFlight() || !confirmed(app, rowAction, id, ask)) return;
    JsonValue body = JsonValue::makeObject();
    body.set("id", JsonValue(id));
    kirim(app, action, body);
}

void StockScreen::buatPo(App& app) {
    // -1 stands for no choice. The upper bound matters too: a reload may have replaced `items`
    // with a shorter list while the dialog was open.
    if (poItemIndex < 0 || size_t(poItemIndex) >= items.size()) {
        app.toast(L"Pilih barang F&B dulu.", true);
        return;
    }
    if (actionInFlight()) return;
    // An empty quantity is the dialog's one piece; a typed one is read whole or refused.
    const NumberReading qty = readNumber(NumberKind::Quantity, poFields[0].text, kPoQuantityLabel, false, 1);
    // The unit price may be left for later (0); a typed one is read whole or refused.
    const NumberReading price = readNumber(NumberKind::Rupiah, poFields[1].text, kPoUnitPriceLabel, false);
    // Both fields are read before either is judged; when both are refused, the quantity's message
    // is the one shown.
    if (!qty.ok || !price.ok) {
        app.toast(!qty.ok ? qty.error : price.error, true);
        return;
    }
    if (qty.value < 1) {
        app.toast(std::wstring(kPoQuantityLabel) + L" harus lebih dari 0.", true);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    // With no supplier chosen the key is left out of the body altogether instead of being sent as
    // a zero.
    if (poSupplierIndex >= 0 && size_t(poSupplierIndex) < suppliers.size())
        body.set("supplier_id", JsonValue(suppliers[size_t(poSupplierIndex)].id));
    body.set("fnb_id", JsonValue(items[size_t(poItemIndex)].id));
    body.set("qty", JsonValue(qty.value));
    body.set("harga_beli", JsonValue(price.value));
    kirim(app, "create_po", body);
}

void StockScreen::terimaPo(App& app, int64_t id) {
    aksiBaris(app, StockRowReceivePo, id, L"Klik Terima sekali lagi untuk menerima barang PO ini.", "receive_po");
}

void StockScreen::hapusPo(App& app, int64_t id) {
    aksiBaris(app, StockRowDeletePo, id, L"Klik Hapus sekali lagi untuk menghapus PO ini.", "delete_po");
}

void StockScreen::kirimDialog(App& app) {
    if (dialog == StockDialogSupplier)
        simpanSupplier(app);
    else if (dialog == StockDialogPurchaseOrder)
        buatPo(app);
    else if (dialog == StockDialogOpname)
        simpanOpname(app);
}

void StockScreen::simpanOpname(App& app) {
    // 0 is the value of opnameItemId before any count dialog was opened, so no count leaves
    // without an item.
    if (opnameItemId <= 0 || actionInFlight()) return;
    // An emptied field is a slip of the hand, not a count of zero: it would wipe the stock.
    const NumberReading counted = readNumber(NumberKind::Quantity, opnameFields[0].text, kCountedStockLabel);
    if (!counted.ok) {
        app.toast(counted.error, true);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("fnb_id", JsonValue(opnameItemId));
    body.set("stok_fisik", JsonValue(counted.value));
    body.set("keterangan", JsonValue(opnameFields[1].text));
    kirim(app, "opname", body);
}

// ---- Dialog state -------------------------------------------------------------------------

void StockScreen::clearDialogRects() {
    dialogBox = Rect();
    dialogFieldRects = {};
    confirmRect = Rect();
    cancelRect = Rect();
    chipRects[0].clear();
    chipRects[1].clear();
}

// The opening order matters: tutupDialog drops the previous dialog's focus and hit areas, and
// `dialog` must be set before focusField, which chooses its set of fields by it.
void StockScreen::bukaDialogSupplier() {
    tutupDialog();
    dialog = StockDialogSupplier;
    resetFields(supplierFields);
    focusField(0);
}

void StockScreen::bukaDialogPo() {
    tutupDialog();
    dialog = StockDialogPurchaseOrder;
    // Index 0 is the first supplier, not the chip "Tanpa Supplier"; that chip corresponds to -1.
    poSupplierIndex = suppliers.empty() ? -1 : 0;
    poItemIndex = items.empty() ? -1 : 0;
    resetFields(poFields);
    setText(poFields[0], L"1");
    if (poItemIndex >= 0) setText(poFields[1], numberFieldText(NumberKind::Rupiah, items[0].hargaBeli));
    focusField(0);
}

void StockScreen::bukaDialogOpname(int64_t itemId) {
    tutupDialog();
    dialog = StockDialogOpname;
    opnameItemId = itemId;
    opnameItemName.clear();
    resetFields(opnameFields);
    // Name and stock are copied, so the dialog's heading holds even if a reload replaces `items`
    // while it is open.
    for (const StockItem& item : items)
        if (item.id == itemId) {
            opnameItemName = item.namaBarang;
            opnameSystemStock = item.stok;
            // A stock below zero is no count anybody made: the field starts empty then, so
            // the count is typed rather than read from a sign-less copy of it.
            setText(opnameFields[0], item.stok >= 0 ? numberFieldText(NumberKind::Quantity, item.stok) : L"");
            break;
        }
    focusField(0);
}

// The typed texts stay in the fields; it is the opening functions that reset them.
void StockScreen::tutupDialog() {
    dialog = StockDialogNone;
    for (TextInput& f : supplierFields) f.focused = false;
    for (TextInput& f : poFields) f.focused = false;
    for (TextInput& f : opnameFields) f.focused = false;
    clearDialogRects();
}

// Chip 0 means no supplier, so the chips run up to the number of offered suppliers inclusive,
// hence > and not >=. With 9 suppliers the limit is 6, and chip 6 selects index 5.
void StockScreen::pilihSupplierPo(int chip) {
    if (chip < 0 || size_t(chip) > std::min(suppliers.size(), kPoSupplierChips)) return;
    poSupplierIndex = chip - 1;
}

// Item chips match the list index directly, so the upper bound is exclusive here. The item's price
// replaces whatever was typed in the price field.
void StockScreen::pilihBarangPo(int chip) {
    if (chip < 0 || size_t(chip) >= std::min(items.size(), kPoItemChips)) return;
    poItemIndex = chip;
    setText(poFields[1], numberFieldText(NumberKind::Rupiah, items[size_t(chip)].hargaBeli));
}

TextInput* StockScreen::focusedField() {
    switch (dialog) {
    case StockDialogSupplier:
        return &supplierFields[size_t(std::clamp(supplierFocus, 0, 2))];
    case StockDialogPurchaseOrder:
        return &poFields[size_t(std::clamp(poFocus, 0, 1))];
    case StockDialogOpname:
        return &opnameFields[size_t(std::clamp(opnameFocus, 0, 1))];
    default:
        return nullptr;
    }
}

void StockScreen::focusField(int index) {
    // A generic lambda, because the supplier dialog has an array of three fields and the other two
    // have arrays of two. Setting the flag on each field in turn also takes it from the one that
    // had it.
    auto focus = [index](auto& fields, int& focusIndex) {
        focusIndex = index;
        for (size_t i = 0; i < fields.size(); ++i) fields[i].focused = int(i) == index;
    };
    switch (dialog) {
    case StockDialogSupplier:
        focus(supplierFields, supplierFocus);
        break;
    case StockDialogPurchaseOrder:
        focus(poFields, poFocus);
        break;
    case StockDialogOpname:
        focus(opnameFields, opnameFocus);
        break;
    default:
        break;
    }
}
