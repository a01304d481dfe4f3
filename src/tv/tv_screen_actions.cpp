// Rental actions of the TV control page: the action maker of one unit, the write-ahead
// submission through the offline queue, the local view of an action the service has not
// confirmed yet, the TV and plug steps, and the ordered replay of the queue.
//
// Index: the action maker · submission · the local view · steps · replay
#include <algorithm>
#include <utility>

#include "foundation/api_client.h"
#include "tv/account_memory.h"
#include "tv/offline_queue.h"
#include "tv/saturating_math.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

namespace {

const TvPackage* packageById(const std::vector<TvPackage>& packages, int64_t id) {
    for (const TvPackage& p : packages)
        if (p.id == id) return &p;
    return nullptr;
}

bool pausesOrResumes(const std::string& action) { return action == "pause" || action == "resume"; }

} // namespace

// ---------------------------------------------------------------------------------------
// The action maker
// ---------------------------------------------------------------------------------------

SubmitOutcome TvScreen::kirimAksi(App& app, const std::wstring& action, int64_t tvId, int64_t paketId,
                                  int32_t tambahMenit, bool bayarDiDepan, const std::string& paymentMethod,
                                  bool pakaiSaldoWaktu, int64_t pelangganId) {
    AppTvActionHost host(app, *this);
    return kirimAksi(host, action, tvId, paketId, tambahMenit, bayarDiDepan, paymentMethod, pakaiSaldoWaktu,
                     pelangganId);
}

SubmitOutcome TvScreen::kirimAksi(TvActionHost& host, const std::wstring& action, int64_t tvId, int64_t paketId,
                                  int32_t tambahMenit, bool bayarDiDepan, const std::string& paymentMethod,
                                  bool pakaiSaldoWaktu, int64_t pelangganId) {
    // The press is heard in every mode, before anything can refuse it; a bulk run beeps only
    // for its last resume.
    if ((action == L"start" || action == L"resume") && bulkActions.empty()) host.infoSound();
    if (host.sessionToken() == L"demo") {
        demoAction(host, action, tvId, paketId, tambahMenit, bayarDiDepan, paymentMethod);
        return SubmitOutcome::Demo;
    }
    // Signed out (a 401 earlier in this frame): nothing goes to the old account's queue.
    if (host.sessionToken().empty()) return SubmitOutcome::Ignored;
    if (actionRequest) {
        host.toast(kMutationBusyText, true);
        return SubmitOutcome::Ignored;
    }

    const TvUnit* unit = findUnit(tvId);
    if (action == L"extend" && unit && unit->open) {
        host.toast(L"Open Billing menghitung waktu otomatis; tidak perlu menambah paket.", true);
        return SubmitOutcome::Refused;
    }

    // An extension by minutes is charged from the unit's package; without its price the
    // service would add the time for nothing.
    std::optional<int64_t> extensionCost;
    if (tambahMenit >= 1) {
        extensionCost = extensionPrice(tvId, tambahMenit);
        if (!extensionCost) {
            host.toast(L"Harga paket unit ini belum diketahui (daftar paket belum dimuat). Tambah waktu dibatalkan; "
                       L"coba lagi sebentar.",
                       true);
            if (!packagesRequest && host.sessionToken() != L"demo")
                packagesRequest = apiGet("paket.php", {}, host.sessionToken());
            return SubmitOutcome::Refused;
        }
    }

    // Steps of an earlier action that never ran must not ride along with this one.
    tvCallbacks.clear();
    if (unit) host.queueActionSteps(action, tvId, paketId, tambahMenit);

    const bool start = action == L"start";
    JsonValue body = JsonValue::makeObject();
    body.set("tv_id", tvId);
    if (paketId > 0 && tambahMenit < 1) body.set("paket_id", paketId);
    int64_t harga = 0;
    if (tambahMenit >= 1) {
        harga = extensionCost.value_or(0);
        body.set("tambah_menit", tambahMenit);
        body.set("tambah_harga", harga);
    }
    if (start) {
        if (!voucherInput.text.empty()) body.set("kode_voucher", toUtf8(voucherInput.text));
        body.set("bayar_di_depan", bayarDiDepan);
        body.set("payment_method", paymentMethod.empty() ? std::string("Cash") : paymentMethod);
        if (pakaiSaldoWaktu && pelangganId > 0) {
            body.set("pakai_saldo_waktu", true);
            body.set("pelanggan_id", pelangganId);
        }
    }

    RentalAction a;
    a.action = action;
    a.tvId = tvId;
    a.paketId = paketId;
    a.harga = harga;
    if (start || action == L"extend") {
        if (tambahMenit > 0) a.minutes = tambahMenit;
        else if (const TvPackage* p = packageById(packages, paketId)) a.minutes = p->durasi_menit;
    } else if ((action == L"pause" || action == L"resume") && unit) {
        a.sisa = unit->open ? unit->openElapsed() : unit->remainingSeconds();
    }
    inFlightAction = std::move(a);
    return submitAction(host, toUtf8(action), std::move(body));
}

int64_t TvScreen::proratedPrice(int64_t tvId, int32_t minutes) const {
    return extensionPrice(tvId, minutes).value_or(0);
}

std::optional<int64_t> TvScreen::extensionPrice(int64_t tvId, int32_t minutes) const {
    const TvUnit* unit = findUnit(tvId);
    if (!unit) return std::nullopt;
    if (unit->open || unit->package == L"Open Billing") return 0;
    for (const TvPackage& p : packages) {
        if (p.nama_paket != unit->package || p.durasi_menit <= 0) continue;
        return saturatingMul(minutes, p.harga) / p.durasi_menit;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Submission
// ---------------------------------------------------------------------------------------

SubmitOutcome TvScreen::submitAction(App& app, const std::string& action, JsonValue body) {
    AppTvActionHost host(app, *this);
    return submitAction(host, action, std::move(body));
}

SubmitOutcome TvScreen::submitAction(TvActionHost& host, const std::string& action, JsonValue body) {
    OfflineAction entry;
    entry.uid = makeUniqueId();
    entry.action = action;
    entry.tv_id = inFlightAction.tvId;
    entry.paket_id = inFlightAction.paketId;
    entry.minutes = inFlightAction.minutes;
    entry.sisa = inFlightAction.sisa;
    entry.harga = inFlightAction.harga;
    entry.method = inFlightAction.method;
    // Never earlier than the unit's previous action, whatever the clock estimate did since.
    entry.at = AccountMemory::nextStamp(entry.tv_id, serverEpochSeconds());

    body.set("client_uid", entry.uid);
    body.set("offline_at", entry.at);
    if (pausesOrResumes(action)) body.set("offline_sisa", entry.sisa);
    entry.payload = body;

    // Decided before the entry is written: anything older, on disk or on the wire, goes first.
    const bool mustWait = !waitingEntries().empty() || replayRequest != nullptr;

    if (!OfflineQueue::Append(entry)) {
        inFlightAction = RentalAction();
        inFlightQueueId.clear();
        tvCallbacks.clear();
        host.toast(L"Gagal menyimpan antrean. Aksi dibatalkan; periksa ruang disk atau file antrean.", true);
        return SubmitOutcome::Cancelled;
    }
    offlineCount = static_cast<int>(waitingEntries().size());
    if (timerRecovery.isPending()) unitsChangedBeforeRecovery.push_back(entry.tv_id);

    if (mustWait) {
        applyActionLocally(inFlightAction.action, entry.tv_id, entry.paket_id, entry.minutes, entry.sisa, entry.at,
                           &body);
        inFlightAction = RentalAction();
        host.runCallbacks();
        host.toast(L"Aksi disimpan dan menunggu sinkronisasi berurutan.", false);
        return SubmitOutcome::Waiting;
    }

    inFlightQueueId = entry.uid;
    inFlightBody = body;
    actionRequest = apiPost("sewa.php", {paramAction(action.c_str())}, body, host.sessionToken());
    return SubmitOutcome::Posted;
}

// ---------------------------------------------------------------------------------------
// The local view
// ---------------------------------------------------------------------------------------

void TvScreen::applyActionLocally(const std::wstring& action, int64_t tvId, int64_t paketId, int32_t minutes,
                                  int32_t sisa, int64_t offlineAt, const JsonValue* body) {
    const int64_t now = serverEpochSeconds();
    if (offlineAt <= 0) offlineAt = now;
    // What the service will count from "offline_at": a start queued ten minutes ago has ten
    // minutes less left.
    const int64_t elapsed = std::max<int64_t>(0, saturatingSub(now, offlineAt));
    TvUnit* unit = findUnit(tvId);
    if (!unit) return;
    TvUnit& u = *unit;

    // Package lookup of a start or extension.
    std::wstring name = L"Paket";
    int64_t m = minutes;
    int64_t price = 0;
    if (const TvPackage* p = packageById(packages, paketId)) {
        name = p->nama_paket;
        m = p->durasi_menit;
        price = p->harga;
    } else if (paketId <= 0 && minutes > 0) {
        price = proratedPrice(tvId, minutes);
    }
    const int64_t packageSeconds = saturatingMul(m, 60);

    if (action == L"start") {
        u.status = L"active";
        u.package = name;
        u.total = price;
        u.secondsLeft = clampToInt32(std::max<int64_t>(0, saturatingSub(packageSeconds, elapsed)));
        u.open = false;
        u.openStart = 0;
        u.tariffPerMin = 0;
        u.secondsAtPause = 0;
        if (u.customer.empty()) u.customer = L"Umum";
        const bool front = body && body->get("bayar_di_depan").asBool(false);
        const bool balance = body && body->get("pakai_saldo_waktu").asBool(false);
        u.takeLocalPayment(front, balance, body ? body->get("payment_method").asWString() : std::wstring(), price);
    } else if (action == L"extend") {
        u.secondsLeft = clampToInt32(saturatingAdd(packageSeconds, u.remainingSeconds()));
        u.total = saturatingAdd(u.total, price);
    } else if (action == L"pause") {
        if (u.open) u.secondsAtPause = sisa;
        else u.secondsLeft = sisa;
        u.status = L"paused";
    } else if (action == L"resume") {
        if (u.open) {
            u.openStart = saturatingSub(offlineAt, sisa);
            u.secondsAtPause = 0;
        } else {
            u.secondsLeft = clampToInt32(std::max<int64_t>(0, saturatingSub(sisa, elapsed)));
        }
        u.status = L"active";
    } else if (action == L"stop") {
        u.endSession();
    } else if (action == L"start_open") {
        u.status = L"active";
        u.package = L"Open Billing";
        if (u.customer.empty()) u.customer = L"Umum";
        u.total = 0;
        u.secondsLeft = 0;
        u.open = true;
        u.openStart = offlineAt;
        u.takeLocalPayment(false, false, {}, 0);
        for (const TvCategory& c : categories) {
            if (c.id != u.categoryId) continue;
            u.tariffPerMin = c.tarif_open_per_menit;
            break;
        }
        u.secondsAtPause = 0;
    }
    u.syncTick = tickSeconds();
}

// ---------------------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------------------

void TvScreen::runTvCallbacks(App& app) {
    // Moved out first: a step may queue further steps, which wait for the next run.
    std::vector<std::function<void(App&)>> steps = std::move(tvCallbacks);
    tvCallbacks.clear();
    for (const auto& step : steps)
        if (step) step(app);
}

// ---------------------------------------------------------------------------------------
// Replay
// ---------------------------------------------------------------------------------------

void TvScreen::refresh(App& app) {
    AppTvActionHost host(app, *this);
    refresh(host);
}

void TvScreen::refresh(TvActionHost& host) {
    // The cashier's way out of a stopped replay: the entry goes again with its own uid.
    queueWriteFailed = false;
    packagesLoaded = false;
    fnbLoaded = false;
    categoriesStale = true;
    flushOfflineQueue(host);
    reload(host);
}

void TvScreen::flushOfflineQueue(App& app) {
    AppTvActionHost host(app, *this);
    flushOfflineQueue(host);
}

void TvScreen::flushOfflineQueue(TvActionHost& host) {
    if (replayRequest || actionRequest || queueWriteFailed) return;
    const std::wstring token = host.sessionToken();
    if (token == L"demo") return;

    std::vector<OfflineAction> entries = waitingEntries();
    if (entries.empty()) {
        offlineCount = 0;
        return;
    }
    const OfflineAction& e = entries.front();
    JsonValue body;
    if (e.payload.isObject()) {
        body = e.payload;
    } else {
        // Written by another writer without its body: rebuilt from the entry's own fields.
        body = JsonValue::makeObject();
        body.set("tv_id", e.tv_id);
        if (e.paket_id > 0) body.set("paket_id", e.paket_id);
        if (e.action == "stop" && !e.method.empty()) body.set("payment_method", e.method);
        body.set("offline_at", e.at);
        body.set("client_uid", e.uid);
        if (e.minutes > 0) body.set("tambah_menit", e.minutes);
        if (e.harga > 0) body.set("tambah_harga", e.harga);
        if (pausesOrResumes(e.action)) body.set("offline_sisa", e.sisa);
    }
    // The entry's uid is the action's one idempotency key; a body without it would get a
    // fresh key from the API client on every replay.
    if (!body.contains("client_uid")) body.set("client_uid", e.uid);

    replayQueueId = e.uid;
    replayPayload = body;
    if (timerRecovery.isPending()) unitsChangedBeforeRecovery.push_back(e.tv_id);
    replayRequest = apiPost("sewa.php", {paramAction(e.action.c_str())}, body, token);
}
