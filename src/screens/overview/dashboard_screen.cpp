/*
 * Loads the home page's data and moves its state along frame by frame. A load leaves a pending
 * request, which update polls until it is done and hands, parsed, to takeReply; a good reply ends
 * in applyReply, where the demo sample goes directly. The loading flag is set with the request and
 * cleared when its result is taken, so a second load cannot start in between. The daily target
 * travels apart from this: it is read from a local file and written back when the dialog is saved.
 */
#include "screens/overview/dashboard_screen.h"

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
#include "foundation/number_input.h"
#include "platform/files.h"

namespace {

constexpr float kCounterSeconds = 0.85f;
// The target file is a few digits; anything this large is not ours and is left alone.
constexpr int64_t kTargetFileLimit = 4096;

} // namespace

DashboardScreen::DashboardScreen() {
    targetInput.placeholder = L"Contoh: 1.000.000";
    loadDailyTarget();
}

void DashboardScreen::onEnter(App& app) {
    timeSinceEnter = 0;
    scrollTarget = 0;
    operatorName = app.currentOperator().displayName;
    rentalName = app.currentOperator().rentalName;
    loadDailyTarget();
    loadData(app);
}

void DashboardScreen::loadData(App& app) {
    // Without this return, a second call would overwrite the pending request and its result would
    // be lost to update.
    if (loading) return;
    if (app.session.isDemo()) {
        // Again after "Segarkan": the same rows, and the counters stay where they are.
        applyReply(demoDashboardReply());
        return;
    }
    loading = true;
    errorText.clear();
    request = apiGet(kDashboardEndpoint, {}, app.session.token);
}

void DashboardScreen::applyReply(const DashboardReply& reply) {
    omsetCounter.setTarget(static_cast<double>(reply.omset), kCounterSeconds);
    billingCounter.setTarget(static_cast<double>(reply.billing), kCounterSeconds);
    fnbCounter.setTarget(static_cast<double>(reply.fnb), kCounterSeconds);
    bookingCounter.setTarget(static_cast<double>(reply.booking), kCounterSeconds);
    unitsActive = reply.unitsActive;
    unitsTotal = reply.unitsTotal;
    activeUnitsCounter.setTarget(static_cast<double>(unitsActive), kCounterSeconds);
    totalUnitsCounter.setTarget(static_cast<double>(unitsTotal), kCounterSeconds);
    // Without a name in the reply, the one taken from the sign-in by onEnter stays.
    if (reply.hasOperatorName) operatorName = reply.operatorName;
    transactions = reply.transactions;
    units = reply.units;
}

void DashboardScreen::update(App& app, float dt) {
    advanceClock(animClock, dt);
    timeSinceEnter += dt;
    for (AnimatedNumber* c : {&omsetCounter, &billingCounter, &fnbCounter, &bookingCounter, &activeUnitsCounter,
                              &totalUnitsCounter})
        c->update(dt);

    targetButtonAnim.step(dt);
    refreshButtonAnim.step(dt);
    openTvButtonAnim.step(dt);
    bannerCloseAnim.step(dt);
    for (int i = 0; i < static_cast<int>(cardHover.size()); ++i) {
        // Targets are rewritten every frame from the one index, so -1 lets all cards sink back.
        cardHover[i].target = hoveredCard == i ? 1.0f : 0.0f;
        cardHover[i].step(dt);
    }
    if (targetDialogOpen) {
        // The field's own springs are stepped by the field widget as it draws.
        saveButtonAnim.step(dt);
        cancelButtonAnim.step(dt);
    }
    // Covers a share of the remaining way: at 60 frames a second about 0.22 of it. The clamp stops
    // a long frame (over 0.077 s) from overshooting.
    scroll += (scrollTarget - scroll) * clampf(dt * 13.0f, 0.0f, 1.0f);

    if (request && request->done.load()) {
        HttpResult result = request->result();
        // The page is back to idle before the reply is handled, because handling it may end in a
        // logout.
        request.reset();
        loading = false;
        takeReply(app, parseApiResponse(result), result.status);
    }
}

void DashboardScreen::takeReply(App& app, const ApiResponse& reply, int httpStatus) {
    if (reply.ok) {
        applyReply(readDashboardReply(reply.data));
        return;
    }
    // The figures already shown stay; only the banner says what went wrong.
    errorText = reply.message.empty() ? std::wstring(L"Gagal memuat dashboard.") : reply.message;
    // Last step here and in update, so no page member is touched after the logout.
    if (httpStatus == 401) app.logout();
}

void DashboardScreen::loadDailyTarget() {
    const std::string path = dailyTargetPath();
    if (path.empty()) return;
    std::string text;
    // A failed read leaves the target as it was, at first the default.
    if (!platform::readFile(path, text, kTargetFileLimit)) return;
    readDailyTargetText(text, dailyTarget);
}

void DashboardScreen::openTargetDialog() {
    targetInput.text = numberFieldText(NumberKind::Rupiah, dailyTarget);
    targetInput.focused = true;
    // The shown target is selected: the first digit typed starts a new one.
    targetInput.selectAll();
    targetDialogOpen = true;
}

bool DashboardScreen::saveDailyTarget(App& app) {
    const NumberReading read = readNumber(NumberKind::Rupiah, targetInput.text, kDailyTargetLabel);
    if (!read.ok) {
        app.toast(read.error, true);
        return false;
    }
    const int64_t value = read.value;
    // The toast spells its amount out, so it must be changed together with the constant.
    if (value < kMinimumDailyTarget) {
        app.toast(L"Target minimal Rp 50.000", true);
        return false;
    }
    // The target takes effect before the write, which is why a failed write still returns true and
    // only changes the toast.
    dailyTarget = value;
    targetDialogOpen = false;
    targetInput.focused = false;
    // Replaced whole or not at all: a half-written file would read as a different target.
    const std::string path = dailyTargetPath();
    if (path.empty() || !platform::atomicWriteFile(path, std::to_string(value))) {
        app.toast(L"Target " + formatRupiah(dailyTarget) +
                      L" berlaku di halaman ini, tetapi gagal disimpan ke file target_harian.txt.",
                  true);
        return true;
    }
    app.toast(L"Target omset harian disimpan: " + formatRupiah(dailyTarget), false);
    return true;
}

bool DashboardScreen::bannerShows(const App& app) const { return app.hasUnseenBanner() && !targetDialogOpen; }

void DashboardScreen::dismissBanner(App& app) { app.session.bannerSeenMarker = app.session.bannerMarker; }
