// The crash line, the same on every OS. Called from inside a fault handler, so it formats
// by hand into the caller's buffer: no allocation, no locks, no library formatting.
#include "platform/crash_handler.h"

#include <cstdint>

namespace platform {
namespace {

struct Out {
    char* buf;
    size_t cap;
    size_t len = 0;
    void put(char c) {
        if (len + 1 < cap) buf[len] = c;
        ++len;
    }
    void put(const char* s) {
        while (*s) put(*s++);
    }
    // Hex digits of v, at least minDigits of them.
    void hex(uintmax_t v, int minDigits, bool upper) {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char tmp[2 * sizeof(uintmax_t)];
        int n = 0;
        do {
            tmp[n++] = digits[v & 0xF];
            v >>= 4;
        } while (v != 0);
        for (int i = n; i < minDigits; ++i) put('0');
        while (n > 0) put(tmp[--n]);
    }
};

} // namespace

size_t formatCrashLine(char* buf, size_t cap, unsigned long code, const void* address) {
    Out out{buf, cap};
    out.put("CRASH kode=0x");
    out.hex(code, 8, true);
    out.put(" alamat=");
    if (address == nullptr) {
        out.put("(nil)");
    } else {
        out.put("0x");
        out.hex(reinterpret_cast<uintptr_t>(address), 1, false);
    }
    if (cap > 0) buf[out.len < cap ? out.len : cap - 1] = '\0';
    return out.len < cap ? out.len : (cap > 0 ? cap - 1 : 0);
}

} // namespace platform
