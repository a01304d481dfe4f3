// The unit list: reading a successful tv.php reply, and the list reply of the frame.
#include <algorithm>
#include <map>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/json_value.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

void TvScreen::readUnitList(const JsonValue& data) {
    // The RA Rerada link state is the page's own knowledge, not the service's.
    std::map<int64_t, bool> online;
    for (const TvUnit& u : units) online.emplace(u.tvId, u.bridgeOnline);

    units.clear();
    categoryFilters.assign(1, kAllCategories);
    const double syncTick = tickSeconds();
    if (data.isArray()) {
        units.reserve(data.items.size());
        for (const JsonValue& row : data.items) {
            TvUnit u = TvUnit::fromJson(row, syncTick);
            auto it = online.find(u.tvId);
            u.bridgeOnline = it != online.end() && it->second;
            if (!u.category.empty() &&
                std::find(categoryFilters.begin(), categoryFilters.end(), u.category) == categoryFilters.end())
                categoryFilters.push_back(u.category);
            units.push_back(std::move(u));
        }
    }
    applyServerClockEstimate(estimateServerClockOffset(data, localEpochSeconds()));
}

bool TvScreen::takeUnitListReply(App& app) {
    if (!unitsRequest || !unitsRequest->done.load()) return true;
    const HttpResult result = unitsRequest->result();
    unitsRequest.reset();
    unitsLoading = false;
    const ApiResponse reply = parseApiResponse(result);

    if (!reply.ok) {
        unitsError = reply.message.empty() ? L"Gagal memuat daftar TV." : reply.message;
        if (reply.httpStatus == 401 && app.session.token != L"demo") app.logout();
        return false;
    }

    readUnitList(reply.data);
    cardFade = 0.01f;

    // The TV of a session that a rental callback timed from local numbers gets the
    // service's view of it.
    if (pendingTimerPush >= 1) {
        const TvUnit* u = findUnit(pendingTimerPush);
        if (u && u->status == L"active" && !u->open && u->bridgeConfigured() && hooks.pushTimer)
            hooks.pushTimer(*this, app, *u);
        pendingTimerPush = 0;
    }

    unitsLoaded = true;
    reloadAfterRecovery = false;
    snapshotTimer = 0;
    if (hooks.pingRound) hooks.pingRound(*this, app);
    return true;
}
