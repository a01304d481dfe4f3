// Plug power from the TV control page: the card's toggle through the mutation slot, and the
// queue of switching jobs the rental actions leave, which runs one job at a time so the
// plugs switch in the order of the actions.
#include <utility>

#include "foundation/api_client.h"
#include "plugs/plug_jobs.h"
#include "tv/tv_screen.h"

void TvScreen::toggleUnitPlug(App& app, int64_t tvId) {
    AppTvActionHost host(app, *this);
    toggleUnitPlug(host, tvId);
}

void TvScreen::toggleUnitPlug(TvActionHost& host, int64_t tvId) {
    const std::wstring token = host.sessionToken();
    if (token == L"demo") {
        if (const TvUnit* u = findUnit(tvId))
            host.toast(L"Colokan pintar Tuya pada " + u->name + L" berhasil di-toggle.", false);
        return;
    }
    // Its reply is taken like any mutation reply: the job's message, then a fresh list.
    if (actionRequest || tvId < 1) return;
    actionRequest = TuyaLocal::ToggleTv(tvId, -1, token);
}

void TvScreen::queuePlugPower(App& app, int64_t tvId, bool on, bool silent) {
    AppTvActionHost host(app, *this);
    queuePlugPower(host, tvId, on, silent);
}

void TvScreen::queuePlugPower(TvActionHost& host, int64_t tvId, bool on, bool silent) {
    if (tvId < 1) return;
    if (host.sessionToken() == L"demo") {
        if (silent) return;
        const TvUnit* u = findUnit(tvId);
        const std::wstring name = u ? u->name : L"TV";
        host.toast(L"Colokan " + name + (on ? L" dinyalakan (demo)." : L" dimatikan (demo)."), false);
        return;
    }
    plugQueue.push_back({tvId, on, silent});
    pumpPlugQueue(host);
}

void TvScreen::pumpPlugQueue(TvActionHost& host) {
    if (plugRequest || plugQueue.empty()) return;
    plugCurrent = plugQueue.front();
    plugQueue.erase(plugQueue.begin());
    plugInFlight = true;
    plugRequest = TuyaLocal::ToggleTv(plugCurrent.tvId, plugCurrent.on ? 1 : 0, host.sessionToken());
}

void TvScreen::takePlugQueueReply(TvActionHost& host) {
    if (!plugRequest || !plugRequest->done.load()) return;
    const HttpResult result = plugRequest->result();
    plugRequest.reset();
    const ApiResponse reply = parseApiResponse(result);
    const bool silent = plugInFlight && plugCurrent.silent;
    plugInFlight = false;

    if (!reply.ok) {
        // A unit without plugs simply has nothing to switch.
        const bool noPlug = reply.httpStatus == 404 && reply.message.find(L"belum punya colokan") != std::wstring::npos;
        if (!silent && !noPlug)
            host.toast(reply.message.empty() ? L"Gagal mengontrol colokan Tuya." : reply.message, true);
    } else if (!silent) {
        host.toast(reply.message.empty() ? L"Colokan Tuya diperbarui." : reply.message, false);
    }
    pumpPlugQueue(host);
}
