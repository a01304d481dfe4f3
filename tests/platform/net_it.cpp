// The socket layer on loopback.
#include <gtest/gtest.h>

#include "platform/net.h"

namespace {

// Sends one datagram over the receive limit and one under it, then checks that the first is
// reported by size only and does not disturb the second.
TEST(NetLoopback, OversizedDatagramsAreReportedAndNeverHandedOnInPart) {
    platform::UdpSocket receiver, sender;
    // Port 0 lets the system choose a free port; localPort() then tells the sender where to aim.
    ASSERT_TRUE(receiver.create() && receiver.bind(platform::kIpv4Loopback, 0));
    ASSERT_TRUE(sender.create() && sender.bind(platform::kIpv4Loopback, 0));
    // 3000 bytes exceed the 2048 passed to receiveFrom below but still fit in one loopback
    // datagram.
    ASSERT_TRUE(sender.sendTo(platform::kIpv4Loopback, receiver.localPort(), std::string(3000, 'b')));
    ASSERT_TRUE(sender.sendTo(platform::kIpv4Loopback, receiver.localPort(), "small"));

    std::string data;
    uint32_t from = 0;
    uint16_t fromPort = 0;
    ASSERT_EQ(receiver.waitReadable(5000), platform::NetWait::Ready);
    // A cut datagram yields no data at all, while bytes still carries its full size of 3000, so a
    // caller can log it without parsing a fragment.
    platform::NetIo io = receiver.receiveFrom(data, 2048, from, fromPort);
    EXPECT_EQ(io.status, platform::NetIo::Truncated);
    EXPECT_EQ(io.bytes, 3000u);
    EXPECT_TRUE(data.empty());

    ASSERT_EQ(receiver.waitReadable(5000), platform::NetWait::Ready);
    // The oversized datagram was consumed by the call before, so this one gets the next in the
    // queue.
    io = receiver.receiveFrom(data, 2048, from, fromPort);
    EXPECT_EQ(io.status, platform::NetIo::Ok);
    EXPECT_EQ(data, "small");
    EXPECT_EQ(from, platform::kIpv4Loopback);
    EXPECT_EQ(fromPort, sender.localPort());

    // The queue is now empty. Receiving does not block, so the call returns at once with
    // WouldBlock.
    io = receiver.receiveFrom(data, 2048, from, fromPort);
    EXPECT_EQ(io.status, platform::NetIo::WouldBlock);
}

TEST(NetLoopback, TcpStreamBothWaysAndClose) {
    platform::TcpListener listener;
    ASSERT_TRUE(listener.listen(platform::kIpv4Loopback, 0));
    platform::TcpSocket client;
    ASSERT_TRUE(client.create());
    int err = 0;
    // A connect that does not block may finish at once or stay pending, even on loopback, so both
    // outcomes are accepted and only the pending one is waited for.
    const auto start = client.startConnect(platform::kIpv4Loopback, listener.port(), err);
    ASSERT_NE(start, platform::TcpSocket::ConnectStart::Failed);
    if (start == platform::TcpSocket::ConnectStart::Pending) {
        ASSERT_EQ(client.waitConnected(5000), platform::TcpSocket::ConnectWait::Writable);
    }
    // Writable alone does not prove a connection, since a failed connect can make a socket
    // writable too. The pending error tells the two apart.
    EXPECT_EQ(client.pendingError(), 0);

    ASSERT_EQ(listener.waitAcceptable(5000), platform::NetWait::Ready);
    platform::TcpSocket server;
    uint32_t peer = 0;
    // The system completes the handshake from the listen queue, which is why the client could
    // connect before accept() was called.
    ASSERT_TRUE(listener.accept(server, &peer));
    EXPECT_EQ(peer, platform::kIpv4Loopback);

    char buf[16];
    // Nothing has been sent yet: the accepted socket must report WouldBlock, which is distinct
    // from Closed.
    EXPECT_EQ(server.receive(buf, sizeof buf).status, platform::NetIo::WouldBlock);
    ASSERT_EQ(client.send("ping", 4).bytes, 4u);
    ASSERT_EQ(server.waitReadable(5000), platform::NetWait::Ready);
    platform::NetIo io = server.receive(buf, sizeof buf);
    ASSERT_EQ(io.status, platform::NetIo::Ok);
    EXPECT_EQ(std::string(buf, io.bytes), "ping");

    server.close();
    // The end of the stream counts as readable, so the wait wakes up and receive() then reports
    // Closed.
    ASSERT_EQ(client.waitReadable(5000), platform::NetWait::Ready);
    EXPECT_EQ(client.receive(buf, sizeof buf).status, platform::NetIo::Closed);
    // A closed stream stays readable even with a zero timeout. A loop that waits and reads must
    // therefore stop on Closed, or it would spin.
    EXPECT_EQ(client.waitReadable(0), platform::NetWait::Ready);
}

TEST(NetLoopback, ConnectingToAClosedPortFails) {
    platform::TcpListener listener;
    ASSERT_TRUE(listener.listen(platform::kIpv4Loopback, 0));
    // Listening and closing again yields a port number that was free a moment ago, so a connect to
    // it should find nobody.
    const uint16_t port = listener.port();
    listener.close();
    platform::TcpSocket client;
    ASSERT_TRUE(client.create());
    int err = 0;
    const auto start = client.startConnect(platform::kIpv4Loopback, port, err);
    // A refused connect can surface in three ways: at once from startConnect with err set, later
    // as an exception, or later as writable with a pending error. Platforms differ here, so each
    // form is accepted.
    if (start == platform::TcpSocket::ConnectStart::Pending) {
        const auto wait = client.waitConnected(5000);
        EXPECT_TRUE(wait == platform::TcpSocket::ConnectWait::Exception ||
                    (wait == platform::TcpSocket::ConnectWait::Writable && client.pendingError() != 0));
    } else {
        EXPECT_EQ(start, platform::TcpSocket::ConnectStart::Failed);
        EXPECT_NE(err, 0);
    }
}

TEST(NetLoopback, BroadcastReachesEverySocketSharingThePort) {
    // Two listeners on one port, as two discovery runs of the shop's programs would be.
    platform::UdpSocket first, second, sender;
    ASSERT_TRUE(first.create() && first.setReuseAddress(true) && first.bind(platform::kIpv4Any, 0));
    const uint16_t port = first.localPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(second.create() && second.setReuseAddress(true) && second.bind(platform::kIpv4Any, port));
    // Without the broadcast option the system refuses a send to a broadcast address.
    ASSERT_TRUE(sender.create() && sender.setBroadcast(true) && sender.bind(platform::kIpv4Loopback, 0));
    uint32_t broadcast = 0;
    ASSERT_TRUE(platform::parseIpv4("127.255.255.255", broadcast));
    ASSERT_TRUE(sender.sendTo(broadcast, port, "cari"));

    // A broadcast is copied to each matching socket, so reading it from the first must not take it
    // away from the second.
    for (platform::UdpSocket* s : {&first, &second}) {
        ASSERT_EQ(s->waitReadable(5000), platform::NetWait::Ready);
        std::string data;
        uint32_t from = 0;
        uint16_t fromPort = 0;
        const platform::NetIo io = s->receiveFrom(data, 2048, from, fromPort);
        ASSERT_EQ(io.status, platform::NetIo::Ok);
        EXPECT_EQ(data, "cari");
        EXPECT_EQ(fromPort, sender.localPort());
    }
}

TEST(NetLoopback, WaitingOnSeveralSocketsFlagsTheReadyOnes) {
    platform::UdpSocket quiet, busy, sender, closed;
    ASSERT_TRUE(quiet.create() && quiet.bind(platform::kIpv4Loopback, 0));
    ASSERT_TRUE(busy.create() && busy.bind(platform::kIpv4Loopback, 0));
    ASSERT_TRUE(sender.create());
    std::vector<bool> ready;
    // An unopened socket in the list is skipped, never an error.
    const std::vector<platform::UdpSocket*> sockets = {&quiet, &closed, &busy};
    // ready starts out empty and is sized to the list even on a timeout: three sockets, three
    // false flags.
    EXPECT_EQ(platform::waitAnyReadable(sockets, 50, ready), platform::NetWait::Timeout);
    EXPECT_EQ(ready, (std::vector<bool>{false, false, false}));

    ASSERT_TRUE(sender.sendTo(platform::kIpv4Loopback, busy.localPort(), "ada"));
    ASSERT_EQ(platform::waitAnyReadable(sockets, 5000, ready), platform::NetWait::Ready);
    // Flags follow list positions. busy is third, so the skipped socket in the middle still takes
    // up index 1.
    EXPECT_EQ(ready, (std::vector<bool>{false, false, true}));
    // With no open socket in the list there is nothing to wait on, and the result is a timeout
    // rather than a failure.
    EXPECT_EQ(platform::waitAnyReadable({&closed}, 10, ready), platform::NetWait::Timeout);
}

TEST(NetLoopback, SendingToAQuietPortLeavesTheSocketUsable) {
    // Nothing listens on the first target; the answer that a port is closed must not break
    // the socket's next receive.
    platform::UdpSocket socket, peer;
    ASSERT_TRUE(socket.create() && socket.bind(platform::kIpv4Loopback, 0));
    ASSERT_TRUE(peer.create() && peer.bind(platform::kIpv4Loopback, 0));
    platform::UdpSocket gone;
    ASSERT_TRUE(gone.create() && gone.bind(platform::kIpv4Loopback, 0));
    // The port is noted before close(), while the socket still has one.
    const uint16_t quietPort = gone.localPort();
    gone.close();
    ASSERT_TRUE(socket.sendTo(platform::kIpv4Loopback, quietPort, "halo"));
    ASSERT_TRUE(peer.sendTo(platform::kIpv4Loopback, socket.localPort(), "balas"));
    ASSERT_EQ(socket.waitReadable(5000), platform::NetWait::Ready);
    std::string data;
    uint32_t from = 0;
    uint16_t fromPort = 0;
    // The refusal from quietPort may reach the socket before the reply from peer does. On Windows
    // such a refusal can otherwise surface as a connection reset on the next receive.
    const platform::NetIo io = socket.receiveFrom(data, 2048, from, fromPort);
    EXPECT_EQ(io.status, platform::NetIo::Ok) << io.error;
    EXPECT_EQ(data, "balas");
}

} // namespace
