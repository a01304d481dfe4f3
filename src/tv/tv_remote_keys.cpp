// Remote keys: the command table, and the press itself. A paired unit gets the RA Rerada
// action straight from this PC; any other unit's key goes to the service as a raw command,
// which the shop's own relay carries out.
#include "tv/tv_remote_keys.h"

#include <utility>

#include "foundation/api_client.h"
#include "foundation/utf.h"
#include "tv/tv_screen.h"

namespace {

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct KeyRow {
    const char* command;
    const char* action;
};

constexpr KeyRow kKeys[] = {
    {"KEY_POWER", "POWER"},         {"KEY_SLEEP", "SLEEP"},         {"KEY_WAKE", "WAKE"},
    {"KEY_HOME", "HOME"},           {"KEY_VOLUP", "VOLUME_UP"},     {"KEY_VOLUME_UP", "VOLUME_UP"},
    {"KEY_VOLDOWN", "VOLUME_DOWN"}, {"KEY_VOLUME_DOWN", "VOLUME_DOWN"}, {"KEY_MUTE", "MUTE"},
    {"KEY_PING", "PING"},
};

JsonValue rawCommandBody(int64_t tvId, const std::string& command) {
    JsonValue body = JsonValue::makeObject();
    body.set("tv_id", tvId);
    body.set("cmd", command);
    return body;
}

} // namespace

std::string remoteKeyAction(const std::string& command) {
    const std::string upper = upperAscii(command);
    for (const KeyRow& row : kKeys)
        if (upper == row.command) return row.action;
    return upper;
}

void TvScreen::sendRemoteKey(App& app, int64_t tvId, const std::string& command) {
    AppTvActionHost host(app, *this);
    sendRemoteKey(host, tvId, command);
}

void TvScreen::sendRemoteKey(TvActionHost& host, int64_t tvId, const std::string& command) {
    const std::string action = remoteKeyAction(command);
    const std::wstring token = host.sessionToken();
    if (token == L"demo") {
        // The sample TVs get nothing: the toast says so rather than "sent".
        host.toast(L"Mode demo: perintah '" + toWide(command) + L"' untuk unit #" + std::to_wstring(tvId) +
                       L" tidak dikirim ke jaringan.",
                   false);
        return;
    }
    if (const TvUnit* unit = findUnit(tvId); unit && unit->bridgeConfigured()) {
        if (sendToTv(*unit, action, {}))
            host.toast(L"Perintah " + toWide(action) + L" dikirim ke " + unit->name + L" via RA Rerada.", false);
        else
            host.toast(L"Perintah " + toWide(action) + L" gagal dikirim ke " + unit->name +
                           L": alamat IP TV tidak valid. Periksa di Ubah Unit.",
                       true);
        return;
    }
    // Its reply is taken like any mutation reply: the service's message, then a fresh list.
    if (actionRequest || tvId < 1) return;
    actionRequest = apiPost("tv.php", {paramAction("raw_cmd")}, rawCommandBody(tvId, command), token);
}

void TvScreen::sendMoveRawCommand(TvActionHost& host, int64_t tvId, const std::string& command) {
    const std::wstring token = host.sessionToken();
    if (tvId < 1 || token.empty() || token == L"demo") return;
    sideCommandRequests.push_back(apiPost("tv.php", {paramAction("raw_cmd")}, rawCommandBody(tvId, command), token));
}

void TvScreen::takeSideCommandReplies(TvActionHost& host) {
    for (auto it = sideCommandRequests.begin(); it != sideCommandRequests.end();) {
        if (!*it || !(*it)->done.load()) {
            ++it;
            continue;
        }
        const ApiResponse reply = parseApiResponse((*it)->result());
        it = sideCommandRequests.erase(it);
        if (!reply.ok) host.toast(reply.message.empty() ? L"Aksi gagal dijalankan." : reply.message, true);
    }
}
