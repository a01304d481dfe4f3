#include "tv/tv_registration.h"

#include <memory>

#include "app/app.h"
#include "app/screen_registry.h"
#include "app/sounds.h"
#include "app/tv_access.h"
#include "plugs/plug_jobs.h"
#include "tv/expiry_guard.h"
#include "tv/offline_queue.h"
#include "tv/tv_media.h"
#include "tv/server_clock.h"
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
    services.clearExpiryWatch = [] { clearExpiryWatch(); };
    // Every frame on every page: a session that reaches its end is acted on at once.
    services.expiryGuard = [](App& app) {
        ExpiryGuardContext c;
        c.token = app.session.token;
        c.username = app.currentOperator().username;
        if (c.token.empty() || c.username.empty()) return;
        c.now = localEpochSeconds();
        c.toast = [&app](const std::wstring& text) { app.toast(text, false); };
        // Heard even with the notification sounds muted, like the system's warning beep.
        c.beep = [] { playSound(SoundRentalWarning, false); };
        c.mediaMode = expiryMediaMode();
        c.mediaUrl = expiryMediaUrl();
        c.plugsOff = [](int64_t tvId, const std::wstring& token) { return TuyaLocal::ToggleTv(tvId, 0, token); };
        runExpiryGuard(c);
    };
    installTvServices(std::move(services));
}
