// The session's hooks: sign-in (poll timers, banner, demo counts, photo, the automatic
// backup), sign-out (the service is told, everything forgotten), the badge poll every 5 s
// with its announcements and pending-work reminder, the banner poll every 120 s with its
// image, and the operator's photo.
#include "app/session.h"

#include <algorithm>
#include <climits>

#include "app/app.h"
#include "app/sounds.h"
#include "foundation/api_client.h"
#include "foundation/json_value.h"
#include "platform/open_url.h"

namespace {

// Reads the counter as 64 bits and clamps it, so a reply of 3000000000 becomes 2147483647 instead
// of wrapping in the cast; 0 is the fallback when asInt64 finds no number.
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

// ---- Sign-in and sign-out -----------------------------------------------------------------

void Session::onSignIn(App&) {
    // The badge counts, the baseline flag and the reminder keep their values; a badge
    // request still in flight is taken as the first reply.
    badgePoll.timer = 0;
    bannerPoll.reset(1);
    bannerImageRequest.reset();
    clearBanner();

    // update() polls only when signedInOnline(), so in demo mode no reply ever fills the counts
    // and they are set here.
    if (isDemo()) {
        badges.tvActive = 3;
        badges.bookingPending = 2;
        badges.newFnbOrders = 1;
        badges.customerChatUnread = 3;
        badges.tvChatUnread = 1;
        badges.lowStockItems = 2;
    }
    loadOperatorPhoto();
    // The returned request is not kept: the backup runs on its own and nothing here waits for its
    // outcome.
    if (!token.empty() && !isDemo()) apiGet("backup.php", {{"action", "auto"}}, token);
}

void Session::onSignOut(App&) {
    // Must come before token.clear(): both the test and the request need the token that is being
    // given up.
    if (!token.empty() && !isDemo()) apiPost("auth.php", {{"action", "logout"}}, JsonValue::makeObject(), token);
    token.clear();
    operatorInfo = Operator();

    badgePoll.request.reset();
    badges = BadgeCounts();

    bannerPoll.request.reset();
    bannerImageRequest.reset();
    clearBanner();

    photoRequest.reset();
    photoBytes.clear();
    photoUrlUtf8.clear();
    photoUrlShown.clear();
}

// Also forgets the seen marker, so a banner closed in the last session counts as unseen again
// after the next sign-in. The image request is not touched here; both callers reset it themselves.
void Session::clearBanner() {
    bannerActive = false;
    bannerImageLoading = false;
    bannerLink.clear();
    bannerMarker.clear();
    bannerSeenMarker.clear();
    bannerImageUrl.clear();
    bannerImageBytes.clear();
}

// ---- Every frame ----------------------------------------------------------------------------

void Session::update(App& app, float) {
    if (signedInOnline() && !app.onSignInPage()) {
        pollBadges(app, app.clockDt);
        // A 401 on the badge poll has just signed the operator out.
        if (signedInOnline()) pollBanner(app, app.clockDt);
    }
    // Stands outside the sign-in test above, so a finished download is picked up on any page. A
    // failed or empty one leaves photoBytes as loadOperatorPhoto left it: empty.
    if (photoRequest && photoRequest->done.load()) {
        HttpResult r = photoRequest->result();
        photoRequest.reset();
        if (r.ok() && !r.body.empty()) photoBytes.assign(r.body.begin(), r.body.end());
    }
}

void Session::pollBadges(App& app, float dt) {
    // 1. Every 5 s, one request at a time.
    badgePoll.tick(dt, [this] { return apiGet("badge_counts.php", {}, token); });

    // 2. The reply: the first one after sign-in is the baseline, later ones announce rises.
    ApiResponse reply;
    switch (badgePoll.take(app, reply)) {
    // Returns before the reminder step, which must not run for a session that has just ended.
    case PolledRequest::Reply::SignedOut: return;
    case PolledRequest::Reply::Taken: takeBadges(app, reply); break;
    case PolledRequest::Reply::None: break;
    }

    // 3. While orders, bookings or chats wait, a reminder every 10 s.
    if (badges.newFnbOrders > 0 || badges.bookingPending > 0 || badges.customerChatUnread + badges.tvChatUnread > 0) {
        // An announcement in takeBadges sets this to 10 in the same frame, so the reminder does
        // not sound on top of it; it first plays about 10 s later and then repeats while work is
        // pending.
        badgeReminderTimer -= dt;
        if (badgeReminderTimer <= 0) {
            badgeReminderTimer = 10;
            playSound(SoundChat, app.muted);
        }
    } else {
        badgeReminderTimer = 0;
    }
}

void Session::takeBadges(App& app, const ApiResponse& reply) {
    // A failed reply changes nothing: the old counts stay on show, and the baseline is not used up
    // by an error.
    if (!reply.ok || !reply.data.isObject()) return;
    const JsonValue& d = reply.data;
    const int32_t tv = countOf(d, "tv_aktif");
    const int32_t booking = countOf(d, "booking_pending");
    // New and in-progress orders are summed, so an order that only moves on is not announced: 2
    // new + 1 in progress and then 1 + 2 are both 3.
    const int32_t fnb = countOf(d, "fnb_baru") + countOf(d, "fnb_diproses");
    const int32_t chat = countOf(d, "chat_unread");
    const int32_t chatTv = countOf(d, "chat_tv_unread");
    const int32_t stock = countOf(d, "stok_tipis");
    // Customer and TV chats are compared as one sum, so a rise in one that is matched by a fall in
    // the other stays silent.
    const int32_t chats = chat + chatTv;
    if (!badgeBaselineSet) {
        badgeBaselineSet = true;
        if (fnb > 0 || booking > 0 || chats > 0) {
            playSound(SoundAlert, app.muted);
            badgeReminderTimer = 10;
        }
    } else {
        bool announced = true;
        // At most one announcement per reply, in the order orders, bookings, chats, stock. If
        // orders go from 1 to 2 and chats from 0 to 3 together, only the order toast shows.
        if (fnb > badges.newFnbOrders) {
            app.toast(L"Pesanan QR / F&B baru masuk!", false);
            playSound(SoundOrder, app.muted);
        } else if (booking > badges.bookingPending) {
            app.toast(L"Booking pelanggan baru masuk!", false);
            playSound(SoundBooking, app.muted);
        } else if (chats > badges.customerChatUnread + badges.tvChatUnread) {
            app.toast(L"Pesan chat baru masuk!", false);
            playSound(SoundChat, app.muted);
        } else if (stock > badges.lowStockItems) {
            app.toast(L"Peringatan: ada menu F&B stok menipis!", true);
            playSound(SoundAlert, app.muted);
        } else {
            announced = false;
        }
        if (announced) badgeReminderTimer = 10;
    }
    // Stored after the comparisons, which need the previous counts. Falls are stored too, so 3,
    // then 1, then 2 announces the last step as a rise.
    badges.tvActive = tv;
    badges.bookingPending = booking;
    badges.newFnbOrders = fnb;
    badges.customerChatUnread = chat;
    badges.tvChatUnread = chatTv;
    badges.lowStockItems = stock;
}

void Session::pollBanner(App& app, float dt) {
    bannerPoll.tick(dt, [this] { return apiGet("banner.php", {}, token); });

    ApiResponse reply;
    switch (bannerPoll.take(app, reply)) {
    case PolledRequest::Reply::SignedOut: return;
    case PolledRequest::Reply::None: break;
    case PolledRequest::Reply::Taken:
        if (reply.ok && reply.data.isObject()) {
            const JsonValue& d = reply.data;
            bannerActive = d.get("active").asBool(false);
            const std::wstring updatedAt = d.get("updated_at").asWString();
            const std::wstring imageUrl = d.get("image_url").asWString();
            bannerLink = d.get("link_url").asWString();
            // A new updated_at makes the banner unseen again even with the same image. With both
            // values empty the marker is empty, and hasUnseenBanner() stays false.
            bannerMarker = !updatedAt.empty() ? updatedAt : imageUrl;
            if (bannerActive) {
                const std::string imageUtf8 = toUtf8(imageUrl);
                // bannerImageUrl is set when the download starts, so later polls with the same
                // address neither restart it nor fetch the image again.
                if (!imageUrl.empty() && imageUtf8 != bannerImageUrl) {
                    bannerImageUrl = imageUtf8;
                    bannerImageBytes.clear();
                    bannerImageLoading = true;
                    bannerImageRequest = startHttpRequest("GET", imageUtf8, {}, "", false, "banner-image");
                }
            } else {
                // With the address forgotten, a banner that is switched on again with the same
                // image is downloaded anew.
                bannerImageUrl.clear();
                bannerImageBytes.clear();
            }
        }
        break;
    }

    if (bannerImageRequest && bannerImageRequest->done.load()) {
        HttpResult result = bannerImageRequest->result();
        bannerImageRequest.reset();
        // Cleared on failure as well, so the loading state ends whatever the result.
        bannerImageLoading = false;
        if (result.ok() && !result.body.empty()) bannerImageBytes.assign(result.body.begin(), result.body.end());
    }
}

// ---- Banner and photo -----------------------------------------------------------------------

bool Session::hasUnseenBanner() const {
    return bannerActive && !bannerMarker.empty() && bannerMarker != bannerSeenMarker;
}

void Session::openBannerLink() const {
    if (bannerLink.empty()) return;
    // The link comes from the service's reply, and only web addresses are passed on to the system
    // handler; any other scheme is ignored.
    if (!startsWithNoCase(bannerLink, L"https://") && !startsWithNoCase(bannerLink, L"http://")) return;
    // Started without a shell, so nothing in the address can run as a command.
    platform::openUrl(toUtf8(bannerLink));
}

void Session::loadOperatorPhoto() {
    // Dropped before the early return below, so a download begun for an earlier operator cannot
    // fill photoBytes even when no new one starts.
    photoRequest.reset();
    photoBytes.clear();
    photoUrlUtf8.clear();
    photoUrlShown = operatorInfo.photoUrl;
    if (photoUrlShown.empty() || token.empty() || isDemo()) return;
    photoUrlUtf8 = toUtf8(photoUrlShown);
    photoRequest = startHttpRequest("GET", photoUrlUtf8, {}, "", false, "operator-photo");
}
