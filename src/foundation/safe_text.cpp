#include "foundation/safe_text.h"

#include <cstdint>

#include "foundation/utf.h"

namespace {

constexpr uint32_t kEllipsis = 0x2026;
constexpr uint32_t kReplacement = 0xFFFD;

enum class CharClass { Keep, Break, Drop };

enum class Mode { Line, Log, Paragraphs };

CharClass classify(uint32_t c, Mode mode) {
    if (c == '\t' && mode == Mode::Log) return CharClass::Keep;
    if (mode == Mode::Paragraphs) {
        if (c == '\n') return CharClass::Keep;
        if (c == '\r') return CharClass::Drop;  // CR LF is one break
    }
    if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029)
        return CharClass::Break;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return CharClass::Drop;
    // Embedding, override and isolate marks turn the rest of a line around where they are
    // drawn; a byte-order mark in mid-text is invisible noise.
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF) return CharClass::Drop;
    return CharClass::Keep;
}

// Collects up to maxChars + 1 kept characters from a stream of code points, so a cut can
// be told from a text of exactly maxChars.
class LineBuilder {
public:
    LineBuilder(size_t maxChars, Mode mode = Mode::Line) : max_(maxChars), mode_(mode) {}

    // False once enough has been seen.
    bool add(uint32_t c) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (mode_ == Mode::Paragraphs && (c == 0x2028 || c == 0x2029 || c == 0x85)) c = '\n';
        switch (classify(c, mode_)) {
        case CharClass::Drop:
            return true;
        case CharClass::Break:
            // Collapsed, and never at the start or the end of the line.
            pendingSpace_ = !chars_.empty();
            return true;
        case CharClass::Keep:
            break;
        }
        if (pendingSpace_) {
            pendingSpace_ = false;
            if (!push(' ')) return false;
        }
        return push(c);
    }

    std::u32string finish() {
        if (chars_.size() > max_) {
            chars_.resize(max_ > 0 ? max_ - 1 : 0);
            while (!chars_.empty() && chars_.back() == ' ') chars_.pop_back();
            if (max_ > 0) chars_.push_back(kEllipsis);
        }
        return std::move(chars_);
    }

private:
    bool push(uint32_t c) {
        chars_.push_back(static_cast<char32_t>(c));
        return chars_.size() <= max_;
    }

    size_t max_;
    Mode mode_;
    bool pendingSpace_ = false;
    std::u32string chars_;
};

std::wstring toWideLine(const std::u32string& chars) {
    std::wstring out;
    out.reserve(chars.size());
    for (char32_t c : chars) {
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0x10000) {
                const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
                out.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
                out.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

void feedUtf8(LineBuilder& line, std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size() && line.add(decodeUtf8(utf8, i))) {
    }
}

} // namespace

namespace {

std::wstring fromWide(const std::wstring& text, size_t maxChars, Mode mode) {
    LineBuilder line(maxChars, mode);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            // UTF-16: a pair names one character.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
                const uint32_t low = static_cast<uint32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        if (!line.add(c)) break;
    }
    return toWideLine(line.finish());
}

} // namespace

std::wstring safeShownText(const std::wstring& text, size_t maxChars) {
    return fromWide(text, maxChars, Mode::Line);
}

std::wstring safeShownParagraphs(const std::wstring& text, size_t maxChars) {
    return fromWide(text, maxChars, Mode::Paragraphs);
}

std::wstring safeShownText(std::string_view utf8, size_t maxChars) {
    LineBuilder line(maxChars);
    feedUtf8(line, utf8);
    return toWideLine(line.finish());
}

std::string safeLogText(std::string_view utf8, size_t maxChars) {
    // A tab breaks no line, and log lines use it to line up their columns.
    LineBuilder line(maxChars, Mode::Log);
    feedUtf8(line, utf8);
    return toUtf8(toWideLine(line.finish()));
}
