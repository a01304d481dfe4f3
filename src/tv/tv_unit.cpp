/*
 * Turns one row of the unit list into a TvUnit and works out what changes with time: seconds left,
 * time played, running bill and amount due. fromJson stores the figures together with the tick
 * they were read at, and the const methods compute from them at each call, so no frame has to
 * update a unit. A fixed session counts down on the local tick, while open billing counts up on
 * the service's clock. endSession and takeLocalPayment rewrite the session fields in place, ahead
 * of the next list.
 */
#include "tv/tv_unit.h"

#include <algorithm>
#include <cmath>

#include "foundation/json_value.h"
#include "tv/saturating_math.h"
#include "tv/server_clock.h"

TvUnit TvUnit::fromJson(const JsonValue& row, double syncTickValue) {
    TvUnit u;
    u.tvId = row.get("id").asInt64(0);
    u.name = row.get("nama_tv").asWString();
    if (u.name.empty()) u.name = L"TV";
    u.category = row.get("nama_kategori").asWString();
    u.status = row.get("status").asWString();
    if (u.status.empty()) u.status = L"available";
    u.open = row.get("jenis_paket").asWString() == L"open";
    u.package = row.get("nama_paket").asWString();
    if (u.package.empty() && u.open) u.package = L"Open Billing";
    u.customer = row.get("nama_pelanggan").asWString();
    u.ip = row.get("ip_address").asWString();
    u.brand = row.get("tv_brand").asWString();
    u.pairingCode = row.get("pairing_token").asWString();
    u.categoryId = row.get("kategori_id").asInt64(0);
    u.total = row.get("total_bayar").asInt64(0);
    u.secondsLeft = clampToInt32(row.get("sisa_detik").asInt64(0));
    u.hasPlug = row.get("has_plug").asBool(false);
    u.syncTick = syncTickValue;
    u.openStart = row.get("start_time_epoch").asInt64(0);
    u.tariffPerMin = row.get("tarif_per_menit").asInt64(0);
    u.secondsAtPause = row.get("sisa_detik_pause").asInt64(0);
    u.fnbSummary = row.get("fnb_summary").asWString();
    u.fnbTotal = row.get("fnb_total").asInt64(0);
    u.trxId = row.get("trx_id").asInt64(0);
    u.targetEpoch = row.get("target_selesai_epoch").asInt64(0);
    u.startEpoch = row.get("start_time_epoch").asInt64(0);
    u.revision = row.get("recovery_revision").asInt64(0);
    u.payStatus = row.get("payment_status").asWString();
    u.payTiming = row.get("payment_timing").asWString();
    u.payMethod = row.get("payment_method").asWString();
    // Presence is kept apart from the value: a row with "dibayar_depan" 0 still takes the prepaid
    // branch of amountDue, a row without the key goes by its payment status.
    u.hasPrepaid = row.contains("dibayar_depan");
    u.prepaid = row.get("dibayar_depan").asInt64(0);
    u.photoUrl = row.get("foto_url").asWString();
    return u;
}

int32_t TvUnit::remainingSeconds() const {
    if (status != L"active") return secondsLeft;
    // Whole seconds only: 90 left at tick 100.0 is 78 at tick 112.7. The 4.0e18 cap below keeps
    // the cast inside int64.
    const double since = std::trunc(tickSeconds() - syncTick);
    // A tick that went back (it never should) must not add time to a session.
    const int64_t elapsed = since > 0 ? static_cast<int64_t>(std::min(since, 4.0e18)) : 0;
    return clampToInt32(std::max<int64_t>(0, saturatingSub(secondsLeft, elapsed)));
}

int32_t TvUnit::openElapsed() const {
    if (!open || openStart <= 0) return 0;
    if (status == L"paused") return clampToInt32(std::max<int64_t>(0, secondsAtPause));
    return clampToInt32(std::max<int64_t>(0, saturatingSub(serverEpochSeconds(), openStart)));
}

// The division drops a started minute: total 5000 with tariff 100 after 179 seconds gives 5000 + 2
// * 100 = 5200.
int64_t TvUnit::runningBill() const {
    if (!open) return total;
    return saturatingAdd(total, saturatingMul(tariffPerMin, openElapsed() / 60));
}

int64_t TvUnit::amountDue() const {
    // A prepaid figure outranks payStatus: a bill of 25000 with 20000 prepaid leaves 5000 due even
    // when the status is "paid".
    if (hasPrepaid) return std::max<int64_t>(0, saturatingSub(runningBill(), prepaid));
    if (payStatus == L"paid" && fnbTotal <= 0) return 0;
    return std::max<int64_t>(0, runningBill());
}

// Identity, category, address, pairing code, plug and photo stay, so the unit can be rented again
// at once.
void TvUnit::endSession() {
    status = L"available";
    package.clear();
    customer.clear();
    total = 0;
    secondsLeft = 0;
    openStart = 0;
    tariffPerMin = 0;
    secondsAtPause = 0;
    open = false;
    // Nothing of the ended session may show on, or be charged to, the next one.
    fnbSummary.clear();
    fnbTotal = 0;
    trxId = 0;
    targetEpoch = 0;
    startEpoch = 0;
    payStatus.clear();
    payTiming.clear();
    payMethod.clear();
    hasPrepaid = false;
    prepaid = 0;
}

void TvUnit::takeLocalPayment(bool paidInFront, bool memberBalance, const std::wstring& method, int64_t price) {
    fnbSummary.clear();
    fnbTotal = 0;
    trxId = 0;
    if (memberBalance) {
        payStatus = L"paid";
        payTiming = L"saldo_waktu";
        payMethod = L"Potong Saldo Waktu";
    } else if (paidInFront) {
        payStatus = L"paid";
        payTiming = L"bayar_di_depan";
        payMethod = method.empty() ? std::wstring(L"Cash") : method;
    } else {
        payStatus = L"unpaid";
        payTiming = L"bayar_nanti";
        payMethod.clear();
    }
    hasPrepaid = paidInFront || memberBalance;
    // With a price of 20000, a total of 20000 leaves 0 due, and a later F&B bill of 5000 on top
    // leaves 5000.
    prepaid = hasPrepaid ? std::max<int64_t>(0, price) : 0;
}

int64_t runningBillSum(const std::vector<TvUnit>& units) {
    int64_t sum = 0;
    for (const TvUnit& u : units)
        if (u.status == L"active" || u.status == L"paused") sum = saturatingAdd(sum, u.runningBill());
    return sum;
}
