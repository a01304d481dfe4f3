/*
 * Keeps the F&B menu and the QR order queue in step with the server. Loads and writes only start
 * requests; takeReplies has to be called repeatedly to pick up those that are done, and it does
 * not wait for the others. A successful write is not applied to the lists: both are fetched again.
 * In demo mode the lists are filled and changed locally instead. The totals are stored, not
 * computed on reading, so a change to items has to be followed by hitungStatistik.
 */
#include "screens/fnb/fnb_data.h"

#include <algorithm>
#include <limits>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/shop_rights.h"

bool fnbDemoMode(const App& app) { return app.session.token == L"demo"; }

int64_t saturatingMul(int64_t a, int64_t b) {
    int64_t r = 0;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    // An overflow needs two nonzero factors, so their signs alone tell which limit the true
    // product lies beyond.
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    // A sum overflows only when both terms have the same sign, so looking at b is enough.
    return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

int64_t saturatingSub(int64_t a, int64_t b) {
    int64_t r = 0;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    // Taking away a positive number can only overflow downwards, a negative one only upwards.
    return b > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

// ---- Loading ----------------------------------------------------------------------------

void FnbData::muatMenu(App& app) {
    if (loading) return;
    if (fnbDemoMode(app)) {
        // Demo data goes only into an empty list, so a reload keeps the changes made to it.
        if (items.empty()) items = fnbDemoItems();
        if (qrOrders.empty()) qrOrders = fnbDemoOrders();
        hitungStatistik();
        return;
    }
    loading = true;
    errorText.clear();
    menuRequest = apiGet(kFnbEndpoint, {}, app.session.token);
}

void FnbData::muatAntrean(App& app) {
    if (fnbDemoMode(app)) return;
    qrOrdersRequest = apiGet(kFnbEndpoint, {paramAction("qr_orders")}, app.session.token);
}

FnbWriteOutcome FnbData::takeReplies(App& app) {
    bool signedOut = false;
    takeMenuReply(app, signedOut);
    // After a logout the remaining replies belong to the ended session and are left unread.
    if (signedOut) return {};
    takeQueueReply();
    return takeWriteReply(app, signedOut);
}

void FnbData::takeMenuReply(App& app, bool& signedOut) {
    if (!menuRequest || !menuRequest->done.load()) return;
    const HttpResult result = menuRequest->result();
    // The request and the loading flag are cleared before anything else, because muatMenu below
    // returns at once while loading is set and stores a new request in the same member.
    menuRequest.reset();
    loading = false;
    const ApiResponse reply = parseApiResponse(result);
    if (!reply.ok) {
        // On failure the items loaded earlier stay on view beside the error text.
        errorText = reply.message.empty() ? L"Gagal memuat menu F&B." : reply.message;
        if (reply.httpStatus == 401 && !fnbDemoMode(app)) {
            signedOut = true;
            app.logout();
        }
        return;
    }
    items.clear();
    if (reply.data.isArray())
        for (const JsonValue& v : reply.data.items) items.push_back(fnbItemFromJson(v));
    hitungStatistik();
    // A write was answered while this load was under way, so the menu just received may predate it
    // and is fetched once more.
    if (menuReloadQueued) {
        menuReloadQueued = false;
        muatMenu(app);
    }
}

void FnbData::takeQueueReply() {
    if (!qrOrdersRequest || !qrOrdersRequest->done.load()) return;
    const ApiResponse reply = parseApiResponse(qrOrdersRequest->result());
    qrOrdersRequest.reset();
    // A failed or odd reply keeps the queue the kitchen is looking at.
    if (reply.ok && reply.data.isArray()) qrOrders = qrOrdersFromJson(reply.data);
    // Cleared even after a failed reply; otherwise the order would stay blocked in
    // prosesPesananQr.
    stageAwaitingReload = 0;
}

FnbWriteOutcome FnbData::takeWriteReply(App& app, bool& signedOut) {
    FnbWriteOutcome outcome;
    if (!actionRequest || !actionRequest->done.load()) return outcome;
    const ApiResponse reply = parseApiResponse(actionRequest->result());
    actionRequest.reset();
    outcome.answered = true;
    outcome.ok = reply.ok;
    if (reply.ok) {
        outcome.text = reply.message.empty() ? L"Tersimpan." : reply.message;
        app.toast(outcome.text, false);
        muatAntrean(app);
        // Calling muatMenu now would do nothing, as a load is running, so the reload is left to
        // takeMenuReply.
        if (loading)
            menuReloadQueued = true;
        else
            muatMenu(app);
        return outcome;
    }
    outcome.text = reply.message.empty() ? L"Aksi gagal." : reply.message;
    stageAwaitingReload = 0;  // nothing changed: the order may be pressed again
    app.toast(outcome.text, true);
    if (reply.httpStatus == 401 && !fnbDemoMode(app)) {
        signedOut = true;
        app.logout();
    }
    return outcome;
}

void FnbData::stepTimers(float dt) {
    if (pendingDeleteTimer > 0) {
        pendingDeleteTimer -= dt;
        // Once the time is up the row is disarmed, and the next press on it asks for confirmation
        // again.
        if (pendingDeleteTimer <= 0) pendingDeleteId = 0;
    }
}

// ---- Statistics -------------------------------------------------------------------------

void FnbData::hitungStatistik() {
    int64_t total = 0;
    int32_t low = 0, out = 0;
    int64_t value = 0, potential = 0;
    for (const FnbItem& item : items) {
        total += item.stok;
        if (item.stok <= 0)
            ++out;
        else if (item.stok <= item.stok_minimum)
            ++low;
        // A negative stock is worth nothing instead of lowering the totals, though it does count
        // in total. Three pieces bought at 2000 and sold at 5000 add 6000 to value and 15000 to
        // potential.
        const int64_t inStock = std::max<int64_t>(item.stok, 0);
        value = saturatingAdd(value, saturatingMul(inStock, item.harga_beli));
        potential = saturatingAdd(potential, saturatingMul(inStock, item.harga_jual));
    }
    totalStock = clampToStock(total);
    lowStockCount = low;
    outOfStockCount = out;
    stockValue = value;
    salesPotential = potential;
}

// ---- Writes -----------------------------------------------------------------------------

bool FnbData::kirimAksi(App& app, const char* action, const JsonValue& body) {
    // One write at a time. False means nothing was sent, so callers leave their own state as it
    // is.
    if (writeInFlight()) return false;
    actionRequest = apiPost(kFnbEndpoint, {paramAction(action)}, body, app.session.token);
    return true;
}

bool FnbData::izinUbah(App& app) const {
    if (mayDo(app.currentOperator(), ShopAction::FnbMenuManage)) return true;
    app.toast(L"Anda tidak punya izin mengubah menu F&B.", true);
    return false;
}

void FnbData::hapusBaris(App& app, int64_t itemId) {
    // Both the row and the running time must match, so pressing another row arms that one and
    // disarms the first.
    const bool confirming = pendingDeleteId == itemId && pendingDeleteTimer > 0;
    if (!confirming) {
        pendingDeleteId = itemId;
        pendingDeleteTimer = kFnbDeleteArmSeconds;
        app.toast(L"Klik sekali lagi untuk menghapus menu ini.", false);
        return;
    }
    if (fnbDemoMode(app)) {
        removeItem(itemId);
        hitungStatistik();
        app.toast(L"Menu F&B dihapus.", false);
    } else {
        JsonValue body = JsonValue::makeObject();
        body.set("id", JsonValue(itemId));
        // While another write waits for its answer the row stays armed: the operator can
        // confirm again once it is through.
        if (!kirimAksi(app, "delete", body)) return;
    }
    // Reached only when the item was removed or the request was sent.
    pendingDeleteId = 0;
    pendingDeleteTimer = 0;
}

void FnbData::prosesPesananQr(App& app, int64_t orderId) {
    QrOrder* order = findOrder(orderId);
    if (!order) return;
    static const char* const kStatusSent[] = {"diproses", "siap", "selesai"};
    // Limits the stage to the entries of kStatusSent. The status sent is the step the order moves
    // to, not the one it is in: a new order sends "diproses".
    const int stage = std::clamp<int>(order->stage, QrOrderNew, QrOrderReady);
    if (!fnbDemoMode(app)) {
        // The order's stage shown is the one before the last write until the queue reloads:
        // a second press in between would send that old step again.
        if (stageAwaitingReload == orderId) return;
        JsonValue body = JsonValue::makeObject();
        body.set("id", JsonValue(orderId));
        body.set("status", JsonValue(kStatusSent[stage]));
        if (kirimAksi(app, "qr_order_proses", body)) stageAwaitingReload = orderId;
        return;
    }
    // Copied because the default case erases the order before its toast names the unit.
    const std::wstring unit = order->unit;
    switch (stage) {
    case QrOrderNew:
        order->stage = QrOrderCooking;
        app.toast(L"Pesanan " + unit + L" mulai dimasak di dapur.", false);
        break;
    case QrOrderCooking:
        order->stage = QrOrderReady;
        app.toast(L"Pesanan " + unit + L" siap diantar ke meja/TV!", false);
        break;
    default:
        // The search cannot fail here, since findOrder has just found this id in the same list.
        qrOrders.erase(std::find_if(qrOrders.begin(), qrOrders.end(),
                                    [orderId](const QrOrder& o) { return o.id == orderId; }));
        app.toast(L"Pesanan " + unit + L" selesai diantar!", false);
        break;
    }
}

// The pointer goes into items and is valid only until the list is refilled or an element is
// removed.
FnbItem* FnbData::findItem(int64_t id) {
    for (FnbItem& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

const FnbItem* FnbData::findItem(int64_t id) const {
    for (const FnbItem& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

QrOrder* FnbData::findOrder(int64_t id) {
    for (QrOrder& order : qrOrders)
        if (order.id == id) return &order;
    return nullptr;
}

int64_t FnbData::nextItemId() const {
    int64_t largest = 0;
    for (const FnbItem& item : items) largest = std::max(largest, item.id);
    // An empty list gives 1. At the largest possible id the addition stays there instead of
    // wrapping round to a negative one.
    return std::max<int64_t>(saturatingAdd(largest, 1), 1);
}

int64_t FnbData::nextOrderId() const {
    int64_t largest = 0;
    for (const QrOrder& order : qrOrders) largest = std::max(largest, order.id);
    // Order ids start at 101: an empty queue or a largest id of 40 gives 101, while 205 gives 206.
    return std::max<int64_t>(saturatingAdd(largest, 1), 101);
}

void FnbData::removeItem(int64_t id) {
    // Removes whatever carries this id and leaves the totals alone; hapusBaris recomputes them
    // afterwards.
    items.erase(std::remove_if(items.begin(), items.end(), [id](const FnbItem& item) { return item.id == id; }),
                items.end());
}
