#include "tv/tv_registration.h"

#include <memory>

#include "app/screen_registry.h"
#include "app/tv_access.h"
#include "tv/offline_queue.h"
#include "tv/tv_media.h"
#include "tv/tv_screen.h"

void registerTvSubsystem() {
    registerTvPageMaker([](App&) -> std::shared_ptr<TvControlPage> { return std::make_shared<TvScreen>(); });

    // The offline queue follows the signed-in account; the shell names it at every sign-in
    // and warns about the single queue file older versions left behind.
    TvServices services;
    services.setOfflineAccount = [](const std::string& accountText) { OfflineQueue::SetAccount(accountText); };
    services.legacyQueueExists = [] { return OfflineQueue::LegacyFileExists(); };
    // The next operator or account never sees this one's expiry media.
    services.resetTvMedia = [] { resetTvMediaSettings(); };
    installTvServices(std::move(services));
}
