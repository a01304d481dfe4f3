// TvScreen lifecycle: construction, page entry, reload with its guards, unit lookups and
// the summaries other pages read.
#include "tv/tv_screen.h"
#include "tv/payment_method_row.h"

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/utf.h"
#include "platform/clock.h"
#include "tv/offline_queue.h"

TvScreen::TvScreen() {
    fillRecoveryHooks(hooks);
    // The rental subsystem's own steps; a test or a later part may put others in their place.
    hooks.queueActionSteps = [](TvScreen& s, App& app, const std::wstring& action, int64_t tvId, int64_t paketId,
                                int32_t tambahMenit) {
        s.queueRentalSteps(app.currentOperator().rentalName, action, tvId, paketId, tambahMenit);
    };
    hooks.printReceipt = [](TvScreen& s, App& app, const ApiResponse& reply, const JsonValue& body) {
        s.cetakStruk(app, reply, body);
    };
    hooks.loadTvMedia = [](TvScreen& s, App& app) {
        loadTvMedia(s.media, app.currentOperator().username, app.session.token);
    };
    hooks.pushTimer = [](TvScreen& s, App& app, const TvUnit& unit) {
        s.pushServerTimer(unit, app.currentOperator().rentalName);
    };
    // The unit dialogs: start rental, finish and pay, F&B on a bill and the move.
    hooks.openUnitDialog = [](TvScreen& s, App& app, UnitDialogKind kind, int64_t tvId) {
        s.openUnitDialog(app, kind, tvId);
    };
    hooks.closeDialogs = [](TvScreen& s) { s.closeDialogs(); };
    hooks.dialogOpen = [](const TvScreen& s) { return s.unitDialogOpen(); };
    hooks.drawDialog = [](TvScreen& s, App& app, Renderer& r, float dt) { s.drawUnitDialog(app, r, dt); };
    hooks.dialogMouseMove = [](TvScreen& s, App& app, Vec2 p) { s.unitDialogMouseMove(app, p); };
    hooks.dialogMouseDown = [](TvScreen& s, App& app, Vec2 p) { return s.unitDialogMouseDown(app, p); };
    // The F&B dialog's item grid and the move dialog's list scroll.
    hooks.dialogWheel = [](TvScreen& s, App& app, float delta) {
        if (s.dialogType == static_cast<int>(UnitDialogKind::AddFnb)) s.fnbDialogWheel(app, delta);
        else if (s.dialogType == static_cast<int>(UnitDialogKind::MoveUnit)) s.scrollMoveDialog(app, delta);
    };
    hooks.dialogKey = [](TvScreen& s, App& app, int vk, bool ctrl, bool shift) { s.unitDialogKey(app, vk, ctrl, shift); };
    hooks.dialogChar = [](TvScreen& s, App& app, wchar_t ch) { s.unitDialogChar(app, ch); };
    hooks.memberSearchText = [](const TvScreen& s, std::wstring& text) {
        if (s.dialogType != static_cast<int>(UnitDialogKind::PaymentStep) ||
            s.paymentTiming != static_cast<int>(PaymentTiming::MemberBalance))
            return false;
        text = s.memberSearch.text;
        return true;
    };
    // The RA Rerada link, and the unit editor over the dialogs routed above.
    fillLinkHooks();
    fillUnitEditorHooks();
}

// Request handles are simply dropped: a worker still running finishes into a record that
// nobody reads.
TvScreen::~TvScreen() = default;

void TvScreen::onEnter(App& app) {
    // 1. First entry of a real session: the timer-recovery snapshot of this account.
    if (!enteredOnce && app.session.token != L"demo") {
        const std::string accountKey = apiUrl("", {}) + "|" + toUtf8(app.currentOperator().username);
        const bool pending = hooks.loadTimerRecovery && hooks.loadTimerRecovery(*this, app, accountKey);
        enteredOnce = true;
        if (pending) app.toast(L"Aplikasi sebelumnya berhenti mendadak. Memulihkan timer dalam keadaan jeda...", true);
    }

    // 2. Page reset: the catalogs are asked for afresh on every visit.
    cardFade = 0;
    scrollTarget = 0;
    closeUnitEditor();
    packagesLoaded = false;
    fnbLoaded = false;
    categoriesStale = true;

    // 3. The overlay dialog's first-tab values, as stored.
    seedOverlayInputs();

    // 4. TV media settings.
    if (hooks.loadTvMedia) hooks.loadTvMedia(*this, app);

    // 5. Units and catalogs; until the first list of this run arrives, the one kept on disk.
    {
        AppTvActionHost host(app, *this);
        loadRememberedUnits(host);
    }
    reload(app);

    // 6. Requests other pages left before this one was shown wait in the application
    //    object's line until the page can carry them out (tv_screen_requests.cpp).

    // 7-8. The offline queue: count it and send what waits.
    offlineCount = static_cast<int>(waitingEntries().size());
    flushOfflineQueue(app);
}

void TvScreen::reload(App& app) {
    AppTvActionHost host(app, *this);
    reload(host);
}

void TvScreen::reload(TvActionHost& host) {
    const std::wstring token = host.sessionToken();
    if (token.empty()) return;
    if (token == L"demo") {
        if (!unitsLoading && !actionRequest && !replayRequest) loadDemoData();
        return;
    }
    // A list asked for now could cross a rental request in flight: it is asked for
    // afterwards. A list already on its way will do (one older than an action confirmed
    // since is dropped when it lands).
    if (actionRequest || replayRequest) {
        reloadWanted = true;
        return;
    }
    if (unitsLoading) return;

    reloadWanted = false;
    unitsLoading = true;
    unitsError.clear();
    listAskedAtConfirmed = confirmedActions;
    listSentMs = platform::unixMs();
    unitsRequest = apiGet("tv.php", {}, token);
    if (!packagesLoaded && !packagesRequest) packagesRequest = apiGet("paket.php", {}, token);
    if ((categories.empty() || categoriesStale) && !categoriesRequest) {
        categoriesStale = false;
        categoriesRequest = apiGet("kategori.php", {}, token);
    }
    if (!voucherRequest) voucherRequest = apiGet("voucher.php", {}, token);
}

TvUnit* TvScreen::findUnit(int64_t tvId) {
    for (TvUnit& u : units)
        if (u.tvId == tvId) return &u;
    return nullptr;
}

const TvUnit* TvScreen::findUnit(int64_t tvId) const {
    for (const TvUnit& u : units)
        if (u.tvId == tvId) return &u;
    return nullptr;
}

std::vector<TvUnitSummary> TvScreen::unitSummaries() const {
    std::vector<TvUnitSummary> out;
    out.reserve(units.size());
    for (const TvUnit& u : units) {
        TvUnitSummary s;
        s.unitId = u.tvId;
        s.name = u.name;
        s.category = u.category;
        s.status = u.status;
        s.customer = u.customer;
        s.package = u.package;
        s.secondsLeft = u.remainingSeconds();
        s.openBillingElapsed = u.openElapsed();
        s.openBilling = u.open;
        s.runningBill = u.runningBill();
        s.raOnline = u.bridgeOnline;
        s.raConfigured = u.bridgeConfigured();
        out.push_back(std::move(s));
    }
    return out;
}

bool TvScreen::markTimerRecoveryClean() { return hooks.markTimerRecoveryClean && hooks.markTimerRecoveryClean(*this); }

void TvScreen::markTimerRecoveryInUse() {
    if (hooks.markTimerRecoveryInUse) hooks.markTimerRecoveryInUse(*this);
}

bool TvScreen::timerRecoveryPending() const { return hooks.timerRecoveryPending && hooks.timerRecoveryPending(*this); }
