// Single instance on Linux: flock(2) on the lock file stands for the named mutex, and a
// Unix stream socket beside it carries the "bring forward" request of a later start.
#include "platform/single_instance.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::string_view kRequest = "bring forward";
constexpr size_t kMaxPending = 8;

struct Pending {
    int fd = -1;
    std::string received;
};

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

void sleepMs(long ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace

struct SingleInstance::State {
    int lockFd = -1;
    int dirFd = -1;      // the lock's folder; names the socket when its full path is too long
    int listenFd = -1;
    std::string dir;
    std::vector<Pending> pending;

    ~State() {
        for (Pending& p : pending) closeFd(p.fd);
        if (listenFd >= 0) {
            closeFd(listenFd);
            // Removed while the lock is still held, so a later first copy's socket is safe.
            if (dirFd >= 0) ::unlinkat(dirFd, kInstanceSocketName, 0);
        }
        closeFd(dirFd);
        closeFd(lockFd);
    }

    // sockaddr_un for the socket beside the lock. A folder path too long for sun_path is
    // reached through the open folder's /proc/self/fd entry instead.
    bool socketAddress(sockaddr_un& addr, socklen_t& len) const {
        std::memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        std::string path = dir + "/" + kInstanceSocketName;
        if (path.size() >= sizeof addr.sun_path) {
            if (dirFd < 0) return false;
            path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + kInstanceSocketName;
            if (path.size() >= sizeof addr.sun_path) return false;
        }
        std::memcpy(addr.sun_path, path.data(), path.size());
        len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        return true;
    }

    void listen() {
        sockaddr_un addr;
        socklen_t len = 0;
        if (!socketAddress(addr, len)) return;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return;
        // We hold the lock, so a socket file here is left over from a copy that died.
        if (dirFd >= 0) ::unlinkat(dirFd, kInstanceSocketName, 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 8) != 0) {
            ::close(fd);
            return;
        }
        listenFd = fd;
    }

    // Asks the first copy to come forward. It may have taken the lock a moment ago and not
    // be listening yet, so a refused connection is tried again for about two seconds.
    void sendBringForward() {
        sockaddr_un addr;
        socklen_t len = 0;
        if (!socketAddress(addr, len)) return;
        for (int attempt = 0; attempt < 40; ++attempt) {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return;
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
                std::string msg(kRequest);
                msg += '\n';
                size_t off = 0;
                while (off < msg.size()) {
                    ssize_t n = ::send(fd, msg.data() + off, msg.size() - off, MSG_NOSIGNAL);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) break;
                    off += static_cast<size_t>(n);
                }
                ::close(fd);
                return;
            }
            int err = errno;
            ::close(fd);
            if (err != ECONNREFUSED && err != ENOENT && err != EAGAIN && err != EINTR) return;
            sleepMs(50);
        }
    }
};

SingleInstance::SingleInstance() : state_(std::make_unique<State>()) {}
SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::acquire(const std::string& dir) {
    State& s = *state_;
    s.dir = dir;
    s.dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::string lockPath = dir + "/" + kInstanceLockName;
    s.lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (s.lockFd < 0) {
        // No lock at all: carry on as the only copy.
        s.listen();
        return Role::First;
    }
    int rc;
    do {
        rc = ::flock(s.lockFd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) {
        closeFd(s.lockFd);
        s.sendBringForward();
        return Role::Second;
    }
    // Locked, or locking is not supported here: this is the first copy.
    s.listen();
    return Role::First;
}

bool SingleInstance::listening() const { return state_->listenFd >= 0; }

void SingleInstance::release() { state_ = std::make_unique<State>(); }

bool SingleInstance::pollBringForward() {
    State& s = *state_;
    if (s.listenFd < 0) return false;
    for (;;) {
        int fd = ::accept4(s.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;
        }
        // Only this user's own later starts may raise the window.
        ucred cred{};
        socklen_t credLen = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &credLen) != 0 ||
            cred.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        if (s.pending.size() >= kMaxPending) {
            closeFd(s.pending.front().fd);
            s.pending.erase(s.pending.begin());
        }
        s.pending.push_back(Pending{fd, {}});
    }

    bool asked = false;
    for (size_t i = 0; i < s.pending.size();) {
        Pending& p = s.pending[i];
        bool done = false;
        char buf[64];
        for (;;) {
            ssize_t n = ::recv(p.fd, buf, sizeof buf, 0);
            if (n > 0) {
                p.received.append(buf, static_cast<size_t>(n));
                if (p.received.size() >= kRequest.size()) {
                    done = true;
                    break;
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            done = true;  // end of stream or error
            break;
        }
        if (!done) {
            ++i;
            continue;
        }
        if (p.received.compare(0, kRequest.size(), kRequest) == 0) asked = true;
        closeFd(p.fd);
        s.pending.erase(s.pending.begin() + static_cast<long>(i));
    }
    return asked;
}

} // namespace platform
