// Waiting in real time for a request's worker thread. The limit is generous: it only keeps
// a broken test from hanging, it is no deadline the program has to meet.
#pragma once
#include <chrono>
#include <memory>
#include <thread>

#include "foundation/http_client.h"

inline constexpr int kRequestWaitMs = 60000;

// True once the request is done (an empty handle counts as done); false when it was still
// running after `timeoutMs`.
inline bool waitForRequest(const std::shared_ptr<HttpRequest>& request, int timeoutMs = kRequestWaitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (request && !request->done.load()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
