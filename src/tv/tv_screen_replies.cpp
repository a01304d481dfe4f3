// The replies of the page's mutation slot and of the offline replay, the bulk steps that ride
// on them, and the periodic queue check.
//
// An answer is definitive when the service has decided about the action: it did it, or it
// refused it. Only then does the entry leave the queue. When the answer leaves that open (no
// answer, a server or gateway failure, a timeout, "too many requests", or a 2xx that is not
// the service's envelope) the entry stays, the counter shows the action as done, and the
// replay sends it again with the same "client_uid".
//
// Index: classifying an answer · the mutation reply · bulk steps · the replay reply · the
// queue check
#include <string>

#include "foundation/api_client.h"
#include "foundation/storage.h"
#include "foundation/utf.h"
#include "tv/offline_queue.h"
#include "tv/tv_screen.h"

namespace {

// ---------------------------------------------------------------------------------------
// Classifying an answer
// ---------------------------------------------------------------------------------------

// The body is the service's envelope: a JSON object with a "success" member.
bool isServiceEnvelope(const std::string& body) {
    bool parsed = false;
    const JsonValue doc = JsonValue::parse(body, &parsed);
    return parsed && doc.isObject() && doc.contains("success");
}

bool is2xx(int32_t status) { return status >= 200 && status <= 299; }

// The service may or may not have done the action. A 2xx counts only when its body is not
// the envelope: an envelope with "success" false is the service's own refusal, and sending
// that action again would be refused again, for ever, in front of every later action.
bool outcomeOpen(const ApiResponse& reply, const HttpResult& result) {
    if (reply.ok) return false;
    const int32_t status = reply.httpStatus;
    if (status == 0 || status >= 500 || status == 408 || status == 429) return true;
    return is2xx(status) && !isServiceEnvelope(result.body);
}

// The service turned a replayed entry down: 4xx other than 408 and 429, or its envelope with
// "success" false under a 2xx.
bool replayRejected(const ApiResponse& reply, const HttpResult& result) {
    const int32_t status = reply.httpStatus;
    if (status >= 400 && status <= 499) return status != 408 && status != 429;
    return is2xx(status) && !reply.ok && isServiceEnvelope(result.body);
}

// The service itself answered (not a gateway or an overloaded server in front of it).
bool serviceAnswered(const ApiResponse& reply) { return reply.httpStatus >= 200 && reply.httpStatus <= 499; }

std::wstring orDefault(const std::wstring& text, const wchar_t* fallback) { return text.empty() ? fallback : text; }

} // namespace

// ---------------------------------------------------------------------------------------
// The mutation reply
// ---------------------------------------------------------------------------------------

bool TvScreen::takeActionReply(TvActionHost& host) {
    if (!actionRequest || !actionRequest->done.load()) return true;
    const HttpResult result = actionRequest->result();
    actionRequest.reset();
    const ApiResponse reply = parseApiResponse(result);
    // The service answers again: a list that failed is asked for now, not after its wait.
    if (serviceAnswered(reply) && listRetryIn > 0) listRetryIn = 0;

    if (!inFlightAction.empty() && outcomeOpen(reply, result)) {
        // The offline path: the entry stays queued for the replay; the counter goes on as if
        // the service had said yes.
        const int64_t offlineAt = inFlightBody.get("offline_at").asInt64(0);
        applyActionLocally(inFlightAction.action, inFlightAction.tvId, inFlightAction.paketId, inFlightAction.minutes,
                           inFlightAction.sisa, offlineAt, &inFlightBody);
        inFlightQueueId.clear();
        inFlightAction = RentalAction();
        host.runCallbacks();
        if (!bulkActions.empty()) {
            sendNextBulkStep(host);
        } else if (bulkRunning) {
            bulkRunning = false;
            host.toast(L"Aksi massal disimpan di antrean offline.", false);
        } else {
            host.toast(L"Mode offline: aksi disimpan & akan disinkronkan saat online.", true);
        }
        return false;
    }

    // Definitive. The action is settled whatever follows: a later request of the slot that
    // is no rental action (a move, a unit edit) must never be taken for this one.
    const bool heldAction = !inFlightAction.empty();
    inFlightAction = RentalAction();
    ++confirmedActions;

    // The entry is answered for good. When it cannot be struck from the file it is owed:
    // never sent or applied again, struck at the next queue checks, and the error stays the
    // toast of this frame (a success shown over it would hide it).
    bool removalFailed = false;
    if (!inFlightQueueId.empty()) {
        if (!OfflineQueue::Remove(inFlightQueueId)) {
            removalFailed = true;
            removalsOwed.push_back(inFlightQueueId);
        }
        inFlightQueueId.clear();
        offlineCount = static_cast<int>(waitingEntries().size());
        if (reply.ok) host.printReceipt(reply, inFlightBody);
    }
    const auto sayRemovalFailed = [&] {
        if (removalFailed)
            host.toast(L"Aksi sudah diterima server, tetapi antrean di disk belum bisa diperbarui. "
                       L"Dicoba lagi otomatis; periksa ruang/izin penyimpanan.",
                       true);
    };

    if (reply.ok) host.runCallbacks();
    else tvCallbacks.clear();

    if (reply.httpStatus == 401 && host.sessionToken() != L"demo") {
        bulkActions.clear();
        bulkRunning = false;
        host.toast(L"Sesi berakhir. Aksi tidak dijalankan; silakan login ulang.", true);
        host.logout();
        return false;
    }
    if (!bulkActions.empty()) {
        sayRemovalFailed();
        sendNextBulkStep(host);
        return false;
    }
    if (bulkRunning) {
        bulkRunning = false;
        host.toast(L"Aksi massal selesai dijalankan.", false);
        sayRemovalFailed();
        reload(host);
        return false;
    }
    if (reply.ok) {
        if (removalFailed) sayRemovalFailed();
        else host.toast(orDefault(reply.message, L"Berhasil dijalankan."), false);
        const JsonValue& member = reply.data.get("member_info");
        if (member.isObject()) {
            const std::wstring pesan = member.get("pesan").asWString();
            if (!pesan.empty()) host.cheer(pesan);
        }
        flushOfflineQueue(host);
        reload(host);
    } else {
        host.toast(orDefault(reply.message, L"Aksi gagal dijalankan."), true);
        sayRemovalFailed();
        if (heldAction) reload(host);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Bulk steps
// ---------------------------------------------------------------------------------------

void TvScreen::sendNextBulkStep(TvActionHost& host) {
    // A step that has to wait behind older entries is applied at once and gets no reply, so
    // nothing would ever send the step after it: keep going until one is on the wire.
    while (!bulkActions.empty()) {
        const TvBulkStep step = bulkActions.front();
        bulkActions.erase(bulkActions.begin());
        const SubmitOutcome outcome = kirimAksi(host, step.action, step.tvId, 0, 0, false, "Cash", false, 0);
        if (actionRequest) return;
        if (outcome == SubmitOutcome::Cancelled) {
            // The queue cannot be written: every further step would be cancelled the same
            // way, and its error toast must stay on screen.
            bulkActions.clear();
            bulkRunning = false;
            return;
        }
    }
    if (bulkRunning) {
        bulkRunning = false;
        host.toast(L"Aksi massal disimpan di antrean offline.", false);
    }
}

// ---------------------------------------------------------------------------------------
// The replay reply
// ---------------------------------------------------------------------------------------

void TvScreen::takeReplayReply(TvActionHost& host) {
    if (!replayRequest || !replayRequest->done.load()) return;
    const HttpResult result = replayRequest->result();
    const ApiResponse reply = parseApiResponse(result);
    replayRequest.reset();
    const int32_t status = reply.httpStatus;
    if (serviceAnswered(reply) && listRetryIn > 0) listRetryIn = 0;
    // Answered for good: struck from the file, or owed when that fails (see takeActionReply).
    const auto strike = [&] {
        ++confirmedActions;
        if (OfflineQueue::Remove(replayQueueId)) return true;
        removalsOwed.push_back(replayQueueId);
        // Only this toast: a success shown over it would hide that the file is behind.
        host.toast(L"Gagal memperbarui antrean di disk. Dicoba lagi otomatis; sinkronisasi tetap berjalan.", true);
        return false;
    };

    if (reply.ok) {
        const bool removed = strike();
        offlineCount = static_cast<int>(waitingEntries().size());
        host.printReceipt(reply, replayPayload);
        if (removed) host.toast(L"1 aksi offline berhasil disinkronkan.", false);
        if (offlineCount == 0) reload(host);
        flushOfflineQueue(host);
        return;
    }
    if (status == 401) {
        // The queue stays on disk for this account's next sign-in.
        queueWriteFailed = true;
        host.toast(L"Sesi berakhir. Antrean offline disimpan; silakan login ulang.", true);
        if (host.sessionToken() != L"demo") host.logout();
        return;
    }
    if (replayRejected(reply, result)) {
        // One bad entry never blocks the queue: it is logged in full and skipped.
        logLine("Aksi offline ditolak server (HTTP " + std::to_string(status) + ") uid=" + replayQueueId +
                " body=" + replayPayload.dump() + " pesan=" + toUtf8(reply.message));
        if (strike())
            host.toast(L"1 aksi offline ditolak server dan dilewati: " + orDefault(reply.message, L"tanpa pesan") +
                           L" (detail di rilo.log)",
                       true);
        offlineCount = static_cast<int>(waitingEntries().size());
        reload(host);
        flushOfflineQueue(host);
        return;
    }
    if (status != 0) {
        replayTimer = 30;
        host.toast(L"Antrean tetap disimpan: " + reply.message, true);
    }
    // No answer at all: the queue check tries again within 5 s, without a word.
}

// ---------------------------------------------------------------------------------------
// The queue check
// ---------------------------------------------------------------------------------------

void TvScreen::checkOfflineQueue(TvActionHost& host, float dt) {
    replayTimer -= dt;
    if (replayTimer > 0) return;
    replayTimer = 5;
    // Entries answered for good whose removal failed before: struck now when the disk lets us.
    std::erase_if(removalsOwed, [](const std::string& uid) { return OfflineQueue::Remove(uid); });
    offlineCount = static_cast<int>(waitingEntries().size());
    const std::string setAside = OfflineQueue::takeSetAsideFile();
    if (!setAside.empty()) {
        // The full path is long (the data folder and a 64-digit key) and a toast wider than
        // the window loses its end, the part that says what to do: the log keeps the path.
        logLine("[ANTREAN] file antrean offline terlalu besar, disimpan sebagai " + setAside +
                "; antrean baru dimulai");
        host.toast(L"File antrean offline rusak (terlalu besar), disimpan sebagai file .bad di folder data. Antrean "
                   L"baru dimulai; serahkan file itu ke administrator.",
                   true);
    }
    if (offlineCount >= 1) flushOfflineQueue(host);
}
