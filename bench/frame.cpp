// Frame benchmark: the reference frame (tests/support/reference_frame.h) drawn offscreen at
// 1360 x 860, 300 frames, with and without the shaped-text cache; the whole window of the
// dashboard in demo mode with eight units running, and of the TV control page with 20 and
// with 60 units running (every card is drawn, also those below the fold), of the floor plan
// and focus mode over 20 and 60 units, and of the financial report page in demo mode holding
// a 31-day range, of the F&B page with 60 menu items and 10 queued orders (catalogue and
// kitchen queue), of a generic module page holding 200 rows, of the TV page's start, pay and
// F&B dialogs and of the assistant's chat panel, in software rendering. Each frame is
// one repetition so the report shows the median and the 99th percentile of single frames.
//
//   cmake -B build-bench -G Ninja -DRILO_SANITIZE=OFF -DRILO_BENCH=ON -DRILO_TESTS=OFF
//   cmake --build build-bench --target bench_frame && build-bench/bench/bench_frame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/draw_device.h"
#include "screens/fnb/fnb_registration.h"
#include "screens/fnb/fnb_screen.h"
#include "screens/admin/admin_registration.h"
#include "screens/admin/list_screen.h"
#include "screens/admin/module_catalog.h"
#include "screens/overview/dashboard_screen.h"
#include "screens/overview/overview_registration.h"
#include "screens/sales/laporan_screen.h"
#include "screens/sales/sales_registration.h"
#include "platform/clock.h"
#include "platform/text_engine.h"
#include "support/reference_frame.h"
#include "demo_app.h"
#include "assistant/assistant_chat.h"
#include "assistant/assistant_feature.h"
#include "assistant/assistant_registration.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

// Picture mode (RILO_FRAME_PICTURES=<folder>): the clock steps one millisecond per reading
// and every case writes its last frame as <folder>/<case>.png, so two builds can be compared
// picture by picture. The timings of such a run mean nothing.
class SteppingClock : public platform::ClockSource {
public:
    uint64_t tickMs() override { return ++tick_; }
    int64_t unixMs() override { return 1781000000000 + static_cast<int64_t>(tick_); }
    platform::LocalTime localTime() override { return platform::localTimeOf(unixMs()); }

private:
    uint64_t tick_ = 1000;
};

const char* pictureFolder() {
    static const char* folder = [] {
        const char* f = std::getenv("RILO_FRAME_PICTURES");
        if (f && *f) {
            static SteppingClock clock;
            platform::setClock(&clock);
            return f;
        }
        return static_cast<const char*>(nullptr);
    }();
    return folder;
}
[[maybe_unused]] const bool kPictureModeSet = pictureFolder() != nullptr;

// In picture mode, writes the last frame of the case after its final repetition.
void keepPicture(const std::string& name, Renderer& renderer) {
    const char* folder = pictureFolder();
    if (!folder || !renderer.target()) return;
    static std::map<std::string, int> calls;
    if (++calls[name] != 300) return;
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    if (!renderer.target()->readPixels(px, w, h)) return;
    std::string file = name;
    for (char& ch : file)
        if (ch == '/' || ch == ':') ch = '_';
    platform::writePngFile(std::string(folder) + "/" + file + ".png", px, w, h);
}

double percentile99(const std::vector<double>& v) {
    if (v.empty()) return 0;
    std::vector<double> s(v);
    std::sort(s.begin(), s.end());
    size_t i = static_cast<size_t>(0.99 * static_cast<double>(s.size() - 1) + 0.5);
    return s[std::min(i, s.size() - 1)];
}

struct Scene {
    Renderer renderer;
    reference::Images images = reference::makeImages();
    explicit Scene(bool layoutCache) {
        renderer.logSink = [](const std::string&) {};
        renderer.deviceFactory = platform::createOffscreenDeviceFactory(1360, 860);
        renderer.textEngine = platform::createTextEngine();
        renderer.resize(1360, 860, 1.0f);
        renderer.setLayoutCacheEnabled(layoutCache);
        // The first frame decodes the photos and makes the formats, as a real first frame
        // would; it is not what the benchmark measures.
        reference::drawFrame(renderer, images);
    }
};

void referenceFrame(benchmark::State& state) {
    static Scene* withCache = nullptr;
    static Scene* withoutCache = nullptr;
    bool cache = state.range(0) != 0;
    Scene*& scene = cache ? withCache : withoutCache;
    if (!scene) scene = new Scene(cache);  // kept across repetitions, like the program's renderer
    for (auto _ : state) reference::drawFrame(scene->renderer, scene->images);
    keepPicture("referenceFrame_" + std::to_string(state.range(0)), scene->renderer);
}

// The demo dashboard past its entrance, its monitor holding eight running units (five
// shown), as a cashier sees it during the evening rush.
App* dashboardApp() {
    static const std::string home = useScratchHome("rilo-bench");
    registerOverviewSubsystem();
    App* app = newDemoApp();
    auto* page = dynamic_cast<DashboardScreen*>(app->currentScreen.get());
    for (int i = 0; i < 120; ++i) app->frame();
    if (page) {
        page->units.clear();
        for (int i = 0; i < 8; ++i)
            page->units.push_back({L"PS " + std::to_wstring(i + 1), L"PlayStation", L"Paket 2 Jam", L"Raka", L"active",
                                   200 + 900 * i, 7200});
        page->unitsActive = 8;
    }
    app->frame();
    return app;
}

void dashboardFrame(benchmark::State& state) {
    static App* app = dashboardApp();
    for (auto _ : state) app->frame();
    keepPicture(std::string("dashboardFrame"), app->renderer);
}

// The demo TV control page past its entrance; the units are set by each benchmark.
App* tvPageApp() {
    static App* app = [] {
        registerTvSubsystem();
        App* a = dashboardApp();
        a->navigate(ScreenTv, 0);
        for (int i = 0; i < 120; ++i) a->frame();
        return a;
    }();
    return app;
}

void tvPageFrame(benchmark::State& state) {
    App* app = tvPageApp();
    auto* page = dynamic_cast<TvScreen*>(app->tv.screen.get());
    if (!page) {
        state.SkipWithError("no TV page");
        return;
    }
    // The floor plan and focus mode cases share this application and leave it on their page.
    if (app->currentScreenId != ScreenTv) {
        app->navigate(ScreenTv, 0);
        for (int i = 0; i < 90; ++i) app->frame();
    }
    std::vector<TvUnit> units = TvScreen::demoUnits();
    page->units.clear();
    for (int64_t i = 0; i < state.range(0); ++i) {
        TvUnit u = units[static_cast<size_t>(i) % units.size()];
        u.tvId = i + 1;
        u.name = L"PS " + std::to_wstring(i + 1);
        u.status = L"active";
        u.open = false;
        u.package = L"Paket 2 Jam";
        u.customer = L"Raka";
        u.secondsLeft = static_cast<int32_t>(400 + 97 * i);
        u.total = 38000;
        page->units.push_back(u);
    }
    page->cardFade = 1;
    app->frame();
    for (auto _ : state) app->frame();
    keepPicture("tvPageFrame_" + std::to_string(state.range(0)), app->renderer);
}

// The demo report past its entrance with a 31-day series, the top of the page in view
// (KPI cards, the trend chart, the busy-hour strip and the shares), as the owner opens it.
void laporanFrame(benchmark::State& state) {
    static App* app = [] {
        registerSalesSubsystem();
        App* a = dashboardApp();
        a->navigate(ScreenLaporan, 0);
        for (int i = 0; i < 120; ++i) a->frame();
        return a;
    }();
    auto* page = dynamic_cast<LaporanScreen*>(app->currentScreen.get());
    if (!page) {
        state.SkipWithError("no report page");
        return;
    }
    page->dailySeries.clear();
    for (int d = 1; d <= 31; ++d)
        page->dailySeries.push_back({std::to_wstring(d), 350000 + 41000 * ((d * 7) % 13), d % 9 + 3});
    page->mousePos = Vec2(-1000, -1000);
    app->frame();
    for (auto _ : state) app->frame();
    keepPicture(std::string("laporanFrame"), app->renderer);
}

// The customers' module page in demo mode holding the 200 rows a load may bring, each with
// a subtitle, a status, two extras and an amount, the top of the table in view.
void modulePageFrame(benchmark::State& state) {
    static App* app = [] {
        registerAdminSubsystem();
        App* a = dashboardApp();
        a->openModuleByName(L"Pelanggan");
        for (int i = 0; i < 120; ++i) a->frame();
        return a;
    }();
    auto* page = dynamic_cast<ListScreen*>(app->currentScreen.get());
    if (!page) {
        state.SkipWithError("no module page");
        return;
    }
    static const wchar_t* const kGroups[] = {L"Member VIP", L"Member Aktif", L"Pelanggan Rutin", L"Baru"};
    page->rows.clear();
    for (int i = 0; i < 200; ++i)
        tambahBarisDemo(page->rows, i + 1, L"Pelanggan Nomor " + std::to_wstring(i + 1),
                        L"0812-3456-" + std::to_wstring(1000 + i), kGroups[i % 4], 25000 + 1375 * ((i * 7) % 61),
                        std::to_wstring(i % 30) + L"x", std::to_wstring(25000 + i * 10), L"");
    app->frame();
    for (auto _ : state) app->frame();
    keepPicture(std::string("modulePageFrame"), app->renderer);
}

// The floor plan (13) or focus mode (14) over the TV page's units, every unit running with
// a different time left, so the plan glows on every card and focus mode sorts them all.
void unitPageFrame(benchmark::State& state, int screenId) {
    App* app = tvPageApp();
    auto* tv = dynamic_cast<TvScreen*>(app->tv.screen.get());
    if (!tv) {
        state.SkipWithError("no TV page");
        return;
    }
    // Each repetition is one frame: the units and the page are set up once per case, not
    // once per repetition (90 entrance frames each time would dwarf the measured frame).
    static std::pair<int, int64_t> prepared{-1, -1};
    const std::pair<int, int64_t> wanted{screenId, state.range(0)};
    if (prepared == wanted && app->currentScreenId == screenId) {
        for (auto _ : state) app->frame();
        keepPicture("unitPage" + std::to_string(screenId) + "_" + std::to_string(state.range(0)), app->renderer);
        return;
    }
    prepared = wanted;
    std::vector<TvUnit> units = TvScreen::demoUnits();
    tv->units.clear();
    for (int64_t i = 0; i < state.range(0); ++i) {
        TvUnit u = units[static_cast<size_t>(i) % units.size()];
        u.tvId = i + 1;
        u.name = L"PS " + std::to_wstring(i + 1);
        u.status = L"active";
        u.open = false;
        u.customer = L"Raka";
        u.secondsLeft = static_cast<int32_t>(60 + 211 * ((i * 7) % 41));
        tv->units.push_back(u);
    }
    app->navigate(screenId, 0);
    for (int i = 0; i < 90; ++i) app->frame();  // past the slide and the cards' entrance
    for (auto _ : state) app->frame();
    keepPicture("unitPage" + std::to_string(screenId) + "_" + std::to_string(state.range(0)), app->renderer);
}

// The F&B page in demo mode holding 60 menu items and 10 orders in the kitchen queue: the
// catalogue (range 0; the rows in view are drawn, every row's buttons recorded) or the queue
// (range 1), the pointer away from every button.
void fnbFrame(benchmark::State& state) {
    static App* app = [] {
        registerFnbSubsystem();
        App* a = dashboardApp();
        a->navigate(ScreenFnb, 0);
        for (int i = 0; i < 120; ++i) a->frame();
        return a;
    }();
    auto* page = dynamic_cast<FnbScreen*>(app->currentScreen.get());
    if (!page) {
        state.SkipWithError("no F&B page");
        return;
    }
    fillDemoMenu(*page, 60, 4);
    page->kitchenOpen = state.range(0) != 0;
    app->frame();
    for (auto _ : state) app->frame();
    keepPicture("fnbFrame_" + std::to_string(state.range(0)), app->renderer);
}

// The TV page over 60 units with one unit dialog open over it (range: the dialog, 1 start
// rental, 5 finish and pay, 6 F&B onto the bill), past its opening animation.
void tvDialogFrame(benchmark::State& state) {
    App* app = tvPageApp();
    auto* page = dynamic_cast<TvScreen*>(app->tv.screen.get());
    if (!page) {
        state.SkipWithError("no TV page");
        return;
    }
    static int64_t prepared = -1;
    if (prepared != state.range(0) || app->currentScreenId != ScreenTv) {
        prepared = state.range(0);
        page->closeDialogs();
        if (app->currentScreenId != ScreenTv) {
            app->navigate(ScreenTv, 0);
            for (int i = 0; i < 90; ++i) app->frame();
        }
        std::vector<TvUnit> units = TvScreen::demoUnits();
        page->units.clear();
        for (int64_t i = 0; i < 60; ++i) {
            TvUnit u = units[static_cast<size_t>(i) % units.size()];
            u.tvId = i + 1;
            u.name = L"PS " + std::to_wstring(i + 1);
            u.status = L"active";
            u.open = false;
            u.package = L"Paket 2 Jam";
            u.customer = L"Raka";
            u.secondsLeft = static_cast<int32_t>(400 + 97 * i);
            u.total = 38000;
            page->units.push_back(u);
        }
        // The start dialog is about a free unit.
        if (state.range(0) == static_cast<int64_t>(UnitDialogKind::StartPackage)) page->units[0].status = L"idle";
        page->cardFade = 1;
        page->openUnitDialog(*app, static_cast<UnitDialogKind>(state.range(0)), 1);
        for (int i = 0; i < 60; ++i) app->frame();
    }
    for (auto _ : state) app->frame();
    keepPicture("tvDialogFrame_" + std::to_string(state.range(0)), app->renderer);
}

// The assistant's chat panel open over the dashboard, holding a short conversation.
void chatPanelFrame(benchmark::State& state) {
    static App* app = [] {
        registerAssistantSubsystem();
        App* a = dashboardApp();
        a->navigate(ScreenDashboard, 0);
        for (int i = 0; i < 60; ++i) a->frame();
        // The first-run tour is over (it would dim the window over the panel).
        a->feature<AssistantFeature>()->tour.finish();
        for (int i = 0; i < 30; ++i) a->frame();
        AssistantChat& chat = a->feature<AssistantFeature>()->chat;
        chat.open(*a);
        static const wchar_t* const kTurns[] = {
            L"Berapa unit yang sedang main?", L"Ada 8 unit yang sedang bermain, 3 di antaranya hampir habis waktunya.",
            L"Omzet hari ini berapa?", L"Omzet hari ini Rp 1.250.000 dari 23 transaksi; F&B menyumbang Rp 310.000.",
            L"Unit mana yang paling laris?", L"PS 3 paling laris minggu ini dengan 41 jam sewa."};
        for (size_t i = 0; i < 6; ++i) {
            AiChatMessage m;
            m.role = i % 2 == 0 ? AiChatOperator : AiChatAssistant;
            m.text = kTurns[i];
            m.time = L"19.4" + std::to_wstring(i);
            chat.conversation.messages.push_back(m);
        }
        for (int i = 0; i < 90; ++i) a->frame();
        a->feature<AssistantFeature>()->confetti.particles.clear();  // the target's celebration is over
        a->frame();
        return a;
    }();
    for (auto _ : state) app->frame();
    keepPicture("chatPanelFrame", app->renderer);
}

// Each frame is one repetition, so the report shows the median and the 99th percentile of
// single frames.
void singleFrames(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Repetitions(300)->ReportAggregatesOnly(true)->ComputeStatistics("p99", percentile99)
        ->Unit(benchmark::kMillisecond);
}

void floorPlanFrame(benchmark::State& state) { unitPageFrame(state, ScreenDenah); }
void focusModeFrame(benchmark::State& state) { unitPageFrame(state, ScreenFokus); }

} // namespace

BENCHMARK(floorPlanFrame)
    ->ArgName("units")
    ->Arg(20)
    ->Arg(60)
    ->Apply(singleFrames);

BENCHMARK(focusModeFrame)
    ->ArgName("units")
    ->Arg(20)
    ->Arg(60)
    ->Apply(singleFrames);

BENCHMARK(fnbFrame)
    ->ArgName("kitchen")
    ->Arg(0)
    ->Arg(1)
    ->Apply(singleFrames);

BENCHMARK(modulePageFrame)
    ->Apply(singleFrames);

BENCHMARK(laporanFrame)
    ->Apply(singleFrames);

BENCHMARK(tvPageFrame)
    ->ArgName("units")
    ->Arg(20)
    ->Arg(60)
    ->Apply(singleFrames);

BENCHMARK(tvDialogFrame)
    ->ArgName("dialog")
    ->Arg(static_cast<int64_t>(UnitDialogKind::StartPackage))
    ->Arg(static_cast<int64_t>(UnitDialogKind::FinishPay))
    ->Arg(static_cast<int64_t>(UnitDialogKind::AddFnb))
    ->Apply(singleFrames);

BENCHMARK(dashboardFrame)
    ->Apply(singleFrames);

// After every other page: registering the assistant puts it into each application made later.
BENCHMARK(chatPanelFrame)
    ->Apply(singleFrames);

BENCHMARK(referenceFrame)
    ->ArgName("layout_cache")
    ->Arg(1)
    ->Arg(0)
    ->Apply(singleFrames);

BENCHMARK_MAIN();
