// ListScreen: the generic module page (screen id 10). It lists, filters, adds, edits and
// deletes the records of one catalogue module purely from its ModuleDef, and runs the row
// actions of members, QR orders, bookings and operators. A new page object is made at each
// visit, so demo changes live as long as the visit.
//
// Index (and where each part lives)
//   ListRow, pickers, state ...................... this header
//   onEnter, muatData, update, row parsing,
//   demo rows, sorts .............................. list_screen.cpp
//   bukaForm, tutupForm, simpanForm, hapusData,
//   picker choices, two-click delete ............... list_screen_form.cpp
//   ubahStatus, dialogs, top-up, correction,
//   payment ......................................... list_screen_actions.cpp
//   draw and input ................................. list_screen_draw.cpp
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "screens/admin/module_catalog.h"
#include "screens/admin/tuya_devices.h"
#include "ui/date_range_filter.h"
#include "ui/text_input.h"

class App;

struct ListRow {
    int64_t id = 0;
    std::wstring title;
    std::wstring subtitle;
    std::wstring status;
    std::wstring extras[3];
    int64_t amount = 0;
    bool hasAmount = false;
    std::wstring photos[3];
    std::vector<std::wstring> values;  // one per form field, prefills the edit form
};

struct TvOption {
    int64_t id = 0;
    std::wstring name;
    std::wstring status;
    int64_t tarifPerMenit = 0;
};
struct UnitOption {
    int64_t id = 0;
    std::wstring label;
    std::wstring status;
    int64_t hargaPerHari = 0;
    int64_t hargaPerJam = 0;
};
struct PaketOption {
    int64_t id = 0;
    std::wstring nama;
    int64_t harga = 0;
    int durasiMenit = 0;
};

enum ModuleKind : int {
    ModuleGeneric = 0,
    ModuleMember = 1,
    ModuleQrOrder = 2,
    ModuleBooking = 3,
    ModuleOperator = 4,
    ModuleUnitSewa = 5,
};

// Row action codes of the pills.
enum RowAction : int {
    RowMakeMember = 4,
    RowTopUp = 5,
    RowProses = 6,
    RowTolak = 7,
    RowBookingStatus = 8,
    RowSelesai = 9,
    RowKoreksi = 10,
    RowBayar = 11,
    RowOperatorActive = 12,
};

enum ModalKind : int {
    ModalNone = 0,
    ModalTopUp = 1,
    ModalBookingStatus = 2,
    ModalKoreksi = 3,
    ModalPembayaran = 4,
};

extern const char* const bookingStatusKeys[6];

// Appends one demo row: `values` = [title, subtitle, amount digits, status, extra1, extra2].
void tambahBarisDemo(std::vector<ListRow>& rows, int64_t id, const std::wstring& title, const std::wstring& subtitle,
                     const std::wstring& status, int64_t amount, const std::wstring& extra1,
                     const std::wstring& extra2, const std::wstring& extra3);
// Ordinal (code-unit) ascending by title; descending by amount. Not stable.
void sortRowsByTitle(std::vector<int>& indices, const std::vector<ListRow>& rows);
void sortRowsByAmount(std::vector<int>& indices, const std::vector<ListRow>& rows);
// One record of a module's reply.
ListRow parseListRow(const ModuleDef& m, const JsonValue& item);
// The module kind of a title.
int moduleKindOf(const std::wstring& title);
// A whole number typed into a form: blanks, an optional sign, then digits up to the first
// other character ("12abc" 12, "15.000" 15). False when no digit comes first or it does not
// fit 64 bits.
bool readLeadingInt(const std::wstring& text, int64_t& out);
// A rupiah amount field of the forms and dialogs: read like the program shows amounts
// ("15.000" is fifteen thousand). Empty gives 0.
bool isAmountField(const char* key);

class ListScreen : public Screen {
public:
    explicit ListScreen(int moduleIndex);
    ~ListScreen() override = default;

    const ModuleDef& modul() const { return moduleAt(moduleIndex); }

    // ---- lifecycle and loading (list_screen.cpp) -----------------------------------------
    void onEnter(App& app) override;
    void muatData(App& app);
    void update(App& app, float dt) override;
    bool isDemo(const App& app) const;
    // May the signed-in operator change this module's records and run its row actions?
    bool canEdit(App& app) const;

    // ---- form (list_screen_form.cpp) -----------------------------------------------------
    void bukaForm(App& app, int64_t id);
    void tutupForm();
    void simpanForm(App& app);
    void hapusData(App& app, int64_t id);
    // The form's "Hapus": the first press arms for 4 s, a second within that deletes.
    void tekanHapusForm(App& app);
    // The row's delete button: armed for 4 s like the form's, so one click never deletes.
    void tekanHapusBaris(App& app, int64_t id);
    void pilihKategori(int index);
    void pilihTipeVoucher(int chip);  // 1..4
    void pilihSaldoAwal(int chip);    // 0 = no balance, k = paketOptions[k - 1]
    void pilihUnitBooking(int index);
    bool bookingTakeHome() const;

    // ---- row actions (list_screen_actions.cpp) -------------------------------------------
    void ubahStatus(App& app, int action, int64_t rowId);
    void bukaTopUp(App& app, int64_t rowId);
    void bukaStatusBooking(int64_t rowId);
    void bukaKoreksi(int64_t rowId);
    void bukaPembayaran(int64_t rowId);
    void pilihPaketTopUp(int index);
    void ubahStatusBooking(App& app, int64_t rowId, const char* statusKey);
    void topUpSaldo(App& app, int64_t rowId);
    void koreksiSaldo(App& app, int64_t rowId);
    void catatPembayaran(App& app, int64_t rowId);
    // The pills a row offers, right to left, and whether the operator may use them.
    std::vector<int> rowActions(App& app, const ListRow& row) const;

    // ---- drawing and input (list_screen_draw.cpp) ----------------------------------------
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t c) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override;
    void onMouseUp(App& app, Vec2 p) override;

    // ---- state -----------------------------------------------------------------------------
    int moduleIndex = 0;
    int moduleKind = ModuleGeneric;

    std::vector<ListRow> rows;
    bool loading = false;
    std::wstring errorText;
    std::shared_ptr<HttpRequest> listRequest;
    std::shared_ptr<HttpRequest> actionRequest;

    TextInput search;
    std::vector<std::wstring> chips;
    int chipIndex = 0;
    int sortMode = 0;
    std::vector<int> visibleRows;
    DateRangeFilter dateRange;
    bool dateRangeOn = false;

    bool formOpen = false;
    int formMode = 0;
    int64_t formId = 0;
    std::vector<TextInput> formInputs;
    int formFocus = 0;
    std::vector<Rect> formInputRects;
    float deleteArmTimer = 0;
    std::wstring modalError;

    std::vector<std::pair<int64_t, std::wstring>> kategoriOptions;
    std::shared_ptr<HttpRequest> kategoriRequest;
    bool showKategoriPicker = false;
    std::vector<TvOption> tvOptions;
    std::shared_ptr<HttpRequest> tvRequest;
    std::vector<UnitOption> unitOptions;
    std::shared_ptr<HttpRequest> unitRequest;
    int64_t bookingTvId = 0;
    int64_t bookingUnitId = 0;
    std::vector<PaketOption> paketOptions;
    std::shared_ptr<HttpRequest> paketRequest;
    int64_t memberPaketId = 0;
    int64_t memberNominal = 0;
    std::wstring memberKeterangan;

    int modal = ModalNone;
    std::vector<TextInput> modalInputs;
    int modalFocus = 0;

    // The row delete button's arming: which row and for how long.
    int64_t rowDeleteArmedId = 0;
    float rowDeleteArmTimer = 0;

    float scroll = 0;
    float scrollTarget = 0;
    float animClock = 0;

    // Hit areas of the last drawn frame (list_screen_draw.cpp).
    struct RowHit {
        int64_t id = 0;
        Rect edit, remove;
        std::vector<std::pair<int, Rect>> pills;
    };
    std::vector<RowHit> rowHits;
    Rect addButton, refreshButton, formSave, formCancel, formDelete;
    std::vector<std::pair<int, Rect>> formChips;  // (choice code, area)
    std::vector<Rect> modalInputRects;
    std::vector<std::pair<int, Rect>> modalChoices;
    Rect modalSave, modalCancel;
    ButtonAnim addAnim, refreshAnim, saveAnim, cancelAnim, deleteAnim, modalSaveAnim, modalCancelAnim;
    std::vector<ButtonAnim> chipAnims;
    float contentHeight = 0;
    std::vector<Rect> formRevealRects;  // the eye of each masked form field

    // The Tuya module's dialogs, scan, import and plug switch (tuya_devices.h).
    TuyaDevices tuya;

private:
    void takeListReply(App& app, const HttpResult& result, bool& stop);
    void takePickerReplies();
    void takeActionReply(App& app, const HttpResult& result);
    bool writePending() const { return static_cast<bool>(actionRequest); }
    void fillDemoRows();
};
