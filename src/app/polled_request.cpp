/*
 * Counts down to the next request, starts it through the caller's function and later hands over
 * its decoded reply.
 */
#include "app/polled_request.h"

#include "app/app.h"

PolledRequest::PolledRequest(Options o) : options(o), timer(o.firstDelay) {}

bool PolledRequest::tick(float dt, const std::function<std::shared_ptr<HttpRequest>()>& start) {
    if (request && options.waitsWhileInFlight) return false;
    timer -= dt;
    // A timer that runs on during a request can fall below zero; the next tick after the reply is
    // taken then starts another at once.
    if (timer > 0 || request) return false;
    timer = options.interval;
    request = start();
    return true;
}

PolledRequest::Reply PolledRequest::take(App& app, ApiResponse& out) {
    if (!request || !request->done.load()) return Reply::None;
    HttpResult result = request->result();
    // Let go before logout, so sign-out finds nothing in flight here.
    request.reset();
    out = parseApiResponse(result);
    if (out.httpStatus == 401 && options.signsOutOnExpiry) {
        // An expired sign-in signs out from any page.
        app.logout();
        return Reply::SignedOut;
    }
    return Reply::Taken;
}

void PolledRequest::reset(float delay) {
    request.reset();
    timer = delay;
}
