#include "screens/fnb/fnb_forms.h"

#include <algorithm>
#include <charconv>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/printing.h"

const wchar_t* const fnbPaymentMethods[kFnbPaymentMethodCount] = {L"Cash", L"QRIS", L"Transfer", L"E-Wallet"};

const wchar_t* fnbPaymentLabel(int index) {
    return (index >= 0 && index < kFnbPaymentMethodCount) ? fnbPaymentMethods[index] : fnbPaymentMethods[0];
}

namespace {

bool isSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// A leading integer the way the standard string-to-integer conversion reads it, except that
// too many digits hold at the end of the range. `found` tells whether any digit was read.
int64_t leadingInteger(const std::wstring& text, bool& found) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    found = false;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        found = true;
        const int digit = int(text[i] - L'0');
        value = saturatingAdd(saturatingMul(value, 10), negative ? -digit : digit);
    }
    return value;
}

std::wstring digits(int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::wstring(buf, r.ptr);
}

void setText(TextInput& input, std::wstring text) {
    input.text = std::move(text);
    input.caret = input.text.size();
}

bool isBlank(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), isSpace);
}

// Stock counts are 32-bit in the catalogue; a typed count beyond that holds at its end.
int32_t stockFrom(const TextInput& input) { return clampToStock(textInputInt64(input)); }

} // namespace

int64_t typedInt64(const std::wstring& text) {
    int64_t value = 0;
    if (parseRupiahInput(text, value, true)) return value;
    bool found = false;
    return leadingInteger(text, found);
}

int64_t textInputInt64(const TextInput& input) { return typedInt64(input.text); }

bool textInputHasNumber(const TextInput& input) {
    int64_t value = 0;
    if (parseRupiahInput(input.text, value, true)) return true;
    bool found = false;
    leadingInteger(input.text, found);
    return found;
}

// ---- Opening and closing ----------------------------------------------------------------

void FnbForms::openForm(int mode, int64_t id, size_t inputCount) {
    editorMode = mode;
    editorItemId = id;
    editorInputs.assign(inputCount, TextInput());
    editorInputs[0].focused = true;
    editorFocus = 0;
    noteInput.focused = false;
    cashInput.focused = false;
    modalError.clear();
}

void FnbForms::bukaEditorMenu(int64_t id) {
    openForm(id <= 0 ? FnbEditorAdd : FnbEditorEdit, id, 6);
    editDeleteTimer = 0;
    clearPhoto();
    const FnbItem* found = item();
    if (!found) return;
    setText(editorInputs[0], found->nama_barang);
    setText(editorInputs[1], found->kategori);
    setText(editorInputs[2], digits(found->harga_beli));
    setText(editorInputs[3], digits(found->harga_jual));
    setText(editorInputs[4], digits(found->stok));
    setText(editorInputs[5], digits(found->stok_minimum));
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
    setText(cashInput, digits(found ? found->harga_jual : 0));
    paymentMethod = 0;
}

void FnbForms::bukaOpname(int64_t id) {
    openForm(FnbEditorStockCount, id, 1);
    const FnbItem* found = item();
    setText(editorInputs[0], found ? digits(found->stok) : std::wstring());
    setText(noteInput, std::wstring());
}

void FnbForms::tutupEditor() {
    editorMode = FnbEditorClosed;
    editorItemId = 0;
    modalError.clear();
    clearPhoto();
}

// ---- Photo ------------------------------------------------------------------------------

void FnbForms::clearPhoto() {
    photoUrl.clear();
    photoBase64.clear();
    photoBytes.clear();
    removePhoto = false;
    photoRequest.reset();
}

void FnbForms::pilihFoto(App&) {
    // The shell hands pages no native window id yet, so the dialog is not parented.
    std::string base64;
    std::wstring error;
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
    photoRequest.reset();
    removePhoto = true;
}

void FnbForms::takePhotoDownload() {
    if (!photoRequest || !photoRequest->done.load()) return;
    const HttpResult result = photoRequest->result();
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
    const int64_t buy = textInputInt64(editorInputs[2]);
    const int64_t sell = textInputInt64(editorInputs[3]);
    const int32_t stock = stockFrom(editorInputs[4]);
    const int32_t minimum = stockFrom(editorInputs[5]);

    if (fnbDemoMode(app)) {
        auto fill = [&](FnbItem& target) {
            target.nama_barang = name;
            target.kategori = category.empty() ? L"Makanan" : category;
            target.harga_beli = buy;
            target.harga_jual = sell;
            target.stok = stock;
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
    if (data_.writeInFlight()) return;
    JsonValue body = JsonValue::makeObject();
    if (editorItemId > 0) body.set("id", JsonValue(editorItemId));
    body.set("nama_barang", JsonValue(name));
    body.set("kategori", JsonValue(category));
    body.set("harga_beli", JsonValue(buy));
    body.set("harga_jual", JsonValue(sell));
    body.set("stok", JsonValue(stock));
    body.set("stok_minimum", JsonValue(minimum));
    if (!photoBase64.empty())
        body.set("photo_base64", JsonValue(photoBase64));
    else if (removePhoto)
        body.set("remove_photo", JsonValue(true));
    data_.kirimAksi(app, "save", body);
    tutupEditor();
}

void FnbForms::stokMasuk(App& app) {
    if (editorMode != FnbEditorStockIn || editorInputs.empty()) return;
    const int64_t quantity = textInputInt64(editorInputs[0]);
    if (quantity <= 0) {
        modalError = L"Jumlah stok masuk harus lebih dari 0.";
        return;
    }
    const int32_t added = clampToStock(quantity);
    if (fnbDemoMode(app)) {
        std::wstring toast;
        if (FnbItem* target = data_.findItem(editorItemId)) {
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
    data_.kirimAksi(app, "stok_masuk", body);
    tutupEditor();
}

void FnbForms::jualLangsung(App& app) {
    if (editorMode != FnbEditorSale || editorInputs.empty()) return;
    const int64_t quantity = textInputInt64(editorInputs[0]);
    if (quantity < 1) {
        modalError = L"Jumlah porsi harus lebih dari 0.";
        return;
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
    data_.kirimAksi(app, "jual", body);
    tutupEditor();
}

void FnbForms::stokOpname(App& app) {
    if (editorMode != FnbEditorStockCount || editorInputs.empty()) return;
    // An empty count is a slip of the hand, not a count of zero: it would wipe the stock.
    if (!textInputHasNumber(editorInputs[0])) {
        modalError = L"Jumlah stok fisik wajib diisi dengan angka.";
        return;
    }
    const int32_t counted = std::max<int32_t>(stockFrom(editorInputs[0]), 0);
    if (fnbDemoMode(app)) {
        std::wstring toast;
        if (FnbItem* target = data_.findItem(editorItemId)) {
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
    data_.kirimAksi(app, "stok_opname", body);
    tutupEditor();
}

void FnbForms::hapusMenu(App& app) {
    if (editorMode != FnbEditorEdit || editorItemId <= 0) return;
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
    data_.kirimAksi(app, "delete", body);
    tutupEditor();
}

void FnbForms::stepTimers(float dt) {
    if (editDeleteTimer > 0) editDeleteTimer -= dt;
}

// ---- Sale helpers -----------------------------------------------------------------------

int64_t FnbForms::totalJual() const {
    const FnbItem* found = item();
    const int64_t quantity = editorInputs.empty() ? 0 : textInputInt64(editorInputs[0]);
    return saturatingMul(found ? found->harga_jual : 0, std::max<int64_t>(1, quantity));
}

int64_t FnbForms::kembalian() const { return saturatingSub(textInputInt64(cashInput), totalJual()); }

void FnbForms::pilihUangCepat(int chip) {
    if (editorMode != FnbEditorSale || chip < 0 || chip >= kFnbCashChipCount) return;
    setText(cashInput, digits(chip == 0 ? totalJual() : kFnbCashChipAmounts[chip]));
    editorFocus = 1;
    cashInput.focused = true;
    if (!editorInputs.empty()) editorInputs[0].focused = false;
}

void FnbForms::pilihMetodeBayar(int index) {
    if (index >= 0 && index < kFnbPaymentMethodCount) paymentMethod = index;
}
