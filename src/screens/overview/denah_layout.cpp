/*
 * Converts between the map of unit places and its JSON text, reads and writes that text as a file,
 * and does the geometry between normalised positions and panel pixels. Loading runs from file to
 * JSON to number pairs, each clamped into 0..1; saving formats the whole map and replaces the
 * file. Bad input costs at most the entry or the layout, never an error to the caller. The drop
 * and corner functions share the same insets and must change together.
 */
#include "screens/overview/denah_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "foundation/json_value.h"
#include "foundation/storage.h"
#include "platform/files.h"

namespace {

constexpr const char* kDenahFile = "denah.json";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One number at `i` (blanks before it allowed, a leading "+" too); false when there is none
// or it is not a finite value within double range.
bool readNumber(std::string_view s, size_t& i, double& out) {
    while (i < s.size() && isBlank(s[i])) ++i;
    size_t start = i;
    // std::from_chars accepts a minus but no plus, so the plus is stepped over here. Without the
    // second test "+-5" would then read as -5.
    if (start < s.size() && s[start] == '+') {
        ++start;
        if (start < s.size() && s[start] == '-') return false;
    }
    const char* first = s.data() + start;
    const char* last = s.data() + s.size();
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars also parses "inf" and "nan" successfully, so the error code alone is not enough.
    // On failure out is untouched, though i may have moved past blanks.
    if (ec != std::errc() || !std::isfinite(value)) return false;
    i = static_cast<size_t>(end - s.data());
    out = value;
    return true;
}

// "x,y" with anything after the second number ignored.
bool readPair(std::string_view s, double& x, double& y) {
    size_t i = 0;
    if (!readNumber(s, i, x)) return false;
    // The comma must follow the first number directly: "0.5, 0.2" is read, "0.5 ,0.2" is refused.
    if (i >= s.size() || s[i] != ',') return false;
    ++i;
    return readNumber(s, i, y);
}

// The key as a signed decimal integer: leading blanks and one sign allowed, reading stops
// at the first non-digit, no digits reads as 0, too many saturates.
int64_t readKey(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    uint64_t magnitude = 0;
    // The negative range reaches one further than the positive one, so the magnitude limit depends
    // on the sign.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(s[i] - '0');
        // Tests for overflow before multiplying. With the positive limit 9223372036854775807 and
        // magnitude 922337203685477580, a digit 7 still fits, while 8 lowers the quotient to
        // ...579 and saturates.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<int64_t>(magnitude);
    // This magnitude does not fit in int64_t, so it cannot be cast and then negated like the
    // others.
    if (magnitude == limit) return std::numeric_limits<int64_t>::min();
    return -static_cast<int64_t>(magnitude);
}

// Into 0..1, and never -0 (which would print as "-0.0000").
float unitInterval(double v) {
    // Written as a negated comparison so that NaN lands here too, along with negatives and -0.
    if (!(v > 0)) return 0.0f;
    if (v >= 1) return 1.0f;
    return static_cast<float>(v);
}

void appendFixed4(std::string& out, float v) {
    char buf[32];
    // to_chars ignores the locale, so the decimal mark is always a point and cannot be confused
    // with the comma between the numbers.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 4);
    if (ec == std::errc()) out.append(buf, end);
}

} // namespace

std::string denahFilePath() {
    const std::string dir = appDataDirUtf8();
    if (dir.empty()) return {};
    platform::ensureDir(dir);  // a folder that cannot be made shows up as a failed read or write
    return dataFilePath(kDenahFile);
}

DenahLayout parseDenahLayout(std::string_view text) {
    DenahLayout layout;
    bool ok = false;
    const JsonValue root = JsonValue::parse(text, &ok);
    if (!ok || !root.isObject()) return layout;
    for (const JsonMember& m : root.members) {
        if (!m.second.isString()) continue;
        double x = 0;
        double y = 0;
        if (!readPair(m.second.text.view(), x, y)) continue;
        // Different key texts can give the same id, such as "7" and "+7"; the later member then
        // wins.
        layout[readKey(m.first.view())] = Vec2(unitInterval(x), unitInterval(y));
    }
    return layout;
}

std::string denahLayoutText(const DenahLayout& layout) {
    JsonValue root = JsonValue::makeObject();
    for (const auto& [id, p] : layout) {
        std::string value;
        appendFixed4(value, p.x);
        value += ',';
        appendFixed4(value, p.y);
        root.set(std::to_string(id), JsonValue(value));
    }
    return root.dump();
}

DenahLayout loadDenahLayout(const std::string& path) {
    if (path.empty()) return {};
    std::string text;
    if (!platform::readFile(path, text, kDenahFileLimit - 1) || text.empty()) return {};
    return parseDenahLayout(text);
}

bool saveDenahLayout(const std::string& path, const DenahLayout& layout) {
    if (path.empty()) return false;
    return platform::atomicWriteFile(path, denahLayoutText(layout));
}

Vec2 denahGridPosition(int index, int count, float usableHeight) {
    // Six units give ceil(sqrt(9.6)) = 4 columns and two rows, so index 5 is column 1 of row 1, at
    // x = 1/3. The lower bound of 1 keeps a count of zero from dividing by zero.
    const int cols = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count) * 1.6))), 1, 5);
    const int rows = (count + cols - 1) / cols;
    const int col = index % cols;
    const int row = index / cols;
    const float x = cols == 1 ? 0.5f : static_cast<float>(col) / static_cast<float>(cols - 1);
    float y = 0;
    if (rows > 1) {
        // 150 px as a fraction of the height, capped so the last row stays at or above y = 1. With
        // two rows, a height of 600 gives 0.25 and a height of 100 gives 1.
        const float step = std::min(150.0f / std::max(usableHeight, 1.0f), 1.0f / static_cast<float>(rows - 1));
        y = static_cast<float>(row) * step;
    }
    return Vec2(x, y);
}

Vec2 denahDropPosition(const Rect& mapRect, Vec2 p, Vec2 grab) {
    // The card's size plus the margins: 216 is 176 + 20 on each side, 172 is 120 + 36 above and 16
    // below. On a panel at x = 0 and 1016 wide, a pointer at 470 holding the card at 50 gives (470
    // - 50 - 20) / 800 = 0.5.
    const float W = mapRect.w - 216;
    const float H = mapRect.h - 172;
    // A panel with no room to move the card pins it to 0 instead of dividing by zero or a negative
    // width.
    const float x = W <= 1 ? 0.0f : unitInterval((p.x - grab.x - (mapRect.x + 20)) / W);
    const float y = H <= 1 ? 0.0f : unitInterval((p.y - grab.y - (mapRect.y + 36)) / H);
    return Vec2(x, y);
}

// Undoes denahDropPosition, but vertically only when usableHeight equals the mapRect.h - 172 used
// there; otherwise a dropped card would jump.
Vec2 denahCardCorner(const Rect& mapRect, float usableHeight, Vec2 position) {
    return Vec2(mapRect.x + 20 + std::max(mapRect.w - 216, 0.0f) * position.x,
                mapRect.y + 36 + std::max(usableHeight, 0.0f) * position.y);
}
