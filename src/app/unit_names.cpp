#include "app/unit_names.h"

#include <algorithm>

#include "foundation/utf.h"

namespace {

constexpr size_t kMaxCandidates = 8;

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Letters of any script count as letters; ASCII punctuation and blanks of any kind split.
bool isWordChar(wchar_t c) {
    if (isDigit(c)) return true;
    if (c < 0x80) return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    return c != 0xA0 && !(c >= 0x2000 && c <= 0x200B) && c != 0x3000 && c != 0x202F && c != 0x205F;
}

std::vector<std::wstring> words(const std::wstring& text) {
    std::vector<std::wstring> out;
    std::wstring word;
    auto flush = [&] {
        if (word.empty()) return;
        if (isDigit(word[0])) {
            const size_t nonZero = word.find_first_not_of(L'0');
            word = nonZero == std::wstring::npos ? std::wstring(L"0") : word.substr(nonZero);
        }
        out.push_back(std::move(word));
        word.clear();
    };
    for (wchar_t c : toLowerW(text)) {
        if (!isWordChar(c)) {
            flush();
            continue;
        }
        if (!word.empty() && isDigit(word.back()) != isDigit(c)) flush();
        word.push_back(c);
    }
    flush();
    return out;
}

bool isNumber(const std::wstring& w) { return !w.empty() && isDigit(w[0]); }

// Every word of `part` appears in `whole`, in the same order.
bool inOrderWithin(const std::vector<std::wstring>& part, const std::vector<std::wstring>& whole) {
    size_t at = 0;
    for (const std::wstring& w : whole)
        if (at < part.size() && part[at] == w) ++at;
    return at == part.size();
}

} // namespace

std::wstring unitNameKey(const std::wstring& name) {
    std::wstring key;
    for (const std::wstring& w : words(name)) {
        if (!key.empty()) key += L' ';
        key += w;
    }
    return key;
}

UnitNameMatch matchUnitName(const std::wstring& typed, const std::vector<std::wstring>& names) {
    UnitNameMatch m;
    std::vector<std::vector<std::wstring>> unitWords;
    unitWords.reserve(names.size());
    for (const std::wstring& n : names) unitWords.push_back(words(n));

    std::vector<std::wstring> t = words(typed);
    if (t.empty()) return m;

    auto exact = [&](const std::vector<std::wstring>& key) {
        std::vector<int> hits;
        for (size_t i = 0; i < unitWords.size(); ++i)
            if (!unitWords[i].empty() && unitWords[i] == key) hits.push_back(int(i));
        return hits;
    };
    auto settle = [&](std::vector<int> found) {
        if (found.size() == 1) m.index = found[0];
        else m.candidates = std::move(found);
    };

    // 1. The whole text.
    std::vector<int> hits = exact(t);
    if (!hits.empty()) {
        settle(hits);
        return m;
    }
    // 2. Without the word cashiers put in front of any unit.
    std::vector<std::wstring> rest = t;
    if (rest.size() >= 2 && (rest[0] == L"tv" || rest[0] == L"unit")) rest.erase(rest.begin());
    if (rest.size() != t.size()) {
        hits = exact(rest);
        if (!hits.empty()) {
            settle(hits);
            return m;
        }
    }
    // 3. A bare number: the unit whose name ends in it.
    if (rest.size() == 1 && isNumber(rest[0])) {
        for (size_t i = 0; i < unitWords.size(); ++i)
            if (!unitWords[i].empty() && unitWords[i].back() == rest[0]) hits.push_back(int(i));
        settle(hits);
        if (m.candidates.size() > kMaxCandidates) m.candidates.resize(kMaxCandidates);
        return m;
    }
    // None: the units the text may have meant. A name inside the text ("tv 1 2 orang" holds
    // "tv 1") or the text inside a name ("racing 2" in "racing rig 2"), numbers whole.
    for (size_t i = 0; i < unitWords.size() && m.candidates.size() < kMaxCandidates; ++i) {
        const std::vector<std::wstring>& u = unitWords[i];
        if (u.empty()) continue;
        if (inOrderWithin(u, t) || inOrderWithin(u, rest) || inOrderWithin(rest, u)) m.candidates.push_back(int(i));
    }
    return m;
}

std::wstring joinUnitCandidates(const std::vector<std::wstring>& names) {
    std::wstring text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? L" atau " : L", ";
        text += names[i];
    }
    return text;
}
