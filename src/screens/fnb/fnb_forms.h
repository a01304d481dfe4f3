// FnbForms: the five forms the F&B page opens over its catalogue — add an item, edit one
// (with its product photo and deletion), stock in, a sale paid at once at the counter, and a
// stock count — with their inputs, validation, the bodies they POST to fnb.php and, in demo
// mode, the local change and its toast instead.
//
// Index
//   FnbEditorMode, fnbPaymentMethods, textInputInt64 ... shared with the drawing and input
//   Opening and closing ........ buka*, tutupEditor
//   Photo ...................... pilihFoto, hapusFoto, takePhotoDownload
//   Submitting ................. simpanMenu, stokMasuk, jualLangsung, stokOpname, hapusMenu
//   Sale helpers ............... totalJual, kembalian, pilihUangCepat, pilihMetodeBayar
//
// Online, a submit starts the write and closes the form at once; the reply is taken by
// FnbData (toast, reload, sign-out on 401) and a failure comes back into modalError.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/http_client.h"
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

// The number in a form input. Text written the way the program shows numbers ("15.000",
// "Rp 1.250.000") is read whole; any other text is read from its start (blanks skipped, an
// optional sign, digits up to the first other character, so "15.5" reads 15). Empty or not
// starting with a number: 0. Too many digits hold at the largest 64-bit value instead of
// wrapping.
int64_t textInputInt64(const TextInput& input);
// The same reading of a plain text.
int64_t typedInt64(const std::wstring& text);
// Whether the input holds a number at all by the same reading (an empty text does not).
bool textInputHasNumber(const TextInput& input);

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
    // Cash received less the total; negative when the guest has not paid enough.
    int64_t kembalian() const;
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

    FnbData& data_;
};
