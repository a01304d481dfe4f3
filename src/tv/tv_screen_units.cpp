// The unit list: reading a successful tv.php reply, the list reply of the frame with its
// staleness and retry rules, the list kept on disk for a start during an outage, and the
// queued entries applied on top of any list.
#include <algorithm>
#include <map>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/json_value.h"
#include "foundation/utf.h"
#include "platform/clock.h"
#include "tv/account_memory.h"
#include "tv/catalog_rows.h"
#include "tv/offline_queue.h"
#include "tv/saturating_math.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

namespace {

constexpr float kListRetryFirst = 2;
constexpr float kListRetryMost = 30;

} // namespace

void TvScreen::readUnitList(const JsonValue& data, int64_t arrivedMs) {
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
    if (arrivedMs > 0 && listSentMs > 0)
        applyServerClockEstimate(estimateServerClockOffsetTimed(data, listSentMs, arrivedMs));
    else
        applyServerClockEstimate(estimateServerClockOffset(data, localEpochSeconds()));
}

std::vector<OfflineAction> TvScreen::waitingEntries() const {
    std::vector<OfflineAction> entries = OfflineQueue::Load();
    std::erase_if(entries, [&](const OfflineAction& e) {
        return std::find(removalsOwed.begin(), removalsOwed.end(), e.uid) != removalsOwed.end();
    });
    return entries;
}

void TvScreen::applyQueuedEntries() {
    for (const OfflineAction& e : waitingEntries())
        applyActionLocally(toWide(e.action), e.tv_id, e.paket_id, e.minutes, e.sisa, e.at,
                           e.payload.isObject() ? &e.payload : nullptr);
}

void TvScreen::loadRememberedUnits(TvActionHost& host) {
    if (rememberedTried || !units.empty()) return;
    const std::wstring token = host.sessionToken();
    if (token.empty() || token == L"demo") return;
    rememberedTried = true;
    if (packages.empty())
        if (auto rows = AccountMemory::loadList("paket")) packages = readCatalogRows<TvPackage>(*rows);
    if (categories.empty())
        if (auto rows = AccountMemory::loadList("kategori")) categories = readCatalogRows<TvCategory>(*rows);
    int64_t offset = 0;
    std::optional<JsonValue> rows = AccountMemory::loadList("units", &offset);
    if (!rows) return;
    // The clock the list was read with, until a list of this run says otherwise.
    if (serverClockOffset() == 0) setServerClockOffset(offset);
    const int64_t keep = serverClockOffset();
    readUnitList(*rows);
    setServerClockOffset(keep);
    // Its seconds left were those of the moment it was saved: a running fixed session
    // counts from its planned end instead.
    const int64_t now = serverEpochSeconds();
    for (TvUnit& u : units)
        if (u.status == L"active" && !u.open && u.targetEpoch >= 1)
            u.secondsLeft = clampToInt32(std::max<int64_t>(0, u.targetEpoch - now));
    applyQueuedEntries();
}

TvScreen::ListOutcome TvScreen::takeUnitList(TvActionHost& host) {
    if (!unitsRequest || !unitsRequest->done.load()) return ListOutcome::None;
    const HttpResult result = unitsRequest->result();
    unitsRequest.reset();
    unitsLoading = false;
    const int64_t arrivedMs = platform::unixMs();
    const ApiResponse reply = parseApiResponse(result);

    if (!reply.ok) {
        unitsError = reply.message.empty() ? L"Gagal memuat daftar TV." : reply.message;
        if (reply.httpStatus == 401 && host.sessionToken() != L"demo") {
            host.logout();
            return ListOutcome::SignedOut;
        }
        listRetryIn = listBackoff;
        listBackoff = std::min(kListRetryMost, listBackoff * 2);
        return ListOutcome::Failed;
    }
    listRetryIn = -1;
    listBackoff = kListRetryFirst;

    // Older than an action the service has confirmed since it was asked for, or possibly
    // older than the one on the wire now: showing it would undo that action on the card
    // and in the expiry guard.
    if (listAskedAtConfirmed != confirmedActions || actionRequest || replayRequest) {
        reloadWanted = true;
        return ListOutcome::Dropped;
    }

    readUnitList(reply.data, arrivedMs);
    if (host.sessionToken() != L"demo") AccountMemory::saveList("units", reply.data, serverClockOffset());
    applyQueuedEntries();
    cardFade = 0.01f;
    unitsLoaded = true;
    reloadAfterRecovery = false;
    snapshotTimer = 0;
    // The entries the list was shown with go to the service next.
    if (offlineCount >= 1) flushOfflineQueue(host);
    return ListOutcome::Taken;
}

void TvScreen::stepListReload(TvActionHost& host, float dt) {
    if (listRetryIn >= 0) {
        listRetryIn -= dt;
        if (listRetryIn > 0) return;
        listRetryIn = -1;
        reloadWanted = true;
    }
    if (reloadWanted && !unitsLoading && !actionRequest && !replayRequest && !host.sessionToken().empty())
        reload(host);
}

bool TvScreen::takeUnitListReply(App& app) {
    AppTvActionHost host(app, *this);
    const ListOutcome outcome = takeUnitList(host);
    if (outcome == ListOutcome::Failed || outcome == ListOutcome::SignedOut) return false;
    if (outcome != ListOutcome::Taken) return true;

    // The TV of a session that a rental callback timed from local numbers gets the
    // service's view of it.
    if (pendingTimerPush >= 1) {
        const TvUnit* u = findUnit(pendingTimerPush);
        if (u && u->status == L"active" && !u->open && u->bridgeConfigured() && hooks.pushTimer)
            hooks.pushTimer(*this, app, *u);
        pendingTimerPush = 0;
    }
    if (hooks.pingRound) hooks.pingRound(*this, app);
    return true;
}
