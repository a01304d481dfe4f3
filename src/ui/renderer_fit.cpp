// Renderer fitting: a name or label shortened to the width of the box it is drawn in, with a
// trailing "…", measured by the text engine in the style it is drawn with. Counting
// characters cannot do this: "WWWWWWWWWW" is three times as wide as "iiiiiiiiii".
//
// The cut is found by a binary search over whole characters (a surrogate pair is one
// character), each step measuring the candidate as it would be drawn. The search runs once
// per (text, size, weight, width); the answer is kept, so the rows of a page that fit their
// names every frame pay one lookup each.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/utf.h"
#include "ui/renderer.h"

namespace {

const wchar_t* const kEllipsis = L"\u2026";

// A page draws a few hundred names; a window being resized makes new widths every frame.
// Starting afresh when full keeps the memory small without tracking use.
constexpr size_t kFitCacheLimit = 4096;

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\u00A0' || c == L'\u3000'; }

// The first `end` elements with the blanks before the cut dropped, then "…".
std::wstring cutWithEllipsis(const std::wstring& text, size_t end) {
    while (end > 0 && isBlank(text[end - 1])) --end;
    return text.substr(0, end) + kEllipsis;
}

} // namespace

size_t Renderer::FitKeyHash::operator()(const FitKey& k) const {
    size_t h = std::hash<std::wstring>()(k.text);
    h ^= std::hash<float>()(k.size) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<int>()(k.weight) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<float>()(k.width) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

float Renderer::probeWidth(const std::wstring& text, int formatIndex) {
    // Shaped and dropped: the candidates of a search are not drawn, so they stay out of the
    // layout cache; the one chosen is shaped again (and kept) when it is drawn.
    auto layout = textEngine->createLayout(toUtf8(text), *textFormats[formatIndex].format, -1.0f);
    return layout ? layout->width() : 0.0f;
}

std::wstring Renderer::fitText(const std::wstring& text, const TextStyle& s, float maxWidth) {
    if (text.empty()) return text;
    if (!(maxWidth > 0)) return std::wstring();  // also a width that is not a number
    // Without an engine nothing can be measured (nor drawn): the text is left as it is.
    if (!textEngine) return text;
    if (fitEngine != textEngine.get()) {
        fitCache.clear();
        fitEngine = textEngine.get();
    }
    FitKey key{text, s.size, s.weight, maxWidth};
    if (auto it = fitCache.find(key); it != fitCache.end()) return it->second;

    // One line whatever the style: alignment does not change a line's width, and a wrapping
    // style is measured as the single line the caller asks to fit.
    const TextStyle lineStyle = s.wrap ? TextStyle(s.size, s.weight) : s;
    const int fi = textFormatIndex(lineStyle);
    if (fi < 0) return text;

    std::wstring out = text;
    const float full = measureText(text, lineStyle, 10000.0f).x;
    if (full > maxWidth) {
        // ends[k] = the element count of the first k + 1 whole characters.
        std::vector<size_t> ends;
        for (size_t i = 0; i < text.size();) {
            i = nextCharStart(text, i);
            ends.push_back(i);
        }
        const long n = static_cast<long>(ends.size());
        // Keep k characters (k = 0: "…" alone); lo fits, hi does not (k = n is the whole
        // text, which does not fit without the "…" either). The first probe guesses from the
        // average character width, which is near the answer for ordinary names.
        long lo = -1;
        long hi = n;
        long guess = static_cast<long>(std::floor(static_cast<double>(n) * maxWidth / full));
        guess = std::clamp(guess, 0L, n - 1);
        out.clear();
        while (hi - lo > 1) {
            const long k = guess >= 0 ? guess : lo + (hi - lo) / 2;
            guess = -1;
            std::wstring candidate = k == 0 ? std::wstring(kEllipsis) : cutWithEllipsis(text, ends[k - 1]);
            if (probeWidth(candidate, fi) <= maxWidth) {
                lo = k;
                out = std::move(candidate);
            } else {
                hi = k;
            }
        }
    }
    if (fitCache.size() >= kFitCacheLimit) fitCache.clear();
    fitCache.emplace(std::move(key), out);
    return out;
}

std::wstring Renderer::fitTextBefore(const std::wstring& head, const std::wstring& tail, const TextStyle& s,
                                     float maxWidth) {
    std::wstring whole = head + tail;
    const TextStyle lineStyle = s.wrap ? TextStyle(s.size, s.weight) : s;
    if (!(maxWidth > 0) || measureText(whole, lineStyle, 10000.0f).x <= maxWidth) return fitText(whole, s, maxWidth);
    const float tailW = measureText(tail, lineStyle, 10000.0f).x;
    std::wstring shortHead = head.empty() ? head : fitText(head, s, maxWidth - tailW);
    if (shortHead.empty()) return fitText(tail, s, maxWidth);
    // Widths do not quite add up across the join (kerning, rounding): give the head a
    // pixel less until the line fits.
    for (float less = 1; measureText(shortHead + tail, lineStyle, 10000.0f).x > maxWidth && !shortHead.empty(); ++less)
        shortHead = fitText(head, s, maxWidth - tailW - less);
    return shortHead.empty() ? fitText(tail, s, maxWidth) : shortHead + tail;
}
