// The socket layer on loopback.
#include <gtest/gtest.h>

#include "platform/net.h"

namespace {

TEST(NetLoopback, OversizedDatagramsAreReportedAndNeverHandedOnInPart) {
    platform::UdpSocket receiver, sender;
    ASSERT_TRUE(receiver.create() && receiver.bind(platform::kIpv4Loopback, 0));
    ASSERT_TRUE(sender.create() && sender.bind(platform::kIpv4Loopback, 0));
    ASSERT_TRUE(sender.sendTo(platform::kIpv4Loopback, receiver.localPort(), std::string(3000, 'b')));
    ASSERT_TRUE(sender.sendTo(platform::kIpv4Loopback, receiver.localPort(), "small"));

    std::string data;
    uint32_t from = 0;
    uint16_t fromPort = 0;
    ASSERT_EQ(receiver.waitReadable(5000), platform::NetWait::Ready);
    platform::NetIo io = receiver.receiveFrom(data, 2048, from, fromPort);
    EXPECT_EQ(io.status, platform::NetIo::Truncated);
    EXPECT_EQ(io.bytes, 3000u);
    EXPECT_TRUE(data.empty());

    ASSERT_EQ(receiver.waitReadable(5000), platform::NetWait::Ready);
    io = receiver.receiveFrom(data, 2048, from, fromPort);
    EXPECT_EQ(io.status, platform::NetIo::Ok);
    EXPECT_EQ(data, "small");
    EXPECT_EQ(from, platform::kIpv4Loopback);
    EXPECT_EQ(fromPort, sender.localPort());

    io = receiver.receiveFrom(data, 2048, from, fromPort);
    EXPECT_EQ(io.status, platform::NetIo::WouldBlock);
}

TEST(NetLoopback, TcpStreamBothWaysAndClose) {
    platform::TcpListener listener;
    ASSERT_TRUE(listener.listen(platform::kIpv4Loopback, 0));
    platform::TcpSocket client;
    ASSERT_TRUE(client.create());
    int err = 0;
    const auto start = client.startConnect(platform::kIpv4Loopback, listener.port(), err);
    ASSERT_NE(start, platform::TcpSocket::ConnectStart::Failed);
    if (start == platform::TcpSocket::ConnectStart::Pending) {
        ASSERT_EQ(client.waitConnected(5000), platform::TcpSocket::ConnectWait::Writable);
    }
    EXPECT_EQ(client.pendingError(), 0);

    ASSERT_EQ(listener.waitAcceptable(5000), platform::NetWait::Ready);
    platform::TcpSocket server;
    uint32_t peer = 0;
    ASSERT_TRUE(listener.accept(server, &peer));
    EXPECT_EQ(peer, platform::kIpv4Loopback);

    char buf[16];
    EXPECT_EQ(server.receive(buf, sizeof buf).status, platform::NetIo::WouldBlock);
    ASSERT_EQ(client.send("ping", 4).bytes, 4u);
    ASSERT_EQ(server.waitReadable(5000), platform::NetWait::Ready);
    platform::NetIo io = server.receive(buf, sizeof buf);
    ASSERT_EQ(io.status, platform::NetIo::Ok);
    EXPECT_EQ(std::string(buf, io.bytes), "ping");

    server.close();
    ASSERT_EQ(client.waitReadable(5000), platform::NetWait::Ready);
    EXPECT_EQ(client.receive(buf, sizeof buf).status, platform::NetIo::Closed);
    EXPECT_EQ(client.waitReadable(0), platform::NetWait::Ready);
}

TEST(NetLoopback, ConnectingToAClosedPortFails) {
    platform::TcpListener listener;
    ASSERT_TRUE(listener.listen(platform::kIpv4Loopback, 0));
    const uint16_t port = listener.port();
    listener.close();
    platform::TcpSocket client;
    ASSERT_TRUE(client.create());
    int err = 0;
    const auto start = client.startConnect(platform::kIpv4Loopback, port, err);
    if (start == platform::TcpSocket::ConnectStart::Pending) {
        const auto wait = client.waitConnected(5000);
        EXPECT_TRUE(wait == platform::TcpSocket::ConnectWait::Exception ||
                    (wait == platform::TcpSocket::ConnectWait::Writable && client.pendingError() != 0));
    } else {
        EXPECT_EQ(start, platform::TcpSocket::ConnectStart::Failed);
        EXPECT_NE(err, 0);
    }
}

} // namespace
