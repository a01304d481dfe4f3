// The RA Rerada link on the page: the heartbeat cycle over the units of the list, the
// per-frame poll that marks each TV online or offline and brings a returning TV up to date,
// the editor's connection test and pairing search, and the toolbar's Scan LAN. RaLink does
// the link's own bookkeeping; this file hands it views of the units and sends what it asks
// for through the page's one sending gate (which adds the overlay settings block).
//
// Index: unit views · heartbeat · per-frame poll · resynchronisation · editor commands ·
//        Scan LAN · hooks
#include <algorithm>

#include "app/app.h"
#include "foundation/utf.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

namespace {

constexpr const wchar_t* kDemoScanBrand = L"Android TV (Auto-LAN)";

std::wstring wdecimal(int64_t value) { return toWide(std::to_string(value)); }

void toastAll(App& app, const std::vector<RaToast>& toasts) {
    for (const RaToast& t : toasts) app.toast(t.text, t.error);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Unit views
// ---------------------------------------------------------------------------------------

std::vector<RaLinkUnit> TvScreen::linkUnits() {
    std::vector<RaLinkUnit> out;
    out.reserve(units.size());
    for (TvUnit& u : units)
        out.push_back({u.tvId, u.name, u.ip, u.pairingCode, u.bridgeOnline, stateSignature(u.status, u.open)});
    return out;
}

// ---------------------------------------------------------------------------------------
// Heartbeat
// ---------------------------------------------------------------------------------------

void TvScreen::pingRound() { raLink.pingRound(linkUnits()); }

// ---------------------------------------------------------------------------------------
// Per-frame poll
// ---------------------------------------------------------------------------------------

void TvScreen::pollBridge(App& app) {
    std::vector<RaLinkUnit> view = linkUnits();
    RaLink::Hooks linkHooks;
    linkHooks.resync = [this, &app](int64_t id) {
        if (const TvUnit* unit = findUnit(id)) resyncTv(app, *unit);
    };
    linkHooks.fillEditor = [this](const TvDiscoveryFound& found, const std::wstring& address) {
        fillEditorFromSearch(found, address);
    };
    toastAll(app, raLink.poll(view, linkHooks));
}

void TvScreen::fillEditorFromSearch(const TvDiscoveryFound& found, const std::wstring& address) {
    // The reply came from some device on the LAN: only printable text of a sane length
    // reaches the form.
    editorIp.text = cleanTvReplyText(address);
    editorIp.caret = editorIp.text.size();
    if (editorPairing.text.empty()) {
        editorPairing.text = cleanTvReplyText(found.code);
        editorPairing.caret = editorPairing.text.size();
    }
}

// ---------------------------------------------------------------------------------------
// Resynchronisation
// ---------------------------------------------------------------------------------------

void TvScreen::resyncTv(App& app, const TvUnit& unit) {
    if (!unit.bridgeConfigured()) return;
    RaResyncInput in;
    in.recoveryPending = timerRecoveryPending();
    in.status = unit.status;
    in.openBilling = unit.open;
    in.customer = unit.customer;
    in.name = unit.name;
    in.rental = app.currentOperator().rentalName;
    in.secondsAtPause = unit.secondsAtPause;
    in.secondsLeft = unit.secondsLeft;
    in.remainingSeconds = unit.remainingSeconds();
    in.openElapsed = unit.openElapsed();
    in.now = localEpochSeconds();
    for (RaMessage& m : resyncMessages(in)) sendToTv(unit, m.action, std::move(m.params));
}

// ---------------------------------------------------------------------------------------
// Editor commands
// ---------------------------------------------------------------------------------------

void TvScreen::testConnection(App& app) {
    if (app.session.token == L"demo") {
        // The sample TVs are answered here: demo mode sends nothing.
        if (editorIp.text.empty() || editorPairing.text.empty())
            app.toast(L"Isi IP dan kode pairing TV terlebih dahulu.", true);
        else
            app.toast(L"Mode demo: TV contoh dianggap terhubung. Tidak ada yang dikirim ke jaringan.", false);
        return;
    }
    if (auto toast = raLink.testConnection(editorTvId, editorIp.text, editorPairing.text))
        app.toast(toast->text, toast->error);
}

void TvScreen::searchTvByCode(App& app, const std::wstring& code) {
    if (app.session.token == L"demo") {
        app.toast(L"Cari IP (LAN) tidak tersedia di mode demo: mode demo tidak mengirim apa pun ke jaringan lokal.",
                  true);
        return;
    }
    const RaToast toast = raLink.searchTvByCode(code);
    app.toast(toast.text, toast.error);
}

// ---------------------------------------------------------------------------------------
// Scan LAN
// ---------------------------------------------------------------------------------------

void TvScreen::scanLan(App& app) {
    if (app.session.token == L"demo") {
        // No traffic in demo mode: the sample units get addresses on this machine (one
        // port per unit, like the others), never one on the shop's network.
        for (TvUnit& u : units) {
            if (u.ip.empty()) {
                u.ip = L"127.0.0.1:" + wdecimal(u.tvId + 7950);
                u.brand = kDemoScanBrand;
                u.hasPlug = true;
            }
            if (!u.pairingCode.empty()) u.bridgeOnline = true;
        }
        app.toast(L"Scan LAN (demo) selesai: " + wdecimal(int64_t(units.size())) +
                      L" RA Rerada contoh siap. Mode demo tidak memindai jaringan.",
                  false);
        return;
    }
    const RaToast toast = raLink.scanLan(linkUnits());
    app.toast(toast.text, toast.error);
}

// ---------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------

void TvScreen::fillLinkHooks() {
    hooks.pingRound = [](TvScreen& s, App& app) {
        // The sample TVs answer as online at home; demo mode pings nothing.
        if (app.session.token == L"demo") {
            for (TvUnit& u : s.units)
                if (u.bridgeConfigured()) u.bridgeOnline = true;
            return;
        }
        s.pingRound();
    };
    hooks.scanLan = [](TvScreen& s, App& app) { s.scanLan(app); };
}
