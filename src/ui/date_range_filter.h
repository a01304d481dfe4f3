// The from/to date filter above the history, report and module lists: two date fields,
// an apply button and five preset chips on one row. Dates are plain "YYYY-MM-DD" texts;
// the owning screen checks them with isValidIsoDate before it builds a request and
// reloads its list when onMouseDown says so.
#pragma once
#include <string>

#include "ui/renderer.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

// True exactly for "YYYY-MM-DD" with a year 2000..2100, a month 1..12 and a day that exists
// in that month (29 February only in a leap year).
bool isValidIsoDate(const std::wstring& s);

// A calendar date; arithmetic goes through day numbers, never through the C library's
// local-time conversion, so time zones and daylight saving cannot shift a day.
struct CivilDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
};
// Days since 1970-01-01 of a proleptic Gregorian date; out-of-range months and days roll
// over into the neighbouring months and years.
long long daysFromCivil(int year, int month, int day);
CivilDate civilFromDays(long long days);
// "%04d-%02d-%02d".
std::wstring formatIsoDate(const CivilDate& d);

class DateRangeFilter {
public:
    static constexpr int kPresetCount = 5;
    // Chip labels, in preset order: today, 7 days, 30 days, this month, this year.
    static const wchar_t* presetLabel(int index);

    TextInput from;
    TextInput to;
    ButtonAnim applyAnim;
    ButtonAnim presetAnim[kPresetCount];
    // Layout of the last draw, for hit-testing; all zero before the first draw and for a
    // preset that did not fit.
    Rect fromRect;
    Rect toRect;
    Rect applyRect;
    Rect presetRect[kPresetCount];
    int focus = -1;  // -1 none, 0 from, 1 to

    // Both texts, each caret at the end of its text.
    void setRange(const std::wstring& fromText, const std::wstring& toText);
    // The last n days ending today (n < 2: today only).
    void setLastDays(int n);
    // Preset `index` (0..4) of the table; other indexes do nothing.
    void applyPreset(int index);
    // Swaps the texts when `from` sorts after `to`.
    void normalize();
    // normalize() when both texts name real days; the apply button and Enter use it, so a
    // mistyped date stays in the field it was typed in.
    void normalizeWhenValid();
    // Steps the fields' focus springs, the apply button and the five chips.
    void animate(float dt);

    // Hover targets of the apply button and the chips; the hand cursor over any control.
    void onMouseMove(Vec2 p);
    // True when the owner must reload its list with the new range.
    bool onMouseDown(Vec2 p);
    // False when no field has focus; otherwise every key counts as handled.
    bool onKeyDown(int virtualKey);
    // Digits and "-" only, at most 10 per field.
    bool onChar(wchar_t ch);

    // Lays the row out from its left edge (only x, y and w are used) and draws it.
    void draw(Renderer& r, const Rect& row, float dt);

private:
    void setFocus(int f);
    TextInput* focusedField();
};
