// Peak memory of a large reply, from the socket to the decoded ApiResponse.
//
// Counting: this file replaces the global operator new and delete for the whole test
// program, adding each block's usable size to a live total and keeping its peak. Every
// allocation of the request (the body as it arrives, the copy the owner takes, the parsed
// value) goes through them. The other tests of the program only pay for two atomic
// additions per allocation.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "foundation/api_client.h"
#include "support/raw_http_peer.h"
#include "support/scoped_env_var.h"
#include "support/temp_home.h"

namespace {

std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

void* counted(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const int64_t live = gLive.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
    int64_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void uncounted(void* p) noexcept {
    if (!p) return;
    gLive.fetch_sub(int64_t(malloc_usable_size(p)));
    std::free(p);
}

} // namespace

void* operator new(size_t n) { return counted(n); }
void* operator new[](size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }

namespace {

using namespace std::chrono_literals;

// About 30 MB of what a shop's list replies hold: many small rows of ids, names, prices,
// counts and flags.
std::string listReply(size_t target) {
    std::string s = R"({"success":true,"message":"OK","data":[)";
    s.reserve(target + 256);
    for (int i = 0; s.size() < target; ++i) {
        if (i) s += ',';
        s += "{\"id\":" + std::to_string(100000 + i) + ",\"nama\":\"Produk " + std::to_string(i) +
             "\",\"harga\":" + std::to_string(500 * (i % 97)) + ",\"stok\":" + std::to_string(i % 50) +
             ",\"aktif\":" + (i % 3 ? "true" : "false") + "}";
    }
    return s + "]}";
}

TEST(ApiReplyMemoryIt, A30MBReplyPeaksWithinTenTimesItsSize) {
    ScopedNoProxy noProxy;
    TempHome home;
    const std::string body = listReply(30u << 20);
    const std::string bytes = RawHttpPeer::reply(200, body);
    RawHttpPeer service([&bytes](RawConnection& c, const RawRequest&) { c.send(bytes); });
    setApiBaseUrlForTests(service.url("/mobile/api_native"));

    const int64_t base = gLive.load();
    gPeak.store(base);
    size_t rows = 0;
    {
        auto request = apiGet("produk.php", {paramAction("list")}, L"t");
        auto until = std::chrono::steady_clock::now() + 120s;
        while (!request->done.load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(request->done.load());
        ApiResponse reply = parseApiResponse(request->result());
        request.reset();
        ASSERT_TRUE(reply.ok) << toUtf8(reply.message);
        rows = reply.data.items.size();
        EXPECT_EQ(reply.data.items[rows - 1].get("id").asInt64(), int64_t(100000 + rows - 1));
    }
    const double multiple = double(gPeak.load() - base) / double(body.size());
    EXPECT_LE(multiple, 10.0) << rows << " rows peaked at " << multiple << "x the reply";
    std::printf("%zu rows, %.1f MB reply, peak %.1fx its size\n", rows, body.size() / 1e6, multiple);
}

} // namespace
