// JsonValue: the compact field types, construction, lenient readers, the tolerant parser and
// the compact writer. The text conversions are in utf.cpp.
//
// Index
//   [SECTION] JsonText
//   [SECTION] JsonItems
//   [SECTION] Key hashing and JsonMembers
//   [SECTION] Construction and changing values
//   [SECTION] Readers
//   [SECTION] Parser
//   [SECTION] Writer
//
// Numbers are read with std::from_chars and written with std::to_chars, never through the
// C library's locale-dependent functions: the shop's machines run with an Indonesian locale,
// whose decimal separator is a comma.

#include "foundation/json_value.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <vector>

//-----------------------------------------------------------------------------
// [SECTION] JsonText
//-----------------------------------------------------------------------------
// Inline form: byte 0 = length * 2 + 1 (the low bit marks it inline), bytes 1.. the text and
// a terminator. Heap form: the pointer itself (its low bit is 0: blocks are aligned) to a
// block holding a 32-bit length, the text and a terminator.

void JsonText::release() noexcept {
    if (!isInline()) ::operator delete(const_cast<char*>(heap()));
}

void JsonText::assign(std::string_view s) {
    const size_t n = s.size();
    if (n <= kInlineMax) {
        raw_[0] = static_cast<unsigned char>((n << 1) | 1u);
        if (n) std::memcpy(raw_ + 1, s.data(), n);
        raw_[1 + n] = 0;
        return;
    }
    if (n > std::numeric_limits<uint32_t>::max()) throw std::length_error("JsonText too long");
    const uint32_t n32 = static_cast<uint32_t>(n);
    char* block = static_cast<char*>(::operator new(sizeof n32 + n + 1));
    std::memcpy(block, &n32, sizeof n32);
    std::memcpy(block + sizeof n32, s.data(), n);
    block[sizeof n32 + n] = '\0';
    std::memcpy(raw_, &block, sizeof block);
}

JsonText& JsonText::replace(std::string_view s) {
    // `s` may point into this text itself, so the new text is made before the old goes.
    JsonText fresh(s);
    *this = std::move(fresh);
    return *this;
}

std::ostream& operator<<(std::ostream& os, const JsonText& t) { return os << t.view(); }
std::ostream& operator<<(std::ostream& os, const JsonKey& k) { return os << k.view(); }

//-----------------------------------------------------------------------------
// [SECTION] JsonItems
//-----------------------------------------------------------------------------

namespace {

constexpr size_t kMaxCount = std::numeric_limits<uint32_t>::max();

size_t grownCapacity(size_t cap, size_t need) {
    if (need > kMaxCount) throw std::length_error("JSON container too large");
    size_t next = cap ? cap * 2 : 4;
    if (next < need) next = need;
    return next > kMaxCount ? kMaxCount : next;
}

} // namespace

JsonItems::JsonItems(const JsonItems& o) {
    const size_t n = o.size();
    if (!n) return;
    reallocate(n);
    try {
        for (size_t i = 0; i < n; ++i) {
            ::new (static_cast<void*>(data() + i)) JsonValue(o[i]);
            ++header()->size;
        }
    } catch (...) {
        this->~JsonItems();
        block_ = nullptr;
        throw;
    }
}

JsonItems& JsonItems::operator=(const JsonItems& o) {
    if (this != &o) {
        JsonItems copy(o);
        *this = std::move(copy);
    }
    return *this;
}

JsonItems& JsonItems::operator=(JsonItems&& o) noexcept {
    if (this != &o) {
        this->~JsonItems();
        block_ = o.block_;
        o.block_ = nullptr;
    }
    return *this;
}

JsonItems::~JsonItems() {
    if (!block_) return;
    clear();
    ::operator delete(block_);
}

void JsonItems::reallocate(size_t cap) {
    const size_t n = size();
    void* fresh = ::operator new(sizeof(Header) + cap * sizeof(JsonValue));
    auto* h = static_cast<Header*>(fresh);
    h->size = static_cast<uint32_t>(n);
    h->cap = static_cast<uint32_t>(cap);
    auto* to = reinterpret_cast<JsonValue*>(static_cast<char*>(fresh) + sizeof(Header));
    JsonValue* from = data();
    for (size_t i = 0; i < n; ++i) {
        ::new (static_cast<void*>(to + i)) JsonValue(std::move(from[i]));
        from[i].~JsonValue();
    }
    ::operator delete(block_);
    block_ = fresh;
}

void JsonItems::growFor(size_t extra) {
    const size_t need = size() + extra;
    if (need > capacity()) reallocate(grownCapacity(capacity(), need));
}

void JsonItems::reserve(size_t n) {
    if (n > kMaxCount) throw std::length_error("JSON container too large");
    if (n > capacity()) reallocate(n);
}

void JsonItems::push_back(const JsonValue& v) { emplace_back(v); }
void JsonItems::push_back(JsonValue&& v) { emplace_back(std::move(v)); }

void JsonItems::pop_back() noexcept {
    if (!size()) return;
    data()[size() - 1].~JsonValue();
    --header()->size;
}

void JsonItems::clear() noexcept {
    if (!block_) return;
    JsonValue* d = data();
    for (size_t i = size(); i > 0; --i) d[i - 1].~JsonValue();
    header()->size = 0;
}

void JsonItems::resize(size_t n) {
    while (size() > n) pop_back();
    if (n > size()) {
        reserve(n);
        while (size() < n) {
            ::new (static_cast<void*>(data() + size())) JsonValue();
            ++header()->size;
        }
    }
}

JsonItems::iterator JsonItems::insert(const_iterator pos, JsonValue v) {
    const size_t at = static_cast<size_t>(pos - begin());
    growFor(1);
    JsonValue* d = data();
    const size_t n = size();
    if (at >= n) {
        ::new (static_cast<void*>(d + n)) JsonValue(std::move(v));
    } else {
        ::new (static_cast<void*>(d + n)) JsonValue(std::move(d[n - 1]));
        for (size_t i = n - 1; i > at; --i) d[i] = std::move(d[i - 1]);
        d[at] = std::move(v);
    }
    ++header()->size;
    return d + (at < n ? at : n);
}

JsonItems::iterator JsonItems::erase(const_iterator first, const_iterator last) {
    JsonValue* d = data();
    const size_t from = static_cast<size_t>(first - d);
    const size_t to = static_cast<size_t>(last - d);
    if (from >= to) return d + from;
    const size_t n = size();
    for (size_t i = to; i < n; ++i) d[from + (i - to)] = std::move(d[i]);
    for (size_t i = n - (to - from); i < n; ++i) d[i].~JsonValue();
    header()->size = static_cast<uint32_t>(n - (to - from));
    return d + from;
}

//-----------------------------------------------------------------------------
// [SECTION] Key hashing and JsonMembers
//-----------------------------------------------------------------------------
// Keys are hashed with SipHash-1-3 under a key drawn once per process, so the slots a key
// lands in cannot be predicted by whoever writes the reply.

namespace {

constexpr size_t kScanMax = 16;  // objects up to this size are searched without an index

struct SipKey {
    uint64_t k0, k1;
};

const SipKey& sipKey() {
    static const SipKey key = [] {
        SipKey k{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
        try {
            std::random_device rd;
            k.k0 = (uint64_t(rd()) << 32) ^ rd();
            k.k1 = (uint64_t(rd()) << 32) ^ rd();
        } catch (...) {
            // No random source: still a sound hash, only a predictable one.
        }
        return k;
    }();
    return key;
}

inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void sipRound(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
}

uint64_t hashKey(std::string_view s) {
    const SipKey& k = sipKey();
    uint64_t v0 = 0x736f6d6570736575ull ^ k.k0;
    uint64_t v1 = 0x646f72616e646f6dull ^ k.k1;
    uint64_t v2 = 0x6c7967656e657261ull ^ k.k0;
    uint64_t v3 = 0x7465646279746573ull ^ k.k1;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    const size_t whole = n & ~size_t(7);
    for (size_t i = 0; i < whole; i += 8) {
        uint64_t m;
        std::memcpy(&m, p + i, 8);  // little-endian, as the format asks
        v3 ^= m;
        sipRound(v0, v1, v2, v3);
        v0 ^= m;
    }
    uint64_t b = uint64_t(n) << 56;
    for (size_t i = whole; i < n; ++i) b |= uint64_t(p[i]) << (8 * (i - whole));
    v3 ^= b;
    sipRound(v0, v1, v2, v3);
    v0 ^= b;
    v2 ^= 0xff;
    sipRound(v0, v1, v2, v3);
    sipRound(v0, v1, v2, v3);
    sipRound(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

uint32_t indexCapacityFor(size_t cap) {
    if (cap <= kScanMax) return 0;
    // At most half full, so a probe ends soon.
    return static_cast<uint32_t>(std::bit_ceil(cap * 2));
}

} // namespace

uint64_t* JsonMembers::index() const noexcept {
    return reinterpret_cast<uint64_t*>(static_cast<char*>(block_) + sizeof(Header) +
                                       size_t(header()->cap) * sizeof(JsonMember));
}

JsonMembers::JsonMembers(const JsonMembers& o) {
    const size_t n = o.size();
    if (!n) return;
    reallocate(n);
    try {
        for (size_t i = 0; i < n; ++i) {
            ::new (static_cast<void*>(data() + i)) JsonMember(o[i]);
            ++header()->size;
        }
    } catch (...) {
        this->~JsonMembers();
        block_ = nullptr;
        throw;
    }
    if (header()->indexCap == 0) return;
    if (header()->indexCap == o.header()->indexCap)
        std::memcpy(index(), o.index(), sizeof(uint64_t) * header()->indexCap);  // same positions
    else
        rebuildIndex();
}

JsonMembers& JsonMembers::operator=(const JsonMembers& o) {
    if (this != &o) {
        JsonMembers copy(o);
        *this = std::move(copy);
    }
    return *this;
}

JsonMembers& JsonMembers::operator=(JsonMembers&& o) noexcept {
    if (this != &o) {
        this->~JsonMembers();
        block_ = o.block_;
        o.block_ = nullptr;
    }
    return *this;
}

JsonMembers::~JsonMembers() {
    if (!block_) return;
    JsonMember* d = data();
    for (size_t i = size(); i > 0; --i) d[i - 1].~JsonMember();
    ::operator delete(block_);
}

void JsonMembers::reallocate(size_t cap, bool index) {
    const size_t n = size();
    const uint32_t indexCap = indexCapacityFor(cap);
    void* fresh = ::operator new(sizeof(Header) + cap * sizeof(JsonMember) + size_t(indexCap) * sizeof(uint64_t));
    auto* h = static_cast<Header*>(fresh);
    h->size = static_cast<uint32_t>(n);
    h->cap = static_cast<uint32_t>(cap);
    h->indexCap = indexCap;
    h->unused = 0;
    auto* to = reinterpret_cast<JsonMember*>(static_cast<char*>(fresh) + sizeof(Header));
    JsonMember* from = data();
    for (size_t i = 0; i < n; ++i) {
        ::new (static_cast<void*>(to + i)) JsonMember{JsonKey(std::move(from[i].first.text_)), std::move(from[i].second)};
        from[i].~JsonMember();
    }
    ::operator delete(block_);
    block_ = fresh;
    if (index) rebuildIndex();
}

void JsonMembers::reserve(size_t n) {
    if (n > kMaxCount) throw std::length_error("JSON container too large");
    if (n > capacity()) reallocate(n);
}

void JsonMembers::clear() noexcept {
    if (!block_) return;
    JsonMember* d = data();
    for (size_t i = size(); i > 0; --i) d[i - 1].~JsonMember();
    header()->size = 0;
    if (header()->indexCap) std::memset(index(), 0, sizeof(uint64_t) * header()->indexCap);
}

size_t JsonMembers::indexOf(std::string_view key) const noexcept {
    if (!block_) return npos;
    const JsonMember* d = data();
    const size_t n = size();
    if (header()->indexCap == 0) {
        for (size_t i = 0; i < n; ++i)
            if (d[i].first.view() == key) return i;
        return npos;
    }
    return find(key, hashKey(key));
}

// A slot holds the member's position + 1 in its low half (0: empty) and the high half of the
// key's hash in its high half, so a probe passes over other keys without reading them.
size_t JsonMembers::find(std::string_view key, uint64_t hash) const noexcept {
    const JsonMember* d = data();
    const uint64_t* slots = index();
    const uint32_t mask = header()->indexCap - 1;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (uint32_t i = static_cast<uint32_t>(hash) & mask;; i = (i + 1) & mask) {
        const uint64_t s = slots[i];
        if (s == 0) return npos;
        const uint32_t pos = static_cast<uint32_t>(s) - 1;
        if (static_cast<uint32_t>(s >> 32) == tag && d[pos].first.view() == key) return pos;
    }
}

void JsonMembers::indexAdd(uint32_t pos, uint64_t hash) noexcept {
    const JsonMember* d = data();
    uint64_t* slots = index();
    const uint32_t mask = header()->indexCap - 1;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    const std::string_view key = d[pos].first.view();
    for (uint32_t i = static_cast<uint32_t>(hash) & mask;; i = (i + 1) & mask) {
        const uint64_t s = slots[i];
        if (s == 0) {
            slots[i] = (uint64_t(tag) << 32) | (uint64_t(pos) + 1);
            return;
        }
        // The first member of a key stays the one found.
        if (static_cast<uint32_t>(s >> 32) == tag && d[static_cast<uint32_t>(s) - 1].first.view() == key) return;
    }
}

void JsonMembers::rebuildIndex() noexcept {
    if (!block_ || header()->indexCap == 0) return;
    std::memset(index(), 0, sizeof(uint64_t) * header()->indexCap);
    const JsonMember* d = data();
    for (uint32_t i = 0; i < header()->size; ++i) indexAdd(i, hashKey(d[i].first.view()));
}

JsonMember& JsonMembers::appendKey(JsonText&& key, const uint64_t* knownHash) {
    if (size() == capacity()) reallocate(grownCapacity(capacity(), size() + 1));
    const uint32_t pos = header()->size;
    JsonMember* slot = data() + pos;
    ::new (static_cast<void*>(slot)) JsonMember{JsonKey(std::move(key)), JsonValue()};
    ++header()->size;
    if (header()->indexCap) indexAdd(pos, knownHash ? *knownHash : hashKey(slot->first.view()));
    return *slot;
}

JsonMember& JsonMembers::appendUnindexed(JsonText&& key) {
    if (size() == capacity()) reallocate(grownCapacity(capacity(), size() + 1), false);
    JsonMember* slot = data() + size();
    ::new (static_cast<void*>(slot)) JsonMember{JsonKey(std::move(key)), JsonValue()};
    ++header()->size;
    return *slot;
}

// Filling the index key by key touches one random slot per key, which in an object of
// hundreds of thousands of keys means a trip to memory each. Here the members are put in
// the order of their slots first (a stable radix sort of the slot numbers), so the index is
// written front to back. Equal keys share a slot and arrive in member order: the first stays
// where it is and takes the value of the last, as set() would have done.
void JsonMembers::finishUnindexed() {
    if (!block_) return;
    const uint32_t n = header()->size;
    const uint32_t cap = header()->indexCap;
    if (cap == 0) return;  // only a block with an index is filled this way
    JsonMember* d = data();
    std::vector<uint64_t> hashes(n);
    for (uint32_t i = 0; i < n; ++i) hashes[i] = hashKey(d[i].first.view());

    const uint32_t mask = cap - 1;
    const int bits = std::countr_zero(cap);
    std::vector<uint32_t> order(n), scratch(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = i;
    constexpr int kDigit = 11;
    for (int shift = 0; shift < bits; shift += kDigit) {
        std::vector<uint32_t> count((1u << kDigit) + 1, 0);
        auto digit = [&](uint32_t pos) { return ((static_cast<uint32_t>(hashes[pos]) & mask) >> shift) & ((1u << kDigit) - 1); };
        for (uint32_t i = 0; i < n; ++i) ++count[digit(order[i]) + 1];
        for (size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
        for (uint32_t i = 0; i < n; ++i) scratch[count[digit(order[i])]++] = order[i];
        order.swap(scratch);
    }

    uint64_t* slots = index();
    std::memset(slots, 0, sizeof(uint64_t) * cap);
    std::vector<bool> repeated(n, false);
    bool anyRepeated = false;
    for (uint32_t pos : order) {
        const uint32_t tag = static_cast<uint32_t>(hashes[pos] >> 32);
        const std::string_view key = d[pos].first.view();
        for (uint32_t i = static_cast<uint32_t>(hashes[pos]) & mask;; i = (i + 1) & mask) {
            const uint64_t s = slots[i];
            if (s == 0) {
                slots[i] = (uint64_t(tag) << 32) | (uint64_t(pos) + 1);
                break;
            }
            const uint32_t first = static_cast<uint32_t>(s) - 1;
            if (static_cast<uint32_t>(s >> 32) == tag && d[first].first.view() == key) {
                d[first].second = std::move(d[pos].second);
                repeated[pos] = true;
                anyRepeated = true;
                break;
            }
        }
    }
    if (!anyRepeated) return;
    // Close the gaps the repeated keys leave, then index the new positions.
    uint32_t w = 0;
    for (uint32_t r = 0; r < n; ++r) {
        if (repeated[r]) {
            d[r].~JsonMember();
        } else {
            if (w != r) {
                ::new (static_cast<void*>(d + w)) JsonMember{JsonKey(std::move(d[r].first.text_)), std::move(d[r].second)};
                d[r].~JsonMember();
            }
            ++w;
        }
    }
    header()->size = w;
    finishUnindexed();  // no repeats are left, so this only writes the index
}

JsonMember& JsonMembers::emplace_back(std::string_view key, JsonValue value) {
    JsonMember& m = appendKey(JsonText(key), nullptr);
    m.second = std::move(value);
    return m;
}

void JsonMembers::push_back(std::pair<std::string, JsonValue> member) {
    emplace_back(std::string_view(member.first), std::move(member.second));
}

//-----------------------------------------------------------------------------
// [SECTION] Construction and changing values
//-----------------------------------------------------------------------------

JsonValue::JsonValue(bool b) : kind(JsonBool), boolean(b) {}
JsonValue::JsonValue(double d) : kind(JsonNumber), number(d) {}
JsonValue::JsonValue(int i) : kind(JsonNumber), number(static_cast<double>(i)) {}
JsonValue::JsonValue(long i) : kind(JsonNumber), number(static_cast<double>(i)) {}
JsonValue::JsonValue(long long i) : kind(JsonNumber), number(static_cast<double>(i)) {}
JsonValue::JsonValue(unsigned i) : kind(JsonNumber), number(static_cast<double>(i)) {}
JsonValue::JsonValue(unsigned long i) : kind(JsonNumber), number(static_cast<double>(i)) {}
JsonValue::JsonValue(unsigned long long i) : kind(JsonNumber), number(static_cast<double>(i)) {}
JsonValue::JsonValue(const char* s) : kind(JsonString), text(s) {}
JsonValue::JsonValue(const std::string& s) : kind(JsonString), text(s) {}
JsonValue::JsonValue(std::string_view s) : kind(JsonString), text(s) {}
JsonValue::JsonValue(const JsonText& s) : kind(JsonString), text(s) {}
JsonValue::JsonValue(const JsonKey& s) : kind(JsonString), text(s.view()) {}
JsonValue::JsonValue(const std::wstring& s) : kind(JsonString), text(toUtf8(s)) {}
JsonValue::JsonValue(const wchar_t* s) : kind(JsonString) {
    if (s) text = toUtf8(std::wstring(s));
}

JsonValue JsonValue::makeObject() {
    JsonValue v;
    v.kind = JsonObject;
    return v;
}

JsonValue JsonValue::makeArray() {
    JsonValue v;
    v.kind = JsonArray;
    return v;
}

void JsonValue::set(std::string_view key, JsonValue value) {
    const size_t at = members.indexOf(key);
    if (at != JsonMembers::npos) {
        members[at].second = std::move(value);
        return;
    }
    members.emplace_back(key, std::move(value));
}

void JsonValue::push(JsonValue value) {
    if (kind != JsonArray) {
        kind = JsonArray;
        items.clear();
    }
    items.push_back(std::move(value));
}

//-----------------------------------------------------------------------------
// [SECTION] Readers
//-----------------------------------------------------------------------------

namespace {

// NaN has no integer to give, so it reads as the caller's default; everything else is
// truncated toward zero and held inside the 64-bit range.
int64_t clampToInt64(double v, int64_t def) {
    if (std::isnan(v)) return def;
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (v >= kTwo63) return std::numeric_limits<int64_t>::max();
    if (v <= -kTwo63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool JsonValue::asBool(bool def) const {
    switch (kind) {
    case JsonBool:
        return boolean;
    case JsonNumber:
        return number != 0.0; // NaN compares unequal, so it reads as true
    case JsonString: {
        std::string lower(text.view());
        for (char& c : lower) c = lowerAscii(c);
        return lower == "1" || lower == "true" || lower == "ya" || lower == "yes" || lower == "on";
    }
    default:
        return def;
    }
}

int64_t JsonValue::asInt64(int64_t def) const {
    switch (kind) {
    case JsonBool:
        return boolean ? 1 : 0;
    case JsonNumber:
        return clampToInt64(number, def);
    case JsonString: {
        const std::string_view t = text.view();
        size_t i = 0;
        const size_t n = t.size();
        while (i < n && isCSpace(t[i])) ++i;
        bool negative = false;
        if (i < n && (t[i] == '+' || t[i] == '-')) {
            negative = t[i] == '-';
            ++i;
        }
        // Accumulate toward the sign so INT64_MIN is reachable without overflow.
        constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
        constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
        int64_t value = 0;
        bool anyDigit = false;
        bool saturated = false;
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
            anyDigit = true;
            if (saturated) continue;
            const int d = t[i] - '0';
            if (negative) {
                if (value < (kMin + d) / 10) {
                    value = kMin;
                    saturated = true;
                } else {
                    value = value * 10 - d;
                }
            } else {
                if (value > (kMax - d) / 10) {
                    value = kMax;
                    saturated = true;
                } else {
                    value = value * 10 + d;
                }
            }
        }
        return anyDigit ? value : def;
    }
    default:
        return def;
    }
}

std::wstring JsonValue::asWString() const {
    switch (kind) {
    case JsonBool:
        return boolean ? L"1" : L"0";
    case JsonNumber: {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, clampToInt64(number, 0));
        return std::wstring(buf, r.ptr);
    }
    case JsonString:
        return toWide(text);
    default:
        return std::wstring();
    }
}

const JsonValue& JsonValue::get(std::string_view key) const {
    // Made once (the static's initialisation is thread-safe) and deliberately never destroyed:
    // worker threads may still read through it while the process exits.
    static const JsonValue* const sharedNull = new JsonValue();
    if (kind == JsonObject) {
        const size_t at = members.indexOf(key);
        if (at != JsonMembers::npos) return members[at].second;
    }
    return *sharedNull;
}

bool JsonValue::contains(std::string_view key) const {
    return kind == JsonObject && members.indexOf(key) != JsonMembers::npos;
}

//-----------------------------------------------------------------------------
// [SECTION] Parser
//-----------------------------------------------------------------------------
// Two passes. A quick scan first counts the elements of every array and object (outside
// strings, a container's commas tell it), so the parse proper gives each container one block
// of exactly its size and fills it in place: no value is built twice and no list grows by
// copying, which keeps a reply's peak memory near what the finished value needs. The counts
// are only sizes to reserve; the parse proper decides what the text means, and a text the
// scan misjudges (only a broken one can be) still parses, or fails, exactly as it would
// without them.

namespace {

constexpr int kMaxDepth = 256;

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        char b[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(b, 2);
    } else if (cp < 0x10000) {
        char b[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(b, 3);
    } else {
        char b[4] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                     static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(b, 4);
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Byte classes of the parser's hot loops.
enum : uint8_t { kNumberByte = 1, kDigit = 2, kSpace = 4, kStringStop = 8 };

constexpr auto kByteClass = [] {
    std::array<uint8_t, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] |= kNumberByte | kDigit;
    for (char c : {'.', 'e', 'E', '+', '-'}) t[static_cast<unsigned char>(c)] |= kNumberByte;
    for (char c : {' ', '\t', '\r', '\n'}) t[static_cast<unsigned char>(c)] |= kSpace;
    t[static_cast<unsigned char>('"')] |= kStringStop;
    t[static_cast<unsigned char>('\\')] |= kStringStop;
    return t;
}();

inline bool hasClass(char c, uint8_t cls) { return (kByteClass[static_cast<unsigned char>(c)] & cls) != 0; }

// from_chars reports a value outside the double range without a value; a decimal number that
// does not fit is either beyond the largest double (infinity) or below the smallest (zero).
// Decide which from the position of its first significant digit.
double outOfRangeValue(const char* p, const char* end) {
    long long lead = 0; // decimal exponent of the first significant digit, plus one
    bool seenPoint = false, seenDigit = false;
    for (; p < end && ((*p >= '0' && *p <= '9') || *p == '.'); ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (!seenDigit && *p == '0') {
            if (seenPoint) --lead;
        } else {
            seenDigit = true;
            if (!seenPoint) ++lead;
        }
    }
    long long exp = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool neg = false;
        if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (exp < 100000000) exp = exp * 10 + (*p - '0');
        }
        if (neg) exp = -exp;
    }
    return (seenDigit && lead + exp > 0) ? std::numeric_limits<double>::infinity() : 0.0;
}

} // namespace

struct JsonParser {
    const char* begin;
    const char* p;
    const char* end;
    int depth = 0;
    std::vector<uint32_t> counts;  // elements of each container, in the order they open
    size_t nextCount = 0;
    std::string unescaped;         // scratch for strings with escapes

    explicit JsonParser(std::string_view t) : begin(t.data()), p(t.data()), end(t.data() + t.size()) {}

    // The counting scan. False when the nesting goes deeper than the parse allows, which
    // fails the parse anyway; stopping here keeps the scan's own memory bounded.
    bool countElements() {
        uint32_t slot[kMaxDepth];
        uint32_t commas[kMaxDepth];
        bool filled[kMaxDepth];
        int top = -1;
        const char* q = begin;
        while (q < end) {
            const char c = *q++;
            switch (c) {
            case '"':
                for (;;) {
                    while (q < end && !hasClass(*q, kStringStop)) ++q;
                    if (q >= end) break;
                    if (*q == '\\') {
                        q += 2;
                        continue;
                    }
                    ++q;
                    break;
                }
                if (top >= 0) filled[top] = true;
                break;
            case '[':
            case '{':
                if (top >= 0) filled[top] = true;
                if (top + 1 >= kMaxDepth) return false;
                ++top;
                slot[top] = static_cast<uint32_t>(counts.size());
                commas[top] = 0;
                filled[top] = false;
                counts.push_back(0);
                break;
            case ']':
            case '}':
                if (top >= 0) {
                    counts[slot[top]] = filled[top] ? commas[top] + 1 : 0;
                    --top;
                }
                break;
            case ',':
                if (top >= 0) ++commas[top];
                break;
            case ' ':
            case '\t':
            case '\r':
            case '\n':
                break;
            default:
                if (top >= 0) filled[top] = true;
                break;
            }
        }
        return true;
    }

    uint32_t takeCount() {
        const size_t k = nextCount++;
        return k < counts.size() ? counts[k] : 0;
    }

    void skipWhiteSpace() {
        while (p < end) {
            const char c = *p;
            if (hasClass(c, kSpace)) {
                ++p;
            } else if (c == '\xEF' && p == begin && end - begin >= 3) {
                p += 3; // UTF-8 byte-order mark written by some editors
            } else {
                break;
            }
        }
    }

    bool parseValue(JsonValue& out) {
        skipWhiteSpace();
        if (p >= end) return false;
        switch (*p) {
        case '"':
            out.kind = JsonString;
            return parseString(out.text);
        case '{':
        case '[': {
            if (++depth > kMaxDepth) return false;
            const bool good = (*p == '{') ? parseObject(out) : parseArray(out);
            --depth;
            return good;
        }
        case 't':
            return parseLiteral("true", 4, out, JsonBool, true);
        case 'f':
            return parseLiteral("false", 5, out, JsonBool, false);
        case 'n':
            return parseLiteral("null", 4, out, JsonNull, false);
        default:
            return parseNumber(out);
        }
    }

    bool parseLiteral(const char* word, size_t len, JsonValue& out, JsonKind kind, bool b) {
        if (static_cast<size_t>(end - p) < len || std::memcmp(p, word, len) != 0) return false;
        p += len;
        out.kind = kind;
        out.boolean = b;
        return true;
    }

    // A repeated key keeps the position of its first occurrence and takes the new value, as
    // set() does.
    bool parseObject(JsonValue& out) {
        ++p; // '{'
        out.kind = JsonObject;
        const uint32_t expected = takeCount();
        skipWhiteSpace();
        if (p < end && *p == '}') {
            ++p;
            return true;
        }
        JsonMembers& members = out.members;
        if (expected) members.reallocate(expected);
        const bool wide = members.hasIndex();
        for (;;) {
            skipWhiteSpace();
            if (p >= end || *p != '"') return false;
            JsonText key;
            if (!parseString(key)) return false;
            skipWhiteSpace();
            if (p >= end || *p != ':') return false;
            ++p;
            // The block is never reallocated while a value parses: nested values live in
            // blocks of their own.
            if (wide) {
                if (!parseValue(members.appendUnindexed(std::move(key)).second)) return false;
            } else if (const size_t earlier = members.indexOf(key.view()); earlier != JsonMembers::npos) {
                JsonValue value;
                if (!parseValue(value)) return false;
                members[earlier].second = std::move(value);
            } else if (!parseValue(members.appendKey(std::move(key), nullptr).second)) {
                return false;
            }
            skipWhiteSpace();
            if (p >= end) return false;
            if (*p == ',') {
                ++p;
                continue;
            }
            if (*p == '}') {
                ++p;
                if (wide) members.finishUnindexed();
                return true;
            }
            return false;
        }
    }

    bool parseArray(JsonValue& out) {
        ++p; // '['
        out.kind = JsonArray;
        const uint32_t expected = takeCount();
        skipWhiteSpace();
        if (p < end && *p == ']') {
            ++p;
            return true;
        }
        JsonItems& items = out.items;
        if (expected) items.reallocate(expected);
        for (;;) {
            items.growFor(1);
            JsonValue* slot = items.data() + items.size();
            ::new (static_cast<void*>(slot)) JsonValue();
            ++items.header()->size;
            if (!parseValue(*slot)) return false;
            skipWhiteSpace();
            if (p >= end) return false;
            if (*p == ',') {
                ++p;
                continue;
            }
            if (*p == ']') {
                ++p;
                return true;
            }
            return false;
        }
    }

    bool readHex4(uint32_t& code) {
        if (end - p < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(p[i]);
            if (d < 0) return false;
            code = (code << 4) | static_cast<uint32_t>(d);
        }
        p += 4;
        return true;
    }

    // Control bytes and invalid UTF-8 pass unchanged.
    bool parseString(JsonText& out) {
        if (p >= end || *p != '"') return false;
        ++p;
        const char* run = p;
        while (p < end && !hasClass(*p, kStringStop)) ++p;
        if (p >= end) return false;
        if (*p == '"') {
            // The common case: no escapes, the text is taken straight from the input.
            out = std::string_view(run, static_cast<size_t>(p - run));
            ++p;
            return true;
        }
        unescaped.assign(run, static_cast<size_t>(p - run));
        for (;;) {
            if (p >= end) return false;
            if (*p == '"') {
                ++p;
                out = std::string_view(unescaped);
                return true;
            }
            ++p; // backslash
            if (p >= end) return false;
            const char e = *p++;
            switch (e) {
            case '"': unescaped.push_back('"'); break;
            case '\\': unescaped.push_back('\\'); break;
            case '/': unescaped.push_back('/'); break;
            case 'b': unescaped.push_back('\b'); break;
            case 'f': unescaped.push_back('\f'); break;
            case 'n': unescaped.push_back('\n'); break;
            case 'r': unescaped.push_back('\r'); break;
            case 't': unescaped.push_back('\t'); break;
            case 'u': {
                uint32_t code;
                if (!readHex4(code)) return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (end - p >= 2 && p[0] == '\\' && p[1] == 'u') {
                        p += 2;
                        uint32_t low;
                        if (!readHex4(low)) return false;
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            code = 0xFFFD; // the unpaired second escape is dropped with it
                        }
                    } else {
                        code = 0xFFFD;
                    }
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    code = 0xFFFD;
                }
                appendUtf8(unescaped, code);
                break;
            }
            default:
                return false;
            }
            const char* plain = p;
            while (p < end && !hasClass(*p, kStringStop)) ++p;
            unescaped.append(plain, static_cast<size_t>(p - plain));
        }
    }

    // A number is the longest run of number bytes; only its longest convertible prefix counts,
    // so "1.2.3" reads as 1.2 and the run "1-2" as 1.
    bool parseNumber(JsonValue& out) {
        bool negative = false;
        if (*p == '-' || *p == '+') {
            negative = *p == '-';
            ++p;
        }
        const char* digits = p;
        while (p < end && hasClass(*p, kNumberByte)) ++p;
        if (p == digits) return false;
        // A second sign ("--5", "+-5") cannot start a number.
        if (*digits == '+' || *digits == '-') return false;
        double v = 0.0;
        // Ids, amounts and counts are whole numbers of at most 15 digits, which a double holds
        // exactly: read them directly.
        bool whole = p - digits <= 15;
        if (whole) {
            uint64_t n = 0;
            for (const char* q = digits; q < p; ++q) {
                if (!hasClass(*q, kDigit)) {
                    whole = false;
                    break;
                }
                n = n * 10 + static_cast<uint64_t>(*q - '0');
            }
            v = static_cast<double>(n);
        }
        if (!whole) {
            auto r = std::from_chars(digits, p, v, std::chars_format::general);
            if (r.ec == std::errc::result_out_of_range) {
                v = outOfRangeValue(digits, r.ptr);
            } else if (r.ec != std::errc()) {
                return false;
            }
        }
        out.kind = JsonNumber;
        out.number = negative ? -v : v;
        return true;
    }
};

JsonValue JsonValue::parse(std::string_view text, bool* ok) {
    JsonParser parser(text);
    JsonValue result;
    bool good = parser.countElements() && parser.parseValue(result);
    if (good) {
        parser.skipWhiteSpace();
        good = parser.p == parser.end;
    }
    if (ok) *ok = good;
    if (!good) return JsonValue();
    return result;
}

//-----------------------------------------------------------------------------
// [SECTION] Writer
//-----------------------------------------------------------------------------

namespace {

void writeNumber(double v, std::string& out) {
    char buf[40];
    std::to_chars_result r;
    if (!std::isfinite(v)) {
        out.append("null", 4);
        return;
    }
    // Ids, amounts and counts come out as plain integers; the rest to ten significant digits
    // (the same text printf's "%.10g" gives in the C locale).
    if (std::fabs(v) < 1e15 && v == static_cast<double>(static_cast<long long>(v))) {
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    } else {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
    }
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

} // namespace

void writeJsonString(std::string_view s, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    const char* p = s.data();
    const char* end = p + s.size();
    const char* run = p;
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(run, static_cast<size_t>(p - run));
        run = p + 1;
        switch (c) {
        case '\t': out.append("\\t", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        default: {
            const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            out.append(esc, 6);
        }
        }
    }
    out.append(run, static_cast<size_t>(p - run));
    out.push_back('"');
}

void JsonValue::writeTo(std::string& out) const {
    switch (kind) {
    case JsonNull:
        out.append("null", 4);
        break;
    case JsonBool:
        if (boolean) out.append("true", 4);
        else out.append("false", 5);
        break;
    case JsonNumber:
        writeNumber(number, out);
        break;
    case JsonString:
        writeJsonString(text.view(), out);
        break;
    case JsonArray: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : items) {
            if (!first) out.push_back(',');
            first = false;
            item.writeTo(out);
        }
        out.push_back(']');
        break;
    }
    case JsonObject: {
        out.push_back('{');
        bool first = true;
        for (const auto& m : members) {
            if (!first) out.push_back(',');
            first = false;
            writeJsonString(m.first.view(), out);
            out.push_back(':');
            m.second.writeTo(out);
        }
        out.push_back('}');
        break;
    }
    default:
        // An out-of-range kind has no text of its own; write what a reader would see.
        out.append("null", 4);
        break;
    }
}

std::string JsonValue::dump() const {
    std::string out;
    out.reserve(256);
    writeTo(out);
    return out;
}
