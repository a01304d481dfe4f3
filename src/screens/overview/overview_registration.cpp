#include "screens/overview/overview_registration.h"

#include <memory>

#include "app/screen_registry.h"
#include "screens/overview/dashboard_screen.h"

void registerOverviewSubsystem() {
    registerScreenMaker(ScreenDashboard, [](App&) { return std::make_shared<DashboardScreen>(); });
}
