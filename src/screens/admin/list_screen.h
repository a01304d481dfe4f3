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
//   page drawing: cards, toolbar, chips, table ..... list_screen_draw.cpp
//   modal and form drawing ......................... list_screen_modals.cpp
//   input: pointer, keys, characters, wheel ........ list_screen_input.cpp
//   CSV export and the date range .................. list_screen_export.cpp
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
    // What the amount counts: rupiah for most modules; a voucher's value is a percent or
    // minutes by its kind.
    NumberKind amountKind = NumberKind::Rupiah;
    bool freePlay = false;  // a "bermain_gratis" voucher: no value of its own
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

// Row action codes of the table's pills and icon buttons.
enum RowAction : int {
    RowEdit = 1,
    RowDelete = 2,
    RowPlug = 3,
    RowMakeMember = 4,
    RowTopUp = 5,
    RowProses = 6,
    RowTolak = 7,
    RowBookingStatus = 8,
    RowSelesai = 9,
    RowKoreksi = 10,
    RowBayar = 11,
    RowOperatorActive = 12,
    RowLinkQr = 13,
    RowFoto = 14,
};

enum ModalKind : int {
    ModalNone = 0,
    ModalTopUp = 1,
    ModalBookingStatus = 2,
    ModalKoreksi = 3,
    ModalPembayaran = 4,
    ModalTuyaCloud = 5,  // drawn and handled by the Tuya module's extension
    ModalTuyaScan = 6,   // drawn and handled by the Tuya module's extension
    ModalFotoUnit = 7,
};

class ListScreen;

// A module with dialogs of its own (the Tuya devices module, endpoint "tuya.php") plugs
// them in here. The page draws the shared parts (cards, toolbar, table) and hands the
// extension its toolbar buttons, the plug switch of a row, and every frame and event while
// one of the extension's modals is open.
class ListScreenExtension {
public:
    virtual ~ListScreenExtension() = default;
    // True for the modal codes the extension draws and handles (ModalTuyaCloud, ModalTuyaScan).
    virtual bool ownsModal(int modal) const = 0;
    virtual void drawModal(ListScreen&, App&, Renderer&, float /*dt*/) {}
    // While an owned modal is open. Clicks never reach the page behind the modal.
    virtual void onMouseDown(ListScreen&, App&, Vec2) {}
    virtual void onMouseMove(ListScreen&, App&, Vec2) {}
    virtual void onMouseUp(ListScreen&, App&, Vec2) {}
    virtual void onKeyDown(ListScreen&, App&, int /*vk*/, bool /*ctrl*/, bool /*shift*/) {}
    virtual void onChar(ListScreen&, App&, wchar_t) {}
    virtual void onWheel(ListScreen&, App&, float /*delta*/) {}
    // Every frame, whether a modal is open or not.
    virtual void update(ListScreen&, App&, float /*dt*/) {}
    // The toolbar's "Scan Tuya" and "Tuya Cloud IoT", and a row's plug switch (turnOn =
    // the state asked for).
    virtual void onScan(ListScreen&, App&) {}
    virtual void onHeaderAction(ListScreen&, App&) {}
    virtual void onPlugSwitch(ListScreen&, App&, int64_t /*rowId*/, bool /*turnOn*/) {}
};
using ListScreenExtensionFactory = std::unique_ptr<ListScreenExtension> (*)();
// Every page of the module with this endpoint gets an extension made by `factory` (a later
// registration for the same endpoint replaces the earlier one; nullptr removes it). Start-up
// and tests only. Returns the factory it replaced, or nullptr.
ListScreenExtensionFactory registerListScreenExtension(const char* endpoint, ListScreenExtensionFactory factory);

// The small tinted button of the table, the photo dialog and the loyalty page.
void drawTintedPill(Renderer& r, const Rect& rect, const std::wstring& text, const Color& c, bool active);
// The non-empty photo URLs of a unit row (0..3).
int countUnitPhotos(const ListRow& row);
// The category chips of a page: "Semua", then up to five categories taken from the rows'
// subtitles (or status), in row order; see the definition for the label rule.
std::vector<std::wstring> buildCategoryChips(const std::vector<ListRow>& rows);
// Indices of the rows that pass the chip and the search text, sorted by `sortMode`.
std::vector<int> filterListRows(const std::vector<ListRow>& rows, const std::wstring& category,
                                const std::wstring& search, int sortMode);

// Figures over the rows with a positive amount.
struct ListStats {
    int count = 0;
    int64_t sum = 0;
    int64_t min = 0;
    int64_t max = 0;
    int64_t avg = 0;
    std::wstring maxTitle = L"-";
};
ListStats computeListStats(const std::vector<ListRow>& rows);

// One summary card above the table.
struct SummaryCard {
    std::wstring title;
    std::wstring value;
    std::wstring note;
    int icon = 0;
    Color colour;
};
std::vector<SummaryCard> summaryCardsFor(const ModuleDef& m, const std::vector<ListRow>& rows, const ListStats& s,
                                         int chipCount);

// The suggested file name of a module's CSV: "Rilo_" + title + ".csv", with blanks, "&", "/",
// "\" and the em dash turned into "_".
std::wstring csvFileNameFor(const std::wstring& moduleTitle);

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
// The amount column's text: "Rp 10.000", "20%", "30 menit" ("Gratis" for a free-play voucher).
std::wstring rowAmountText(const ListRow& row);
// The module kind of a title.
int moduleKindOf(const std::wstring& title);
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
    // Whether form field i has a text box to type in (false for the fields drawn as chips).
    bool formFieldTypable(int i) const;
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
    // The pills a row offers, right to left, that the operator may use.
    std::vector<int> rowPills(App& app, const ListRow& row) const;

    // ---- CSV export and date range (list_screen_export.cpp) ------------------------------
    void eksporCsv(App& app);
    // The CSV text of every loaded row, in load order (header line first).
    std::wstring teksCsv() const;
    void terapkanTanggal(App& app);

    // ---- drawing (list_screen_draw.cpp, list_screen_modals.cpp) ---------------------------
    void draw(App& app, Renderer& r, float dt) override;

    // ---- input (list_screen_input.cpp) ----------------------------------------------------
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onMouseUp(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t c) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override;
    bool modalOpen() const override { return formOpen || modal != ModalNone; }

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

    // The Tuya module's own dialogs and buttons; null for every other module.
    std::shared_ptr<ListScreenExtension> extension;

    // ---- view state: written by each frame, tested by the input handlers ---------------
    // A zero rectangle marks a control that is not shown this frame.
    struct RowActionHit {
        Rect rect;
        int action = 0;  // RowAction
        int64_t rowId = 0;
    };
    Rect refreshRect, csvRect, addRect, scanRect, headerActionRect;
    ButtonAnim refreshAnim, csvAnim, addAnim, scanAnim, headerActionAnim;
    Rect searchRect;
    bool searchActive = false;
    std::vector<Rect> chipRects;
    std::vector<ButtonAnim> chipAnims;  // grown to the chip count, never shrunk
    Rect sortRects[3];
    ButtonAnim sortAnims[3];
    std::vector<RowActionHit> rowActions;
    int hoverAction = -1;
    float contentHeight = 0;
    float tableTop = 0;  // where the table starts under the toolbar

    // Modals and the form.
    Rect saveRect, cancelRect, deleteRect, testRect;
    ButtonAnim saveAnim, modalSaveAnim, cancelAnim, deleteAnim, testAnim;
    std::vector<Rect> modalRects;
    int modalHover = -1;
    std::vector<Rect> paketChipRects, kategoriChipRects, voucherChipRects, unitChipRects;
    ButtonAnim pickerChipAnim;
    Rect photoRects[6];  // 0..2 upload/replace of slot i, 3..5 delete of slot i - 3

    // Set by the pointer handler for the hand cursor.
    bool wantsHand = false;
    std::vector<Rect> formRevealRects;  // the eye of each masked form field

    // The Tuya module's dialogs, scan, import and plug switch (tuya_devices.h); the module's
    // extension hands them the page's frames and events.
    TuyaDevices tuya;

private:
    void drawSummaryCard(Renderer& r, const Rect& c, int index, const SummaryCard& card);
    void drawToolbar(App& app, Renderer& r, const Rect& c, bool canAdd, bool isNotifications, bool isTuya,
                     float dt, float& tableTop);
    void drawTable(App& app, Renderer& r, const Rect& c, float top, bool canManage, bool canAdd, bool isTuya,
                   const ListStats& stats);
    void drawModalPanel(App& app, Renderer& r, float dt);
    void drawForm(App& app, Renderer& r, float dt);
    void clearModalView();
    bool onModalMouseDown(App& app, Vec2 p);
    bool onFormMouseDown(App& app, Vec2 p);
    bool onPageMouseDown(App& app, Vec2 p);
    void runRowAction(App& app, const RowActionHit& hit);

    void takeListReply(App& app, const HttpResult& result, bool& stop);
    void takePickerReplies();
    void takeActionReply(App& app, const HttpResult& result);
    bool writePending() const { return static_cast<bool>(actionRequest); }
    void fillDemoRows();
};
