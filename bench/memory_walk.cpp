// Memory walk: one application in demo mode, drawn offscreen at 1360 x 860 in software
// rendering, visits every page and every dialog the way a cashier's day does: the TV page
// with 60 running units and each of its unit dialogs, the floor plan, focus mode, F&B with
// 200 menu items (catalogue and kitchen queue), the report, history, packages, shifts,
// profile, every module page and the assistant's chat panel, then the dashboard again.
// Prints the resident size after each stop and the peak of the whole walk (VmHWM), in MB.
//
//   build-rel/bench/bench_memory_walk            the walk and its peak
//   build-rel/bench/bench_memory_walk --rounds 3 the walk three times (a growing peak is a leak)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "assistant/assistant_chat.h"
#include "assistant/assistant_feature.h"
#include "assistant/assistant_registration.h"
#include "platform/draw_device.h"
#include "screens/admin/admin_registration.h"
#include "screens/admin/module_catalog.h"
#include "screens/fnb/fnb_registration.h"
#include "screens/fnb/fnb_screen.h"
#include "screens/overview/overview_registration.h"
#include "screens/sales/sales_registration.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"
#include "demo_app.h"
#include "tv/unit_dialog_kind.h"

namespace {

// A line of /proc/self/status ("VmRSS", "VmHWM") in MB.
double statusMb(const char* field) {
    // A line reads like "VmRSS:   51200 kB"; strtod skips the blanks, stops at the unit and yields
    // 51200, returned as 50.0. Requiring the colon right after the name keeps a field from
    // matching a longer one that starts the same. A missing field or an unreadable file gives 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::strtod(line.c_str() + n + 1, nullptr) / 1024.0;
    }
    return 0;
}

void frames(App& app, int n) {
    for (int i = 0; i < n; ++i) app.frame();
}

// Draws `n` frames before measuring, so the figures include what the page builds while it is
// drawn, and not just its construction.
void stop(App& app, const std::string& where, int n = 60) {
    frames(app, n);
    // Splits the heap into blocks in use, freed blocks the allocator still holds, and blocks
    // mapped on their own. A resident size that stays up while "in use" falls points to retained
    // free memory, not to live objects.
    const struct mallinfo2 heap = mallinfo2();
    std::printf("  %-28s rss %6.1f MB  peak %6.1f MB  heap in use %6.1f MB  free %5.1f MB  mmap %5.1f MB  layers %zu  layouts %zu  images %zu\n",
                where.c_str(), statusMb("VmRSS"), statusMb("VmHWM"), heap.uordblks / 1048576.0, heap.fordblks / 1048576.0,
                heap.hblkhd / 1048576.0, app.renderer.layers.size(), app.renderer.layoutCacheSize(),
                app.renderer.imageCache.size());
}

void setUnits(TvScreen& page) {
    std::vector<TvUnit> demo = TvScreen::demoUnits();
    page.units.clear();
    for (int64_t i = 0; i < 60; ++i) {
        // Each unit is a copy of a demo unit, taken in turn, with the fields that matter here
        // overwritten.
        TvUnit u = demo[static_cast<size_t>(i) % demo.size()];
        u.tvId = i + 1;
        u.name = L"PS " + std::to_wstring(i + 1);
        // Every tenth unit is free: 10, 20 and so on to 60, leaving 54 running. walk() relies on
        // unit 10 being free and unit 1 running.
        u.status = i % 10 == 9 ? L"idle" : L"active";
        u.open = false;
        u.package = L"Paket 2 Jam";
        u.customer = L"Pelanggan " + std::to_wstring(i + 1);
        // Spreads the time left over 41 values from 60 to 8500 seconds: unit 1 has 60, unit 2 has
        // 1537, and unit 42 repeats unit 1.
        u.secondsLeft = static_cast<int32_t>(60 + 211 * ((i * 7) % 41));
        u.total = 38000;
        page.units.push_back(u);
    }
    page.cardFade = 1;
}

// Five is the most categories fillDemoMenu has names for; 200 items put 40 in each.
void setMenu(FnbScreen& page) { fillDemoMenu(page, 200, 5); }

void walk(App& app) {
    stop(app, "dashboard");

    app.navigate(ScreenTv, 0);
    frames(app, 30);
    auto* tv = dynamic_cast<TvScreen*>(app.tv.screen.get());
    if (tv) {
        setUnits(*tv);
        stop(app, "TV page, 60 units", 90);
        // Every card drawn once, scrolled from top to bottom.
        for (int i = 0; i < 12; ++i) {
            // Twelve steps from 0 to 4400, each followed by ten frames so the view can move
            // towards its target before the next one.
            tv->scrollTarget = 400.0f * static_cast<float>(i);
            frames(app, 10);
        }
        tv->scrollTarget = 0;
        stop(app, "TV page scrolled through");
        const std::pair<UnitDialogKind, const char*> dialogs[] = {
            {UnitDialogKind::StartPackage, "start dialog"},     {UnitDialogKind::PaymentStep, "payment step"},
            {UnitDialogKind::ExtendPackage, "extend dialog"},   {UnitDialogKind::MoveUnit, "move dialog"},
            {UnitDialogKind::FinishPay, "finish and pay dialog"}, {UnitDialogKind::AddFnb, "F&B dialog"},
        };
        for (const auto& [kind, name] : dialogs) {
            // Starting a rental is about a free unit, hence unit 10; the other dialogs open on
            // unit 1, which is running.
            tv->openUnitDialog(app, kind, kind == UnitDialogKind::StartPackage ? 10 : 1);
            stop(app, name);
            // Each dialog is measured while open, then closed and given 20 frames, so that the
            // next one does not open on top of it.
            tv->closeDialogs();
            frames(app, 20);
        }
    }

    // The floor plan and focus mode show the TV page's units, so they come after setUnits() and
    // draw the same 60.
    app.navigate(ScreenDenah, 0);
    stop(app, "floor plan", 90);
    app.navigate(ScreenFokus, 0);
    stop(app, "focus mode", 90);

    app.navigate(ScreenFnb, 0);
    frames(app, 30);
    // If another page is current the cast gives null and both F&B stops are left out of the
    // report.
    if (auto* fnb = dynamic_cast<FnbScreen*>(app.currentScreen.get())) {
        setMenu(*fnb);
        fnb->kitchenOpen = false;
        stop(app, "F&B, 200 items");
        fnb->kitchenOpen = true;
        stop(app, "F&B kitchen queue");
        fnb->kitchenOpen = false;
    }

    const std::pair<int, const char*> pages[] = {
        {ScreenLaporan, "report"}, {ScreenRiwayat, "history"}, {ScreenPaket, "packages"},
        {ScreenShift, "shifts"},   {ScreenProfil, "profile"},
    };
    for (const auto& [id, name] : pages) {
        app.navigate(id, 0);
        stop(app, name, 90);
    }

    // Each module page is drawn for 40 frames but only one line is printed after the last, so it
    // shows what the whole series left behind. The peak column still catches the largest of them.
    for (const ModuleDef& m : moduleCatalog()) {
        app.openModuleByName(m.title);
        frames(app, 40);
    }
    stop(app, "every module page");

    app.navigate(ScreenDashboard, 0);
    frames(app, 60);
    // The feature is there only if the assistant was registered before the application was made.
    if (auto* assistant = app.feature<AssistantFeature>()) {
        AssistantChat& chat = assistant->chat;
        chat.open(app);
        for (int i = 0; i < 40; ++i) {
            AiChatMessage m;
            m.role = i % 2 == 0 ? AiChatOperator : AiChatAssistant;
            m.text = i % 2 == 0 ? L"Berapa unit yang sedang main sekarang?"
                                : L"Ada 54 unit yang sedang bermain; 6 siap disewa dan 3 hampir habis waktunya.";
            m.time = L"19.40";
            chat.conversation.messages.push_back(m);
        }
        stop(app, "chat panel, 40 messages", 90);
        // Closes the panel so the last stop measures the dashboard alone; set against the walk's
        // first line, it shows how much memory the visits left held.
        chat.conversation.panelOpen = false;
    }
    stop(app, "dashboard again", 90);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 1;
    // Stops one short of the end because the flag needs a value after it; a final `--rounds` is
    // ignored. Zero or text that is not a number gives one round.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));

    // Must come before the application is made, so that its data and config folders already point
    // into the scratch home.
    useScratchHome("rilo-memwalk");

    // Registration affects applications made afterwards, so every subsystem is registered before
    // newDemoApp().
    registerOverviewSubsystem();
    registerTvSubsystem();
    registerSalesSubsystem();
    registerFnbSubsystem();
    registerAdminSubsystem();
    registerAssistantSubsystem();

    // The baseline before the application exists; the first stop minus this is roughly what the
    // application itself costs.
    std::printf("start                                  rss %6.1f MB\n", statusMb("VmRSS"));
    App* app = newDemoApp();
    frames(*app, 120);
    // Ends the first-run tour, which would otherwise dim the window over the pages being measured.
    if (auto* assistant = app->feature<AssistantFeature>()) assistant->tour.finish();

    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        walk(*app);
    }
    // VmHWM covers the life of the process and never falls, so it includes startup and every
    // round; the lines of each round show where it rose.
    std::printf("\npeak resident %.1f MB, resident now %.1f MB (goal: peak at most 80 MB)\n", statusMb("VmHWM"),
                statusMb("VmRSS"));
    return 0;
}
