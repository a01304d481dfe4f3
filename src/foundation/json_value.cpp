// JsonValue: construction, lenient readers, the tolerant parser and the compact writer.
//
// Index
//   [SECTION] Construction and changing values
//   [SECTION] Readers
//   [SECTION] Parser
//   [SECTION] Writer
//
// Numbers are read with std::from_chars and written with std::to_chars, never through the
// C library's locale-dependent functions: the shop's machines run with an Indonesian locale,
// whose decimal separator is a comma.

#include "foundation/json_value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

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
JsonValue::JsonValue(const char* s) : kind(JsonString) {
    if (s) text = s;
}
JsonValue::JsonValue(const std::string& s) : kind(JsonString), text(s) {}
JsonValue::JsonValue(std::string&& s) : kind(JsonString), text(std::move(s)) {}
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

void JsonValue::set(const std::string& key, JsonValue value) {
    for (auto& m : members) {
        if (m.first == key) {
            m.second = std::move(value);
            return;
        }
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
        std::string lower(text);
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
        size_t i = 0;
        const size_t n = text.size();
        while (i < n && isCSpace(text[i])) ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        // Accumulate toward the sign so INT64_MIN is reachable without overflow.
        constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
        constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
        int64_t value = 0;
        bool anyDigit = false;
        bool saturated = false;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            anyDigit = true;
            if (saturated) continue;
            const int d = text[i] - '0';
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

const JsonValue& JsonValue::get(const std::string& key) const {
    // Made once (the static's initialisation is thread-safe) and deliberately never destroyed:
    // worker threads may still read through it while the process exits.
    static const JsonValue* const sharedNull = new JsonValue();
    if (kind == JsonObject) {
        for (const auto& m : members) {
            if (m.first == key) return m.second;
        }
    }
    return *sharedNull;
}

bool JsonValue::contains(const std::string& key) const {
    if (kind != JsonObject) return false;
    for (const auto& m : members) {
        if (m.first == key) return true;
    }
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Parser
//-----------------------------------------------------------------------------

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

bool isNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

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

struct JsonParser {
    const std::string& text; // read in place, never copied
    const char* begin;
    const char* p;
    const char* end;
    int depth = 0;

    explicit JsonParser(const std::string& t)
        : text(t), begin(t.data()), p(t.data()), end(t.data() + t.size()) {}

    void skipWhiteSpace() {
        while (p < end) {
            const char c = *p;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++p;
            } else if (c == '\xEF' && p == begin && text.size() >= 3) {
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

    // Members and items are first collected in a scratch list per nesting level, kept across
    // the containers of that level, and moved into a vector of the exact size at the end: list
    // replies hold thousands of similar objects, and growing each one's vector step by step
    // dominated the parse time.
    using Member = std::pair<std::string, JsonValue>;
    std::vector<std::vector<Member>> memberScratch;
    std::vector<std::vector<JsonValue>> itemScratch;

    template <typename T>
    std::vector<T>& scratchFor(std::vector<std::vector<T>>& levels) {
        // Sized once for every level, so a reference to one level survives deeper parsing.
        if (levels.empty()) levels.resize(kMaxDepth + 1);
        auto& list = levels[depth];
        list.clear();
        return list;
    }

    template <typename T>
    static void takeInto(std::vector<T>& scratch, std::vector<T>& out) {
        out.reserve(scratch.size());
        for (auto& e : scratch) out.push_back(std::move(e));
        scratch.clear();
    }

    bool parseObject(JsonValue& out) {
        ++p; // '{'
        out.kind = JsonObject;
        skipWhiteSpace();
        if (p < end && *p == '}') {
            ++p;
            return true;
        }
        auto& members = scratchFor(memberScratch);
        for (;;) {
            skipWhiteSpace();
            if (p >= end || *p != '"') return false;
            // Read the key straight into a new slot; a repeated key keeps the first slot's
            // position and takes the new value, as set() does.
            members.emplace_back();
            if (!parseString(members.back().first)) return false;
            skipWhiteSpace();
            if (p >= end || *p != ':') return false;
            ++p;
            const std::string& key = members.back().first;
            JsonValue* earlier = nullptr;
            for (size_t i = 0; i + 1 < members.size(); ++i) {
                if (members[i].first == key) {
                    earlier = &members[i].second;
                    break;
                }
            }
            if (earlier) {
                JsonValue value;
                if (!parseValue(value)) return false;
                *earlier = std::move(value);
                members.pop_back();
            } else if (!parseValue(members.back().second)) {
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
                takeInto(members, out.members);
                return true;
            }
            return false;
        }
    }

    bool parseArray(JsonValue& out) {
        ++p; // '['
        out.kind = JsonArray;
        skipWhiteSpace();
        if (p < end && *p == ']') {
            ++p;
            return true;
        }
        auto& items = scratchFor(itemScratch);
        for (;;) {
            items.emplace_back();
            if (!parseValue(items.back())) return false;
            skipWhiteSpace();
            if (p >= end) return false;
            if (*p == ',') {
                ++p;
                continue;
            }
            if (*p == ']') {
                ++p;
                takeInto(items, out.items);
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

    bool parseString(std::string& out) {
        if (p >= end || *p != '"') return false;
        ++p;
        for (;;) {
            // Copy the plain run in one go; control bytes and invalid UTF-8 pass unchanged.
            const char* run = p;
            while (p < end && *p != '"' && *p != '\\') ++p;
            out.append(run, static_cast<size_t>(p - run));
            if (p >= end) return false;
            if (*p == '"') {
                ++p;
                return true;
            }
            ++p; // backslash
            if (p >= end) return false;
            const char e = *p++;
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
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
                appendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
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
        while (p < end && isNumberByte(*p)) ++p;
        if (p == digits) return false;
        // A second sign ("--5", "+-5") cannot start a number.
        if (*digits == '+' || *digits == '-') return false;
        double v = 0.0;
        auto r = std::from_chars(digits, p, v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            v = outOfRangeValue(digits, r.ptr);
        } else if (r.ec != std::errc()) {
            return false;
        }
        out.kind = JsonNumber;
        out.number = negative ? -v : v;
        return true;
    }
};

} // namespace

JsonValue JsonValue::parse(const std::string& text, bool* ok) {
    JsonParser parser(text);
    JsonValue result;
    bool good = parser.parseValue(result);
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

void writeJsonString(const std::string& s, std::string& out) {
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
        writeJsonString(text, out);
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
            writeJsonString(m.first, out);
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
