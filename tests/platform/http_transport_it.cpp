// The idle limits of a transfer, with short limits so the tests stay quick: silence cuts a
// transfer off, a slow but living one runs as long as it needs.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/http_transport.h"
#include "support/raw_http_peer.h"
#include "support/scoped_env_var.h"
#include "support/transfer_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

class HttpTransportIt : public ::testing::Test {
protected:
    ScopedNoProxy noProxy;
};

TEST_F(HttpTransportIt, SilentServerIsCutOffAfterTheReceiveLimit) {
    RawHttpPeer peer([](RawConnection& c, const RawRequest&) {
        if (c.pause(20000)) c.send(RawHttpPeer::reply(200, "terlambat"));
    });
    platform::HttpTransferRequest request;
    request.method = "GET";
    request.url = peer.url("/diam");
    request.receiveIdleMs = 400;

    auto start = Clock::now();
    platform::HttpTransferResult r = platform::httpTransferBlocking(request, nullptr);
    auto took = Clock::now() - start;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, platform::HttpTransferError::ConnectionFailed);
    EXPECT_EQ(r.code, kTransferTimedOutCode);
    EXPECT_LT(took, std::chrono::seconds(15));
}

TEST_F(HttpTransportIt, SlowButLivingReplyIsNeverCutOff) {
    // Twelve pieces 150 ms apart: far longer in total than the 1 s silence limit.
    RawHttpPeer peer([](RawConnection& c, const RawRequest&) {
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 12\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 12; ++i) {
            if (!c.pause(150)) return;
            c.send("x");
        }
    });
    platform::HttpTransferRequest request;
    request.method = "GET";
    request.url = peer.url("/pelan");
    request.receiveIdleMs = 1000;

    auto start = Clock::now();
    platform::HttpTransferResult r = platform::httpTransferBlocking(request, nullptr);
    EXPECT_EQ(r.error, platform::HttpTransferError::None) << r.code;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, std::string(12, 'x'));
    EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(1000));
}

TEST_F(HttpTransportIt, StalledUploadIsCutOffAfterTheSendLimit) {
    // The peer never reads the body, so once the socket buffers are full the upload stalls.
    RawHttpPeer peer([](RawConnection& c, const RawRequest&) { c.pause(20000); }, false);
    platform::HttpTransferRequest request;
    request.method = "POST";
    request.url = peer.url("/unggah");
    request.body.assign(64u << 20, 'u');
    request.sendIdleMs = 400;

    auto start = Clock::now();
    platform::HttpTransferResult r = platform::httpTransferBlocking(request, nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, platform::HttpTransferError::ConnectionFailed);
    EXPECT_EQ(r.code, kTransferTimedOutCode);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
}

} // namespace
