/*
 * Forwards what the rental actions ask for to the application object and the TV screen. Token,
 * toasts, sign-out and cheer go to App, callbacks to the screen, and action steps and receipts to
 * hooks of the screen that may be unset.
 */
#include "tv/tv_action_host.h"

#include "app/app.h"
#include "app/sounds.h"
#include "tv/tv_screen.h"

std::wstring AppTvActionHost::sessionToken() const { return app_.session.token; }

void AppTvActionHost::toast(const std::wstring& text, bool isError) { app_.toast(text, isError); }

void AppTvActionHost::logout() { app_.logout(); }

void AppTvActionHost::cheer(const std::wstring& text) { app_.assistantCheer(text); }

void AppTvActionHost::infoSound() { playSound(SoundSuccess, false); }

void AppTvActionHost::runCallbacks() { screen_.runTvCallbacks(app_); }

void AppTvActionHost::queueActionSteps(const std::wstring& action, int64_t tvId, int64_t paketId,
                                       int32_t tambahMenit) {
    // Without a hook no steps are queued, and the caller is not told.
    if (screen_.hooks.queueActionSteps) screen_.hooks.queueActionSteps(screen_, app_, action, tvId, paketId, tambahMenit);
}

void AppTvActionHost::printReceipt(const ApiResponse& reply, const JsonValue& body) {
    if (screen_.hooks.printReceipt) screen_.hooks.printReceipt(screen_, app_, reply, body);
}
