// Helpers for tests of the platform's blocking HTTP transfer against loopback peers: the
// system's error numbers the contract names, a progress sink that records what it was told,
// and a loopback port that nothing listens on.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/http_transport.h"
#include "platform/net.h"
#include "support/wine_check.h"

#ifdef _WIN32
constexpr long kTransferTimedOutCode = 12002;  // ERROR_WINHTTP_TIMEOUT
#else
constexpr long kTransferTimedOutCode = 28;  // CURLE_OPERATION_TIMEDOUT
#endif

class RecordingProgress : public platform::HttpProgressSink {
public:
    void replyStarted(int64_t contentLength) override { starts.push_back(contentLength); }
    void bodyGrew(int64_t received) override { sizes.push_back(received); }

    std::vector<int64_t> starts;  // one per reply head
    std::vector<int64_t> sizes;   // body length after each read
};

// A loopback request without a proxy: tests never take a detour through one, and an
// automatic proxy set-up could ask the LAN where its proxy is.
inline platform::HttpTransferRequest loopbackRequest(const char* method, const std::string& url) {
    platform::HttpTransferRequest request;
    request.method = method;
    request.url = url;
    request.direct = true;
    return request;
}

// A port on 127.0.0.1 that nothing listens on (it was free a moment ago).
inline uint16_t closedLoopbackPort() {
    platform::TcpListener listener;
    if (!listener.listen(platform::kIpv4Loopback, 0)) return 0;
    const uint16_t port = listener.port();
    listener.close();
    return port;
}
