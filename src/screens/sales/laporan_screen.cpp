// The report page's state over time: entering, loading laporan.php and insight.php (or the
// sample report), applying a custom range, and the per-frame update that steps the
// animations and takes the replies.
#include "screens/sales/laporan_screen.h"

#include <algorithm>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/json_value.h"
#include "foundation/safe_text.h"
#include "foundation/utf.h"
#include "screens/sales/sales_shell.h"

// Sends the page's requests from one place and polls them from the frame loop. muatLaporan records
// the query, tab and range mode it asks for, and update takes the report reply before the insight
// reply. A good report turns the recorded choice into the shown one, and a failed one puts the
// tabs back to the last choice shown, if there is one. The readers refill the row lists from
// scratch, and setTotals feeds the counters and the exact totals from the same arguments. Code
// that changes the tab or range calls muatLaporan afterwards, since a change made during a load is
// noticed there.
const char* const reportPeriodNames[3] = {"harian", "mingguan", "bulanan"};
const wchar_t* const reportTabLabels[3] = {L"Harian", L"Mingguan", L"Bulanan"};
const wchar_t* const heatmapDayLabels[7] = {L"Senin", L"Selasa", L"Rabu", L"Kamis", L"Jumat", L"Sabtu", L"Minggu"};

namespace {

void resetCounter(AnimatedNumber& n) {
    n.value = n.from = n.to = 0;
    n.t = 1;
    n.duration = kLaporanCounterSeconds;
}

// The lists whose rows carry only a label and an amount at the service.
void readRows(std::vector<ReportRow>& out, const JsonValue& list, const char* labelKey, const char* amountKey) {
    // Cleared before the type check, so a reply whose list is not an array empties the section
    // instead of leaving rows of the previous period.
    out.clear();
    if (!list.isArray()) return;
    for (const JsonValue& v : list.items) {
        ReportRow row;
        row.label = v.get(labelKey).asWString();
        row.amount = v.get(amountKey).asInt64(0);
        out.push_back(std::move(row));
    }
}

// Ranked insight lists: name, revenue and a count.
void readRanked(std::vector<ReportRow>& out, const JsonValue& list) {
    out.clear();
    if (!list.isArray()) return;
    for (const JsonValue& v : list.items)
        out.push_back({v.get("nama").asWString(), v.get("omset").asInt64(0), v.get("jumlah").asInt64(0)});
}

// Counts the service keeps in 32 bits: the low 32 bits of what it sent.
int32_t low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

} // namespace

LaporanScreen::LaporanScreen() {
    for (AnimatedNumber* n : {&omsetCounter, &billingCounter, &fnbCounter, &jumlahCounter}) resetCounter(*n);
}

void LaporanScreen::onEnter(App& app) {
    elapsed = 0;
    scrollTarget = 0;
    customRange = false;
    dateFilter.focus = -1;
    dateFilter.from.focused = false;
    dateFilter.to.focused = false;
    // This only fills the fields: with customRange false the query carries the tab's period, and
    // the reply's own dates then replace these.
    dateFilter.setLastDays(7);
    muatLaporan(app);
}

ParamList LaporanScreen::laporanQuery() const {
    if (customRange)
        return {{"jenis", "rentang"}, {"dari", toUtf8(dateFilter.from.text)}, {"sampai", toUtf8(dateFilter.to.text)}};
    return {{"jenis", reportPeriodNames[std::clamp(periodIndex, 0, 2)]}};
}

void LaporanScreen::muatLaporan(App& app) {
    if (loading) {
        // Compared with what was sent: with mingguan in flight, pressing reload changes nothing,
        // while choosing bulanan raises the flag and a second load starts once the first has
        // succeeded.
        if (laporanQuery() != loadingQuery) reloadAfterLoad = true;
        return;
    }
    if (salesDemoMode(app)) {
        fillDemo();
        return;
    }
    loading = true;
    errorText.clear();
    // A snapshot of the choice, because the user can pick another tab before the reply and the
    // figures must be credited to what was asked.
    loadingQuery = laporanQuery();
    loadingPeriodIndex = periodIndex;
    loadingCustomRange = customRange;
    reloadAfterLoad = false;
    laporanRequest = apiGet(kLaporanEndpoint, loadingQuery, salesSessionToken(app));
    // A request still held is dropped: its reply is never read.
    insightRequest = apiGet(kInsightEndpoint, {}, salesSessionToken(app));
}

void LaporanScreen::terapkanTanggal(App& app) {
    if (!isValidIsoDate(dateFilter.from.text) || !isValidIsoDate(dateFilter.to.text)) {
        errorText = L"Format tanggal harus YYYY-MM-DD.";
        return;
    }
    // Has to come before muatLaporan, which builds the query from the texts of these fields.
    dateFilter.normalize();
    customRange = true;
    muatLaporan(app);
}

void LaporanScreen::setTotals(int64_t omset, int64_t billing, int64_t fnb, int64_t jumlah) {
    totals = {omset, billing, fnb, jumlah};
    omsetCounter.setTarget(double(omset), kLaporanCounterSeconds);
    billingCounter.setTarget(double(billing), kLaporanCounterSeconds);
    fnbCounter.setTarget(double(fnb), kLaporanCounterSeconds);
    jumlahCounter.setTarget(double(jumlah), kLaporanCounterSeconds);
}

void LaporanScreen::fillDemo() {
    // The sample agrees with itself: the payment methods add up to 845000 + 320000 + 110000 =
    // 1275000 over 12 + 4 + 2 = 18 transactions, and the seven days add up to the 4335000 and 69
    // of this week. Change one and the others must follow.
    setTotals(1275000, 845000, 210000, 18);
    dailySeries = {{L"Sen", 350000, 5}, {L"Sel", 420000, 7}, {L"Rab", 180000, 4}, {L"Kam", 510000, 9},
                   {L"Jum", 620000, 11}, {L"Sab", 980000, 15}, {L"Min", 1275000, 18}};
    paymentMethods = {{L"Tunai", 845000, 12}, {L"QRIS", 320000, 4}, {L"Transfer", 110000, 2}};
    unitCategories = {{L"PlayStation", 1100000, 15}, {L"Simulator", 175000, 3}};
    weekThisOmset = 4335000;
    weekThisTransactions = 69;
    weekLastOmset = 3890000;
    weekLastTransactions = 61;
    topUnits = {{L"TV 01 (PS5)", 920000, 24}, {L"TV 03 (PS5)", 780000, 20}, {L"TV 02 (PS4)", 540000, 18}};
    busyHours = {{L"14:00", 210000, 8}, {L"16:00", 340000, 12}, {L"19:00", 520000, 19}, {L"20:00", 610000, 22},
                 {L"21:00", 480000, 17}};
    periodFrom = L"2026-11-01";
    periodTo = L"2026-11-08";
    if (!customRange) dateFilter.setRange(periodFrom, periodTo);
}

void LaporanScreen::update(App& app, float dt) {
    advanceClock(skeletonClock, dt);
    refreshAnim.step(dt);
    csvAnim.step(dt);
    dateFilter.animate(dt);
    for (ButtonAnim& a : tabAnims) a.step(dt);
    elapsed += dt;
    for (AnimatedNumber* n : {&omsetCounter, &billingCounter, &fnbCounter, &jumlahCounter}) n->update(dt);
    // Eases by a share of the remaining distance: about 0.21 of it in a frame of 16 ms. From about
    // 77 ms on the clamp gives 1, so a slow frame lands on the target and does not overshoot.
    scrollY += (scrollTarget - scrollY) * std::clamp(dt * 13.0f, 0.0f, 1.0f);

    // A failed report ends the frame's work here, so update touches nothing on the page after a
    // possible logout.
    if (takeLaporanReply(app)) return;
    takeInsightReply();
}

bool LaporanScreen::takeLaporanReply(App& app) {
    if (!laporanRequest || !laporanRequest->done.load()) return false;
    const HttpResult result = laporanRequest->result();
    laporanRequest.reset();
    // Must be cleared before the queued load below, or muatLaporan would take it for a load still
    // in flight and send nothing.
    loading = false;
    const ApiResponse reply = parseApiResponse(result);
    const bool queued = reloadAfterLoad;
    // Taken and cleared ahead of the outcome, so a failed load also drops the load queued behind
    // it.
    reloadAfterLoad = false;
    if (!reply.ok) {
        errorText = reply.message.empty() ? L"Gagal memuat laporan." : safeShownText(reply.message);
        if (haveShownReport) {
            periodIndex = shownPeriodIndex;
            customRange = shownCustomRange;
            if (!dateFieldFocused() && !periodFrom.empty() && !periodTo.empty()) dateFilter.setRange(periodFrom, periodTo);
        }
        // Signs out whatever insight.php answered: the report is the page's own load.
        if (reply.httpStatus == 401) app.logout();
        return true;
    }
    // Taken from the snapshot, not from periodIndex, which may already name a tab clicked during
    // the load.
    shownPeriodIndex = loadingPeriodIndex;
    shownCustomRange = loadingCustomRange;
    haveShownReport = true;
    readLaporan(reply.data);
    if (queued) muatLaporan(app);
    return false;
}

void LaporanScreen::readLaporan(const JsonValue& d) {
    setTotals(d.get("omset").asInt64(0), d.get("billing").asInt64(0), d.get("fnb").asInt64(0),
              d.get("jumlah").asInt64(0));
    periodFrom = d.get("dari").asWString();
    periodTo = d.get("sampai").asWString();
    // What the operator is typing is not overwritten.
    if (!dateFieldFocused() && !periodFrom.empty() && !periodTo.empty()) dateFilter.setRange(periodFrom, periodTo);

    dailySeries.clear();
    const JsonValue& series = d.get("deret_harian");
    if (series.isArray())
        for (const JsonValue& v : series.items)
            dailySeries.push_back({reportDayLabel(v.get("tanggal").asWString()), v.get("omset").asInt64(0), 0});
    readRows(paymentMethods, d.get("metode"), "metode", "total");
    readRows(unitCategories, d.get("kategori"), "nama_kategori", "total");

    heatmap.clear();
    const JsonValue& heat = d.get("heatmap");
    if (heat.isArray())
        for (const JsonValue& row : heat.items) {
            // A row that is not an array still adds an empty one, so later rows keep their index
            // and with it their weekday.
            std::vector<int32_t> values;
            if (row.isArray())
                for (const JsonValue& v : row.items) values.push_back(low32(v.asInt64(0)));
            heatmap.push_back(std::move(values));
        }
}

void LaporanScreen::takeInsightReply() {
    if (!insightRequest || !insightRequest->done.load()) return;
    const ApiResponse reply = parseApiResponse(insightRequest->result());
    insightRequest.reset();
    // The insight sections keep what they showed; the report's own load speaks for failures.
    if (!reply.ok) return;
    readInsight(reply.data);
}

void LaporanScreen::readInsight(const JsonValue& d) {
    const JsonValue& week = d.get("banding_minggu");
    // Week, retention and best member keep their earlier values when their entry is not an object,
    // while the lists are emptied and the forecast is assigned either way.
    if (week.isObject()) {
        weekThisOmset = week.get("ini").get("omset").asInt64(0);
        weekThisTransactions = week.get("ini").get("transaksi").asInt64(0);
        weekLastOmset = week.get("lalu").get("omset").asInt64(0);
        weekLastTransactions = week.get("lalu").get("transaksi").asInt64(0);
    }
    readRanked(topUnits, d.get("tv_teratas"));
    busyHours.clear();
    const JsonValue& hours = d.get("jam_sibuk");
    if (hours.isArray())
        for (const JsonValue& v : hours.items) {
            const int64_t count = v.get("jumlah").asInt64(0);
            // Hours without transactions are left out, so the list can be shorter than the one
            // sent and an index in it is not an hour.
            if (count <= 0) continue;
            busyHours.push_back({reportHourLabel(v.get("jam").asInt64(0)), v.get("omset").asInt64(0), count});
        }
    readRanked(topPackages, d.get("paket_teratas"));
    const JsonValue& retention = d.get("retensi");
    if (retention.isObject()) {
        // low32 wraps instead of clamping: 4294967301, which is 2^32 + 5, becomes 5.
        totalMembers = low32(retention.get("total_member").asInt64(0));
        repeatMembers = low32(retention.get("member_repeat").asInt64(0));
    }
    forecastOmzet7d = d.get("prediksi_omzet_7d").asInt64(0);
    const JsonValue& member = d.get("member_teratas");
    if (member.isObject()) {
        topMemberName = member.get("nama").asWString();
        topMemberCount = low32(member.get("jumlah").asInt64(0));
    }
}
