// Where the screen factory finds the page classes of the other subsystems.
//
// The pages of later subsystems live in libraries that build on this one, so the factory
// cannot name their classes. Each subsystem instead registers a maker for its page codes
// (and module titles) once at start-up, before the application object is made; a code or
// module without a maker opens the placeholder page. The executable's main() calls every
// subsystem's registration function; a test registers what it needs.
//
//   registerScreenMaker(ScreenDashboard, [](App&) { return std::make_shared<DashboardScreen>(); });
//   registerModulePageMaker(L"Chat TV", [](App&, int) { return std::make_shared<ChatScreen>(1); });
//   registerListPageMaker([](App&, int index) { return std::make_shared<ListScreen>(index); });
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/screen.h"

class TvControlPage;

using ScreenMaker = std::function<std::shared_ptr<Screen>(App&)>;
// For module pages: the catalogue index of the module opened.
using ModulePageMaker = std::function<std::shared_ptr<Screen>(App&, int moduleIndex)>;
using TvPageMaker = std::function<std::shared_ptr<TvControlPage>(App&)>;

// Page codes 0, 1, 3..8, 11, 13, 14. Code 2 (the TV page) has its own maker below; 10 and
// 12 are the factory's own. A later registration for the same code replaces the earlier.
void registerScreenMaker(int screenId, ScreenMaker maker);
// The module page for the catalogue entry with exactly this title ("Chat Pelanggan",
// "Chat TV", "Loyalitas & Poin", "Stok & Supplier").
void registerModulePageMaker(const std::wstring& title, ModulePageMaker maker);
// The generic module page, for every other catalogue entry.
void registerListPageMaker(ModulePageMaker maker);
// The persistent TV control page.
void registerTvPageMaker(TvPageMaker maker);

// Lookups used by App::makeScreen; an empty function when nothing is registered.
ScreenMaker screenMakerFor(int screenId);
ModulePageMaker modulePageMakerFor(const std::wstring& title);
TvPageMaker tvPageMaker();

// Tests: forget every registration.
void clearScreenMakers();
