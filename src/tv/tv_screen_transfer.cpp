// Two changes to a running bill that bypass the offline queue: moving a session to another
// unit (the customer changes seats) and putting food or drink onto the bill.
//
// Neither may overtake an action that waits in the offline queue: the service would see a
// move or a sale on a unit whose start it has not received yet, or after a stop it has not
// applied. So both wait until the queue is empty and no replay is out. A move's TV and plug
// steps run only after the service accepted it; until then the customer keeps playing where
// he sits, and a refusal leaves every screen and plug as it was.
//
// Both bodies go without an idempotency key of their own: the API client adds one per
// request, reused only when a delivery failed and the same request is sent again, so two
// identical sales in a row are two sales.
//
// Index: quantity · the move · F&B on a bill
#include <algorithm>
#include <cwctype>
#include <limits>
#include <utility>

#include "app/app.h"
#include "foundation/api_client.h"
#include "tv/bill_dialog_layout.h"
#include "tv/fnb_sale_quantity.h"
#include "tv/offline_queue.h"
#include "tv/saturating_math.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

namespace {

constexpr const wchar_t* kQueueBusyText = L"Tunggu sinkronisasi antrean offline.";

std::string decimal(int64_t value) { return std::to_string(value); }

void closeUnitDialogs(TvScreen& screen) {
    if (screen.hooks.closeDialogs) screen.hooks.closeDialogs(screen);
    screen.dialogType = static_cast<int>(UnitDialogKind::None);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Quantity
// ---------------------------------------------------------------------------------------

int32_t fnbSaleQuantity(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        digits = true;
        value = value * 10 + (text[i] - L'0');
        if (value > std::numeric_limits<int32_t>::max()) return 1;
    }
    if (!digits || negative) return 1;
    return static_cast<int32_t>(std::max<int64_t>(1, value));
}

FnbSaleCheck checkFnbSale(const std::wstring& text, int64_t stock, const std::wstring& itemName) {
    FnbSaleCheck out;
    size_t from = 0, to = text.size();
    while (from < to && (text[from] == L' ' || text[from] == L'\t')) ++from;
    while (to > from && (text[to - 1] == L' ' || text[to - 1] == L'\t')) --to;
    int64_t value = 0;
    if (from == to) {
        value = 1;  // the box shows 1 while the field is empty
    } else {
        for (size_t i = from; i < to; ++i) {
            const wchar_t c = text[i];
            if (c < L'0' || c > L'9') {
                out.refusal = kFnbQuantityInvalidText;
                return out;
            }
            // Anything past the cap is refused below whatever its length.
            value = std::min<int64_t>(value * 10 + (c - L'0'), int64_t(kFnbQuantityMax) + 1);
        }
    }
    if (value < 1) {
        out.refusal = kFnbQuantityInvalidText;
    } else if (value > kFnbQuantityMax) {
        out.refusal = kFnbQuantityTooManyText;
    } else if (stock >= 0 && value > stock) {
        out.refusal = L"Stok " + itemName + L" tinggal " + std::to_wstring(stock) + L". Kurangi jumlahnya.";
    } else {
        out.quantity = static_cast<int32_t>(value);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// The move
// ---------------------------------------------------------------------------------------

TvBridgeParams TvScreen::moveTimerParams(const TvUnit& source, int64_t nowEpoch) {
    TvBridgeParams params;
    if (source.open) {
        params.emplace_back("i_minutes", "0");
        params.emplace_back("l_start_timestamp", decimal(source.openStart >= 1 ? source.openStart : nowEpoch));
        params.emplace_back("l_server_time", decimal(nowEpoch));
        params.emplace_back("s_paket", "Open Bill");
        return params;
    }
    const int64_t seconds = std::max<int32_t>(1, source.remainingSeconds());
    params.emplace_back("i_seconds", decimal(seconds));
    params.emplace_back("l_target_timestamp", decimal(saturatingAdd(nowEpoch, seconds)));
    params.emplace_back("l_start_timestamp", decimal(nowEpoch));
    params.emplace_back("l_server_time", decimal(nowEpoch));
    return params;
}

void TvScreen::pindahUnit(App& app, int64_t targetId) {
    AppTvActionHost host(app, *this);
    pindahUnit(host, targetId);
}

void TvScreen::pindahUnit(TvActionHost& host, int64_t targetId) {
    if (dialogType != static_cast<int>(UnitDialogKind::MoveUnit) || dialogUnitId < 1 || targetId < 1) return;
    const int64_t sourceId = dialogUnitId;
    closeUnitDialogs(*this);
    // A session moved onto its own unit would be handed over and then cleared.
    if (targetId == sourceId) return;
    const std::wstring token = host.sessionToken();

    if (token == L"demo") {
        TvUnit* source = findUnit(sourceId);
        TvUnit* target = findUnit(targetId);
        if (!source || !target) return;
        const double now = tickSeconds();
        target->status = source->status;
        target->package = source->package;
        target->customer = source->customer;
        target->total = source->total;
        target->secondsLeft = source->remainingSeconds();
        target->open = source->open;
        target->openStart = source->openStart;
        target->tariffPerMin = source->tariffPerMin;
        target->secondsAtPause = source->secondsAtPause;
        target->fnbSummary = source->fnbSummary;
        target->fnbTotal = source->fnbTotal;
        target->payStatus = source->payStatus;
        target->payTiming = source->payTiming;
        target->payMethod = source->payMethod;
        target->hasPrepaid = source->hasPrepaid;
        target->prepaid = source->prepaid;
        target->syncTick = now;
        source->endSession();
        source->fnbSummary.clear();
        source->fnbTotal = 0;
        source->syncTick = now;
        host.toast(L"Sesi berhasil dipindah dari " + source->name + L" ke " + target->name + L".", false);
        return;
    }

    if (actionRequest) {
        host.toast(kMutationBusyText, true);
        return;
    }
    if (replayRequest || OfflineQueue::Count() > 0) {
        host.toast(kQueueBusyText, true);
        return;
    }

    // The steps hold the units as they were at the press: a list reloaded before the answer
    // must not redirect them. The new TV's time is taken when the step runs.
    tvCallbacks.clear();
    const TvUnit* foundSource = findUnit(sourceId);
    const TvUnit* foundTarget = findUnit(targetId);
    const bool sourcePlugs = foundSource && foundSource->hasPlug;
    const bool targetPlugs = foundTarget && foundTarget->hasPlug;
    if (foundSource) {
        const TvUnit source = *foundSource;
        if (source.bridgeConfigured()) {
            tvCallbacks.push_back([this, source](App& app) {
                sendToTv(source, "STOP", commonTvParams(source.customer, source.name, app.currentOperator().rentalName));
                raLink.bridgeSignatures[source.tvId] = stateSignature(L"available", false);
            });
        }
        if (foundTarget && foundTarget->bridgeConfigured()) {
            const TvUnit target = *foundTarget;
            tvCallbacks.push_back([this, source, target](App& app) {
                TvBridgeParams params = commonTvParams(source.customer, target.name, app.currentOperator().rentalName);
                for (auto& p : moveTimerParams(source, localEpochSeconds())) params.push_back(std::move(p));
                sendToTv(target, "TIMER", std::move(params));
                raLink.bridgeSignatures[target.tvId] = stateSignature(L"active", source.open);
            });
        }
    }
    const auto remoteKey = [this](App& app, int64_t tvId, const char* command) {
        AppTvActionHost h(app, *this);
        const TvUnit* unit = findUnit(tvId);
        if (unit && unit->bridgeConfigured()) sendRemoteKey(h, tvId, command);
        else sendMoveRawCommand(h, tvId, command);
    };
    tvCallbacks.push_back([this, sourceId, targetId, sourcePlugs, targetPlugs, remoteKey](App& app) {
        remoteKey(app, sourceId, "KEY_SLEEP");
        queuePlugPower(app, sourceId, false, !sourcePlugs);
        remoteKey(app, targetId, "KEY_WAKE");
        queuePlugPower(app, targetId, true, !targetPlugs);
        // The next list sends the new TV the service's own remaining time.
        pendingTimerPush = targetId;
    });

    JsonValue body = JsonValue::makeObject();
    body.set("from_tv_id", sourceId);
    body.set("to_tv_id", targetId);
    actionRequest = apiPost("sewa.php", {paramAction("pindah")}, body, token);
}

// ---------------------------------------------------------------------------------------
// F&B on a bill
// ---------------------------------------------------------------------------------------

void TvScreen::tambahFnb(App& app, int64_t tvId, int64_t itemId) {
    AppTvActionHost host(app, *this);
    tambahFnb(host, tvId, itemId);
}

void TvScreen::tambahFnb(TvActionHost& host, int64_t tvId, int64_t itemId) {
    // Never more than the box can reach with its plus button, nor than the shelf holds: a
    // slip on the keyboard must not book thousands of drinks onto a bill. A refused quantity
    // keeps the dialog open with the text as typed.
    int64_t stock = -1;
    std::wstring itemName = L"F&B";
    for (const TvFnbItem& item : fnbItems)
        if (item.id == itemId) {
            stock = std::max<int64_t>(0, item.stok);
            itemName = item.nama_barang;
            break;
        }
    const FnbSaleCheck check = checkFnbSale(fnbQtyInput.text, stock, itemName);
    if (check.quantity < 1) {
        host.toast(check.refusal, true);
        return;
    }
    const int32_t qty = check.quantity;
    const std::wstring token = host.sessionToken();

    if (token == L"demo") {
        std::wstring name = L"F&B";
        int64_t price = 8000;
        for (TvFnbItem& item : fnbItems) {
            if (item.id != itemId) continue;
            name = item.nama_barang;
            price = item.harga_jual;
            item.stok = std::max<int32_t>(0, item.stok - qty);
            break;
        }
        if (TvUnit* unit = findUnit(tvId)) {
            const int64_t amount = saturatingMul(price, qty);
            unit->total = saturatingAdd(unit->total, amount);
            unit->fnbTotal = saturatingAdd(unit->fnbTotal, amount);
            if (!unit->fnbSummary.empty()) unit->fnbSummary += L", ";
            unit->fnbSummary += name + L" x" + std::to_wstring(qty);
            host.toast(L"+" + std::to_wstring(qty) + L"x " + name + L" ditambahkan ke " + unit->name + L".", false);
        }
        closeUnitDialogs(*this);
        return;
    }

    // The dialog stays open: the cashier can press again once the way is clear.
    if (actionRequest) {
        host.toast(kMutationBusyText, true);
        return;
    }
    if (replayRequest || OfflineQueue::Count() > 0) {
        host.toast(kQueueBusyText, true);
        return;
    }

    JsonValue body = JsonValue::makeObject();
    body.set("id", itemId);
    body.set("qty", static_cast<int64_t>(qty));
    body.set("tv_id", tvId);
    body.set("bayar_sekarang", false);
    tvCallbacks.clear();
    actionRequest = apiPost("fnb.php", {paramAction("jual")}, body, token);
    closeUnitDialogs(*this);
}
