/*
 * Turns what is typed in the page's one open form into a change of the catalogue or stock. An
 * opener sets the mode, the item id and fresh inputs; a submit reads the number fields, stops at
 * the first refusal, then either changes FnbData directly in demo mode or builds a JSON body for
 * its single write slot. Online, the form stays open until takeWriteAnswer brings the result, and
 * awaitingReply tells whether that answer belongs to this form. The item is looked up again by id
 * at each use, so an item gone from the list meanwhile is handled as not found.
 */
#include "screens/fnb/fnb_forms.h"

#include <algorithm>
#include <charconv>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/printing.h"

// paymentMethod indexes this table, and the label itself is sent as payment_method, so rewording
// an entry also changes what the service receives.
const wchar_t* const fnbPaymentMethods[kFnbPaymentMethodCount] = {L"Cash", L"QRIS", L"Transfer", L"E-Wallet"};

const wchar_t* fnbPaymentLabel(int index) {
    return (index >= 0 && index < kFnbPaymentMethodCount) ? fnbPaymentMethods[index] : fnbPaymentMethods[0];
}

// The order is that of editorInputs in the add/edit form. simpanMenu and bukaEditorMenu address
// both by fixed index, so a moved label has to move in all three places.
const wchar_t* const kFnbItemFieldLabels[6] = {
    L"Nama barang", L"Kategori (Makanan / Minuman / Snack)", L"Harga beli (Rp)", L"Harga jual (Rp)",
    L"Stok awal",   L"Stok minimum",
};

namespace {

// Covers the plain space and the range from tab to carriage return, which takes in line feed,
// vertical tab and form feed. Other Unicode blanks count as visible text.
bool isSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Plain digits without grouping, for toasts and order lines. The longest 64-bit value takes 20
// characters with its sign, so the buffer cannot run out; to_chars writes no terminator, hence the
// end pointer.
std::wstring digits(int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::wstring(buf, r.ptr);
}

// The caret goes to the end of the new text, since a position kept from a longer old text would
// lie outside it.
void setText(TextInput& input, std::wstring text) {
    input.text = std::move(text);
    input.caret = input.text.size();
}

bool isBlank(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), isSpace);
}

} // namespace

// On a refusal `out` keeps its old value and modalError names the field, so callers return at
// once. A success leaves modalError alone.
bool FnbForms::readField(NumberKind kind, const TextInput& input, const wchar_t* label, bool required,
                         int64_t& out) {
    const NumberReading n = readNumber(kind, input.text, label, required);
    if (!n.ok) {
        modalError = n.error;
        return false;
    }
    out = n.value;
    return true;
}

void FnbForms::send(App& app, const char* action, const JsonValue& body) {
    // When kirimAksi refuses, no request of this form is out. Setting awaitingReply anyway would
    // let the answer to the earlier write close this form.
    if (!data_.kirimAksi(app, action, body)) return;
    awaitingReply = true;
    modalError.clear();
}

void FnbForms::takeWriteAnswer(bool ok, const std::wstring& message) {
    // Answers to writes the form did not start, such as a row deletion, are ignored here. So is
    // the answer to a form closed meanwhile: opening or closing resets awaitingReply, and a late
    // success cannot close the form opened next.
    if (!awaitingReply) return;
    awaitingReply = false;
    if (ok) tutupEditor();
    else modalError = message;
}

// ---- Opening and closing ----------------------------------------------------------------

void FnbForms::openForm(int mode, int64_t id, size_t inputCount) {
    editorMode = mode;
    editorItemId = id;
    // Replaces the inputs of the form before, so no text carries over. inputCount must be at least
    // 1, because the first input takes the focus right after.
    editorInputs.assign(inputCount, TextInput());
    editorInputs[0].focused = true;
    editorFocus = 0;
    noteInput.focused = false;
    cashInput.focused = false;
    modalError.clear();
    awaitingReply = false;
    loadedStockText.clear();
}

void FnbForms::bukaEditorMenu(int64_t id) {
    openForm(id <= 0 ? FnbEditorAdd : FnbEditorEdit, id, 6);
    // An armed delete must not pass from one item to the next, where a single press would then
    // delete.
    editDeleteTimer = 0;
    clearPhoto();
    const FnbItem* found = item();
    if (!found) return;
    setText(editorInputs[0], found->nama_barang);
    setText(editorInputs[1], found->kategori);
    setText(editorInputs[2], numberFieldText(NumberKind::Rupiah, found->harga_beli));
    setText(editorInputs[3], numberFieldText(NumberKind::Rupiah, found->harga_jual));
    setText(editorInputs[4], numberFieldText(NumberKind::SignedCount, found->stok));
    setText(editorInputs[5], numberFieldText(NumberKind::Quantity, found->stok_minimum));
    // Kept as the formatted text rather than the number, because simpanMenu compares texts. It is
    // taken after the field is filled, so an untouched field compares equal.
    loadedStockText = editorInputs[4].text;
    photoUrl = found->foto_url;
    // The address is used as the service gave it, without the session's authorisation.
    if (!photoUrl.empty())
        photoRequest = startHttpRequest("GET", toUtf8(photoUrl), {}, std::string(), false, std::string());
}

void FnbForms::bukaStokMasuk(int64_t id) {
    openForm(FnbEditorStockIn, id, 1);
    setText(noteInput, std::wstring());
}

void FnbForms::bukaJual(int64_t id) {
    openForm(FnbEditorSale, id, 1);
    setText(editorInputs[0], L"1");
    const FnbItem* found = item();
    // The cash starts at the price of the one portion preset above. It does not follow the
    // quantity: at a price of 15000, typing 2 portions makes the total 30000 and kembalian -15000
    // until the cash is changed.
    setText(cashInput, numberFieldText(NumberKind::Rupiah, found ? found->harga_jual : 0));
    paymentMethod = 0;
}

void FnbForms::bukaOpname(int64_t id) {
    openForm(FnbEditorStockCount, id, 1);
    const FnbItem* found = item();
    // A stock below zero is no count anybody made: the field starts empty then.
    setText(editorInputs[0], found && found->stok >= 0 ? numberFieldText(NumberKind::Quantity, found->stok)
                                                       : std::wstring());
    setText(noteInput, std::wstring());
}

// Closing does not recall a write already sent; FnbData holds that request and still takes its
// reply. The inputs keep their text until the next form replaces them.
void FnbForms::tutupEditor() {
    editorMode = FnbEditorClosed;
    editorItemId = 0;
    modalError.clear();
    awaitingReply = false;
    loadedStockText.clear();
    clearPhoto();
}

// ---- Photo ------------------------------------------------------------------------------

void FnbForms::clearPhoto() {
    photoUrl.clear();
    photoBase64.clear();
    photoBytes.clear();
    removePhoto = false;
    // Letting go of the handle keeps a download begun for one item from filling photoBytes while
    // another item's form is open.
    photoRequest.reset();
}

void FnbForms::pilihFoto(App&) {
    // The shell hands pages no native window id yet, so the dialog is not parented.
    std::string base64;
    std::wstring error;
    // A picked photo cancels a pending removal. When the dialog returns false without an error
    // text, the earlier photo state stays as it was.
    if (pickImageBase64(0, L"Pilih Foto Produk F&B", base64, error)) {
        photoBase64 = std::move(base64);
        removePhoto = false;
        photoBytes.clear();
        modalError.clear();
    } else if (!error.empty()) {
        modalError = error;
    }
}

void FnbForms::hapusFoto() {
    photoBase64.clear();
    photoBytes.clear();
    photoUrl.clear();
    // Without this a download finishing later would bring the removed picture back into the form.
    photoRequest.reset();
    removePhoto = true;
}

void FnbForms::takePhotoDownload() {
    if (!photoRequest || !photoRequest->done.load()) return;
    const HttpResult result = photoRequest->result();
    // Released whatever the status, so a failed download is not tried again and the form just has
    // no stored picture to show. The result is copied out beforehand.
    photoRequest.reset();
    if (result.status == 200 && !result.body.empty()) photoBytes.assign(result.body.begin(), result.body.end());
}

// ---- Submitting -------------------------------------------------------------------------

void FnbForms::kirimForm(App& app) {
    switch (editorMode) {
    case FnbEditorAdd:
    case FnbEditorEdit:
        simpanMenu(app);
        break;
    case FnbEditorStockIn:
        stokMasuk(app);
        break;
    case FnbEditorSale:
        jualLangsung(app);
        break;
    case FnbEditorStockCount:
        stokOpname(app);
        break;
    default:
        break;
    }
}

void FnbForms::finishLocally(App& app, const std::wstring& toast) {
    // The totals are recomputed from the items, so this has to run after the caller's change. An
    // empty toast means the item was no longer found; the form closes silently then.
    data_.hitungStatistik();
    if (!toast.empty()) app.toast(toast, false);
    tutupEditor();
}

void FnbForms::simpanMenu(App& app) {
    if (editorMode != FnbEditorAdd && editorMode != FnbEditorEdit) return;
    // A name of blanks only would list an item nobody can see.
    if (editorInputs.size() < 6 || isBlank(editorInputs[0].text)) {
        modalError = L"Nama barang wajib diisi.";
        return;
    }
    const std::wstring& name = editorInputs[0].text;
    const std::wstring& category = editorInputs[1].text;
    const bool editing = editorMode == FnbEditorEdit;
    int64_t buy = 0, sell = 0, stockRead = 0, minimumRead = 0;
    // Prices are always typed; an edit also keeps its stock fields filled (an emptied one is
    // a slip, not a zero), while a new item may leave them empty for 0.
    if (!readField(NumberKind::Rupiah, editorInputs[2], kFnbItemFieldLabels[2], true, buy) ||
        !readField(NumberKind::Rupiah, editorInputs[3], kFnbItemFieldLabels[3], true, sell) ||
        !readField(editing ? NumberKind::SignedCount : NumberKind::Quantity, editorInputs[4], kFnbItemFieldLabels[4],
                   editing, stockRead) ||
        !readField(NumberKind::Quantity, editorInputs[5], kFnbItemFieldLabels[5], editing, minimumRead))
        return;
    const int32_t stock = clampToStock(stockRead);
    const int32_t minimum = clampToStock(minimumRead);
    // A sale or QR order booked since the form opened changed the stock: an edit of the name
    // or price must not put the old count back. The stock goes only when the person changed it.
    const bool sendStock = !editing || editorInputs[4].text != loadedStockText;

    if (fnbDemoMode(app)) {
        auto fill = [&](FnbItem& target) {
            target.nama_barang = name;
            target.kategori = category.empty() ? L"Makanan" : category;
            target.harga_beli = buy;
            target.harga_jual = sell;
            if (sendStock) target.stok = stock;
            target.stok_minimum = minimum;
        };
        if (editorItemId > 0) {
            if (FnbItem* existing = data_.findItem(editorItemId)) fill(*existing);
            finishLocally(app, L"Menu F&B diperbarui.");
        } else {
            FnbItem added;
            added.id = data_.nextItemId();
            fill(added);
            data_.items.push_back(added);
            finishLocally(app, L"Menu F&B baru ditambahkan.");
        }
        return;
    }
    // kirimAksi would refuse as well; leaving here spares building the body, which may carry a
    // whole photo. The form stays open as typed and can be submitted again.
    if (data_.writeInFlight()) return;
    JsonValue body = JsonValue::makeObject();
    if (editorItemId > 0) body.set("id", JsonValue(editorItemId));
    body.set("nama_barang", JsonValue(name));
    body.set("kategori", JsonValue(category));
    body.set("harga_beli", JsonValue(buy));
    body.set("harga_jual", JsonValue(sell));
    if (sendStock) body.set("stok", JsonValue(stock));
    body.set("stok_minimum", JsonValue(minimum));
    // A newly picked photo wins over a removal. With neither key in the body, the request says
    // nothing about the photo.
    if (!photoBase64.empty())
        body.set("photo_base64", JsonValue(photoBase64));
    else if (removePhoto)
        body.set("remove_photo", JsonValue(true));
    send(app, "save", body);
}

void FnbForms::stokMasuk(App& app) {
    if (editorMode != FnbEditorStockIn || editorInputs.empty()) return;
    int64_t quantity = 0;
    if (!readField(NumberKind::Quantity, editorInputs[0], kFnbStockInLabel, true, quantity)) return;
    if (quantity <= 0) {
        modalError = L"Jumlah stok masuk harus lebih dari 0.";
        return;
    }
    const int32_t added = clampToStock(quantity);
    if (fnbDemoMode(app)) {
        std::wstring toast;
        if (FnbItem* target = data_.findItem(editorItemId)) {
            // Added in 64 bits before clamping: 2147483000 + 1000 would overflow a 32-bit sum.
            target->stok = clampToStock(int64_t(target->stok) + added);
            toast = L"Stok " + target->nama_barang + L" bertambah +" + digits(added) + L".";
        }
        finishLocally(app, toast);
        return;
    }
    if (data_.writeInFlight()) return;
    JsonValue body = JsonValue::makeObject();
    body.set("id", JsonValue(editorItemId));
    body.set("qty", JsonValue(added));
    body.set("keterangan", JsonValue(noteInput.text));
    send(app, "stok_masuk", body);
}

void FnbForms::jualLangsung(App& app) {
    if (editorMode != FnbEditorSale || editorInputs.empty()) return;
    int64_t quantity = 0;
    if (!readField(NumberKind::Quantity, editorInputs[0], kFnbSaleQtyLabel, true, quantity)) return;
    if (quantity < 1) {
        modalError = L"Jumlah porsi harus lebih dari 0.";
        return;
    }
    // Nothing is sold that is not on the shelf; the service refuses it too, this says it first.
    if (const FnbItem* target = item()) {
        if (target->stok <= 0) {
            modalError = target->nama_barang + L" habis: stok 0.";
            return;
        }
        if (quantity > target->stok) {
            modalError = L"Stok " + target->nama_barang + L" tinggal " + formatInt(target->stok) + L".";
            return;
        }
    }
    const int32_t portions = clampToStock(quantity);
    const std::wstring method = fnbPaymentLabel(paymentMethod);
    if (fnbDemoMode(app)) {
        std::wstring toast;
        if (FnbItem* target = data_.findItem(editorItemId)) {
            // Sold out stays at 0; a stock already below 0 is not raised by a sale.
            const int64_t left = std::max<int64_t>(int64_t(target->stok) - portions, 0);
            target->stok = clampToStock(std::min<int64_t>(target->stok, left));
            const int64_t total = saturatingMul(portions, target->harga_jual);
            QrOrder order;
            order.id = data_.nextOrderId();
            order.unit = L"Kasir POS";
            order.nama_pemesan = method;
            order.items = digits(portions) + L"x " + target->nama_barang;
            order.time = L"Baru masuk \u2022 Baru saja";
            order.total_harga = total;
            order.stage = QrOrderNew;
            // Inserted at the front because qrOrders runs newest first.
            data_.qrOrders.insert(data_.qrOrders.begin(), order);
            toast = L"Terjual " + digits(portions) + L"x " + target->nama_barang + L" (" + formatRupiah(total) +
                    L" \u2022 Masuk Antrean Dapur).";
        }
        finishLocally(app, toast);
        return;
    }
    if (data_.writeInFlight()) return;
    JsonValue body = JsonValue::makeObject();
    body.set("id", JsonValue(editorItemId));
    body.set("qty", JsonValue(portions));
    body.set("bayar_sekarang", JsonValue(true));
    body.set("payment_method", JsonValue(method));
    send(app, "jual", body);
}

void FnbForms::stokOpname(App& app) {
    if (editorMode != FnbEditorStockCount || editorInputs.empty()) return;
    // An empty count is a slip of the hand, not a count of zero: it would wipe the stock.
    int64_t countedRead = 0;
    if (!readField(NumberKind::Quantity, editorInputs[0], kFnbStockCountLabel, true, countedRead)) return;
    const int32_t counted = clampToStock(countedRead);
    if (fnbDemoMode(app)) {
        std::wstring toast;
        if (FnbItem* target = data_.findItem(editorItemId)) {
            // A count replaces the stock, unlike stock in, which adds to it. A typed 0 is accepted
            // and empties the shelf.
            target->stok = counted;
            toast = L"Stok opname " + target->nama_barang + L" disesuaikan menjadi " + digits(counted) + L".";
        }
        finishLocally(app, toast);
        return;
    }
    if (data_.writeInFlight()) return;
    JsonValue body = JsonValue::makeObject();
    body.set("id", JsonValue(editorItemId));
    body.set("stok_fisik", JsonValue(counted));
    body.set("keterangan", JsonValue(noteInput.text.empty() ? std::wstring(L"Stok opname") : noteInput.text));
    send(app, "stok_opname", body);
}

void FnbForms::hapusMenu(App& app) {
    if (editorMode != FnbEditorEdit || editorItemId <= 0) return;
    // The first press just starts the timer. A press after it has run out arms again instead of
    // deleting.
    if (editDeleteTimer <= 0) {
        editDeleteTimer = kFnbDeleteArmSeconds;
        return;
    }
    if (fnbDemoMode(app)) {
        data_.removeItem(editorItemId);
        finishLocally(app, L"Menu F&B dihapus.");
        return;
    }
    if (data_.writeInFlight()) return;
    JsonValue body = JsonValue::makeObject();
    body.set("id", JsonValue(editorItemId));
    // Sent without send(), so awaitingReply stays false and the form closes at once. A refusal is
    // therefore not shown in modalError; the outcome reaches the operator through FnbData's reply
    // handling.
    data_.kirimAksi(app, "delete", body);
    tutupEditor();
}

void FnbForms::stepTimers(float dt) {
    // The last step may take the timer slightly below zero, which is why hapusMenu treats 0 and
    // less as not armed.
    if (editDeleteTimer > 0) editDeleteTimer -= dt;
}

// ---- Sale helpers -----------------------------------------------------------------------

int64_t FnbForms::typedQuantity() const {
    if (editorInputs.empty()) return 0;
    const NumberReading n = readNumber(NumberKind::Quantity, editorInputs[0].text, kFnbSaleQtyLabel);
    return n.ok ? n.value : 0;
}

int64_t FnbForms::totalJual() const {
    const FnbItem* found = item();
    // An empty or unreadable quantity shows the price of one portion. At 15000, typing 3 gives
    // 45000 and an empty field gives 15000.
    return saturatingMul(found ? found->harga_jual : 0, std::max<int64_t>(1, typedQuantity()));
}

int64_t FnbForms::kembalian() const {
    const NumberReading cash = readNumber(NumberKind::Rupiah, cashInput.text, kFnbCashLabel);
    // With a total of 45000, cash of 50000 gives 5000 back, while an unreadable cash text gives
    // -45000.
    return saturatingSub(cash.ok ? cash.value : 0, totalJual());
}

void FnbForms::pilihUangCepat(int chip) {
    if (editorMode != FnbEditorSale || chip < 0 || chip >= kFnbCashChipCount) return;
    // Chip 0 is computed from the quantity typed at this moment; its table entry of 0 is just a
    // placeholder. Chip 2 fills in 50000.
    setText(cashInput, numberFieldText(NumberKind::Rupiah, chip == 0 ? totalJual() : kFnbCashChipAmounts[chip]));
    // In the sale form 1 stands for the cash input, though editorInputs has one element. The index
    // and both focused flags change together, so that typing goes to a single field.
    editorFocus = 1;
    cashInput.focused = true;
    if (!editorInputs.empty()) editorInputs[0].focused = false;
}

void FnbForms::pilihMetodeBayar(int index) {
    // An index outside the table leaves the earlier choice standing.
    if (index >= 0 && index < kFnbPaymentMethodCount) paymentMethod = index;
}
