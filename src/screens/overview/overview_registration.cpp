/*
 * Ties three overview pages to their screen ids, each through a maker that builds a new page
 * object per call, so no page state passes between visits.
 */
#include "screens/overview/overview_registration.h"

#include <memory>

#include "app/screen_registry.h"
#include "screens/overview/dashboard_screen.h"
#include "screens/overview/denah_screen.h"
#include "screens/overview/fokus_screen.h"

void registerOverviewSubsystem() {
    registerScreenMaker(ScreenDashboard, [](App&) { return std::make_shared<DashboardScreen>(); });
    registerScreenMaker(ScreenDenah, [](App&) { return std::make_shared<DenahScreen>(); });
    registerScreenMaker(ScreenFokus, [](App&) { return std::make_shared<FokusScreen>(); });
}
