#include "screens/sales/sales_registration.h"

#include <memory>

#include "app/screen_registry.h"
#include "screens/sales/riwayat_screen.h"

void registerSalesSubsystem() {
    registerScreenMaker(ScreenRiwayat, [](App&) { return std::make_shared<RiwayatScreen>(); });
}
