// PolledRequest: one periodic request of the shell (badges, banner, owner alerts, and every
// poll a subsystem adds): a timer on the application clock, at most one request in flight,
// and its reply taken once the worker is done. A reply saying the sign-in expired (HTTP 401)
// signs the operator out, for the polls whose Part says so.
#pragma once
#include <functional>
#include <memory>

#include "foundation/api_client.h"
#include "foundation/http_client.h"

class App;

class PolledRequest {
public:
    struct Options {
        float interval = 5;                // seconds from one request to the next
        float firstDelay = 0;              // seconds before the first one
        bool waitsWhileInFlight = true;    // the timer stands still while a request is out
        bool signsOutOnExpiry = true;      // a 401 reply calls App::logout
    };

    enum class Reply {
        None,       // nothing finished
        Taken,      // `out` holds the decoded reply
        SignedOut,  // the sign-in expired and the operator was signed out: stop at once
    };

    explicit PolledRequest(Options options);

    // Runs the timer by dt; when it has run out and no request is in flight, sets it to the
    // interval and starts `start()`. True when it started one.
    bool tick(float dt, const std::function<std::shared_ptr<HttpRequest>()>& start);
    // The finished request's reply, decoded, once.
    Reply take(App& app, ApiResponse& out);
    // Drops a request in flight (its reply lands where nobody reads it) and sets the timer.
    void reset(float delay);
    // Back to the first delay, nothing in flight.
    void restart() { reset(options.firstDelay); }

    Options options;
    float timer = 0;
    std::shared_ptr<HttpRequest> request;
};
