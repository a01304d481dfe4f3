/*
 * Draws anti-aliased shapes and copied images in software into 32-bit premultiplied pixels, alpha
 * in the top byte. Each shape function clips to the target, works out how much of each pixel it
 * covers on a 0..256 scale, sends partial pixels through `blend` and full runs through `blendRun`
 * and its helpers, and returns the box it may have changed. Gradient colours come from lookup
 * tables held in a small per-thread cache. A gradient Paint only points into that cache, so it has
 * to be used on the thread that built it, before eight other stop lists have been looked up there.
 */
#include "platform/linux/raster.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::raster {
namespace {

// Colours are clamped to 0..1, multiplied by alpha and rounded, and no channel may end up above
// alpha, because the additions in `blend` rely on that. For example (1, 0.5, 0) at alpha 0.5 gives
// A = 128, R = 128, G = 64, B = 0, so 0x80804000.
uint32_t premultipliedOf(float r, float g, float b, float a) {
    auto c = [](float v) { return v <= 0 ? 0.0f : (v >= 1 ? 1.0f : v); };
    a = c(a);
    uint32_t A = static_cast<uint32_t>(a * 255 + 0.5f);
    uint32_t R = static_cast<uint32_t>(c(r) * a * 255 + 0.5f);
    uint32_t G = static_cast<uint32_t>(c(g) * a * 255 + 0.5f);
    uint32_t B = static_cast<uint32_t>(c(b) * a * 255 + 0.5f);
    return (A << 24) | (std::min(R, A) << 16) | (std::min(G, A) << 8) | std::min(B, A);
}

// Samples the stops at n evenly spaced positions from 0 to 1, so n must be at least 2 and the
// stops must be in ascending order. Positions before the first stop or after the last take that
// stop's colour.
void buildTable(uint32_t* table, int n, const GradientStop* stops, size_t count) {
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / (n - 1);
        DevColor c{};
        if (count == 0) {
        } else if (t <= stops[0].position) {
            c = stops[0].color;
        } else if (t >= stops[count - 1].position) {
            c = stops[count - 1].color;
        } else {
            // The last stop lies beyond t here, so the search ends before k reaches count. With
            // stops at 0 and 0.5, t = 0.25 gives f = 0.5. Mixing is done on plain colours, and the
            // result is premultiplied afterwards.
            size_t k = 1;
            while (k < count && stops[k].position < t) ++k;
            const GradientStop& a = stops[k - 1];
            const GradientStop& b = stops[k];
            float span = b.position - a.position;
            float f = span > 0 ? (t - a.position) / span : 1.0f;
            c = {a.color.r + (b.color.r - a.color.r) * f, a.color.g + (b.color.g - a.color.g) * f,
                 a.color.b + (b.color.b - a.color.b) * f, a.color.a + (b.color.a - a.color.a) * f};
        }
        table[i] = premultipliedOf(c.r, c.g, c.b, c.a);
    }
}

// Source over destination, both premultiplied, the source first scaled by coverage
// (0..256). Two channels are worked at once in each 32-bit lane pair.
inline void blend(uint32_t* p, uint32_t src, uint32_t cov) {
    // Scaling truncates: opaque white at coverage 128 becomes 0x7F7F7F7F. All four channels shrink
    // together, so the colour stays premultiplied.
    if (cov < 256) {
        uint32_t rb = (((src & 0x00FF00FFu) * cov) >> 8) & 0x00FF00FFu;
        uint32_t ag = (((src >> 8) & 0x00FF00FFu) * cov) & 0xFF00FF00u;
        src = rb | ag;
    }
    uint32_t inv = 255 - (src >> 24);
    if (inv == 0) {
        *p = src;
        return;
    }
    // A transparent premultiplied source adds nothing, so the destination is left as it is.
    if (inv == 255) return;
    uint32_t d = *p;
    // Adding 128, then the sum's own high byte, then shifting by 8 is a rounded division by 255.
    // Each lane peaks at 65407, so nothing spills into its neighbour. Since a source channel is at
    // most alpha and the scaled destination at most 255 - alpha, the final sum fits in a byte:
    // white at 0x7F over white gives 127 + 128 = 255.
    uint32_t rb = (d & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((d >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    *p = src + (rb | ag);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define RILO_RASTER_AVX2 1
// blendRun's arithmetic eight pixels at a time (the unpacking and packing stay within each
// 128-bit half, so every pixel gets the same sums as in the four-pixel loop).
__attribute__((target("avx2"))) int blendRunAvx2(uint32_t* p, const uint32_t* src, int n) {
    // Handles whole groups of eight only and returns how many pixels that was, leaving the rest to
    // the caller. It may run only after `haveAvx2` has said yes, since the function is compiled
    // for AVX2 whatever the rest of the build targets.
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i ones = _mm256_set1_epi32(-1);
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        // Alpha is spread over all four bytes of its pixel and then inverted, which gives 255 -
        // alpha: 0x40 becomes 0x40404040, then 0xBFBFBFBF.
        __m256i a = _mm256_srli_epi32(s, 24);
        a = _mm256_or_si256(a, _mm256_slli_epi32(a, 8));
        a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        __m256i inv = _mm256_xor_si256(a, ones);
        // Bytes are widened to 16 bits so that a product of up to 255 * 255 fits. The low and high
        // halves are worked separately and packed together again below.
        __m256i dl = _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(inv, zero));
        __m256i dh = _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(inv, zero));
        dl = _mm256_add_epi16(dl, half);
        dh = _mm256_add_epi16(dh, half);
        dl = _mm256_srli_epi16(_mm256_add_epi16(dl, _mm256_srli_epi16(dl, 8)), 8);
        dh = _mm256_srli_epi16(_mm256_add_epi16(dh, _mm256_srli_epi16(dh, 8)), 8);
        // For premultiplied colours this equals the plain addition in `blend`. Where a source
        // channel exceeds its alpha, it stops at 255 instead of carrying into the next channel.
        __m256i out = _mm256_adds_epu8(s, _mm256_packus_epi16(dl, dh));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), out);
    }
    return i;
}

// The colours of a linear gradient for pixels x0 .. x0 + m - 1 of a row, eight at a time:
// the sums of Paint::at in the same single-precision order (no fused multiply-add), the
// same truncation, the table read by a gather. Returns how many it wrote.
__attribute__((target("avx2"))) int linearColoursAvx2(uint32_t* out, int x0, int m, float rowTerm, float ax,
                                                      float dx, float inv, const uint32_t* table, int last) {
    // `m` may be any length; a remainder of fewer than eight is left for the caller's narrower
    // loops, which continue from the returned count.
    int k = 0;
    const __m256 vax = _mm256_set1_ps(ax), vdx = _mm256_set1_ps(dx), rt = _mm256_set1_ps(rowTerm);
    const __m256 vinv = _mm256_set1_ps(inv), zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 vlast = _mm256_set1_ps(static_cast<float>(last)), half = _mm256_set1_ps(0.5f);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (; k + 8 <= m; k += 8) {
        __m256 px = _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x0 + k), steps)), half);
        __m256 t = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(px, vax), vdx), rt), vinv);
        // Clamping comes before the conversion to an index, so the gather below reads only entries
        // 0..last.
        t = _mm256_max_ps(_mm256_min_ps(t, one), zero);
        __m256i idx = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(t, vlast), half));
        __m256i c = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), idx, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), c);
    }
    return k;
}

// The processor is asked once, on the first call, and the answer is kept for the life of the
// program.
bool haveAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

// Source over destination for a run of fully covered pixels, eight or four at a time where
// the processor allows; `src` is one colour per pixel.
void blendRun(uint32_t* p, const uint32_t* src, int n) {
    // `i` carries on from one loop to the next, each taking what the wider one left: with AVX2, a
    // run of 15 is done as 8, then 4, then 3 single pixels. All three round alike, so the seams
    // between them don't show.
    int i = 0;
#if defined(RILO_RASTER_AVX2)
    if (n >= 8 && haveAvx2()) i = blendRunAvx2(p, src, n);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // 255 - alpha of each source pixel, copied into all four bytes of the pixel.
        __m128i a = _mm_srli_epi32(s, 24);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        __m128i inv = _mm_xor_si128(a, _mm_set1_epi32(-1));
        __m128i dl = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(inv, zero));
        __m128i dh = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(inv, zero));
        dl = _mm_add_epi16(dl, half);
        dh = _mm_add_epi16(dh, half);
        dl = _mm_srli_epi16(_mm_add_epi16(dl, _mm_srli_epi16(dl, 8)), 8);
        dh = _mm_srli_epi16(_mm_add_epi16(dh, _mm_srli_epi16(dh, 8)), 8);
        __m128i out = _mm_adds_epu8(s, _mm_packus_epi16(dl, dh));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), out);
    }
#endif
    for (; i < n; ++i) blend(p + i, src[i], 256);
}

// Takes a premultiplied colour. Opaque runs are plain fills and transparent ones return at once;
// anything between is blended from a 64-pixel buffer of the one colour, so 150 pixels go as 64, 64
// and 22.
void blendRunSolid(uint32_t* p, uint32_t color, int n) {
    if ((color >> 24) == 255) {
        std::fill(p, p + n, color);
        return;
    }
    if ((color >> 24) == 0) return;
    uint32_t run[64];
    std::fill(run, run + 64, color);
    for (int i = 0; i < n; i += 64) blendRun(p + i, run, std::min(64, n - i));
}

// A fully covered run of a gradient: colours are looked up in chunks, then blended.
void blendRunPaint(uint32_t* p, int x, int n, float py, const Paint& paint) {
    // A vertical gradient has one colour per row.
    if (paint.kind == Paint::Linear && paint.dx == 0) {
        // With dx zero the horizontal term of `Paint::at` vanishes, so one lookup serves the whole
        // run. A gradient whose two points coincide also comes this way.
        blendRunSolid(p, paint.at(x + 0.5f, py), n);
        return;
    }
    uint32_t run[64];
    if (paint.kind == Paint::Linear) {
        // The same sums as Paint::at, with the row's share worked out once; an opaque
        // gradient's colours need no blending.
        const float rowTerm = (py - paint.ay) * paint.dy;
        for (int i = 0; i < n; i += 64) {
            int m = std::min(64, n - i);
            // Opaque colours are written straight into the destination; others go to the buffer
            // and are blended once the chunk is complete.
            uint32_t* out = paint.opaque ? p + i : run;
            int k = 0;
#if defined(RILO_RASTER_AVX2)
            if (m >= 8 && haveAvx2())
                k = linearColoursAvx2(out, x + i, m, rowTerm, paint.ax, paint.dx, paint.inv, paint.table,
                                      Paint::kTable - 1);
#endif
#if defined(__SSE2__)
            // Four pixels at a time: the same single-precision steps, and truncation as
            // the cast below does it.
            const __m128 ax = _mm_set1_ps(paint.ax), gx = _mm_set1_ps(paint.dx), rt = _mm_set1_ps(rowTerm);
            const __m128 inv = _mm_set1_ps(paint.inv), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
            const __m128 last = _mm_set1_ps(static_cast<float>(Paint::kTable - 1)), half = _mm_set1_ps(0.5f);
            for (; k + 4 <= m; k += 4) {
                const int x0 = x + i + k;
                __m128 px = _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(x0, x0 + 1, x0 + 2, x0 + 3)), half);
                __m128 t = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(px, ax), gx), rt), inv);
                t = _mm_max_ps(_mm_min_ps(t, one), zero);
                // SSE2 has no gather instruction, so the four indices are stored and looked up one
                // by one.
                alignas(16) int idx[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(t, last), half)));
                out[k] = paint.table[idx[0]];
                out[k + 1] = paint.table[idx[1]];
                out[k + 2] = paint.table[idx[2]];
                out[k + 3] = paint.table[idx[3]];
            }
#endif
            // Finishes what the vector loops left, or the whole chunk where neither is built in.
            // The order of the operations has to match theirs, or neighbouring pixels could round
            // to different table entries.
            for (; k < m; ++k) {
                float px = static_cast<float>(x + i + k) + 0.5f;
                float t = ((px - paint.ax) * paint.dx + rowTerm) * paint.inv;
                t = t <= 0 ? 0.0f : (t >= 1 ? 1.0f : t);
                out[k] = paint.table[static_cast<int>(t * (Paint::kTable - 1) + 0.5f)];
            }
            if (!paint.opaque) blendRun(p + i, run, m);
        }
        return;
    }
    // Radial gradients have no row term to share, so each pixel asks `Paint::at`.
    for (int i = 0; i < n; i += 64) {
        int m = std::min(64, n - i);
        for (int k = 0; k < m; ++k) run[k] = paint.at(x + i + k + 0.5f, py);
        blendRun(p + i, run, m);
    }
}

// The tables of the last few stop lists, the newest first found by a scan.
struct TableEntry {
    // A copy of the stop list the table was built from, which serves as the lookup key.
    std::vector<GradientStop> stops;
    uint32_t table[Paint::kTable];
    // True when every table colour has alpha 255, which lets `blendRunPaint` skip blending.
    bool opaque = false;
    // The cache clock at the last lookup; the entry with the smallest value is the one replaced.
    uint64_t used = 0;
};

// Compares exactly, so the slightest change in a position or colour counts as a new list. A list
// holding a NaN never matches, not even itself, and is built again each time.
bool sameStops(const std::vector<GradientStop>& a, const GradientStop* b, size_t count) {
    if (a.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        const GradientStop &x = a[i], &y = b[i];
        if (x.position != y.position || x.color.r != y.color.r || x.color.g != y.color.g || x.color.b != y.color.b ||
            x.color.a != y.color.a)
            return false;
    }
    return true;
}

// Returns the cached table for these stops, building it on a miss. The reference stays good as the
// cache grows, because entries are held by pointer, but a full cache rewrites its least recently
// used entry in place. A Paint still pointing at that entry would then show the new list's
// colours.
const TableEntry& tableFor(const GradientStop* stops, size_t count) {
    constexpr size_t kEntries = 8;
    thread_local std::vector<std::unique_ptr<TableEntry>> entries;
    thread_local uint64_t clock = 0;
    // Advances on every call, hit or miss, so no two entries share a `used` value and the oldest
    // is always unambiguous.
    ++clock;
    for (auto& e : entries) {
        if (sameStops(e->stops, stops, count)) {
            e->used = clock;
            return *e;
        }
    }
    TableEntry* slot;
    if (entries.size() < kEntries) {
        entries.push_back(std::make_unique<TableEntry>());
        slot = entries.back().get();
    } else {
        slot = std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
                   return a->used < b->used;
               })->get();
    }
    slot->stops.assign(stops, stops + count);
    buildTable(slot->table, Paint::kTable, stops, count);
    slot->opaque = std::all_of(slot->table, slot->table + Paint::kTable, [](uint32_t c) { return (c >> 24) == 255; });
    slot->used = clock;
    return *slot;
}

// Full coverage is 256 rather than 255, so that multiplying and shifting right by 8 gives the
// colour back unchanged. 0.25 gives 64, and values outside 0..1 are clamped.
inline uint32_t coverage256(float c) {
    if (c <= 0) return 0;
    if (c >= 1) return 256;
    return static_cast<uint32_t>(c * 256 + 0.5f);
}

// Half the width of a rounded box (half sizes hx, hy, corner r) grown by g (shrunk when
// negative) at vertical distance dy from its centre; -1 where the row misses it.
float halfWidth(float hx, float hy, float r, float g, float dy) {
    // Growing the box moves its sides and its corner radius together, so the outline keeps an even
    // distance from the original. With hx 50, hy 20, r 10, g 0 and dy 16, the row is 6 into the
    // corner: 40 + sqrt(100 - 36) = 48. `dy` must not be negative.
    float H = hx + g, V = hy + g, R = r + g;
    // Shrinking by more than the radius leaves square corners.
    if (R < 0) R = 0;
    if (H <= 0 || V <= 0 || dy > V) return -1;
    float straight = V - R;
    if (dy <= straight) return H;
    float e = dy - straight;
    return H - R + std::sqrt(std::max(R * R - e * e, 0.0f));
}

// The offset is worked out in ptrdiff_t rather than int, so a large row number times the stride
// has room.
inline uint32_t* row(const Target& t, int y) { return reinterpret_cast<uint32_t*>(t.data + static_cast<ptrdiff_t>(y) * t.stride); }

} // namespace

Paint Paint::solid(DevColor c) {
    Paint p;
    p.kind = Solid;
    p.color = premultipliedOf(c.r, c.g, c.b, c.a);
    return p;
}

// Storing 1 / length² lets `at` turn a dot product straight into a position along the line. From
// (0, 0) to (100, 0), a pixel at x = 25 gives 25 * 100 * 0.0001 = 0.25.
Paint Paint::linear(float ax, float ay, float bx, float by, const GradientStop* stops, size_t count) {
    Paint p;
    p.kind = Linear;
    p.ax = ax;
    p.ay = ay;
    p.dx = bx - ax;
    p.dy = by - ay;
    float len2 = p.dx * p.dx + p.dy * p.dy;
    // When both points coincide, the zero makes every position 0, so the first table colour fills
    // everything.
    p.inv = len2 > 0 ? 1.0f / len2 : 0.0f;
    const TableEntry& e = tableFor(stops, count);
    p.table = e.table;
    p.opaque = e.opaque;
    return p;
}

// The centre goes into ax and ay, and `inv` is 1 / radius, so `at` gives 0 at the centre and 1 on
// the circle. A radius of zero or less paints the first table colour everywhere.
Paint Paint::radial(float cx, float cy, float radius, const GradientStop* stops, size_t count) {
    Paint p;
    p.kind = Radial;
    p.ax = cx;
    p.ay = cy;
    p.inv = radius > 0 ? 1.0f / radius : 0.0f;
    const TableEntry& e = tableFor(stops, count);
    p.table = e.table;
    p.opaque = e.opaque;
    return p;
}

uint32_t Paint::at(float px, float py) const {
    float t;
    // Has to come before any lookup, since `solid` sets no table.
    if (kind == Solid) return color;
    if (kind == Linear)
        t = ((px - ax) * dx + (py - ay) * dy) * inv;
    else
        t = std::sqrt((px - ax) * (px - ax) + (py - ay) * (py - ay)) * inv;
    // Written so that a NaN position lands on the first colour, never outside the table.
    t = t > 0 ? (t < 1 ? t : 1.0f) : 0.0f;
    return table[static_cast<int>(t * (kTable - 1) + 0.5f)];
}

Box roundRect(const Target& t, float x0, float y0, float x1, float y1, float radius, float strokeWidth,
              const Paint& paint) {
    Box touched{0, 0, 0, 0};
    // Written as negated comparisons so that NaN coordinates are turned away together with empty
    // boxes.
    if (!(x1 > x0) || !(y1 > y0) || !t.data) return touched;
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // A radius beyond the shorter half side is cut down to it, which turns the box into a pill or
    // a circle.
    const float r = std::clamp(radius, 0.0f, std::min(hx, hy));
    const bool stroke = strokeWidth > 0;
    const float hw = stroke ? strokeWidth / 2 : 0;
    // How far paint reaches beyond the nominal edge: half the stroke, plus half a pixel for the
    // soft edge.
    const float grow = stroke ? hw + 0.5f : 0.5f;
    // A stroke thinner than a pixel can cover no more than its width, so a 0.5 line peaks at half
    // strength.
    const float maxCoverage = stroke && strokeWidth < 1 ? strokeWidth : 1.0f;
    const bool solid = paint.kind == Paint::Solid;

    int rowStart = std::max(t.clipY0, static_cast<int>(std::floor(cy - hy - grow)));
    int rowEnd = std::min(t.clipY1, static_cast<int>(std::ceil(cy + hy + grow)));
    // The columns start out inverted, so the first row drawn sets both through min and max; if no
    // row is drawn they stay inverted and the end returns an empty box.
    touched = {t.clipX1, rowStart, t.clipX0, rowEnd};

    // `d` is the signed distance to the outline, negative inside. A fill at d = 0.25 has coverage
    // 0.25, or 64; a stroke of width 2 at d = 1.2 has 1 + 0.5 - 1.2 = 0.3, or 77.
    auto coverageAt = [&](float d) {
        float c = stroke ? hw + 0.5f - std::fabs(d) : 0.5f - d;
        return coverage256(std::min(c, maxCoverage));
    };
    auto pixel = [&](uint32_t* line, int i, float py, float ady) {
        float px = i + 0.5f;
        // qx and qy measure how far the pixel lies past the straight part on each axis. With hx
        // 50, hy 20, r 10, a point 43 across and 14 down from the centre gives 3 and 4, so d = 5 -
        // 10 = -5: five pixels inside.
        float qx = std::fabs(px - cx) - (hx - r), qy = ady - (hy - r);
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
        uint32_t cov = coverageAt(d);
        if (cov) blend(line + i, solid ? paint.color : paint.at(px, py), cov);
    };
    // The pixels [a, b) of a row worked one by one. In a row across the top or bottom edge,
    // the straight stretch between the corners has one distance (the one `pixel` finds
    // there), so its coverage is worked out once and a solid colour is blended as a run.
    auto edgePixels = [&](uint32_t* line, int a, int b, float py, float ady) {
        const float qy = ady - (hy - r);
        if (!(qy > 0) || a >= b) {
            for (int i = a; i < b; ++i) pixel(line, i, py, ady);
            return;
        }
        const float ox = 0.0f;
        const uint32_t rowCov = coverageAt(std::sqrt(ox * ox + qy * qy) + 0.0f - r);
        // This is the scaling `blend` would apply to each pixel, done once here. The run is then
        // blended at full coverage with the same result.
        uint32_t scaled = paint.color;
        if (solid && rowCov < 256) {
            uint32_t rb = (((scaled & 0x00FF00FFu) * rowCov) >> 8) & 0x00FF00FFu;
            uint32_t ag = (((scaled >> 8) & 0x00FF00FFu) * rowCov) & 0xFF00FF00u;
            scaled = rb | ag;
        }
        int i = a;
        while (i < b) {
            // The same expression as qx in `pixel`: positive means a corner column, which needs
            // its own distance.
            if (std::fabs(i + 0.5f - cx) - (hx - r) > 0) {
                pixel(line, i, py, ady);
                ++i;
                continue;
            }
            int j = i;
            while (j < b && !(std::fabs(j + 0.5f - cx) - (hx - r) > 0)) ++j;
            if (rowCov) {
                if (solid)
                    blendRunSolid(line + i, scaled, j - i);
                else
                    for (int k = i; k < j; ++k) blend(line + k, paint.at(k + 0.5f, py), rowCov);
            }
            i = j;
        }
    };

    // In the rows between the corners a pixel beyond the straight stretch (qx > 0) has a
    // distance that depends on its column alone; those coverages are kept for the 16
    // columns at each end of the row (-1: not worked out yet).
    constexpr int kEnd = 16;
    // Sixteen bits, because the values run to 256 and -1 marks an empty slot.
    int16_t leftCov[kEnd], rightCov[kEnd];
    std::fill(leftCov, leftCov + kEnd, int16_t(-1));
    std::fill(rightCov, rightCov + kEnd, int16_t(-1));
    // The cached coverages are indexed from the ends of the first side row met, so they hold only
    // for rows with exactly these ends.
    int sideX0 = 0, sideX1 = 0;
    bool sidesKnown = false;
    auto sidePixels = [&](uint32_t* line, int a, int b, float py, float ady) {
        for (int i = a; i < b; ++i) {
            const float px = i + 0.5f;
            const float qx = std::fabs(px - cx) - (hx - r);
            // Columns 16 or more from both ends have no slot and go through `pixel`. The left end
            // is tried first, so in a narrow row where the two ranges overlap each column still
            // has just one slot.
            int16_t* slot = i - sideX0 < kEnd ? &leftCov[i - sideX0] : (sideX1 - 1 - i < kEnd ? &rightCov[sideX1 - 1 - i] : nullptr);
            // Inside the straight stretch the nearest edge can be the top or bottom, so the
            // distance varies with the row and can't be kept.
            if (!(qx > 0) || !slot) {
                pixel(line, i, py, ady);
                continue;
            }
            if (*slot < 0) {
                const float ox = std::max(qx, 0.0f), oy = 0.0f;
                *slot = static_cast<int16_t>(coverageAt(std::sqrt(ox * ox + oy * oy) + 0.0f - r));
            }
            if (*slot) blend(line + i, solid ? paint.color : paint.at(px, py), static_cast<uint32_t>(*slot));
        }
    };

    for (int j = rowStart; j < rowEnd; ++j) {
        float py = j + 0.5f;
        float ady = std::fabs(py - cy);
        float outer = halfWidth(hx, hy, r, grow, ady);
        if (outer < 0) continue;
        int xa = std::max(t.clipX0, static_cast<int>(std::floor(cx - outer)));
        int xb = std::min(t.clipX1, static_cast<int>(std::ceil(cx + outer)));
        if (xa >= xb) continue;
        touched.x0 = std::min(touched.x0, xa);
        touched.x1 = std::max(touched.x1, xb);
        uint32_t* line = row(t, j);
        // The middle span: fully covered for a fill, empty (the hole) for an outline.
        float inner = stroke ? halfWidth(hx, hy, r, -(hw + 0.5f), ady) : halfWidth(hx, hy, r, -0.5f, ady);
        // An empty middle span is placed at xb, so the first edge pass covers the whole row and
        // the second has nothing to do.
        int ia = xb, ib = xb;
        if (inner >= 0) {
            // Picks the pixels whose centres lie within `inner` of the middle. With cx 10 and
            // inner 4.2, the span is 6 to 14 with the end left out: centres 6.5 to 13.5, inside
            // 5.8 to 14.2.
            ia = std::max(xa, static_cast<int>(std::ceil(cx - inner - 0.5f)));
            ib = std::min(xb, static_cast<int>(std::floor(cx + inner - 0.5f)) + 1);
            if (ia > ib) ia = ib = xb;
        }
        const bool sideRow = !(ady - (hy - r) > 0);
        if (sideRow && !sidesKnown) {
            sidesKnown = true;
            sideX0 = xa;
            sideX1 = xb;
        }
        // Side rows normally share the same ends; one that rounds differently falls back to
        // `edgePixels`, which uses no cache.
        if (sideRow && xa == sideX0 && xb == sideX1) {
            sidePixels(line, xa, ia, py, ady);
        } else {
            edgePixels(line, xa, ia, py, ady);
        }
        // For an outline this span is the hole and is left untouched.
        if (!stroke && ia < ib) {
            if (solid)
                blendRunSolid(line + ia, paint.color, ib - ia);
            else
                blendRunPaint(line + ia, ia, ib - ia, py, paint);
        }
        if (sideRow && xa == sideX0 && xb == sideX1) {
            sidePixels(line, std::max(ib, xa), xb, py, ady);
        } else {
            edgePixels(line, std::max(ib, xa), xb, py, ady);
        }
    }
    if (touched.x0 >= touched.x1 || touched.y0 >= touched.y1) return Box{0, 0, 0, 0};
    return touched;
}

// Colours each pixel by its centre's distance to the nearest point of the line, which gives round
// ends. The box returned is the clipped bounding box, so it can take in pixels that did not
// change.
Box segment(const Target& t, float ax, float ay, float bx, float by, float width, uint32_t premultiplied) {
    if (!t.data || !(width > 0) || (premultiplied >> 24) == 0) return Box{0, 0, 0, 0};
    const float hw = width / 2, reach = hw + 0.5f;
    int xa = std::max(t.clipX0, static_cast<int>(std::floor(std::min(ax, bx) - reach)));
    int xb = std::min(t.clipX1, static_cast<int>(std::ceil(std::max(ax, bx) + reach)));
    int ya = std::max(t.clipY0, static_cast<int>(std::floor(std::min(ay, by) - reach)));
    int yb = std::min(t.clipY1, static_cast<int>(std::ceil(std::max(ay, by) + reach)));
    if (xa >= xb || ya >= yb) return Box{0, 0, 0, 0};
    const float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // A segment of zero length gets 0 here, so every distance is measured from its first point and
    // a dot is drawn.
    const float inv = len2 > 0 ? 1.0f / len2 : 0.0f;
    // Lines thinner than a pixel cover at most their width.
    const float maxCoverage = width < 1 ? width : 1.0f;
    for (int j = ya; j < yb; ++j) {
        uint32_t* line = row(t, j);
        const float py = j + 0.5f;
        for (int i = xa; i < xb; ++i) {
            const float px = i + 0.5f;
            // Distance to the nearest point of the segment.
            float u = ((px - ax) * dx + (py - ay) * dy) * inv;
            u = u <= 0 ? 0.0f : (u >= 1 ? 1.0f : u);
            const float ex = px - (ax + u * dx), ey = py - (ay + u * dy);
            // For width 2, a centre 1.25 from the line gets 1 + 0.5 - 1.25 = 0.25, a coverage of
            // 64.
            const float c = std::min(hw + 0.5f - std::sqrt(ex * ex + ey * ey), maxCoverage);
            const uint32_t cov = coverage256(c);
            if (cov) blend(line + i, premultiplied, cov);
        }
    }
    return Box{xa, ya, xb, yb};
}

// Blends premultiplied source pixels one to one, without scaling; `stride` is in bytes.
Box image(const Target& t, const uint8_t* data, int stride, int x, int y, int w, int h) {
    if (!t.data || !data || w <= 0 || h <= 0) return Box{0, 0, 0, 0};
    const int xa = std::max(t.clipX0, x), xb = std::min(t.clipX1, x + w);
    const int ya = std::max(t.clipY0, y), yb = std::min(t.clipY1, y + h);
    if (xa >= xb || ya >= yb) return Box{0, 0, 0, 0};
    for (int j = ya; j < yb; ++j) {
        // Skips the rows and columns that clipping cut off: an image at x = -5 with the clip
        // starting at 0 is read from its sixth column.
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(j - y) * stride) + (xa - x);
        blendRun(row(t, j) + xa, src, xb - xa);
    }
    return Box{xa, ya, xb, yb};
}

// Coverage here is the exact area of each pixel inside the box, not a distance as in `roundRect`,
// so edges on whole coordinates stay sharp.
Box rect(const Target& t, float x0, float y0, float x1, float y1, const Paint& paint) {
    if (!(x1 > x0) || !(y1 > y0) || !t.data) return Box{0, 0, 0, 0};
    int xa = std::max(t.clipX0, static_cast<int>(std::floor(x0)));
    int xb = std::min(t.clipX1, static_cast<int>(std::ceil(x1)));
    int ya = std::max(t.clipY0, static_cast<int>(std::floor(y0)));
    int yb = std::min(t.clipY1, static_cast<int>(std::ceil(y1)));
    if (xa >= xb || ya >= yb) return Box{0, 0, 0, 0};
    const bool solid = paint.kind == Paint::Solid;
    // Columns whose pixels are wholly inside in x.
    int fa = std::max(xa, static_cast<int>(std::ceil(x0))), fb = std::min(xb, static_cast<int>(std::floor(x1)));
    for (int j = ya; j < yb; ++j) {
        // The share of the row's height inside the box: with y0 = 2.25 and y1 well below, row 2
        // gets 0.75.
        float cy = std::min(j + 1.0f, y1) - std::max(static_cast<float>(j), y0);
        uint32_t* line = row(t, j);
        float py = j + 0.5f;
        auto edge = [&](int i) {
            float cx = std::min(i + 1.0f, x1) - std::max(static_cast<float>(i), x0);
            // Width share times height share: 0.5 by 0.75 is 0.375, a coverage of 96.
            uint32_t cov = coverage256(cx * cy);
            if (cov) blend(line + i, solid ? paint.color : paint.at(i + 0.5f, py), cov);
        };
        // The fast path needs a full-height row and at least one whole column. A box from 3.2 to
        // 3.8 has fa = 4 and fb = 3, so its one column goes through `edge` just once.
        if (cy >= 1 && fa < fb) {
            for (int i = xa; i < fa; ++i) edge(i);
            if (solid)
                blendRunSolid(line + fa, paint.color, fb - fa);
            else
                blendRunPaint(line + fa, fa, fb - fa, py, paint);
            for (int i = fb; i < xb; ++i) edge(i);
        } else {
            for (int i = xa; i < xb; ++i) edge(i);
        }
    }
    return Box{xa, ya, xb, yb};
}

} // namespace platform::raster
