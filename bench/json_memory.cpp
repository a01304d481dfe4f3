// Peak memory of JsonValue::parse for replies of different shapes, about 30 MB each: the
// heap's high-water mark during the parse (every operator new counted by its usable size)
// over the reply's size. The goal is at most 10 times the reply for every shape.
//
//   build-rel/bench/bench_json_memory            every shape, about 30 MB each
//   build-rel/bench/bench_json_memory 4          the same at 4 MB
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "foundation/json_value.h"

namespace {

// Bytes now allocated through operator new, and their highest value since main last reset it. Both
// start from constants, so they are ready for allocations made while other globals are still being
// constructed.
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

void* counted(size_t n) {
    // malloc(0) may return null, but operator new must return a real pointer or throw, so an empty
    // request asks for one byte.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const int64_t size = static_cast<int64_t>(malloc_usable_size(p));
    const int64_t live = gLive.fetch_add(size) + size;
    int64_t peak = gPeak.load();
    // Raises the peak without a lock. A failed exchange reloads `peak`, so the loop ends once this
    // value is stored or another thread has stored one at least as high.
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void uncounted(void* p) noexcept {
    if (!p) return;
    // The size has to be read before the block is freed; it is the same usable size that counted()
    // added, so the total returns to where it was.
    gLive.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

} // namespace

// These replace the operators for the whole program, the standard library included. Every form
// goes through the same pair: a delete that bypassed uncounted() would leave its bytes in gLive
// for good.
void* operator new(size_t n) { return counted(n); }
void* operator new[](size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }

namespace {

// `item(i)` repeated inside an array until the text reaches `target` bytes.
std::string arrayOf(size_t target, const std::function<std::string(int)>& item) {
    std::string s = "[";
    s.reserve(target + 64);
    // The size is tested before each item, so the text ends at most one item and a bracket past
    // `target`. With one-digit items and a target of 4 it grows "[", "[0", "[0,1" and returns
    // "[0,1]".
    for (int i = 0; s.size() < target; ++i) {
        if (i) s += ',';
        s += item(i);
    }
    return s + "]";
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1 MB.
    const size_t mb = argc > 1 ? static_cast<size_t>(std::max(1, std::atoi(argv[1]))) : 30;
    const size_t target = mb << 20;
    struct Shape {
        const char* name;
        std::function<std::string(int)> item;
    };
    // The shorter the text of a value, the tighter the goal: a one-digit number takes two bytes
    // with its comma, so 10 times leaves 20 bytes per value, while a six-digit one takes seven and
    // leaves 70.
    const Shape shapes[] = {
        {"one-digit numbers", [](int i) { return std::to_string(i % 10); }},
        {"six-digit numbers", [](int i) { return std::to_string(100000 + i % 900000); }},
        {"true/false/null", [](int i) { return std::string(i % 3 == 0 ? "true" : i % 3 == 1 ? "false" : "null"); }},
        {"empty arrays", [](int) { return std::string("[]"); }},
        {"empty objects", [](int) { return std::string("{}"); }},
        {"short strings", [](int i) { return std::string(1, '"').append(std::to_string(i % 100)).append(1, '"'); }},
        {"list rows", [](int i) {
             return "{\"id\":" + std::to_string(100000 + i) + ",\"nama\":\"Produk " + std::to_string(i) +
                    "\",\"harga\":" + std::to_string(500 * (i % 97)) + ",\"aktif\":" + (i % 3 ? "true" : "false") + "}";
         }},
    };
    std::printf("%-20s %10s %12s %8s\n", "shape", "reply MB", "peak +MB", "ratio");
    bool within = true;
    for (const Shape& shape : shapes) {
        const std::string text = arrayOf(target, shape.item);
        const int64_t before = gLive.load();
        // Starting the peak at the current level keeps the reply text, and the peaks of earlier
        // shapes, out of this shape's figure.
        gPeak.store(before);
        bool ok = false;
        {
            JsonValue v = JsonValue::parse(text, &ok);
        }
        // The high-water mark keeps its value after `v` is freed, so this holds the finished tree
        // plus whatever working memory was alive beside it.
        const double extra = static_cast<double>(gPeak.load() - before);
        const double ratio = extra / static_cast<double>(text.size());
        within = within && ratio <= 10.0;
        std::printf("%-20s %10.1f %12.1f %7.1fx%s\n", shape.name, static_cast<double>(text.size()) / 1048576.0,
                    extra / 1048576.0, ratio, ok ? "" : "  (parse failed)");
    }
    std::printf("\n%s\n", within ? "every shape within 10x its size" : "some shape above 10x its size (goal: at most 10x)");
    return 0;
}
