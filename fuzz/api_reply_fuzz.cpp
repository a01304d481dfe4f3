// A reply as a broken or hostile service could send it, through the same decoding the
// program uses: either over a loopback connection (status line, headers and body as sent,
// read by the transport, parsed on the worker, decoded by the API client) or handed straight
// to the decoder as a status and a body. Any input must end in a decoded reply with an
// Indonesian message or a success; nothing may crash, hang or read out of bounds.
//
// First byte: bit 0 set = over the loopback connection, else decode directly (the next two
// bytes give the status). The rest is the reply.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/api_client.h"
#include "foundation/http_client.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// One loopback listener for the whole run: every connection gets the current reply bytes
// and is closed, so no exchange can wait for more.
class ReplyServer {
public:
    ReplyServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            std::abort();
        port_ = ntohs(addr.sin_port);
        std::thread([this] { serve(); }).detach();
    }
    int port() const { return port_; }
    void setReply(std::string bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        reply_ = std::move(bytes);
    }

private:
    void serve() {
        for (;;) {
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            // The request head; a GET of the API client has no body.
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, size_t(n));
            }
            std::string bytes;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                bytes = reply_;
            }
            size_t sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n = ::send(c, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
            ::shutdown(c, SHUT_WR);
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string reply_;
};

ReplyServer& server() {
    static ReplyServer* s = new ReplyServer;  // lives for the whole run
    return *s;
}

void checkDecoded(const ApiResponse& r) {
    if (r.ok) {
        check(r.httpStatus >= 200 && r.httpStatus <= 299);
    } else {
        check(!r.message.empty());
    }
    check(r.networkError == (r.httpStatus == 0));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The decoder logs; a log under a path that cannot exist keeps millions of runs from
    // filling a disk (the log never fails visibly).
    setenv("XDG_DATA_HOME", "/dev/null/rilo-fuzz", 1);
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    unsetenv("all_proxy");
    unsetenv("ALL_PROXY");
    setApiBaseUrlForTests("http://127.0.0.1:" + std::to_string(server().port()) + "/mobile/api_native");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool overTheWire = (data[0] & 1) != 0;
    if (!overTheWire) {
        if (size < 3) return 0;
        HttpResult result;
        result.status = int32_t((data[1] << 8 | data[2]) % 600);
        result.body.assign(reinterpret_cast<const char*>(data + 3), size - 3);
        const ApiResponse reply = parseApiResponse(result);
        checkDecoded(reply);
        // The same result again, now with the body parsed beforehand as the worker does.
        auto parsed = std::make_shared<HttpParsedBody>();
        parsed->value = JsonValue::parse(result.body, &parsed->valid);
        result.parsed = parsed;
        const ApiResponse again = parseApiResponse(result);
        check(again.ok == reply.ok && again.message == reply.message && again.code == reply.code);
        check(again.data.dump() == reply.data.dump());
        return 0;
    }
    server().setReply(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    HttpRequest progress;
    HttpResult result;
    httpTransfer("GET", apiUrl("data.php", {paramAction("list")}), apiHeaders(L"token", false), std::string(), result,
                 apiRequestOptions(), progress);
    checkDecoded(parseApiResponse(result));
    return 0;
}
