// The shape every shell poll shares: the timer, one request in flight, the reply taken once,
// and what an expired sign-in does.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/polled_request.h"
#include "support/headless_app.h"

namespace {

// A request record the test finishes itself.
std::shared_ptr<HttpRequest> pending() { return std::make_shared<HttpRequest>(); }

HttpResult reply(int status, const std::string& body) {
    HttpResult r;
    r.status = status;
    r.body = body;
    return r;
}

} // namespace

TEST(PolledRequest, TheTimerRunsOnOrWaitsWhileARequestIsOut) {
    struct Case {
        const char* what;
        bool waits;
        std::vector<int> startedAtStep;  // steps of 1 s at which a request starts
    };
    // Interval 3 s, first after 2 s; the first request stays out for 5 steps (steps 2..6),
    // every later one is answered in the step after it started.
    const Case cases[] = {
        {"waits while out: the next comes 3 s after each reply", true, {2, 9, 12, 15}},
        {"runs on: overdue while out, the next starts with the reply", false, {2, 7, 10, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolledRequest poll({.interval = 3, .firstDelay = 2, .waitsWhileInFlight = c.waits});
        std::vector<int> started;
        for (int step = 1; step <= 15; ++step) {
            if (poll.request && (started.size() > 1 || step > 6)) poll.request->complete(reply(200, "{}"));
            if (poll.request && poll.request->done.load()) poll.request.reset();  // the reply was taken
            if (poll.tick(1, pending)) started.push_back(step);
            EXPECT_LE(started.size(), static_cast<size_t>(step)) << "one request at a time";
        }
        EXPECT_EQ(started, c.startedAtStep);
    }
}

TEST(PolledRequest, TheReplyIsTakenOnceAndAnExpiredSignInSignsOutOnlyWhereThePollSaysSo) {
    HeadlessApp h({.demo = true});
    App& app = h.app();
    ApiResponse out;

    PolledRequest quiet({.interval = 5, .signsOutOnExpiry = false});
    EXPECT_EQ(quiet.take(app, out), PolledRequest::Reply::None) << "nothing started";
    quiet.request = pending();
    EXPECT_EQ(quiet.take(app, out), PolledRequest::Reply::None) << "still on its way";
    quiet.request->complete(reply(200, R"({"success":true,"message":"","data":{"n":7}})"));
    ASSERT_EQ(quiet.take(app, out), PolledRequest::Reply::Taken);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.data.get("n").asInt64(0), 7);
    EXPECT_FALSE(quiet.request);
    EXPECT_EQ(quiet.take(app, out), PolledRequest::Reply::None) << "taken once";

    quiet.request = pending();
    quiet.request->complete(reply(401, R"({"success":false,"message":"Sesi berakhir","data":null})"));
    ASSERT_EQ(quiet.take(app, out), PolledRequest::Reply::Taken);
    EXPECT_EQ(out.httpStatus, 401);
    EXPECT_TRUE(app.signedIn()) << "this poll leaves an expired sign-in to the pages";

    PolledRequest strict({.interval = 5});
    strict.request = pending();
    strict.request->complete(reply(401, R"({"success":false,"message":"Sesi berakhir","data":null})"));
    EXPECT_EQ(strict.take(app, out), PolledRequest::Reply::SignedOut);
    EXPECT_FALSE(app.signedIn());
    EXPECT_EQ(app.currentScreenId, ScreenLogin);
    EXPECT_EQ(app.toasts.text, L"Anda sudah keluar.");

    strict.request = pending();
    strict.reset(4);
    EXPECT_FALSE(strict.request) << "a reset drops the request in flight";
    EXPECT_FLOAT_EQ(strict.timer, 4);
}
