/*
 * Connects the administration pages to the shell by registering small factories, so a page object
 * is made when the shell asks for it, with the list page receiving its module index.
 */
#include "screens/admin/admin_registration.h"

#include <memory>

#include "app/screen_registry.h"
#include "screens/admin/chat_screen.h"
#include "screens/admin/list_screen.h"
#include "screens/admin/loyalty_screen.h"
#include "screens/admin/module_catalog.h"
#include "screens/admin/profile_screen.h"

void registerAdminSubsystem() {
    registerModuleCatalog();
    registerListPageMaker([](App&, int index) { return std::make_shared<ListScreen>(index); });
    // Both chat modules share ChatScreen; the mode argument picks the conversation source.
    registerModulePageMaker(L"Chat Pelanggan", [](App&, int) { return std::make_shared<ChatScreen>(ChatCustomer); });
    registerModulePageMaker(L"Loyalitas & Poin", [](App&, int) { return std::make_shared<LoyaltyScreen>(); });
    registerScreenMaker(ScreenProfil, [](App&) { return std::make_shared<ProfilScreen>(); });
    registerModulePageMaker(L"Chat TV", [](App&, int) { return std::make_shared<ChatScreen>(ChatTvScreen); });
}
