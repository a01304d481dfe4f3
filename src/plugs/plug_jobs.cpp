/*
 * Turns a switch request for a unit or a single plug into LAN commands and one combined answer.
 * ToggleTv and TogglePlug start a background job, which looks its plugs up through findPlugs,
 * answers 404 if there are none, and hands the rest to ControlPlugsLan. That function settles a
 * toggle into on or off, switches the plugs one after another, records each success in the memory
 * list and reports the successes to the service. One failing plug does not stop the others; the
 * outcome is judged from the count of successes at the end.
 */
#include "plugs/plug_jobs.h"

#include "foundation/api_client.h"
#include "foundation/storage.h"

namespace TuyaLocal {

namespace {

// Matches on the unit or on the plug id. A unit may have several plugs, so the result can hold
// more than one, in list order.
std::vector<PlugInfo> plugsMatching(const std::vector<PlugInfo>& all, bool byTv, int64_t id) {
    std::vector<PlugInfo> out;
    for (const PlugInfo& p : all)
        if ((byTv ? p.tv_id : p.id) == id) out.push_back(p);
    return out;
}

// Looks the plugs up in the memory list first and once more after a forced fetch, since
// plugs added within the last 120 s are not in the memory list yet.
std::vector<PlugInfo> findPlugs(const std::wstring& token, bool byTv, int64_t id, std::string& note) {
    std::vector<PlugInfo> found = plugsMatching(GetPlugs(token, false, note), byTv, id);
    if (found.empty()) found = plugsMatching(GetPlugs(token, true, note), byTv, id);
    return found;
}

} // namespace

std::mutex& LanMutex() {
    static auto* m = new std::mutex;
    return *m;
}

std::shared_ptr<HttpRequest> ToggleTv(int64_t tvId, int action, const std::wstring& token) {
    // Captured by value, because the job runs on another thread after this call, and the caller's
    // token, may be gone.
    return runHttpJob([tvId, action, token] { return ToggleTvJob(tvId, action, token); });
}

std::shared_ptr<HttpRequest> TogglePlug(int64_t plugId, int action, const std::wstring& token) {
    return runHttpJob([plugId, action, token] { return TogglePlugJob(plugId, action, token); });
}

HttpResult ToggleTvJob(int64_t tvId, int action, const std::wstring& token) {
    std::string note;
    const std::vector<PlugInfo> plugs = findPlugs(token, true, tvId, note);
    if (plugs.empty()) return MakeResult(404, false, "TV ini belum punya colokan Tuya", JsonValue());
    // A single plug is named in the message; three plugs give "3 colokan TV".
    const std::string label = plugs.size() == 1 ? plugs[0].nama : std::to_string(plugs.size()) + " colokan TV";
    return ControlPlugsLan(plugs, action, token, label, note);
}

HttpResult TogglePlugJob(int64_t plugId, int action, const std::wstring& token) {
    std::string note;
    const std::vector<PlugInfo> plugs = findPlugs(token, false, plugId, note);
    if (plugs.empty()) return MakeResult(404, false, "Colokan tidak ditemukan", JsonValue());
    return ControlPlugsLan(plugs, action, token, plugs[0].nama, note);
}

// The address is tested before the key, so a plug lacking both yields the address hint.
// ControlPlugsLan uses the text both as the test for skipping a plug and as the reason shown to
// the operator.
std::string ValidatePlug(const PlugInfo& plug) {
    if (plug.ip_address.empty())
        return "IP lokal colokan " + plug.nama +
               " belum diisi. Buka menu Tuya, Scan/ubah colokan lalu isi IP Address lokal.";
    if (plug.local_key.size() != 16)
        return "Local Key colokan " + plug.nama +
               " belum ada di PC ini. Login sekali sebagai admin (atau upload tuya.php terbaru ke server) supaya "
               "kunci tersimpan.";
    return {};
}

LanTarget LanTargetOf(const PlugInfo& plug) {
    LanTarget t;
    t.ip = plug.ip_address;
    t.localKey = plug.local_key;
    t.deviceId = plug.device_id;
    t.version = plug.version;
    t.port = LanPort();
    return t;
}

// A null data leaves the member out of the body altogether, as in the 404 answers.
HttpResult MakeResult(int status, bool success, const std::string& message, const JsonValue& data) {
    JsonValue body = JsonValue::makeObject();
    body.set("success", JsonValue(success));
    body.set("message", message);
    if (!data.isNull()) body.set("data", data);
    HttpResult r;
    r.status = status;
    r.body = body.dump();
    return r;
}

// Expects at least one plug: with an empty list the counts 0 and 0 would be equal and the run
// would be answered as a full success. Both jobs return 404 before that can happen.
HttpResult ControlPlugsLan(std::vector<PlugInfo> plugs, int action, const std::wstring& token,
                           const std::string& label, const std::string& note) {
    // Held from before the status queries, so no other run can switch a plug between reading the
    // states and acting on them.
    std::lock_guard<std::mutex> lanLock(LanMutex());

    // The plugs are brought to one common state instead of each being flipped: if one is on, all
    // go off. With answers off and on and a third plug silent, anyOn is true and action becomes 0;
    // only when no answering plug is on does it become 1.
    if (action < 0) {
        bool anyOn = false;
        bool anyAnswered = false;
        for (const PlugInfo& plug : plugs) {
            if (!ValidatePlug(plug).empty()) continue;
            const OpResult r = QueryStatus(LanTargetOf(plug));
            if (!r.ok) continue;
            anyAnswered = true;
            if (r.dps.get("1").asBool(false)) anyOn = true;
        }
        // The remembered states count only when no plug answered. As soon as one does, a silent
        // plug's last_state of 1 is ignored, since it may be out of date. Unknown (-1) counts as
        // not on.
        if (!anyAnswered)
            for (const PlugInfo& plug : plugs) anyOn = anyOn || plug.last_state == 1;
        action = anyOn ? 0 : 1;
    }
    // By now action is not negative; 1 means on, and 0 or any other value means off.
    const bool on = action == 1;

    size_t okCount = 0;
    std::string lastError;
    JsonValue items = JsonValue::makeArray();
    for (const PlugInfo& plug : plugs) {
        const std::string invalid = ValidatePlug(plug);
        if (!invalid.empty()) {
            // A skipped plug raises no count, so it appears as a failure in the totals below. Only
            // the last reason is kept for the message.
            lastError = invalid;
            continue;
        }
        const OpResult r = RunWithVersionFallback(LanTargetOf(plug), false, on, "1");
        if (r.ok) {
            ++okCount;
            {
                // Searched by id in the shared list, because plugs is this run's own copy and the
                // list may have been replaced or cleared since. If the plug is no longer there,
                // nothing is updated. The version that worked is stored so that a later run starts
                // from it.
                PlugCache& cache = plugCache();
                std::lock_guard<std::mutex> lock(cache.mutex);
                for (PlugInfo& cached : cache.plugs) {
                    if (cached.id != plug.id) continue;
                    if (!r.versionUsed.empty()) cached.version = r.versionUsed;
                    cached.last_state = on ? 1 : 0;
                }
            }
            JsonValue item = JsonValue::makeObject();
            item.set("id", JsonValue(static_cast<double>(plug.id)));
            item.set("state", JsonValue(on ? 1 : 0));
            item.set("version", r.versionUsed);
            items.push(std::move(item));
        } else {
            lastError = plug.nama + ": " + r.error;
            logLine("Tuya LAN gagal " + plug.nama + " (" + plug.ip_address + "): " + r.error);
        }
    }

    // Only plugs that were switched are reported. The reply is not looked at: a failed or slow
    // report can delay the answer by about 5 s but not change it, because the plugs have already
    // switched. The demo token reports nothing.
    if (okCount >= 1 && token != L"demo") {
        JsonValue body = JsonValue::makeObject();
        body.set("items", std::move(items));
        WaitForRequest(apiPost("tuya.php", {{"action", "lan_report"}}, body, token), kReportWaitMs);
    }

    JsonValue data = JsonValue::makeObject();
    // This is the state asked for, even when some or all plugs failed; ok_count tells how many
    // reached it.
    data.set("is_on", JsonValue(on));
    data.set("plug_count", JsonValue(static_cast<double>(plugs.size())));
    data.set("ok_count", JsonValue(static_cast<double>(okCount)));
    data.set("source", "lan");
    const std::string word = on ? "dinyalakan" : "dimatikan";
    // Failures at the plugs still carry status 200, with success false, as the request itself was
    // handled. With three plugs and one lacking an address, okCount is 2 and the text begins "2
    // dari 3 colokan".
    if (okCount == plugs.size())
        return MakeResult(200, true, "Colokan " + label + " " + word + " (LAN)" + note, data);
    if (okCount == 0) return MakeResult(200, false, "Gagal mengontrol colokan lewat LAN. " + lastError, data);
    return MakeResult(200, false,
                      std::to_string(okCount) + " dari " + std::to_string(plugs.size()) + " colokan " + label + " " +
                          word + ". Gagal: " + lastError,
                      data);
}

} // namespace TuyaLocal
