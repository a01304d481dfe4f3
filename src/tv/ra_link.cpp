/*
 * Starts pings, searches and overlay messages without waiting, keeps their handles in RaLink's
 * fields and collects the finished ones in poll, which therefore has to be called repeatedly.
 * heartbeatDue tells the caller when to run pingRound; the answers are applied later by pollPings,
 * which finds the unit again by id because the list may have changed meanwhile. Results are
 * written straight into the caller's units through their references, and what the user should read
 * comes back as toasts. bridgeSignatures ties the pings to the rental state: it decides whether a
 * TV that answers has to be brought up to date.
 */
#include "tv/ra_link.h"

#include <algorithm>

#include "foundation/utf.h"

namespace {

constexpr size_t kReasonShownMax = 200;

// A 503 reason comes from a device on the LAN: shown without control characters and capped.
std::wstring shownReason(const std::string& body) {
    std::wstring out;
    for (wchar_t c : toWide(body)) {
        // The cap counts kept characters, so dropped control characters do not use up any of the
        // 200.
        if (out.size() >= kReasonShownMax) break;
        // Drops 0x00-0x1F, 0x7F and 0x80-0x9F, which includes line breaks and tabs; 0xA0 and above
        // pass.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        out.push_back(c);
    }
    return out;
}

std::wstring wdecimal(int64_t value) {
    const std::string s = std::to_string(value);
    // Digits and a minus sign are ASCII, so widening char by char gives the right text.
    return std::wstring(s.begin(), s.end());
}

RaToast success(std::wstring text) { return RaToast{false, std::move(text)}; }
RaToast failure(std::wstring text) { return RaToast{true, std::move(text)}; }

bool paired(const RaLinkUnit& unit) { return !unit.ip.empty() && !unit.pairingCode.empty(); }

} // namespace

// ---- 1. Units as the link sees them -----------------------------------------------------

std::wstring stateSignature(const std::wstring& status, bool openBilling) {
    // Only the status and the kind of billing go in, so seconds running down never make a TV look
    // out of date, while "active|f" turning into "paused|f" does.
    return status + (openBilling ? L"|o" : L"|f");
}

// ---- 2. Resynchronisation messages ------------------------------------------------------

std::vector<RaMessage> resyncMessages(const RaResyncInput& unit) {
    std::vector<RaMessage> messages;
    messages.push_back({"SETTINGS", {}});
    if (unit.recoveryPending) return messages;
    TvBridgeParams params = commonTvParams(unit.customer, unit.name, unit.rental);
    const std::string now = std::to_string(unit.now);
    if (unit.status == L"paused") {
        // i_seconds means elapsed time for open billing and time left for a fixed one;
        // b_recovery_open below tells the two apart.
        const int64_t seconds = unit.openBilling ? unit.secondsAtPause : unit.secondsLeft;
        params.emplace_back("i_seconds", std::to_string(seconds));
        params.emplace_back("b_recovery_open", unit.openBilling ? "true" : "false");
        messages.push_back({"RESTORE_PAUSED", std::move(params)});
    } else if (unit.status == L"active" && unit.openBilling) {
        // The start is worked back from the elapsed seconds: at now = 1000 with 300 counted it is
        // 700. l_server_time carries the same clock reading, so both values belong together.
        params.emplace_back("l_start_timestamp", std::to_string(unit.now - unit.openElapsed));
        params.emplace_back("l_server_time", now);
        messages.push_back({"TIMER", std::move(params)});
    } else if (unit.status == L"active" && unit.remainingSeconds >= 1) {
        params.emplace_back("i_seconds", std::to_string(unit.remainingSeconds));
        // With now = 1000 and 90 seconds left the target is 1090 and the start 1000: the start is
        // the moment of this message, not that of the rental.
        params.emplace_back("l_target_timestamp", std::to_string(unit.now + unit.remainingSeconds));
        params.emplace_back("l_start_timestamp", now);
        params.emplace_back("l_server_time", now);
        messages.push_back({"TIMER", std::move(params)});
    }
    // A free unit's TV is not sent STOP or SLEEP by a resynchronisation.
    return messages;
}

// ---- 3. RaLink --------------------------------------------------------------------------

std::wstring foundAddress(const TvDiscoveryFound& found) {
    // A bare address gets the default port again in tvBridgeUrl. With the default at 7979, a TV
    // found on 7979 is stored without a port and one on 8080 with ":8080".
    if (found.port == tvBridgeDefaultPort()) return found.ip;
    return found.ip + L":" + wdecimal(found.port);
}

bool RaLink::heartbeatDue(float dt) {
    heartbeatTimer -= dt;
    if (heartbeatTimer > 0) return false;
    // Restarts from the full interval instead of adding the overshoot, so one very long frame
    // makes one cycle due, not several in a row.
    heartbeatTimer = kHeartbeatSeconds;
    return true;
}

void RaLink::pingRound(const std::vector<RaLinkUnit>& units) {
    // A unit whose last ping is still out is not pinged again: that ping ends by its own
    // deadline and decides the unit's state, so a TV that trickles its answer holds one
    // worker, not one more every round and every "Reconnect".
    std::vector<const RaLinkUnit*> targets;
    // The pointers lead into the caller's list and are used within this call only.
    for (const RaLinkUnit& unit : units)
        if (paired(unit)) targets.push_back(&unit);
    const int64_t n = int64_t(targets.size());
    if (n == 0) return;
    // Capped at n, so a short list never has a unit visited twice in one round.
    const int64_t count = std::min<int64_t>(n, kPingsPerRound);
    // A list that shrank since the last cycle leaves the cursor past its end.
    const int64_t cursor = ((pingCursor % n) + n) % n;
    // With 20 paired units and the cursor at 16, this visits 16-19 and then 0-11, and the next
    // round starts at 12.
    for (int64_t i = 0; i < count; ++i) {
        const RaLinkUnit& unit = *targets[size_t((i + cursor) % n)];
        const bool out = std::any_of(pendingPings.begin(), pendingPings.end(),
                                     [&unit](const PendingPing& p) { return p.unitId == unit.id; });
        // A skipped unit still uses up its turn; the round does not reach further to make up for
        // it.
        if (out) continue;
        // An empty handle means nothing was sent: no ping is recorded and the unit keeps its
        // present online state.
        if (auto request = tvBridgePing(unit.ip, unit.pairingCode)) pendingPings.push_back({unit.id, std::move(request)});
    }
    pingCursor = (cursor + count) % n;
}

std::optional<RaToast> RaLink::testConnection(int64_t editorUnitId, const std::wstring& ip, const std::wstring& code) {
    if (connectionTest) return std::nullopt;
    if (ip.empty() || code.empty()) return failure(L"Isi IP dan kode pairing TV terlebih dahulu.");
    connectionTest = tvBridgePing(ip, code);
    // An address that reads as no address sends nothing: say so instead of "contacting".
    if (!connectionTest) return failure(L"Alamat IP TV tidak valid: " + ip + L". Periksa IP lalu coba lagi.");
    // Remembered with the request, because the editor may show another unit by the time the answer
    // arrives.
    connectionTestUnitId = editorUnitId;
    return success(L"Menghubungi TV " + ip + L"\u2026");
}

RaToast RaLink::searchTvByCode(const std::wstring& code) {
    if (code.empty()) return failure(L"Kode pairing TV masih kosong. Lihat kode RB\u2026 di layar TV.");
    // Ends the earlier search first, so its late result cannot fill the form in place of the new
    // one.
    endCodeSearch();
    codeSearch = TvDiscovery::start(code, kSearchSeconds);
    codeSearchActive = true;
    return success(L"Mencari TV dengan kode " + code + L" di jaringan lokal\u2026");
}

void RaLink::endCodeSearch() {
    // May be called with no search running. The handle and the flag are cleared together, so
    // pollCodeSearch has nothing left to report.
    if (codeSearch) codeSearch->stop();
    codeSearch.reset();
    codeSearchActive = false;
}

RaToast RaLink::scanLan(const std::vector<RaLinkUnit>& units) {
    std::vector<std::wstring> codes;
    for (const RaLinkUnit& unit : units) {
        if (unit.pairingCode.empty()) continue;
        bool known = false;
        // Compared with samePairingCode, the same test pollScan uses to match answers to units, so
        // units sharing a code cost one search and are all updated by it.
        for (const std::wstring& c : codes) known = known || samePairingCode(c, unit.pairingCode);
        if (!known) codes.push_back(unit.pairingCode);
    }
    // Returns before anything is reset, so a scan already running goes on undisturbed.
    if (codes.empty()) return failure(L"Belum ada kode pairing. Buka Ubah Unit lalu isi kode RB\u2026 dari layar TV.");
    // A new scan replaces the old one: the earlier jobs are no longer polled and the count starts
    // again at 0.
    scanJobs.clear();
    scanUpdatedCount = 0;
    scanActive = true;
    for (const std::wstring& code : codes) scanJobs.push_back(TvDiscovery::start(code, kSearchSeconds));
    return success(L"Mencari " + wdecimal(int64_t(codes.size())) + L" kode RA Rerada di jaringan lokal\u2026");
}

// The scan comes before the overlay sends, so a waiting overlay change already goes to an address
// found in this same call.
std::vector<RaToast> RaLink::poll(std::vector<RaLinkUnit>& units, const Hooks& hooks) {
    std::vector<RaToast> toasts;
    pollCodeSearch(hooks, toasts);
    pollScan(units, toasts);
    pollConnectionTest(units, toasts);
    pollPings(units, hooks, toasts);
    pollOverlaySends(units);
    return toasts;
}

namespace {

std::shared_ptr<HttpRequest> overlayMessage(const std::wstring& ip, const std::wstring& code, bool hidden) {
    return tvBridgeSend(ip, code, "OVERLAY_VISIBILITY", {{"b_hidden", hidden ? "true" : "false"}});
}

} // namespace

void RaLink::sendOverlayVisibility(int64_t unitId, const std::wstring& ip, const std::wstring& code, bool hidden) {
    // A first call for a unit creates an entry without a request, which falls through to the send
    // below.
    OverlaySend& send = overlaySends[unitId];
    if (send.request && !send.request->done.load()) {
        send.waiting = true;
        // The last wish wins: show then hide, asked while a hide is out, leaves wantHidden equal
        // to sentHidden, and pollOverlaySends then sends nothing more.
        send.wantHidden = hidden;
        return;
    }
    send.request = overlayMessage(ip, code, hidden);
    send.sentHidden = hidden;
    send.waiting = false;
}

void RaLink::pollOverlaySends(const std::vector<RaLinkUnit>& units) {
    for (auto it = overlaySends.begin(); it != overlaySends.end();) {
        OverlaySend& send = it->second;
        if (send.request && !send.request->done.load()) {
            ++it;
            continue;
        }
        send.request.reset();
        const RaLinkUnit* unit = nullptr;
        for (const RaLinkUnit& u : units)
            if (!unit && u.id == it->first) unit = &u;
        // Sent only when it changes what the TV was last told; the unit's address as it
        // stands now (an edit or Scan LAN may have moved it).
        if (send.waiting && unit && send.wantHidden != send.sentHidden && !unit->ip.empty() &&
            !unit->pairingCode.empty()) {
            send.request = overlayMessage(unit->ip, unit->pairingCode, send.wantHidden);
            send.sentHidden = send.wantHidden;
            send.waiting = false;
            ++it;
            continue;
        }
        // Reached when nothing waits, the wish matches what was sent, or the unit is gone or
        // unpaired. The next change then starts from a fresh entry and goes out at once.
        it = overlaySends.erase(it);
    }
}

void RaLink::pollCodeSearch(const Hooks& hooks, std::vector<RaToast>& toasts) {
    if (!codeSearch || !codeSearch->done()) return;
    const std::vector<TvDiscoveryFound> found = codeSearch->results();
    // Released before the result is handled, so the same search is never reported twice.
    codeSearch.reset();
    if (!codeSearchActive) return;
    codeSearchActive = false;
    if (found.empty()) {
        toasts.push_back(failure(L"TV tidak ditemukan. Pastikan TV & PC satu jaringan dan kode benar."));
        return;
    }
    // Two TVs showing one code: the earlier answer wins.
    const std::wstring address = foundAddress(found.front());
    if (hooks.fillEditor) hooks.fillEditor(found.front(), address);
    toasts.push_back(success(L"TV ditemukan di " + address + L". IP diisi otomatis."));
}

void RaLink::pollScan(std::vector<RaLinkUnit>& units, std::vector<RaToast>& toasts) {
    for (auto it = scanJobs.begin(); it != scanJobs.end();) {
        if (!(*it)->done()) {
            ++it;
            continue;
        }
        for (const TvDiscoveryFound& found : (*it)->results()) {
            const std::wstring address = foundAddress(found);
            // Every unit showing that code is updated, not only the first.
            for (RaLinkUnit& unit : units) {
                if (!samePairingCode(unit.pairingCode, found.code)) continue;
                // Counts units whose address changes: two units moved by one answer add 2, a unit
                // already stored at that address adds 0.
                if (unit.ip != address) ++scanUpdatedCount;
                unit.ip = address;
                unit.bridgeOnline = true;
            }
        }
        it = scanJobs.erase(it);
    }
    // The summary waits for the last job, and scanActive lets it appear once instead of on each
    // later frame.
    if (!scanJobs.empty() || !scanActive) return;
    scanActive = false;
    std::wstring text = L"Scan LAN selesai: " + wdecimal(scanUpdatedCount) + L" RA Rerada ditemukan/diperbarui.";
    toasts.push_back(scanUpdatedCount == 0 ? failure(std::move(text)) : success(std::move(text)));
}

void RaLink::pollConnectionTest(std::vector<RaLinkUnit>& units, std::vector<RaToast>& toasts) {
    if (!connectionTest || !connectionTest->done.load()) return;
    const HttpResult result = connectionTest->result();
    connectionTest.reset();
    // Only 200 counts as online, so a 503 marks the unit offline although the TV was reached.
    // bridgeSignatures is left alone, so the next good ping still compares the state.
    for (RaLinkUnit& unit : units)
        if (unit.id == connectionTestUnitId) unit.bridgeOnline = result.status == 200;
    switch (classifyTvBridgeReply(result.status)) {
    case TvBridgeReply::Ok:
        toasts.push_back(success(L"TV merespons! Koneksi & kode pairing valid."));
        break;
    case TvBridgeReply::NotReady: {
        // Can be empty even for a body with content, if that was all control characters; the
        // default text about the permission then stands in.
        const std::wstring reason = shownReason(result.body);
        toasts.push_back(failure(L"TV terhubung, tapi belum siap: " +
                                 (reason.empty() ? std::wstring(L"izin 'Tampil di atas app lain' di TV belum aktif.")
                                                 : reason)));
        break;
    }
    case TvBridgeReply::Refused:
        toasts.push_back(failure(L"TV menolak: kode pairing salah."));
        break;
    case TvBridgeReply::NoAnswer:
        toasts.push_back(failure(L"TV tidak merespons. Cek IP, WiFi, dan apakah aplikasi rilo_tv aktif."));
        break;
    }
}

void RaLink::pollPings(std::vector<RaLinkUnit>& units, const Hooks& hooks, std::vector<RaToast>& toasts) {
    for (auto it = pendingPings.begin(); it != pendingPings.end();) {
        if (!it->request->done.load()) {
            ++it;
            continue;
        }
        // Only the status matters; the body is never copied.
        const int32_t status = it->request->status();
        // Copied out first, because the erase below destroys the entry that it points to.
        const int64_t id = it->unitId;
        it = pendingPings.erase(it);
        RaLinkUnit* unit = nullptr;
        for (RaLinkUnit& u : units)
            if (!unit && u.id == id) unit = &u;
        if (!unit) continue;  // deleted meanwhile

        // Read before the overwrite: the disconnect toast and the resynchronisation both depend on
        // the change, not on the new state alone.
        const bool was = unit->bridgeOnline;
        const bool online = status == 200;
        unit->bridgeOnline = online;
        if (status == 503) {
            // Reachable but without its overlay permission: said once until it answers 200.
            if (overlayPermissionWarned.insert(id).second)
                toasts.push_back(failure(L"TV " + unit->name +
                                         L": izin 'Tampil di atas app lain' belum aktif. Buka app RILO TV di TV itu "
                                         L"lalu aktifkan izinnya."));
        } else {
            // Only a 200 clears the warning, so a TV that times out between two 503 answers is not
            // warned about again.
            if (online) overlayPermissionWarned.erase(id);
            if (was && !online) toasts.push_back(failure(L"TV " + unit->name + L" terputus dari RA Rerada."));
        }
        // Forgetting the signature makes the next 200 bring the TV up to date, even if the rental
        // state has not changed by then.
        if (!online) {
            bridgeSignatures.erase(id);
            continue;
        }
        const auto known = bridgeSignatures.find(id);
        // Three cases need a resync: the TV was offline until now, nothing is on record for it, or
        // its rental state differs from the one recorded.
        if (!was || known == bridgeSignatures.end() || known->second != unit->signature) {
            if (hooks.resync) hooks.resync(id);
            bridgeSignatures[id] = unit->signature;
        }
    }
}
