// Session: the signed-in operator and what the shell keeps about the session: the bearer
// token, the operator record, the badge counts with their poll and announcements, the
// announcement banner with its poll and image, and the operator's photo.
//
// App::setSession stores the token and the operator and then runs every feature's sign-in
// hook, this one's included; App::logout runs the sign-out hooks, of which this one tells
// the cloud service and forgets everything. Nothing here talks to the cloud service in
// demo mode or on the login page.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/polled_request.h"
#include "app/shell_feature.h"
#include "foundation/http_client.h"
#include "foundation/operator.h"

// The six counters of the last badge reply.
struct BadgeCounts {
    int32_t tvActive = 0;            // tv_aktif
    int32_t bookingPending = 0;      // booking_pending
    int32_t newFnbOrders = 0;        // fnb_baru + fnb_diproses
    int32_t customerChatUnread = 0;  // chat_unread
    int32_t tvChatUnread = 0;        // chat_tv_unread
    int32_t lowStockItems = 0;       // stok_tipis
};

class Session : public ShellFeature {
public:
    // Token and user name set (demo included).
    bool signedIn() const { return !token.empty() && !operatorInfo.username.empty(); }
    // Token and user name set, token not "demo".
    bool signedInOnline() const { return signedIn() && token != L"demo"; }
    bool isDemo() const { return token == L"demo"; }

    // The banner is active, has a marker, and the operator has not closed or opened it yet.
    bool hasUnseenBanner() const;
    // Opens the banner's link with the system's handler when it is an http(s) address.
    void openBannerLink() const;
    // Drops the shown photo and downloads the operator's photo again (never in demo mode).
    void loadOperatorPhoto();

    const char* name() const override { return "session"; }
    int rank() const override { return RankSession; }
    void onSignIn(App& app) override;
    void onSignOut(App& app) override;
    // The polls (signed in outside demo mode, not on the login page) and the photo.
    void update(App& app, float dt) override;

    std::wstring token;  // bearer token; "demo" marks the demo session; empty = signed out
    Operator operatorInfo;

    BadgeCounts badges;
    PolledRequest badgePoll{{.interval = 5, .firstDelay = 0, .waitsWhileInFlight = false}};
    bool badgeBaselineSet = false;
    float badgeReminderTimer = 0;

    PolledRequest bannerPoll{{.interval = 120, .firstDelay = 4}};
    bool bannerActive = false;
    bool bannerImageLoading = false;
    std::wstring bannerLink;
    std::wstring bannerMarker;      // updated_at, else the image address
    std::wstring bannerSeenMarker;  // written by the dashboard when the banner is closed or opened
    std::string bannerImageUrl;     // also the image cache key
    std::vector<uint8_t> bannerImageBytes;
    std::shared_ptr<HttpRequest> bannerImageRequest;

    std::shared_ptr<HttpRequest> photoRequest;
    std::string photoUrlUtf8;  // also the image cache key
    std::wstring photoUrlShown;
    std::vector<uint8_t> photoBytes;

private:
    void pollBadges(App& app, float dt);
    void takeBadges(App& app, const ApiResponse& reply);
    void pollBanner(App& app, float dt);
    void clearBanner();
};
