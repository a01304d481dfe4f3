/*
 * Ties the four sales page ids to makers that build a new page object at each call and ignore the
 * App they are given, so no page inherits members from an earlier visit.
 */
#include "screens/sales/sales_registration.h"

#include <memory>

#include "app/screen_registry.h"
#include "screens/sales/laporan_screen.h"
#include "screens/sales/paket_screen.h"
#include "screens/sales/riwayat_screen.h"
#include "screens/sales/shift_screen.h"

void registerSalesSubsystem() {
    registerScreenMaker(ScreenRiwayat, [](App&) { return std::make_shared<RiwayatScreen>(); });
    registerScreenMaker(ScreenPaket, [](App&) { return std::make_shared<PaketScreen>(); });
    registerScreenMaker(ScreenLaporan, [](App&) { return std::make_shared<LaporanScreen>(); });
    registerScreenMaker(ScreenShift, [](App&) { return std::make_shared<ShiftScreen>(); });
}
