// LaporanScreen: the financial report and insight page, screen id 6. The service computes
// every aggregate; the page fetches two replies — laporan.php (the period's totals, daily
// series, payment methods, unit categories, occupancy heat map) and insight.php (week
// comparison, best units, busy hours, best packages, retention, forecast, best member) —
// keeps them in plain members and draws them. A new page object is made at every visit.
//
// Index (and where each part lives)
//   State, loading, replies, demo data ..... laporan_screen.cpp
//   Header, KPI cards, sections, scroll .... laporan_screen_draw.cpp
//   Trend chart, busy-hour strip, heat map . laporan_charts_draw.cpp
//   Breakdowns, comparison, ranked lists ... laporan_lists_draw.cpp
//   Pointer, keys, wheel ................... laporan_screen_input.cpp
//   CSV export ............................. laporan_export.cpp
//   Pure arithmetic and layout ............. laporan_figures.cpp
//
// UI thread only. The two requests run on the HTTP client's workers; update takes each
// reply once it is done.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "screens/sales/laporan_figures.h"
#include "ui/date_range_filter.h"
#include "ui/ui_kit.h"

class JsonValue;

inline constexpr const char* kLaporanEndpoint = "laporan.php";
inline constexpr const char* kInsightEndpoint = "insight.php";
inline constexpr const wchar_t* kLaporanCsvName = L"Rilo_Laporan_Keuangan_Insight.csv";
inline constexpr float kLaporanCounterSeconds = 0.85f;

// The `jenis` of each period tab, by tab index (clamped to 0..2).
extern const char* const reportPeriodNames[3];
// The captions of the period tabs.
extern const wchar_t* const reportTabLabels[3];
// Day rows of the heat map, Monday first.
extern const wchar_t* const heatmapDayLabels[7];

class LaporanScreen : public Screen {
public:
    LaporanScreen();
    ~LaporanScreen() override = default;
    LaporanScreen(const LaporanScreen&) = delete;
    LaporanScreen& operator=(const LaporanScreen&) = delete;

    // ---- Lifecycle and data (laporan_screen.cpp) ----------------------------------------
    // The range fields show the last 7 days, the custom range ends, and the report loads.
    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    // Starts both requests (the sample data in demo mode). While the report request is in
    // flight nothing more is sent; when what the page now asks for differs from what is in
    // flight, the load follows once the reply is in, so the tab that lights up is the one
    // whose figures show.
    void muatLaporan(App& app);
    // Both dates valid: put in order, the custom range takes over, load. Otherwise the
    // banner asks for the format and nothing is sent.
    void terapkanTanggal(App& app);
    // The query pairs of laporan.php for the current tab or custom range.
    std::vector<std::pair<std::string, std::string>> laporanQuery() const;
    void fillDemo();
    // The reply's data objects as the page reads them (public so tests can feed shapes).
    void readLaporan(const JsonValue& data);
    void readInsight(const JsonValue& data);

    // ---- Drawing and input (laporan_screen_draw.cpp, laporan_screen_input.cpp) -----------
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t ch) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override;

    // ---- Export (laporan_export.cpp) -------------------------------------------------------
    // The report as CSV text: summary, daily series, methods, categories, units, hours.
    std::wstring teksCsv() const;
    void eksporCsv(App& app);

    // ---- State ------------------------------------------------------------------------------
    bool loading = false;
    std::wstring errorText;  // the banner; empty = none
    std::shared_ptr<HttpRequest> laporanRequest;
    std::shared_ptr<HttpRequest> insightRequest;
    AnimatedNumber omsetCounter;
    AnimatedNumber billingCounter;
    AnimatedNumber fnbCounter;
    AnimatedNumber jumlahCounter;
    std::vector<ReportRow> dailySeries;
    std::vector<ReportRow> paymentMethods;
    std::vector<ReportRow> unitCategories;
    std::wstring periodFrom;
    std::wstring periodTo;
    int64_t weekThisOmset = 0;
    int64_t weekThisTransactions = 0;
    int64_t weekLastOmset = 0;
    int64_t weekLastTransactions = 0;
    std::vector<ReportRow> topUnits;
    Vec2 mousePos{-1000, -1000};
    std::vector<ReportRow> busyHours;
    std::vector<ReportRow> topPackages;
    int32_t totalMembers = 0;
    int32_t repeatMembers = 0;
    int64_t forecastOmzet7d = 0;
    std::wstring topMemberName;
    int32_t topMemberCount = 0;
    std::vector<std::vector<int32_t>> heatmap;
    float skeletonClock = 0;
    ButtonAnim refreshAnim;
    ButtonAnim csvAnim;
    Rect refreshRect;
    Rect csvRect;
    int32_t periodIndex = 1;
    std::vector<ButtonAnim> tabAnims;
    std::vector<Rect> tabRects;
    DateRangeFilter dateFilter;
    bool customRange = false;
    float scrollY = 0;
    float scrollTarget = 0;
    float elapsed = 0;

    // The four figures as the last reply (or the sample) gave them: the counters move
    // towards them, and the export writes them, never a value part-way through the move.
    struct Totals {
        int64_t omset = 0, billing = 0, fnb = 0, jumlah = 0;
    };
    Totals totals;
    // What the report request in flight asked for, and whether a load must follow it.
    std::vector<std::pair<std::string, std::string>> loadingQuery;
    bool reloadAfterLoad = false;
    // The tab (or the date range) of the load under way and of the figures shown: a load
    // that fails puts the tabs and the range back to what the figures are.
    int32_t loadingPeriodIndex = 1;
    bool loadingCustomRange = false;
    int32_t shownPeriodIndex = 1;
    bool shownCustomRange = false;
    bool haveShownReport = false;
    // The layout of the last draw (tests and the benchmark read where sections went).
    LaporanLayout layout;

private:
    // True when the report request failed this frame (the insight reply waits a frame).
    bool takeLaporanReply(App& app);
    void takeInsightReply();
    void setTotals(int64_t omset, int64_t billing, int64_t fnb, int64_t jumlah);
    bool dateFieldFocused() const { return dateFilter.focus >= 0; }

    void drawHeader(Renderer& r, const Rect& c, float dt);
    void drawKpiCards(Renderer& r);
    void drawTrendChart(Renderer& r, const Rect& P);
    void drawBusyStrip(Renderer& r, const Rect& P);
    void drawHeatmap(Renderer& r, const Rect& P);
    void drawComposition(Renderer& r, const Rect& P, bool methods);
    void drawWeekComparison(Renderer& r, const Rect& P);
    void drawRankedList(Renderer& r, const Rect& P, int which);
    void drawRetention(Renderer& r, const Rect& P);
};
