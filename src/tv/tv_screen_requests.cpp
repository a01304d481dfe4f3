// Requests other pages leave for the TV control page (the assistant's typed commands, the
// floor plan's and focus mode's buttons, the mascot's "+30 menit"): taken oldest first, one
// per frame, only when the page can act on them at once; each gets its answer back through
// the application object, naming the unit that was actually changed.
//
// A request names its unit by id when the requester knew it, else by a typed name, which
// goes through the one name rule every page uses (app/unit_names.h): a name that means no
// unit or several units is refused with the candidates, never guessed.
#include "app/app.h"
#include "app/unit_names.h"
#include "tv/tv_screen.h"

namespace {

TvRequestOutcome refused(const std::wstring& unitName, int minutes, std::wstring message) {
    return {TvRequestState::Refused, unitName, minutes, std::move(message)};
}

} // namespace

TvUnit* TvScreen::unitForRequest(const PendingTvAction& request, std::wstring& why) {
    if (request.unitId >= 1) {
        if (TvUnit* u = findUnit(request.unitId)) return u;
        why = L"Unit " + request.unitName + L" sudah tidak ada di daftar. Perintah tidak dijalankan.";
        return nullptr;
    }
    std::vector<std::wstring> names;
    names.reserve(units.size());
    for (const TvUnit& u : units) names.push_back(u.name);
    const UnitNameMatch m = matchUnitName(request.unitName, names);
    if (m.index >= 0) return &units[size_t(m.index)];
    if (m.candidates.empty()) {
        why = L"Unit \"" + request.unitName + L"\" tidak ditemukan. Perintah tidak dijalankan.";
    } else {
        std::vector<std::wstring> which;
        for (int i : m.candidates) which.push_back(units[size_t(i)].name);
        why = L"\"" + request.unitName + L"\" bisa berarti " + joinUnitCandidates(which) +
              L". Sebutkan nama unitnya; tidak ada yang diubah.";
    }
    return nullptr;
}

void TvScreen::carryOutPendingTvAction(App& app) {
    if (units.empty() || actionRequest || timerRecoveryPending() || reloadAfterRecovery) return;
    // A request that opens a dialog waits while another dialog of the page is open: the
    // cashier finishes one payment before the next is put in front of them.
    if (dialogType != 0 && !app.tv.waiting.empty() && app.tv.waiting.front().action != L"extend") return;
    PendingTvAction request;
    if (!app.takePendingTvAction(request)) return;
    TvRequestOutcome outcome = carryOutRequest(app, request);
    if (outcome.state == TvRequestState::Refused && !outcome.message.empty() &&
        !(app.toasts.isError && app.toasts.text == outcome.message))
        app.toast(outcome.message, true);
    app.reportTvAction(request.id, std::move(outcome));
}

TvRequestOutcome TvScreen::carryOutRequest(App& app, const PendingTvAction& request) {
    std::wstring why;
    TvUnit* unit = unitForRequest(request, why);
    if (!unit) return refused(request.unitName, request.minutes, why);
    const int64_t tvId = unit->tvId;
    const std::wstring name = unit->name;
    // A button acts on the unit as it was drawn: a session that ended or began since is a
    // different one.
    if (!request.expectedStatus.empty() && unit->status != request.expectedStatus)
        return refused(name, request.minutes,
                       L"Status " + name + L" sudah berubah sejak tombol ditekan. Perintah tidak dijalankan.");
    const bool rented = unit->status == L"active" || unit->status == L"paused";

    if (request.action == L"stop") {
        if (!rented) return refused(name, 0, name + L" sedang tidak disewa.");
        if (!hooks.openUnitDialog) return refused(name, 0, L"Dialog pembayaran tidak tersedia.");
        hooks.openUnitDialog(*this, app, UnitDialogKind::FinishPay, tvId);
        return {TvRequestState::Sent, name, 0, L"Membuka pembayaran " + name + L"."};
    }
    if (request.action == L"start") {
        if (rented) return refused(name, 0, name + L" sedang dipakai.");
        if (!hooks.openUnitDialog) return refused(name, 0, L"Dialog sewa tidak tersedia.");
        hooks.openUnitDialog(*this, app, UnitDialogKind::StartPackage, tvId);
        return {TvRequestState::Sent, name, 0, L"Membuka sewa baru untuk " + name + L"."};
    }
    if (request.action == L"extend") {
        const int minutes = request.minutes;
        if (minutes < 1) return refused(name, minutes, L"Jumlah menit tidak valid.");
        if (!rented) return refused(name, minutes, name + L" sedang tidak disewa; tidak ada waktu untuk ditambah.");
        const std::wstring what = L"Menambah " + std::to_wstring(minutes) + L" menit untuk " + name;
        switch (kirimAksi(app, L"extend", tvId, 0, minutes, false, "Cash", false, 0)) {
        case SubmitOutcome::Demo: return {TvRequestState::Sent, name, minutes, what + L"."};
        case SubmitOutcome::Posted:
            app.toast(what + L".", false);
            return {TvRequestState::Sent, name, minutes, what + L"."};
        case SubmitOutcome::Waiting: {
            const std::wstring text = what + L": disimpan dan menunggu sinkronisasi berurutan.";
            app.toast(text, false);
            return {TvRequestState::Sent, name, minutes, text};
        }
        default: break;
        }
        // The action maker said why in its error toast.
        return refused(name, minutes,
                       app.toasts.isError && !app.toasts.text.empty()
                           ? app.toasts.text
                           : L"Perintah untuk " + name + L" tidak dijalankan.");
    }
    return refused(name, request.minutes, std::wstring());
}
