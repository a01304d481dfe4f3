// The history page's state over time: entering, loading a page of riwayat.php (or the
// sample rows), applying the date range, the row filter and the per-frame update that takes
// the replies.
#include "screens/sales/riwayat_screen.h"

#include <algorithm>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/utf.h"
#include "screens/sales/sales_shell.h"

void RiwayatScreen::onEnter(App& app) {
    receiptOpen = false;
    page = 1;
    scrollTarget = 0;
    dateRange.focus = -1;
    dateRange.from.focused = false;
    dateRange.to.focused = false;
    dateRange.setLastDays(30);
    muatRiwayat(app);
}

RiwayatScreen::ListQuery RiwayatScreen::currentQuery() const {
    return {page, dateRange.from.text, dateRange.to.text};
}

void RiwayatScreen::muatRiwayat(App& app) {
    if (loading) {
        // The load under way answers for what it asked; anything else waits for it.
        if (!(currentQuery() == loadingQuery)) reloadAfterLoad = true;
        return;
    }
    if (salesDemoMode(app)) {
        // Rows already there stay, so local voids and deletions outlive a reload.
        if (rows.empty()) rows = riwayatDemoRows();
        total = int64_t(rows.size());
        errorText.clear();
        return;
    }
    loading = true;
    errorText.clear();
    loadingQuery = currentQuery();
    // The dates go as the fields hold them; only applying a range checks them.
    listRequest = apiGet(kRiwayatEndpoint,
                         {{"page", std::to_string(page)},
                          {"limit", std::to_string(limit)},
                          {"dari", toUtf8(dateRange.from.text)},
                          {"sampai", toUtf8(dateRange.to.text)}},
                         salesSessionToken(app));
}

void RiwayatScreen::terapkanTanggal(App& app) {
    if (!isValidIsoDate(dateRange.from.text) || !isValidIsoDate(dateRange.to.text)) {
        errorText = L"Format tanggal harus YYYY-MM-DD.";
        return;
    }
    dateRange.normalize();
    page = 1;
    scrollTarget = 0;
    muatRiwayat(app);
}

bool RiwayatScreen::cocokFilter(const RiwayatItem& row, const std::wstring& query) const {
    return cocokRiwayat(row, typeFilter, statusFilter, query);
}

bool RiwayatScreen::adaHalamanBerikutnya() const { return int64_t(page) * int64_t(limit) < total; }

void RiwayatScreen::update(App& app, float dt) {
    dateRange.animate(dt);
    for (ButtonAnim& a : toolbarAnims) a.step(dt);
    for (ButtonAnim& a : modalButtonAnims) a.step(dt);
    for (ButtonAnim& a : typeChipAnims) a.step(dt);
    for (ButtonAnim& a : statusChipAnims) a.step(dt);
    search.focusAnim.step(dt);
    advanceClock(shimmerClock, dt);

    if (confirmTimer > 0) {
        confirmTimer -= dt;
        if (confirmTimer <= 0) {
            pendingVoidId = 0;
            pendingDeleteId = 0;
        }
    }

    scroll += (scrollTarget - scroll) * std::clamp(dt * 14.0f, 0.0f, 1.0f);

    if (takeListReply(app)) return;
    takeReceiptReply(app);
    takeActionReply(app);
}

bool RiwayatScreen::takeListReply(App& app) {
    if (!listRequest || !listRequest->done.load()) return false;
    const HttpResult result = listRequest->result();
    listRequest.reset();
    loading = false;
    const ApiResponse reply = parseApiResponse(result);
    const bool queued = reloadAfterLoad;
    reloadAfterLoad = false;
    if (!reply.ok) {
        errorText = reply.message.empty() ? L"Gagal memuat riwayat." : reply.message;
        if (reply.httpStatus == 401 && !salesDemoMode(app)) {
            app.logout();
            return true;
        }
        // The banner stays up; the refresh button asks again for the page shown. The pager
        // and the range go back to the rows still shown.
        if (haveShownQuery) {
            page = shownQuery.page;
            dateRange.from.text = shownQuery.from;
            dateRange.from.caret = dateRange.from.text.size();
            dateRange.to.text = shownQuery.to;
            dateRange.to.caret = dateRange.to.text.size();
        }
        return true;
    }
    shownQuery = loadingQuery;
    haveShownQuery = true;
    rows.clear();
    total = reply.data.get("total").asInt64(0);
    const JsonValue& items = reply.data.get("items");
    if (items.isArray())
        for (const JsonValue& v : items.items) rows.push_back(riwayatItemFromJson(v));
    if (queued) muatRiwayat(app);
    return false;
}
