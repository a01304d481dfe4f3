// DateRangeFilter: date checks, civil-date arithmetic, presets, input and the row layout.
//
// Index
//   isValidIsoDate
//   civil dates (days from civil and back)
//   range setters and presets
//   input: mouse, keys, characters
//   draw
#include "ui/date_range_filter.h"

#include <cstdio>
#include <utility>

#include "platform/clock.h"
#include "platform/input.h"
#include "ui/widgets.h"

// ---- isValidIsoDate ----

bool isValidIsoDate(const std::wstring& s) {
    if (s.size() != 10) return false;
    if (s[4] != L'-' || s[7] != L'-') return false;
    for (size_t i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) continue;
        if (s[i] < L'0' || s[i] > L'9') return false;
    }
    auto number = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - L'0');
        return v;
    };
    int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 2000 || year > 2100) return false;
    if (month < 1 || month > 12) return false;
    // The day must exist in its month: 2026-02-31 names no day, and a list asked for it would
    // come back for a date nobody meant.
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = month == 2 && leap ? 29 : kDays[month - 1];
    return day >= 1 && day <= last;
}

// ---- Civil dates ----

long long daysFromCivil(int year, int month, int day) {
    // Months outside 1..12 move the year first (floor division); the day then counts on
    // from the 1st, so day 0 or -5 lands in the month before.
    long long m0 = static_cast<long long>(month) - 1;
    long long carry = m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    long long y = year + carry;
    long long m = m0 - carry * 12 + 1;
    // days_from_civil (H. Hinnant), with March as the first month of the era's year.
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long mp = (m + 9) % 12;
    long long doy = (153 * mp + 2) / 5;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (static_cast<long long>(day) - 1);
}

CivilDate civilFromDays(long long days) {
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    CivilDate out;
    out.year = static_cast<int>(y + (m <= 2));
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    return out;
}

std::wstring formatIsoDate(const CivilDate& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return std::wstring(buf, buf + std::char_traits<char>::length(buf));
}

namespace {

// Today's date and a date derived from today's fields, normalised by the calendar.
CivilDate today() {
    platform::LocalTime now = platform::localNow();
    return {now.year, now.month, now.day};
}

CivilDate normalised(int year, int month, int day) { return civilFromDays(daysFromCivil(year, month, day)); }

// A hidden chip keeps an all-zero rectangle, which must not catch the point at the origin.
bool shown(const Rect& r) { return r.w > 0 && r.h > 0; }

const wchar_t* const kPresetLabels[DateRangeFilter::kPresetCount] = {
    L"Hari Ini", L"7 Hari", L"30 Hari", L"Bulan Ini", L"Tahun Ini",
};

} // namespace

const wchar_t* DateRangeFilter::presetLabel(int index) {
    return index >= 0 && index < kPresetCount ? kPresetLabels[index] : L"";
}

// ---- Range setters and presets ----

void DateRangeFilter::setRange(const std::wstring& fromText, const std::wstring& toText) {
    from.text = fromText;
    from.caret = from.text.size();
    to.text = toText;
    to.caret = to.text.size();
}

void DateRangeFilter::setLastDays(int n) {
    CivilDate t = today();
    CivilDate start = n >= 2 ? normalised(t.year, t.month, t.day - (n - 1)) : t;
    setRange(formatIsoDate(start), formatIsoDate(t));
}

void DateRangeFilter::applyPreset(int index) {
    CivilDate t = today();
    CivilDate start = t;
    switch (index) {
    case 0: break;
    case 1: start = normalised(t.year, t.month, t.day - 6); break;
    case 2: start = normalised(t.year, t.month, t.day - 29); break;
    case 3: start = normalised(t.year, t.month, 1); break;
    case 4: start = normalised(t.year, 1, 1); break;
    default: return;
    }
    setRange(formatIsoDate(start), formatIsoDate(t));
}

void DateRangeFilter::normalize() {
    // Ordinal comparison of code units, a proper prefix first: std::wstring's own order.
    if (from.text.compare(to.text) <= 0) return;
    std::swap(from.text, to.text);
    from.caret = from.text.size();
    to.caret = to.text.size();
}

void DateRangeFilter::normalizeWhenValid() {
    // A text that names no day stays where it was typed, for the owner's check to refuse.
    if (isValidIsoDate(from.text) && isValidIsoDate(to.text)) normalize();
}

void DateRangeFilter::animate(float dt) {
    from.focusAnim.step(dt);
    to.focusAnim.step(dt);
    applyAnim.step(dt);
    for (ButtonAnim& a : presetAnim) a.step(dt);
}

// ---- Input ----

void DateRangeFilter::setFocus(int f) {
    focus = f;
    from.focused = f == 0;
    to.focused = f == 1;
}

TextInput* DateRangeFilter::focusedField() {
    if (focus == 0) return &from;
    if (focus == 1) return &to;
    return nullptr;
}

void DateRangeFilter::onMouseMove(Vec2 p) {
    bool overControl = fromRect.contains(p) || toRect.contains(p);
    bool overApply = applyRect.contains(p);
    applyAnim.hover.target = overApply ? 1.0f : 0.0f;
    overControl = overControl || overApply;
    for (int i = 0; i < kPresetCount; ++i) {
        bool over = shown(presetRect[i]) && presetRect[i].contains(p);
        presetAnim[i].hover.target = over ? 1.0f : 0.0f;
        overControl = overControl || over;
    }
    if (overControl) setHandCursor(true);
}

bool DateRangeFilter::onMouseDown(Vec2 p) {
    if (fromRect.contains(p)) {
        from.pressAt(p.x);
        setFocus(0);
        return false;
    }
    if (toRect.contains(p)) {
        to.pressAt(p.x);
        setFocus(1);
        return false;
    }
    if (applyRect.contains(p)) {
        normalizeWhenValid();
        return true;
    }
    for (int i = 0; i < kPresetCount; ++i) {
        if (shown(presetRect[i]) && presetRect[i].contains(p)) {
            applyPreset(i);
            return true;
        }
    }
    setFocus(-1);
    return false;
}

bool DateRangeFilter::onKeyDown(int virtualKey) {
    namespace vk = platform::vk;
    TextInput* field = focusedField();
    if (!field) return false;
    switch (virtualKey) {
    case vk::Tab:
        setFocus(1 - focus);
        break;
    case vk::Return:
        normalizeWhenValid();
        break;
    case vk::Escape:
        setFocus(-1);
        break;
    case vk::Back:
    case vk::Left:
    case vk::Right:
    case vk::Home:
    case vk::End:
        field->onKey(virtualKey, false);
        break;
    default:
        break;
    }
    return true;
}

bool DateRangeFilter::onChar(wchar_t ch) {
    TextInput* field = focusedField();
    if (!field) return false;
    if (!((ch >= L'0' && ch <= L'9') || ch == L'-')) return false;
    if (field->text.size() < 10) field->insertChar(ch);
    return true;
}

// ---- Draw ----

void DateRangeFilter::draw(Renderer& r, const Rect& row, float dt) {
    float x = row.x, y = row.y, w = row.w;
    fromRect = {x, y, 180, 40};
    toRect = {x + 188, y, 180, 40};
    applyRect = {x + 376, y, 84, 40};

    drawTextField(r, fromRect, from, IconClock, L"Dari (YYYY-MM-DD)", dt);
    drawTextField(r, toRect, to, IconClock, L"Sampai (YYYY-MM-DD)", dt);

    const AccentTheme& theme = currentAccent();
    float hover = applyAnim.hover.value;
    r.fillRoundRect(applyRect, 6, lerpColor(Color::fromRgb(theme.base), Color::fromRgb(theme.light), hover));
    r.strokeRoundRect(applyRect, 6, Color(1, 1, 1, 0.16f + 0.1f * hover), 1);
    r.drawText(L"Terapkan", applyRect, TextStyle(10.5f, 700, true), Color(1, 1, 1, 1));

    // Chips that do not fit are hidden; a later, shorter label may still fit.
    float a = x + 474;
    TextStyle chipStyle(9.5f, 600);
    for (int i = 0; i < kPresetCount; ++i) {
        // Without a text engine the measure is 0 and the chip is only its padding wide.
        float c = r.measureText(kPresetLabels[i], chipStyle, 10000).x + 18;
        if (a + c > x + w) {
            presetRect[i] = Rect{};
            continue;
        }
        presetRect[i] = {a, y + 5, c, 30};
        drawChip(r, presetRect[i], kPresetLabels[i], false, presetAnim[i], Palette::accent());
        a += c + 6;
    }
}
