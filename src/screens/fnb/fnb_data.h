// FnbData: what the F&B page knows and keeps up to date — the menu catalogue with its stock
// statistics, the kitchen queue, and the page's one write that may be in flight — and the
// taking of every reply fnb.php sends back. Demo mode (session token "demo") fills the
// built-in sample data and changes it locally instead.
//
// Index
//   fnbDemoMode, fnbWriteOutcome ... helpers the forms share
//   Loading ........................ muatMenu, muatAntrean, takeReplies (fnb_data.cpp)
//   Statistics ..................... hitungStatistik
//   Writes ......................... kirimAksi; the row actions hapusBaris and
//                                    prosesPesananQr; izinUbah
//
// UI thread only. Requests run on the HTTP client's workers; takeReplies looks at each
// handle once per frame and releases it when its reply is taken.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "screens/fnb/fnb_records.h"

class App;

inline constexpr const char* kFnbEndpoint = "fnb.php";
// How long a first click on a delete button stays armed for the confirming second one.
inline constexpr float kFnbDeleteArmSeconds = 4.0f;

// The session token "demo": sample data, local changes, nothing sent.
bool fnbDemoMode(const App& app);

// a × b, a + b and a − b held at the ends of the 64-bit range instead of wrapping.
int64_t saturatingMul(int64_t a, int64_t b);
int64_t saturatingAdd(int64_t a, int64_t b);
int64_t saturatingSub(int64_t a, int64_t b);

// What the frame learnt about the page's write.
struct FnbWriteOutcome {
    bool answered = false;  // a reply to the write was taken this frame
    bool ok = false;
    std::wstring text;  // the toast shown: the server's message or our own
};

class FnbData {
public:
    FnbData() = default;
    FnbData(const FnbData&) = delete;
    FnbData& operator=(const FnbData&) = delete;

    // ---- Loading ---------------------------------------------------------------------
    // Starts the menu load (nothing while one runs), or fills the sample data in demo mode.
    void muatMenu(App& app);
    // Starts the kitchen-queue load into qrOrdersRequest, replacing a load still held there.
    void muatAntrean(App& app);
    // Takes the menu, queue and write replies that are done, in that order. A 401 on the menu
    // or a write signs the operator out; nothing further is done in that frame.
    FnbWriteOutcome takeReplies(App& app);
    // The row-deletion arming runs out.
    void stepTimers(float dt);

    // ---- Statistics ------------------------------------------------------------------
    void hitungStatistik();

    // ---- Writes ----------------------------------------------------------------------
    bool writeInFlight() const { return actionRequest != nullptr; }
    // POSTs `body` to fnb.php `action` into actionRequest. Refused (false, nothing sent)
    // while an earlier write has not been taken: a second press never replaces a request
    // whose reply would then be lost.
    bool kirimAksi(App& app, const char* action, const JsonValue& body);
    // The operator may change the catalogue and work the queue (kelola_fnb); otherwise the
    // refusal is shown as an error toast.
    bool izinUbah(App& app) const;
    // A catalogue row's delete button: the first click arms (with a toast asking for the
    // second), a second click on the same row while armed deletes.
    void hapusBaris(App& app, int64_t itemId);
    // A kitchen card's stage button: new → kitchen → ready → delivered.
    void prosesPesananQr(App& app, int64_t orderId);

    FnbItem* findItem(int64_t id);
    const FnbItem* findItem(int64_t id) const;
    QrOrder* findOrder(int64_t id);
    // Demo ids: one above the largest present, never below 1 (items) or 101 (orders).
    int64_t nextItemId() const;
    int64_t nextOrderId() const;
    // Removes the item, keeping the others in their order.
    void removeItem(int64_t id);

    // ---- State -----------------------------------------------------------------------
    bool loading = false;    // the menu load is under way
    std::wstring errorText;  // why the last menu load failed; cleared when the next starts
    std::shared_ptr<HttpRequest> menuRequest;
    std::shared_ptr<HttpRequest> qrOrdersRequest;
    std::shared_ptr<HttpRequest> actionRequest;  // every write of the page, one at a time
    int64_t stageAwaitingReload = 0;  // the QR order whose stage write waits for the queue to reload
    // A write succeeded while a menu load was already on its way; that load may have been
    // answered before the write landed, so one more follows it.
    bool menuReloadQueued = false;

    std::vector<FnbItem> items;    // in the server's order
    std::vector<QrOrder> qrOrders;  // newest first, at most kMaxQrOrders from the server

    // Over every item, not over a filtered view.
    int32_t totalStock = 0;       // negative stock included
    int32_t lowStockCount = 0;    // 0 < stok <= stok_minimum
    int32_t outOfStockCount = 0;  // stok <= 0
    int64_t stockValue = 0;       // Σ max(stok, 0) × harga_beli
    int64_t salesPotential = 0;   // Σ max(stok, 0) × harga_jual

    int64_t pendingDeleteId = 0;  // the catalogue row armed for deletion
    float pendingDeleteTimer = 0;

private:
    void takeMenuReply(App& app, bool& signedOut);
    void takeQueueReply();
    FnbWriteOutcome takeWriteReply(App& app, bool& signedOut);
};
