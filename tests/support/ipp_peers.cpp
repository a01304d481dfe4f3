// Loopback print peers; see ipp_peers.h.
#include "support/ipp_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Declared here by hand because POSIX leaves that to the program. Children started below get this
// environment, in spawn() with extra entries added at its end.
extern char** environ;

namespace testpeers {
namespace {

namespace fs = std::filesystem;

// Starts argv[0], looked up in PATH, with no shell, its input from /dev/null and its output and
// errors appended to `logPath`. Returns the child's pid, or -1 when it could not be started. The
// caller owns the child and ends it with stop().
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            const std::string& logPath) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& kv : extraEnv) env.push_back(kv);
    // posix_spawnp wants null-terminated arrays of writable char pointers. They are taken only
    // after `env` is complete, because a later push_back could move the strings and leave the
    // pointers dangling.
    std::vector<char*> envp, args;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& s : argCopy) args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // O_APPEND keeps the output of earlier starts, so after several printer attempts failure() can
    // show the log of each one.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the open of descriptor 1: file actions run in the order they were added, and
    // this one copies whatever 1 is at that moment.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return err == 0 ? pid : -1;
}

// Ends a child and collects its exit status, so no zombie stays behind. SIGTERM comes first, with
// up to 500 x 10 ms = 5 seconds to obey, then SIGKILL. `pid` becomes -1, which turns a second call
// into a no-op.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// With WNOHANG, waitpid returns 0 while the child still runs. For one that has exited it returns
// the pid and collects its status, which counts as not alive here.
bool alive(pid_t pid) {
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
}

bool canConnect(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// ---- IPP encoding, just what a scheduler's answer needs ----------------------------

void put16(std::string& out, unsigned v) {
    // IPP numbers are big-endian: 0x0406 goes out as the bytes 04 06. Bits above the low 16 are
    // dropped, so lengths must stay below 65536.
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

// Appends one attribute as IPP lays it out: tag, name length, name, value length, value.
// "attributes-charset" with "utf-8" takes 1 + 2 + 18 + 2 + 5 = 28 bytes.
void putAttr(std::string& out, uint8_t tag, const std::string& name, const std::string& value) {
    out += char(tag);
    put16(out, unsigned(name.size()));
    out += name;
    put16(out, unsigned(value.size()));
    out += value;
}

// The four-byte big-endian value of IPP integers and enums: 0x1000 becomes 00 00 10 00.
std::string int32be(int v) {
    std::string s;
    s += char((v >> 24) & 0xFF);
    s += char((v >> 16) & 0xFF);
    s += char((v >> 8) & 0xFF);
    s += char(v & 0xFF);
    return s;
}

// The value of the first attribute called `wanted`, "" when absent or malformed.
std::string findAttr(const std::string& body, const std::string& wanted) {
    // Skips the fixed header: two bytes of version, two of operation, four of request id.
    size_t at = 8;
    while (at < body.size()) {
        uint8_t tag = uint8_t(body[at++]);
        // 0x03 ends the attributes. What follows would be document data and must not be parsed as
        // more of them.
        if (tag == 0x03) break;
        // A delimiter is a single byte with no name or value after it, so the next byte is a tag
        // again.
        if (tag < 0x10) continue;  // group delimiter
        if (at + 2 > body.size()) break;
        size_t nameLen = size_t(uint8_t(body[at])) << 8 | uint8_t(body[at + 1]);
        at += 2;
        // The extra 2 covers the value length that follows the name, so both can be read below
        // without another check.
        if (at + nameLen + 2 > body.size()) break;
        std::string name = body.substr(at, nameLen);
        at += nameLen;
        size_t valueLen = size_t(uint8_t(body[at])) << 8 | uint8_t(body[at + 1]);
        at += 2;
        if (at + valueLen > body.size()) break;
        if (name == wanted) return body.substr(at, valueLen);
        at += valueLen;
    }
    return {};
}

} // namespace

// ---- scratch folders and processes ----------------------------------------------------

std::string readWholeFile(const std::string& path) {
    // A file that cannot be opened reads as "", which lets failure() ask for logs that were never
    // created.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeWholeFile(const std::string& path, const std::string& bytes, unsigned mode) {
    {
        // The inner scope closes the stream, and so flushes it, before the mode is set. chmod also
        // gives exactly `mode`, where a mode passed at creation would be cut by the umask.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ::chmod(path.c_str(), mode);
}

std::string runAndCapture(const std::vector<std::string>& argv, int* exitCode) {
    int fds[2];
    // Close-on-exec keeps the pipe's own two descriptors out of the child. The copy made as
    // descriptor 1 below does not inherit that flag and stays open there.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& s : copy) args.push_back(s.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    pid_t pid = -1;
    int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's write end is closed by now; otherwise the read below would never see the end of
    // the output.
    std::string out;
    if (err == 0) {
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) out.append(buf, size_t(n));
    }
    ::close(fds[0]);
    int status = -1;
    // Waiting comes after reading: a child with more output than the pipe holds blocks until
    // someone reads, and would never exit.
    if (err == 0) ::waitpid(pid, &status, 0);
    // -1 stands for a program that did not start or was ended by a signal; otherwise this is its
    // own exit status.
    if (exitCode) *exitCode = err == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Only the space character is squeezed; tabs and line breaks stay. "a   b" becomes "a b", and a
// leading run keeps one space.
std::string squeezeSpaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

std::string pdfText(const std::string& pdfPath, int firstPage, int lastPage) {
    // -layout keeps the page's columns by padding with spaces, which are squeezed at the end. A
    // page limit of 0 adds no option, so pdftotext uses its own default; 2 and 2 give page two
    // alone. The final "-" sends the text to standard output.
    std::vector<std::string> argv = {"pdftotext", "-layout"};
    if (firstPage > 0) argv.insert(argv.end(), {"-f", std::to_string(firstPage)});
    if (lastPage > 0) argv.insert(argv.end(), {"-l", std::to_string(lastPage)});
    argv.insert(argv.end(), {pdfPath, "-"});
    return squeezeSpaces(runAndCapture(argv));
}

int pdfPages(const std::string& pdfPath) {
    std::string info = runAndCapture({"pdfinfo", pdfPath});
    size_t at = info.find("Pages:");
    // 6 is the length of "Pages:", and atoi skips the blanks before the number. If pdfinfo fails
    // without printing that label, the result is -1.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

int unusedLoopbackPort() {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    // The port stays 0 in the zeroed address, which asks the system to pick a free one;
    // getsockname then tells which. A failed bind returns 0.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// ---- IppEvePrinter --------------------------------------------------------------------

IppEvePrinter::IppEvePrinter(const std::string& formats) : dir_(std::make_unique<ScratchDir>("rilo-ipp")) {
    const std::string& root = dir_->path();
    fs::create_directories(root + "/spool");
    const std::string bus = root + "/bus";
    // ippeveprinter will not start without a D-Bus system bus for its (Avahi) service
    // announcements. A private bus with no Avahi on it lets it start, and announce nothing.
    busPid_ = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus},
                    {}, root + "/dbus.log");
    // The bus counts as up once its socket file exists. A bus that failed to spawn has pid -1 and
    // skips the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (busPid_ > 0 && !fs::exists(bus) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(bus)) {
        why_ = "dbus-daemon did not start";
        return;
    }
    // The port can be taken between this probe and the printer's bind; try a few.
    for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
        // Each attempt takes a new port, so a port lost to another process does not fail them all.
        port_ = unusedLoopbackPort();
        pid_ = spawn({"ippeveprinter", "-r", "off", "-n", "localhost", "-p", std::to_string(port_), "-d",
                      root + "/spool", "-k", "-f", formats, "-M", "Rilo", "-m", "Test", "Kasir Test"},
                     {"DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus}, root + "/ippeveprinter.log");
        if (pid_ <= 0) {
            why_ = "ippeveprinter could not be started (is cups-ipp-utils installed?)";
            return;
        }
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A printer that exits early, say because its port was taken, ends the wait at once
        // instead of using up the 20 seconds.
        while (alive(pid_) && std::chrono::steady_clock::now() < deadline) {
            if (canConnect(port_)) {
                ready_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Resets pid_ to -1, so running() stays false and the next attempt starts without a
        // leftover printer.
        if (!ready_) stop(pid_);
    }
    if (!ready_) why_ = "ippeveprinter did not listen";
}

IppEvePrinter::~IppEvePrinter() {
    // The printer goes first, since it is a client of the bus.
    stop(pid_);
    stop(busPid_);
}

std::string IppEvePrinter::failure() const {
    return why_ + "\n" + readWholeFile(dir_->path() + "/ippeveprinter.log") + readWholeFile(dir_->path() + "/dbus.log");
}

std::string IppEvePrinter::uri() const { return "ipp://localhost:" + std::to_string(port_) + "/ipp/print"; }

std::vector<std::string> IppEvePrinter::keptDocuments() const {
    std::vector<std::string> files;
    // With an error code, a spool folder that cannot be opened yields an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_->path() + "/spool", ec))
        if (e.is_regular_file()) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// ---- FakeIppScheduler -----------------------------------------------------------------

struct FakeIppScheduler::Impl {
    std::string name, uri;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Atomic because the server's threads count while the test reads.
    std::atomic<int> seen{0};

    // Builds the whole IPP response to one request body. A body shorter than the 8-byte header is
    // counted too, but gets an empty answer.
    std::string answer(const std::string& body) {
        ++seen;
        if (body.size() < 8) return {};
        unsigned op = unsigned(uint8_t(body[2])) << 8 | uint8_t(body[3]);
        std::string requestId = body.substr(4, 4);
        bool known = op == 0x4001;  // CUPS-Get-Default
        if (op == 0x000B) {         // Get-Printer-Attributes
            std::string target = findAttr(body, "printer-uri");
            known = target.ends_with("/printers/" + name);
        }
        std::string out;
        out += char(2);
        out += char(0);
        // Status 0x0000 is success, 0x0406 is "not found" for a printer with another name, and
        // 0x0501 is "operation not supported" for other requests.
        put16(out, known ? 0x0000 : (op == 0x4001 || op == 0x000B ? 0x0406 : 0x0501));
        // The client matches a response to its request by this id, so it is echoed unchanged.
        out += requestId;
        out += char(0x01);
        // IPP requires charset and natural language as the first two attributes of the operation
        // group, in this order.
        putAttr(out, 0x47, "attributes-charset", "utf-8");
        putAttr(out, 0x48, "attributes-natural-language", "en");
        if (known) {
            // Opens the printer attributes group; a refusal ends after the operation group.
            out += char(0x04);
            putAttr(out, 0x42, "printer-name", name);
            putAttr(out, 0x45, "printer-uri-supported", uri);
            // A scheduler names the device behind its queue; the client library asks the
            // device itself when the printer's address is not the scheduler's.
            putAttr(out, 0x45, "device-uri", uri);
            putAttr(out, 0x41, "printer-info", name);
            // State 3 is "idle" in IPP.
            putAttr(out, 0x23, "printer-state", int32be(3));
            putAttr(out, 0x22, "printer-is-accepting-jobs", std::string(1, '\1'));
            putAttr(out, 0x23, "printer-type", int32be(0x1000));
        }
        out += char(0x03);
        return out;
    }
};

FakeIppScheduler::FakeIppScheduler(std::string printerName, std::string printerUri) : impl_(std::make_unique<Impl>()) {
    // Name and address are set before the server thread starts, so answer() can read them without
    // a lock.
    impl_->name = std::move(printerName);
    impl_->uri = std::move(printerUri);
    impl_->server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(impl_->answer(req.body), "application/ipp");
    });
    // Binding happens here, not on the thread, so the port is known when the constructor returns.
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Waits up to 2000 x 5 ms = 10 seconds for the server loop to run, so a test's first request
    // does not race its start.
    for (int i = 0; i < 2000 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

FakeIppScheduler::~FakeIppScheduler() {
    // stop() makes listen_after_bind() return, which lets the join finish. The thread must be
    // joined before Impl goes, as it uses the server inside.
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int FakeIppScheduler::port() const { return impl_->port; }
std::string FakeIppScheduler::server() const { return "127.0.0.1:" + std::to_string(impl_->port); }
int FakeIppScheduler::requestsSeen() const { return impl_->seen; }

} // namespace testpeers
