// The expiry guard: the watch list the TV page builds and the per-frame round that acts on
// every session whose end has come.
#include "tv/expiry_guard.h"

#include <algorithm>

#include "foundation/api_client.h"
#include "foundation/json_value.h"
#include "foundation/utf.h"
#include "tv/account_memory.h"
#include "tv/ra_rerada.h"
#include "tv/tv_unit.h"

std::vector<ExpiryWatchEntry>& expiryWatchList() {
    static std::vector<ExpiryWatchEntry> list;
    return list;
}

std::vector<std::shared_ptr<HttpRequest>>& expiryRequests() {
    // Workers finish into these records after the process's end has begun: never destroyed.
    static auto* requests = new std::vector<std::shared_ptr<HttpRequest>>();
    return *requests;
}

bool& expiryReloadRequested() {
    static bool requested = false;
    return requested;
}

void clearExpiryWatch() { expiryWatchList().clear(); }

std::vector<ExpiryWatchEntry> buildExpiryWatch(const std::vector<TvUnit>& units, bool autoOff, int64_t now,
                                               const std::vector<ExpiryWatchEntry>& previous) {
    std::vector<ExpiryWatchEntry> out;
    for (const TvUnit& u : units) {
        if (u.status != L"active" || u.open) continue;
        ExpiryWatchEntry e;
        e.tvId = u.tvId;
        e.name = u.name;
        e.ip = u.ip;
        e.pairingCode = u.pairingCode;
        e.targetEpoch = now + u.remainingSeconds();
        auto before = std::find_if(previous.begin(), previous.end(),
                                   [&](const ExpiryWatchEntry& p) { return p.tvId == u.tvId; });
        // An end moved more than 30 s later is an extension: watched afresh.
        e.expired = before != previous.end() && before->expired && before->targetEpoch + 30 >= e.targetEpoch;
        e.trxId = u.trxId;
        e.serviceTarget = u.targetEpoch;
        // Handled in an earlier run of this account (the same session and end).
        if (!e.expired && before == previous.end() && e.trxId >= 1 && e.serviceTarget >= 1 &&
            u.remainingSeconds() < 1)
            e.expired = AccountMemory::endHandled(e.tvId, e.trxId, e.serviceTarget);
        e.autoOff = autoOff;
        e.hasPlug = u.hasPlug;
        e.fullyPaid = u.amountDue() <= 0;
        e.paymentMethod = u.payMethod.empty() ? std::string("Cash") : toUtf8(u.payMethod);
        out.push_back(std::move(e));
    }
    return out;
}

void runExpiryGuard(const ExpiryGuardContext& c) {
    if (c.token.empty() || c.username.empty()) return;

    // Finished requests go; the page then shows the service's view of those sessions.
    auto& requests = expiryRequests();
    bool anyDone = false;
    std::vector<std::shared_ptr<HttpRequest>> running;
    for (auto& r : requests) {
        if (!r) continue;
        if (r->done.load()) {
            anyDone = true;
            continue;
        }
        running.push_back(std::move(r));
    }
    requests = std::move(running);
    if (anyDone) expiryReloadRequested() = true;

    const bool demo = c.token == L"demo";
    for (ExpiryWatchEntry& e : expiryWatchList()) {
        if (e.expired) {
            if (c.now + 30 < e.targetEpoch) e.expired = false;
            continue;
        }
        if (c.now < e.targetEpoch) continue;

        e.expired = true;
        if (!demo && e.trxId >= 1 && e.serviceTarget >= 1) AccountMemory::markEndHandled(e.tvId, e.trxId, e.serviceTarget);
        if (c.beep) c.beep();
        const bool hasBridge = !e.ip.empty() && !e.pairingCode.empty();
        const bool useMedia = hasBridge && c.mediaMode != "none" && !c.mediaUrl.empty();
        if (useMedia) {
            // The TV keeps its power and shows the shop's end-of-rental medium.
            tvBridgeSend(e.ip, e.pairingCode, "EXPIRE", {{"s_expiry_mode", c.mediaMode}, {"s_expiry_url", c.mediaUrl}});
            if (c.toast) c.toast(L"Waktu sewa " + e.name + L" habis. Media waktu habis dikirim ke TV.");
        } else if (!e.autoOff || (!hasBridge && !e.hasPlug)) {
            if (c.toast) c.toast(L"Waktu sewa " + e.name + L" sudah habis.");
        } else {
            if (c.toast) c.toast(L"Waktu sewa " + e.name + L" sudah habis. TV dimatikan.");
            if (hasBridge) tvBridgeSend(e.ip, e.pairingCode, "SLEEP", {});
            if (!demo && e.hasPlug && c.plugsOff)
                if (auto job = c.plugsOff(e.tvId, c.token)) requests.push_back(std::move(job));
        }
        if (e.fullyPaid && !demo) {
            JsonValue body = JsonValue::makeObject();
            body.set("tv_id", static_cast<long long>(e.tvId));
            body.set("payment_method", e.paymentMethod.empty() ? std::string("Cash") : e.paymentMethod);
            requests.push_back(apiPost("unit_control.php", {{"action", "stop"}}, body, c.token));
        }
    }
}
