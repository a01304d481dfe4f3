// StockScreen: the page "Stok & Supplier" — the shop's suppliers, its purchase orders for
// F&B items, the items at or under their minimum stock, and the count (opname) of single
// items. It is the module page of the catalogue entry "Stok & Supplier"; a new page object
// is made at every visit.
//
// Everything comes from stock.php: one overview GET and six POST actions, after each of
// which the overview is loaded again (the page never edits its lists itself). In demo mode
// only the overview is the built-in sample; the actions still go to the service with the
// demo token and their replies are handled as online. A 401 is reported like any other
// failure: this page never signs the operator out.
//
// Index (and where each part lives)
//   Lifecycle, loading, actions, dialog state ...... stock_screen.cpp
//   Drawing: header, tabs, the four lists, dialogs .. stock_screen_draw.cpp
//   Pointer, keys, characters, wheel ............... stock_screen_input.cpp
//
// Deleting a supplier or an order, and receiving an order, act on a second click on the
// same button within four seconds; the first only arms it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "screens/fnb/stock_data.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

enum StockTab : int {
    StockTabSupplier = 0,
    StockTabPurchaseOrder = 1,
    StockTabLowStock = 2,
    StockTabOpname = 3,
};

enum StockDialog : int {
    StockDialogNone = 0,
    StockDialogSupplier = 1,
    StockDialogPurchaseOrder = 2,
    StockDialogOpname = 3,
};

// The row buttons, also the index into StockScreen::rowHits.
enum StockRowAction : int {
    StockRowDeleteSupplier = 0,
    StockRowReceivePo = 1,
    StockRowDeletePo = 2,
    StockRowCount = 3,  // "Hitung Fisik"
};

struct StockRowHit {
    Rect rect;
    int64_t id = 0;
};

// How long a first click on a delete or receive button waits for the confirming second.
inline constexpr float kStockArmSeconds = 4.0f;
// The purchase-order dialog offers the first six suppliers and the first eight items.
inline constexpr size_t kPoSupplierChips = 6;
inline constexpr size_t kPoItemChips = 8;

class StockScreen : public Screen {
public:
    StockScreen() = default;

    // ---- Lifecycle (stock_screen.cpp) ----------------------------------------------------
    void onEnter(App& app) override;
    void update(App& app, float dt) override;

    // ---- Loading and actions -------------------------------------------------------------
    // Starts the overview load (nothing while one runs); demo mode fills the sample instead.
    void muatStok(App& app);
    void simpanSupplier(App& app);
    // The three row actions arm on the first call and act on a second call for the same
    // row within kStockArmSeconds. While an action waits for its answer they do nothing.
    void hapusSupplier(App& app, int64_t id);
    void buatPo(App& app);
    void terimaPo(App& app, int64_t id);
    void hapusPo(App& app, int64_t id);
    void simpanOpname(App& app);
    // The open dialog's confirm button (or Enter).
    void kirimDialog(App& app);
    bool actionInFlight() const { return actionRequest != nullptr; }
    // Whether the operator may change stock, suppliers and orders: the right the F&B page asks
    // for its "+ Stok" and "Opname" (an error toast says so when not).
    static bool mayChangeStock(App& app);
    // Whether this row button is armed and waiting for its second click.
    bool isArmed(int rowAction, int64_t id) const;

    // ---- Dialog state --------------------------------------------------------------------
    void bukaDialogSupplier();
    void bukaDialogPo();
    void bukaDialogOpname(int64_t itemId);
    void tutupDialog();
    // A chip of the purchase-order dialog: supplier chip 0 is "Tanpa Supplier"; an item chip
    // also puts that item's purchase price into the price field.
    void pilihSupplierPo(int chip);
    void pilihBarangPo(int chip);

    // ---- Drawing and input (stock_screen_draw.cpp, stock_screen_input.cpp) ---------------
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onKeyDown(App& app, int key, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t c) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override;
    bool modalOpen() const override { return dialog != StockDialogNone; }

    // ---- Data state ----------------------------------------------------------------------
    bool loading = false;  // the overview GET is in flight
    std::wstring errorText;
    std::shared_ptr<HttpRequest> overviewRequest;
    std::shared_ptr<HttpRequest> actionRequest;  // the one POST that may be in flight
    // An action succeeded while a load was on its way; that load may have been answered
    // before the action landed, so one more follows it.
    bool reloadQueued = false;
    std::vector<StockSupplier> suppliers;
    std::vector<PurchaseOrder> purchaseOrders;
    std::vector<StockItem> items;
    int32_t lowStockCount = 0;
    int tab = StockTabSupplier;
    int dialog = StockDialogNone;

    std::array<TextInput, 3> supplierFields;  // nama, kontak, alamat
    int supplierFocus = 0;
    int poSupplierIndex = -1;  // index into suppliers, -1 none
    int poItemIndex = -1;      // index into items, -1 none
    std::array<TextInput, 2> poFields;  // quantity, unit price
    int poFocus = 0;
    int64_t opnameItemId = 0;
    std::wstring opnameItemName;
    int64_t opnameSystemStock = 0;  // the item's stock as the overview gave it
    std::array<TextInput, 2> opnameFields;  // counted stock, note
    int opnameFocus = 0;

    int armedAction = -1;  // StockRowAction waiting for its second click, -1 none
    int64_t armedId = 0;
    float armedTimer = 0;

    float scroll = 0;
    float scrollTarget = 0;
    float contentHeight = 0;
    float listHeight = 0;  // what the tab's list took in the last draw (240 for an empty state)
    float visibleHeight = 0;  // of the list band in the last draw

    // ---- View state (rebuilt by every draw) ------------------------------------------------
    Rect refreshRect, actionRect;
    ButtonAnim refreshAnim, actionAnim;
    std::array<Rect, 4> tabRects;
    std::array<ButtonAnim, 4> tabAnims;
    std::array<std::vector<StockRowHit>, 4> rowHits;  // by StockRowAction
    std::array<std::vector<Rect>, 2> chipRects;       // supplier chips, item chips
    Rect dialogBox;
    std::array<Rect, 3> dialogFieldRects;
    Rect confirmRect, cancelRect;
    std::array<ButtonAnim, 6> dialogAnims;  // confirm and cancel of each dialog

private:
    void takeOverview();
    void takeAction(App& app);
    // POSTs the action with its body into actionRequest.
    void kirim(App& app, const char* action, const JsonValue& body);
    // The first click on a row button arms it (with the toast `ask`); true on the second.
    bool confirmed(App& app, int rowAction, int64_t id, const wchar_t* ask);
    // A row button's action: armed first, then POSTed with the row's id as its body.
    void aksiBaris(App& app, int rowAction, int64_t id, const wchar_t* ask, const char* action);
    void clearDialogRects();
    // Demo mode: the action changes the sample lists here, as the service would, and says
    // so; nothing is sent (stock_screen_demo.cpp).
    void kirimDemo(App& app, const std::string& action, const JsonValue& body);
    struct DemoOrderLine {
        int64_t orderId = 0;
        int64_t itemId = 0;
        int32_t quantity = 0;
    };
    std::vector<DemoOrderLine> demoOrderLines_;
    int64_t demoNextId_ = 100;

    // Drawing pieces (stock_screen_draw.cpp); each list returns its content height.
    void drawHeader(Renderer& r, const Rect& c);
    // `c` is the content rectangle, `band` the visible list band, `top` the first row's top.
    float drawSuppliers(Renderer& r, const Rect& c, const Rect& band, float top);
    float drawOrders(Renderer& r, const Rect& c, const Rect& band, float top);
    float drawLowStock(Renderer& r, const Rect& c, float top);
    float drawOpnameList(Renderer& r, const Rect& c, const Rect& band, float top);
    void drawRowButton(Renderer& r, const Rect& band, const Rect& rect, const std::wstring& label, Color colour,
                       float fill, float stroke, float size, int rowAction, int64_t id);
    void drawDialogFrame(Renderer& r, float bw, float bh, Color edge, const std::wstring& title);
    void drawDialogButtons(Renderer& r, float confirmWidth, const std::wstring& confirm, int anim, float dt);
    void drawSupplierDialog(Renderer& r, float dt);
    void drawPoDialog(Renderer& r, float dt);
    void drawOpnameDialog(Renderer& r, float dt);
    // Lays chips out in lines inside the dialog; returns the top of the last line.
    float layoutChips(Renderer& r, const std::vector<std::wstring>& labels, float top, std::vector<Rect>& out);
    // The focused field of the open dialog, or null.
    TextInput* focusedField();
    void focusField(int index);
};
