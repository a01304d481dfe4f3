// Pages: the navigation table, the registry of page makers, the screen factory,
// navigation with its slide-and-fade transition, and module opening.
#include <map>

#include "app/app.h"
#include "app/login_screen.h"
#include "app/module_catalog.h"
#include "app/placeholder_screen.h"
#include "app/register_screen.h"
#include "app/screen_registry.h"

namespace {

// Row order has a meaning beyond display: navigate compares row numbers to choose the slide
// direction, so moving a row changes how pages slide. Each row holds the id, icon, short label,
// page title and subtitle.
constexpr NavEntry kNav[kNavEntryCount] = {
    {ScreenDashboard, IconGrid, L"Dasbor", L"Dasbor", L"Ringkasan operasional hari ini"},
    {ScreenTv, IconTv, L"TV", L"Kontrol TV", L"Pantau & kendalikan semua unit"},
    {ScreenRiwayat, IconDocument, L"Riwayat", L"Transaksi", L"Semua riwayat sewa, F&B, dan booking"},
    {ScreenPaket, IconTag, L"Paket", L"Paket & Harga", L"Daftar paket sewa per kategori"},
    {ScreenFnb, IconBurger, L"F&B", L"F&B", L"Menu, harga, dan stok"},
    {ScreenLaporan, IconChart, L"Laporan", L"Laporan", L"Omset, shift, dan insight"},
    {ScreenDenah, IconGrid, L"Denah", L"Denah Rental", L"Peta ruangan & status semua unit secara langsung"},
    {ScreenFokus, IconBolt, L"Fokus", L"Mode Fokus Kasir", L"Tombol besar untuk jam ramai, yang mendesak di atas"},
};

// Makers by screen id and by module title, plus a list page maker that serves modules without one
// of their own. Any of them may be empty, and makeScreen then falls back to a built-in page.
struct Registry {
    std::map<int, ScreenMaker> screens;
    std::map<std::wstring, ModulePageMaker> modules;
    ModulePageMaker listPage;
    TvPageMaker tvPage;
};

// Built on first use, so makers can be registered during static initialisation.
Registry& registry() {
    static Registry r;
    return r;
}

// A page of a subsystem that is not part of this build: the placeholder, titled after the
// page where the navigation table knows it.
std::shared_ptr<Screen> standIn(int screenId) {
    // Screens without a row, such as ScreenProfil and ScreenShift, get the generic title below.
    int row = navRowOf(screenId);
    if (row >= 0) return std::make_shared<PlaceholderScreen>(kNav[row].title, kNav[row].subtitle, kNav[row].icon,
                                                             std::vector<std::wstring>{});
    return std::make_shared<PlaceholderScreen>(L"Modul", L"", IconBolt, std::vector<std::wstring>{});
}

} // namespace

const NavEntry* navEntries() { return kNav; }

// The first matching row, or -1 for an id that is not in the table, such as the sign-in pages.
int navRowOf(int screenId) {
    for (int i = 0; i < kNavEntryCount; ++i)
        if (kNav[i].screenId == screenId) return i;
    return -1;
}

// Registering an id again replaces its earlier maker.
void registerScreenMaker(int screenId, ScreenMaker maker) { registry().screens[screenId] = std::move(maker); }
void registerModulePageMaker(const std::wstring& title, ModulePageMaker maker) {
    registry().modules[title] = std::move(maker);
}
void registerListPageMaker(ModulePageMaker maker) { registry().listPage = std::move(maker); }
void registerTvPageMaker(TvPageMaker maker) { registry().tvPage = std::move(maker); }

ScreenMaker screenMakerFor(int screenId) {
    // Uses find rather than the index operator, so asking for an unknown id adds no empty entry to
    // the map.
    auto it = registry().screens.find(screenId);
    return it == registry().screens.end() ? ScreenMaker() : it->second;
}

ModulePageMaker modulePageMakerFor(const std::wstring& title) {
    auto it = registry().modules.find(title);
    if (it != registry().modules.end()) return it->second;
    // May itself be empty, so callers must test the result before calling it.
    return registry().listPage;
}

TvPageMaker tvPageMaker() { return registry().tvPage; }

// Drops all four kinds of maker at once; pages already made are not touched.
void clearScreenMakers() { registry() = Registry(); }

std::shared_ptr<Screen> App::makeScreen(int screenId) {
    switch (screenId) {
    case ScreenTv:
        // The TV page is kept by the tv member: makePage leaves it in tv.screen, and the shared
        // pointer returned refers to that same page.
        tv.makePage(*this);
        return tv.screen;
    case ScreenModule: {
        const auto& catalog = shellModules();
        // openModule stores its index unchecked, so the range is tested here before the catalogue
        // is read.
        if (moduleIndex >= 0 && moduleIndex < static_cast<int>(catalog.size())) {
            const ShellModule& m = catalog[moduleIndex];
            // A missing maker and a maker that returns null end the same way, with a placeholder
            // carrying the module's own title.
            if (ModulePageMaker maker = modulePageMakerFor(m.title)) {
                if (auto page = maker(*this, moduleIndex)) return page;
            }
            return std::make_shared<PlaceholderScreen>(m.title, m.subtitle, m.icon, std::vector<std::wstring>{});
        }
        // For an index outside the catalogue the list page maker still gets its chance, and
        // receives the index as it stands.
        if (ModulePageMaker maker = registry().listPage) {
            if (auto page = maker(*this, moduleIndex)) return page;
        }
        return standIn(ScreenPlaceholder);
    }
    case ScreenPlaceholder:
        return std::make_shared<PlaceholderScreen>(L"Modul", L"", IconBolt, std::vector<std::wstring>{});
    case ScreenDashboard:
    case ScreenRiwayat:
    case ScreenPaket:
    case ScreenFnb:
    case ScreenLaporan:
    case ScreenProfil:
    case ScreenShift:
    case ScreenDenah:
    case ScreenFokus:
        if (ScreenMaker maker = screenMakerFor(screenId)) {
            if (auto page = maker(*this)) return page;
        }
        return standIn(screenId);
    case ScreenRegister:
        if (ScreenMaker maker = screenMakerFor(screenId)) {
            if (auto page = maker(*this)) return page;
        }
        return std::make_shared<RegisterScreen>();
    default:
        // Code 0, 9 and everything unknown: the login page.
        if (ScreenMaker maker = screenMakerFor(ScreenLogin)) {
            if (auto page = maker(*this)) return page;
        }
        return std::make_shared<LoginScreen>();
    }
}

void App::navigate(int screenId, int direction) {
    // Going to the page already shown does nothing and keeps its state. The placeholder is the
    // exception and is made anew.
    if (screenId == currentScreenId && screenId != ScreenPlaceholder) return;
    const bool loginRegister = (currentScreenId == ScreenLogin && screenId == ScreenRegister) ||
                               (currentScreenId == ScreenRegister && screenId == ScreenLogin);
    // Zero means choose by table position: from Dasbor (row 0) to Laporan (row 5) gives -1, so the
    // page comes in from the left; the way back gives 1 and comes in from the right.
    if (direction == 0) {
        int from = navRowOf(currentScreenId);
        int to = navRowOf(screenId);
        if (from >= 0 && to >= 0) direction = to > from ? -1 : 1;
    }
    // Still zero when either page has no row, as with sign-in or a module.
    if (direction == 0) direction = 1;

    // The ids change before makeScreen runs, so a maker that looks at the app sees the new page as
    // current and the old one as previous.
    previousScreenId = currentScreenId;
    currentScreenId = screenId;
    transitionDirection = direction;
    // Holding the old page keeps it alive for the transition, during which draw still paints it.
    previousScreen = currentScreen;
    currentScreen = makeScreen(screenId);

    transition.progress = 0;
    transition.delay = 0;
    transition.done = false;
    transition.duration = loginRegister ? 0.46f : 0.34f;

    // The sidebar's drawing aims the active-entry marker at the new row itself.
    if (currentScreen) currentScreen->onEnter(*this);
}

// Unlike navigate, this has no check for the page already shown, so going from one module to
// another, or reopening the same one, builds a fresh page. The index must be stored first because
// makeScreen reads it.
void App::openModule(int index) {
    moduleIndex = index;
    previousScreenId = currentScreenId;
    currentScreenId = ScreenModule;
    transitionDirection = 1;
    previousScreen = currentScreen;
    currentScreen = makeScreen(ScreenModule);
    transition.progress = 0;
    transition.delay = 0;
    transition.done = false;
    transition.duration = 0.32f;
    if (currentScreen) currentScreen->onEnter(*this);
}

void App::openModuleByName(const std::wstring& title) {
    // An unknown title gives a negative index and nothing happens.
    int index = moduleIndexOf(title);
    if (index >= 0) openModule(index);
}
