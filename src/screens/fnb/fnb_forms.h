// FnbForms: the five forms the F&B page opens over its catalogue — add an item, edit one
// (with its product photo and deletion), stock in, a sale paid at once at the counter, and a
// stock count — with their inputs, validation, the bodies they POST to fnb.php and, in demo
// mode, the local change and its toast instead.
//
// Index
//   FnbEditorMode, fnbPaymentMethods, field labels ..... shared with the drawing and input
//   Opening and closing ........ buka*, tutupEditor
//   Photo ...................... pilihFoto, hapusFoto, takePhotoDownload
//   Submitting ................. simpanMenu, stokMasuk, jualLangsung, stokOpname, hapusMenu
//   Sale helpers ............... totalJual, kembalian, pilihUangCepat, pilihMetodeBayar
//
// Every number field is read by the foundation's reader of its kind; a refused one keeps the
// form open with what was typed and says why in modalError. Online, a submit starts the write
// and the form waits for its answer (awaitingReply): the reply is taken by FnbData (toast,
// reload, sign-out on 401); a success closes the form, a refusal comes back into modalError
// with the form still holding what was typed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/number_input.h"
#include "screens/fnb/fnb_data.h"
#include "ui/text_input.h"

class App;

enum FnbEditorMode : int {
    FnbEditorClosed = 0,
    FnbEditorAdd = 1,
    FnbEditorEdit = 2,
    FnbEditorStockIn = 3,
    FnbEditorSale = 4,
    FnbEditorStockCount = 5,
};

// The sale form's payment chips by index; the chosen label is what the sale sends.
inline constexpr int kFnbPaymentMethodCount = 4;
extern const wchar_t* const fnbPaymentMethods[kFnbPaymentMethodCount];
// The label of a chip index; an index outside the table counts as the first ("Cash").
const wchar_t* fnbPaymentLabel(int index);

// The sale form's quick cash chips: index 0 is the exact amount, then fixed notes.
inline constexpr int kFnbCashChipCount = 4;
inline constexpr int64_t kFnbCashChipAmounts[kFnbCashChipCount] = {0, 20000, 50000, 100000};

// The labels of the add/edit form's six fields, as drawn and as named in a refusal.
extern const wchar_t* const kFnbItemFieldLabels[6];
// The labels of the other forms' number fields.
inline constexpr const wchar_t* kFnbStockInLabel = L"Jumlah masuk";
inline constexpr const wchar_t* kFnbStockCountLabel = L"Jumlah stok fisik sebenarnya";
inline constexpr const wchar_t* kFnbSaleQtyLabel = L"Jumlah porsi (qty)";
inline constexpr const wchar_t* kFnbCashLabel = L"Uang Tunai Diterima (Rp)";

class FnbForms {
public:
    explicit FnbForms(FnbData& data) : data_(data) {}
    FnbForms(const FnbForms&) = delete;
    FnbForms& operator=(const FnbForms&) = delete;

    bool isOpen() const { return editorMode != FnbEditorClosed; }

    // ---- Opening and closing (each clears modalError and focuses the first input) ----
    // The add form for id <= 0, else the edit form, filled from the item when it is known
    // (its stored photo starts downloading).
    void bukaEditorMenu(int64_t id);
    void bukaStokMasuk(int64_t id);
    void bukaJual(int64_t id);
    void bukaOpname(int64_t id);
    void tutupEditor();

    // ---- Photo of the add and edit forms -----------------------------------------------
    // The open dialog for a product picture; a failure's message goes into modalError.
    void pilihFoto(App& app);
    // Marks the stored photo for removal and forgets any picked one.
    void hapusFoto();
    // Takes the stored photo's download once it is done: only a 200 with bytes is kept.
    void takePhotoDownload();

    // ---- Submitting ----------------------------------------------------------------------
    // The open form's own submit ("Simpan" or Enter).
    void kirimForm(App& app);
    void simpanMenu(App& app);
    void stokMasuk(App& app);
    void jualLangsung(App& app);
    void stokOpname(App& app);
    // The edit form's delete: the first press arms for four seconds, a second one deletes.
    void hapusMenu(App& app);
    void stepTimers(float dt);

    // ---- Sale helpers ----------------------------------------------------------------
    // Price × max(1, quantity) of the item on sale (price 0 when it is not known).
    int64_t totalJual() const;
    // Cash received less the total; negative when the guest has not paid enough (a cash text
    // that is not an amount counts as nothing received).
    int64_t kembalian() const;
    // The quantity typed in the form's first field, or 0 when it is not one.
    int64_t typedQuantity() const;
    // Takes the answer to the form's write: a success closes the form, a refusal stays in it.
    void takeWriteAnswer(bool ok, const std::wstring& message);
    // A cash chip fills the cash input with its amount and moves the focus there.
    void pilihUangCepat(int chip);
    void pilihMetodeBayar(int index);

    // ---- State -----------------------------------------------------------------------
    int editorMode = FnbEditorClosed;
    int64_t editorItemId = 0;
    std::vector<TextInput> editorInputs;  // add/edit: name, category, buy, sell, stock, minimum
    int editorFocus = 0;                  // index into editorInputs, or 1 = note/cash input
    TextInput noteInput;                  // stock in and stock count
    TextInput cashInput;                  // sale: cash received (never sent)
    int paymentMethod = 0;
    std::wstring modalError;
    float editDeleteTimer = 0;
    bool awaitingReply = false;  // the form's write is out; the form closes on its success
    std::wstring loadedStockText;  // the edit form's stock as opened: sent only when changed

    std::wstring photoUrl;         // the item's stored photo
    std::string photoBase64;       // a newly picked photo, to be uploaded
    bool removePhoto = false;      // the stored photo is to be removed
    std::vector<uint8_t> photoBytes;  // the stored photo as downloaded
    std::shared_ptr<HttpRequest> photoRequest;

private:
    void openForm(int mode, int64_t id, size_t inputCount);
    void clearPhoto();
    // Demo mode's end of a submit: statistics, the toast (when there is one), form closed.
    void finishLocally(App& app, const std::wstring& toast);
    const FnbItem* item() const { return data_.findItem(editorItemId); }
    // Reads field `input` by `kind`; false with the message in modalError when refused.
    bool readField(NumberKind kind, const TextInput& input, const wchar_t* label, bool required, int64_t& out);
    // Sends the form's write and waits for its answer with the form open.
    void send(App& app, const char* action, const JsonValue& body);

    FnbData& data_;
};
