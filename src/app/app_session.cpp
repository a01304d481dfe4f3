// The session: signing in (setSession) and out (logout), the badge poll every 5 s with its
// announcements and pending-work reminder, the banner poll every 120 s, and the operator's
// photo. Nothing here talks to the cloud service in demo mode or on the login page.
#include <algorithm>
#include <climits>

#include "app/app.h"
#include "app/sounds.h"
#include "foundation/api_client.h"
#include "foundation/json_value.h"
#include "foundation/storage.h"
#include "platform/open_url.h"

namespace {

// Reads the count as 64 bits and limits it to the 32-bit range instead of letting it wrap:
// 3000000000 becomes 2147483647.
int32_t countOf(const JsonValue& data, const char* key) {
    int64_t v = data.get(key).asInt64(0);
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool startsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

bool App::signedIn() const { return !sessionToken.empty() && !operatorInfo.username.empty(); }

// Demo mode is a session whose token is the word "demo": it counts as signed in but not as online.
bool App::signedInOnline() const { return signedIn() && sessionToken != L"demo"; }

// The token and operator are stored first because the steps below, the offline account and the
// photo among them, read them from the members.
void App::setSession(std::wstring token, const Operator& op) {
    signInUptime = uptime;
    tourAutoChecked = false;
    sessionToken = std::move(token);
    operatorInfo = op;
    // A rental action left by the previous session (another operator, or demo mode) must
    // never be carried out in this one.
    pendingTvAction.reset();

    // The account key joins the service address and the username, so the same username on another
    // server gives a different key.
    if (tvServices().setOfflineAccount)
        tvServices().setOfflineAccount(apiUrl("", {}) + "|" + toUtf8(operatorInfo.username));
    if (tvServices().legacyQueueExists && tvServices().legacyQueueExists())
        toast(L"Ada antrean offline versi lama. File disimpan; perlu dipulihkan ke akun asal sebelum disinkronkan.",
              true);

    // Zero makes the first badge request due on the next poll; the banner follows about a second
    // later.
    badgePollTimer = 0;
    bannerPollTimer = 1;
    // Requests still running for the previous session are let go, so their replies are not taken
    // as this session's banner.
    bannerRequest.reset();
    bannerImageRequest.reset();
    bannerActive = false;
    bannerImageLoading = false;
    bannerLink.clear();
    bannerMarker.clear();
    bannerSeenMarker.clear();
    bannerImageUrl.clear();
    bannerImageBytes.clear();

    // Demo mode gets fixed figures in place of a reply from the service.
    if (sessionToken == L"demo") {
        badges.tvActive = 3;
        badges.bookingPending = 2;
        badges.newFnbOrders = 1;
        badges.customerChatUnread = 3;
        badges.tvChatUnread = 1;
        badges.lowStockItems = 2;
    }
    loadOperatorPhoto();
    // The returned request is not kept, so nothing here waits for it or looks at its outcome.
    if (!sessionToken.empty() && sessionToken != L"demo") apiGet("backup.php", {{"action", "auto"}}, sessionToken);
}

void App::logout() {
    onClose();

    resetAssistantSession();
    tourStep = -1;
    signInUptime = -1;
    resetOwnerAlerts();

    // Sent while the token is still held, since the request needs it; the token is cleared just
    // below. Sign-out does not wait for the reply and goes on even if the call fails.
    if (!sessionToken.empty() && sessionToken != L"demo")
        apiPost("auth.php", {{"action", "logout"}}, JsonValue::makeObject(), sessionToken);

    sessionToken.clear();
    operatorInfo = Operator();
    pendingTvAction.reset();

    if (tvServices().clearExpiryWatch) tvServices().clearExpiryWatch();
    if (tvServices().resetTvMedia) tvServices().resetTvMedia();

    tvScreen.reset();
    // A badge request still running is dropped along with the counts, so a late reply cannot fill
    // the badges again after sign-out.
    badgeRequest.reset();
    badges = BadgeCounts();

    bannerRequest.reset();
    bannerImageRequest.reset();
    bannerActive = false;
    bannerImageLoading = false;
    bannerImageUrl.clear();
    bannerImageBytes.clear();
    bannerMarker.clear();
    bannerSeenMarker.clear();
    bannerLink.clear();

    photoRequest.reset();
    photoBytes.clear();
    photoUrlUtf8.clear();
    photoUrlShown.clear();

    closePalette();
    aiChatOpen = false;
    aiChatMinimised = false;
    aiChatInputFocused = false;
    aiChatMessages.clear();
    aiChatPendingReply.reset();
    aiChatSessionId.clear();

    deleteSession();
    // Comes after the session is cleared, so the login page is built with no operator signed in.
    // If the login page is already showing, navigate does nothing.
    navigate(ScreenLogin, 0);
    toast(L"Anda sudah keluar.", false);
}

// Seen is remembered by marker, not as a flag: when the marker changes from the one last seen, the
// banner counts as unseen again. An active banner without a marker never does.
bool App::hasUnseenBanner() const {
    return bannerActive && !bannerMarker.empty() && bannerMarker != bannerSeenMarker;
}

void App::pollBadges() {
    // 1. Every 5 s, one request at a time.
    badgePollTimer -= dt;
    // The timer keeps falling while a request is out, so the 5 s run from one start to the next.
    // If a reply takes 7 s, the next request leaves on the poll after it.
    if (badgePollTimer <= 0 && !badgeRequest) {
        badgePollTimer = 5;
        badgeRequest = apiGet("badge_counts.php", {}, sessionToken);
    }

    // 2. The reply: the first one after sign-in is the baseline, later ones announce rises.
    if (badgeRequest && badgeRequest->done.load()) {
        // The result is read only once done is set. The handle is released before the reply is
        // acted on, which frees the slot for the next request whatever the reply says.
        HttpResult result = badgeRequest->result();
        badgeRequest.reset();
        ApiResponse reply = parseApiResponse(result);
        // Returning at once matters: going on would write this reply's counts into the badges that
        // logout has just cleared.
        if (reply.httpStatus == 401) {
            // An expired sign-in signs out from any page.
            logout();
            return;
        }
        // A failed or malformed reply leaves the old counts in place, so the next good one is
        // compared with real figures and not with zeros.
        if (reply.ok && reply.data.isObject()) {
            const JsonValue& d = reply.data;
            const int32_t tv = countOf(d, "tv_aktif");
            const int32_t booking = countOf(d, "booking_pending");
            // New and in-process orders are added up, so an order moving from one to the other is
            // not announced: 2 + 1 becoming 1 + 2 is still 3.
            const int32_t fnb = countOf(d, "fnb_baru") + countOf(d, "fnb_diproses");
            const int32_t chat = countOf(d, "chat_unread");
            const int32_t chatTv = countOf(d, "chat_tv_unread");
            const int32_t stock = countOf(d, "stok_tipis");
            const int32_t chats = chat + chatTv;
            if (!badgeBaselineSet) {
                badgeBaselineSet = true;
                // Work already waiting at the baseline gets one sound and no toast, because none
                // of it is known to have just arrived.
                if (fnb > 0 || booking > 0 || chats > 0) {
                    playSound(SoundAlert, muted);
                    badgeReminderTimer = 10;
                }
            } else {
                // At most one announcement per reply, in the order orders, bookings, chats, stock.
                // If orders and chats both rise, the order toast is shown.
                bool announced = true;
                if (fnb > badges.newFnbOrders) {
                    toast(L"Pesanan QR / F&B baru masuk!", false);
                    playSound(SoundOrder, muted);
                } else if (booking > badges.bookingPending) {
                    toast(L"Booking pelanggan baru masuk!", false);
                    playSound(SoundBooking, muted);
                } else if (chats > badges.customerChatUnread + badges.tvChatUnread) {
                    toast(L"Pesan chat baru masuk!", false);
                    playSound(SoundChat, muted);
                } else if (stock > badges.lowStockItems) {
                    toast(L"Peringatan: ada menu F&B stok menipis!", true);
                    playSound(SoundAlert, muted);
                } else {
                    announced = false;
                }
                // An announcement puts the reminder off by 10 s, so the two sounds do not come
                // close together.
                if (announced) badgeReminderTimer = 10;
            }
            // Stored after the comparisons, which need the previous counts. Falls are stored too,
            // so a drop from 3 to 1 followed by a rise to 2 is announced.
            badges.tvActive = tv;
            badges.bookingPending = booking;
            badges.newFnbOrders = fnb;
            badges.customerChatUnread = chat;
            badges.tvChatUnread = chatTv;
            badges.lowStockItems = stock;
        }
    }

    // 3. While orders, bookings or chats wait, a reminder every 10 s.
    if (badges.newFnbOrders > 0 || badges.bookingPending > 0 || badges.customerChatUnread + badges.tvChatUnread > 0) {
        // Low stock alone does not start the reminder; the condition looks at orders, bookings and
        // chats.
        badgeReminderTimer -= dt;
        if (badgeReminderTimer <= 0) {
            badgeReminderTimer = 10;
            playSound(SoundChat, muted);
        }
    } else {
        badgeReminderTimer = 0;
    }

    // 4. The banner.
    pollBanner();
}

void App::pollBanner() {
    // pollBadges calls this without a test of its own, so an empty or demo session is turned away
    // here.
    if (sessionToken.empty() || sessionToken == L"demo") return;

    // Unlike the badge timer, this one stands still while a request is out, so the 120 s count
    // from the reply.
    if (!bannerRequest) {
        bannerPollTimer -= dt;
        if (bannerPollTimer <= 0) {
            bannerPollTimer = 120;
            bannerRequest = apiGet("banner.php", {}, sessionToken);
        }
    }

    if (bannerRequest && bannerRequest->done.load()) {
        HttpResult result = bannerRequest->result();
        bannerRequest.reset();
        ApiResponse reply = parseApiResponse(result);
        if (reply.httpStatus == 401) {
            logout();
            return;
        }
        if (reply.ok && reply.data.isObject()) {
            const JsonValue& d = reply.data;
            bannerActive = d.get("active").asBool(false);
            const std::wstring updatedAt = d.get("updated_at").asWString();
            const std::wstring imageUrl = d.get("image_url").asWString();
            bannerLink = d.get("link_url").asWString();
            // The update time identifies the banner, with the image address standing in when there
            // is none. If both are empty the marker is empty and the banner is not treated as
            // unseen.
            bannerMarker = !updatedAt.empty() ? updatedAt : imageUrl;
            if (bannerActive) {
                const std::string imageUtf8 = toUtf8(imageUrl);
                // The image is fetched only when its address differs from the last one, so
                // repeated polls of an unchanged banner keep the bytes already held.
                if (!imageUrl.empty() && imageUtf8 != bannerImageUrl) {
                    bannerImageUrl = imageUtf8;
                    bannerImageBytes.clear();
                    bannerImageLoading = true;
                    // Takes the place of a request still running for the former image, whose
                    // result is then not used here.
                    bannerImageRequest = startHttpRequest("GET", imageUtf8, {}, "", false, "banner-image");
                }
            } else {
                // Forgetting the address as well as the bytes makes the image load again if the
                // same banner is switched back on.
                bannerImageUrl.clear();
                bannerImageBytes.clear();
            }
        }
    }

    if (bannerImageRequest && bannerImageRequest->done.load()) {
        HttpResult result = bannerImageRequest->result();
        bannerImageRequest.reset();
        // Cleared on failure too, so the loading state ends either way; after a failed download
        // the bytes stay empty.
        bannerImageLoading = false;
        if (result.ok() && !result.body.empty()) bannerImageBytes.assign(result.body.begin(), result.body.end());
    }
}

void App::openBannerLink() {
    if (bannerLink.empty()) return;
    // Any address not starting with one of these two schemes is ignored without a message, in
    // whatever case it is written.
    if (!startsWithNoCase(bannerLink, L"https://") && !startsWithNoCase(bannerLink, L"http://")) return;
    // Started without a shell, so nothing in the address can run as a command.
    platform::openUrl(toUtf8(bannerLink));
}

// Starts by dropping the previous request and bytes, so one operator's photo cannot appear under
// another's name.
void App::loadOperatorPhoto() {
    photoRequest.reset();
    photoBytes.clear();
    photoUrlUtf8.clear();
    // Recorded even when no download follows, as in demo mode; photoUrlUtf8 stays empty in that
    // case.
    photoUrlShown = operatorInfo.photoUrl;
    if (photoUrlShown.empty() || sessionToken.empty() || sessionToken == L"demo") return;
    photoUrlUtf8 = toUtf8(photoUrlShown);
    photoRequest = startHttpRequest("GET", photoUrlUtf8, {}, "", false, "operator-photo");
}

// Goes through the full reload, so an empty address removes the photo and a new one clears the old
// bytes before its download starts.
void App::setOperatorPhotoUrl(const std::wstring& url) {
    operatorInfo.photoUrl = url;
    loadOperatorPhoto();
}
