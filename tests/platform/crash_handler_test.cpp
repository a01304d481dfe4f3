/*
 * Checks the crash line first as plain formatting, against snprintf, and then as written by real
 * crashes in forked children. Each child points crashPipe at its pipe, installs the handler with
 * writeToPipe as the sink and commits one fatal act. The parent reads the pipe to its end, reaps
 * the child and compares the text and the signal it died by.
 */
#include "platform/crash_handler.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(CrashLine, SpelledLikeTheCLibraryFormatter) {
    struct Case {
        unsigned long code;
        const void* address;
    };
    // The last code has ten hex digits: %08lX sets a least width and cuts nothing, so the
    // formatter must print them all where unsigned long can hold them.
    const Case cases[] = {
        {11, nullptr},
        {6, reinterpret_cast<const void*>(0x10)},
        {7, reinterpret_cast<const void*>(0x7ffde4c0a1f8)},
        {0xC0000005UL, reinterpret_cast<const void*>(~uintptr_t{0})},
        {0x123456789AUL, reinterpret_cast<const void*>(0xdeadbeef)},
    };
    for (const Case& c : cases) {
        char expected[128];
        std::snprintf(expected, sizeof expected, "CRASH kode=0x%08lX alamat=%p", c.code, c.address);
        char got[128];
        size_t len = platform::formatCrashLine(got, sizeof got, c.code, c.address);
        EXPECT_STREQ(got, expected);
        EXPECT_EQ(len, std::string(expected).size());
    }
    // A short buffer gets a cut, terminated line.
    char small[12];
    // Twelve bytes hold eleven characters and the terminator, which is exactly "CRASH kode=".
    platform::formatCrashLine(small, sizeof small, 11, nullptr);
    EXPECT_STREQ(small, "CRASH kode=");
}

int crashPipe = -1;

// Called from the crash handler, so it counts the length by hand and uses only write, which is
// async-signal-safe. The pipe comes from a global because the callback receives nothing but the
// line.
void writeToPipe(const char* line) {
    size_t n = 0;
    while (line[n] != '\0') ++n;
    (void)!write(crashPipe, line, n);
}

// The faults are made on purpose; the sanitizers must not catch them first.
// The address passes through a volatile variable, so no optimiser (constant propagation into
// a clone included) can see a null read and turn it into a trap or drop it.
__attribute__((no_sanitize("address", "undefined"), noinline)) void readAddress(uintptr_t a) {
    volatile uintptr_t hidden = a;
    volatile int* p = reinterpret_cast<volatile int*>(static_cast<uintptr_t>(hidden));
    (void)*p;
}

// volatile makes the compiler read these at run time, so it can neither prove the recursion
// endless nor work out 7 / 0 in advance.
volatile bool keepRecursing = true;
volatile int numerator = 7;
volatile int zero = 0;
volatile int quotient = 0;

// Each frame takes at least 512 bytes, which uses up the stack quickly. Adding pad[0] after the
// call keeps it from being a tail call that could become a loop.
__attribute__((no_sanitize("address", "undefined"), noinline)) int recurse(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (!keepRecursing) return pad[0];
    return recurse(depth + 1) + pad[0];
}

__attribute__((no_sanitize("undefined"), noinline)) int divide() {
    return numerator / zero;
}

// line is the whole expected text, or only its beginning when it ends in "x".
struct Death {
    const char* name;
    void (*act)();
    int signal;
    std::string line;
};

TEST(CrashHandler, ChildWritesTheLineAndDiesByTheSignal) {
    // The code is the signal number in hex, so SIGSEGV, 11, reads 0x0000000B. abort and a signal
    // sent by kill have no fault address and print (nil).
    const Death deaths[] = {
        {"null read", [] { readAddress(0); }, SIGSEGV, "CRASH kode=0x0000000B alamat=(nil)"},
        {"bad read", [] { readAddress(0x10); }, SIGSEGV, "CRASH kode=0x0000000B alamat=0x10"},
        {"abort", [] { std::abort(); }, SIGABRT, "CRASH kode=0x00000006 alamat=(nil)"},
        {"sent SIGSEGV", [] { kill(getpid(), SIGSEGV); }, SIGSEGV,
         "CRASH kode=0x0000000B alamat=(nil)"},
        {"stack overflow", [] { recurse(0); }, SIGSEGV, "CRASH kode=0x0000000B alamat=0x"},
        {"divide by zero", [] { quotient = divide(); }, SIGFPE, "CRASH kode=0x00000008 alamat=0x"},
    };
    for (const Death& d : deaths) {
        SCOPED_TRACE(d.name);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            crashPipe = fds[1];
            rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            // Exit status 3 means the handler could not be installed and 4 that the act did not
            // kill the child; the parent prints either one on failure.
            if (!platform::installCrashHandler(writeToPipe)) _exit(3);
            d.act();
            _exit(4);
        }
        // The parent has to close its own copy of the write end, or read would never report the
        // end of the pipe and the loop would hang.
        close(fds[1]);
        std::string got;
        char buf[256];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), d.signal);
        // Fault addresses of the last cases are only known to start with 0x.
        EXPECT_EQ(got.substr(0, d.line.size()), d.line);
        if (d.line.back() != 'x') {
            EXPECT_EQ(got, d.line);
        }
    }
}

} // namespace
