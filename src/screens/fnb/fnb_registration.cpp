#include "screens/fnb/fnb_registration.h"

#include <memory>

#include "app/screen_registry.h"
#include "screens/fnb/fnb_screen.h"
#include "screens/fnb/stock_screen.h"

void registerFnbSubsystem() {
    registerScreenMaker(ScreenFnb, [](App&) { return std::make_shared<FnbScreen>(); });
    registerModulePageMaker(L"Stok & Supplier", [](App&, int) { return std::make_shared<StockScreen>(); });
}
