// isValidIsoDate, civil-date arithmetic, the filter's presets, input and layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/input.h"
#include "platform/window.h"
#include "support/fake_clock.h"
#include "support/scoped_env_var.h"
#include "ui/date_range_filter.h"
#include "ui/widget_probe.h"

namespace vk = platform::vk;

namespace {

struct Range {
    std::wstring from, to;
};

Range presetOn(int preset, int y, int m, int d, int hour = 10) {
    FakeClockGuard clock;
    clock->setLocal(y, m, d, hour, 30, 0);
    DateRangeFilter f;
    f.applyPreset(preset);
    return {f.from.text, f.to.text};
}

Range lastDaysOn(int n, int y, int m, int d, int hour = 10) {
    FakeClockGuard clock;
    clock->setLocal(y, m, d, hour, 30, 0);
    DateRangeFilter f;
    f.setLastDays(n);
    return {f.from.text, f.to.text};
}

int gCursorCalls = 0;
bool gCursorHand = false;
void recordCursor(bool hand) {
    ++gCursorCalls;
    gCursorHand = hand;
}

} // namespace

TEST(IsValidIsoDate, Table) {
    struct Case {
        const wchar_t* text;
        bool valid;
    };
    const Case cases[] = {
        {L"2025-01-31", true},  {L"2025-02-30", false}, {L"2024-02-31", false}, {L"2000-01-01", true},
        {L"2024-02-29", true},  {L"2025-02-29", false}, {L"2000-02-29", true},  {L"2100-02-29", false},
        {L"2026-04-31", false}, {L"2026-04-30", true},  {L"2026-02-28", true},
        {L"2100-12-31", true},  {L"1999-12-31", false}, {L"2101-01-01", false}, {L"2025-13-01", false},
        {L"2025-00-10", false}, {L"2025-01-00", false}, {L"2025-01-32", false}, {L"2025-1-01", false},
        {L"2025/01/01", false}, {L"2025-01-011", false}, {L"", false},          {L"2025-0a-01", false},
        {L"+025-01-01", false}, {L"2025-01-0\u0661", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidIsoDate(c.text), c.valid) << std::string(c.text, c.text + wcslen(c.text));
}

TEST(CivilDate, RoundTripsAndRollsOver) {
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
    for (long long d = -800000; d <= 800000; d += 997) {
        CivilDate c = civilFromDays(d);
        EXPECT_EQ(daysFromCivil(c.year, c.month, c.day), d);
    }
    // Day and month overflow roll into the neighbours, leap years included.
    EXPECT_EQ(formatIsoDate(civilFromDays(daysFromCivil(2025, 3, 0))), L"2025-02-28");
    EXPECT_EQ(formatIsoDate(civilFromDays(daysFromCivil(2024, 3, 0))), L"2024-02-29");
    EXPECT_EQ(formatIsoDate(civilFromDays(daysFromCivil(2025, 1, -19))), L"2024-12-12");
    EXPECT_EQ(formatIsoDate(civilFromDays(daysFromCivil(2025, 13, 1))), L"2026-01-01");
    EXPECT_EQ(formatIsoDate(civilFromDays(daysFromCivil(2025, 0, 1))), L"2024-12-01");
    EXPECT_EQ(formatIsoDate(civilFromDays(daysFromCivil(2025, -12, 1))), L"2023-12-01");
    EXPECT_EQ(formatIsoDate({7, 3, 4}), L"0007-03-04");
}

TEST(DateRangeFilter, PresetsOnFixedDates) {
    ScopedTimeZone zone("Asia/Jakarta");
    struct Case {
        int preset, y, m, d;
        const wchar_t* from;
        const wchar_t* to;
    };
    const Case cases[] = {
        {0, 2025, 3, 3, L"2025-03-03", L"2025-03-03"},
        {1, 2025, 3, 3, L"2025-02-25", L"2025-03-03"},
        {2, 2025, 1, 10, L"2024-12-12", L"2025-01-10"},
        {3, 2025, 3, 17, L"2025-03-01", L"2025-03-17"},
        {4, 2025, 1, 10, L"2025-01-01", L"2025-01-10"},
        {4, 2024, 12, 31, L"2024-01-01", L"2024-12-31"},
        {1, 2024, 3, 2, L"2024-02-25", L"2024-03-02"},
    };
    for (const Case& c : cases) {
        Range r = presetOn(c.preset, c.y, c.m, c.d);
        EXPECT_EQ(r.from, c.from) << c.preset << " " << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(r.to, c.to) << c.preset;
    }
    EXPECT_EQ(lastDaysOn(7, 2025, 3, 3).from, L"2025-02-25");
    EXPECT_EQ(lastDaysOn(7, 2025, 3, 3).to, L"2025-03-03");
    for (int n : {1, 0, -5}) {
        Range r = lastDaysOn(n, 2025, 3, 3);
        EXPECT_EQ(r.from, L"2025-03-03") << n;
        EXPECT_EQ(r.to, L"2025-03-03") << n;
    }
    EXPECT_EQ(lastDaysOn(2, 2025, 3, 1).from, L"2025-02-28");
}

TEST(DateRangeFilter, PresetsAcrossADaylightSavingChange) {
    // Berlin moves to summer time on 2025-03-30 and back on 2025-10-26. Shortly after
    // midnight on the day after, subtracting days as 24-hour steps would land a day off.
    ScopedTimeZone zone("Europe/Berlin");
    Range spring = lastDaysOn(7, 2025, 3, 31, 0);
    EXPECT_EQ(spring.from, L"2025-03-25");
    EXPECT_EQ(spring.to, L"2025-03-31");
    Range autumn = lastDaysOn(30, 2025, 10, 27, 23);
    EXPECT_EQ(autumn.from, L"2025-09-28");
    EXPECT_EQ(autumn.to, L"2025-10-27");
    Range springMonth = presetOn(2, 2025, 4, 1, 0);
    EXPECT_EQ(springMonth.from, L"2025-03-03");
    Range changeDay = presetOn(1, 2025, 3, 30, 3);
    EXPECT_EQ(changeDay.from, L"2025-03-24");
    EXPECT_EQ(changeDay.to, L"2025-03-30");
}

TEST(DateRangeFilter, NormalizeSwapsReversedRanges) {
    DateRangeFilter f;
    f.setRange(L"2025-05-01", L"2025-04-01");
    f.from.caret = 0;
    f.normalize();
    EXPECT_EQ(f.from.text, L"2025-04-01");
    EXPECT_EQ(f.to.text, L"2025-05-01");
    EXPECT_EQ(f.from.caret, 10u);
    EXPECT_EQ(f.to.caret, 10u);

    f.setRange(L"2025-04-01", L"2025-04-01");
    f.from.caret = 2;
    f.normalize();
    EXPECT_EQ(f.from.caret, 2u);  // equal texts: nothing changes

    // A proper prefix sorts first; half-typed texts are only reordered, never checked.
    f.setRange(L"2024-1", L"2024");
    f.normalize();
    EXPECT_EQ(f.from.text, L"2024");
    EXPECT_EQ(f.to.text, L"2024-1");
}

TEST(DateRangeFilter, KeysAndCharactersNeedAFocusedField) {
    DateRangeFilter f;
    f.setRange(L"2025-01-01", L"2025-01-31");
    EXPECT_FALSE(f.onKeyDown(vk::Back));
    EXPECT_FALSE(f.onKeyDown(vk::Tab));
    EXPECT_FALSE(f.onChar(L'5'));
    EXPECT_EQ(f.from.text, L"2025-01-01");
    EXPECT_EQ(f.focus, -1);

    EXPECT_FALSE(f.onMouseDown({10, 10}));  // no layout yet: nothing to hit
    EXPECT_EQ(f.focus, -1);
    f.fromRect = {0, 0, 180, 40};
    f.toRect = {188, 0, 180, 40};
    f.onMouseDown({10, 10});
    ASSERT_EQ(f.focus, 0);
    EXPECT_TRUE(f.from.focused);
    EXPECT_FALSE(f.to.focused);

    // Every key is handled while focused; Delete and shortcuts do nothing here.
    EXPECT_TRUE(f.onKeyDown(vk::Delete));
    EXPECT_TRUE(f.onKeyDown('A'));
    EXPECT_EQ(f.from.text, L"2025-01-01");
    EXPECT_TRUE(f.onKeyDown(vk::Back));
    EXPECT_EQ(f.from.text, L"2025-01-0");
    EXPECT_TRUE(f.onKeyDown(vk::Home));
    EXPECT_EQ(f.from.caret, 0u);
    EXPECT_TRUE(f.onKeyDown(vk::End));

    // Only digits and "-" go in, at most 10 per field; a full field still reports handled.
    EXPECT_FALSE(f.onChar(L'x'));
    EXPECT_FALSE(f.onChar(L'/'));
    EXPECT_TRUE(f.onChar(L'9'));
    EXPECT_EQ(f.from.text, L"2025-01-09");
    EXPECT_TRUE(f.onChar(L'9'));
    EXPECT_EQ(f.from.text, L"2025-01-09");

    // Tab flips the field, Enter orders the range, Esc drops focus.
    EXPECT_TRUE(f.onKeyDown(vk::Tab));
    EXPECT_EQ(f.focus, 1);
    EXPECT_FALSE(f.from.focused);
    EXPECT_TRUE(f.to.focused);
    f.to.text = L"2024-12-31";
    EXPECT_TRUE(f.onKeyDown(vk::Return));
    EXPECT_EQ(f.from.text, L"2024-12-31");
    EXPECT_EQ(f.focus, 1);
    EXPECT_TRUE(f.onKeyDown(vk::Escape));
    EXPECT_EQ(f.focus, -1);
    EXPECT_FALSE(f.to.focused);
    EXPECT_FALSE(f.onKeyDown(vk::Back));
}

TEST(DateRangeFilter, LayoutHidesChipsThatDoNotFitAndClicksFollowIt) {
    ScopedTimeZone zone("Asia/Jakarta");
    FakeClockGuard clock;
    clock->setLocal(2025, 3, 3, 9, 0, 0);
    probe::Probe p;
    // Chip widths with the fixed metrics (4.75 px a character at 9.5 px, plus 18):
    // "Hari Ini" 56, "7 Hari" 46.5, "30 Hari" 51.25, "Bulan Ini" and "Tahun Ini" 60.75.
    DateRangeFilter wide;
    wide.draw(p.r, {20, 100, 900, 40}, 1.0f / 60);
    EXPECT_FLOAT_EQ(wide.fromRect.x, 20);
    EXPECT_FLOAT_EQ(wide.toRect.x, 208);
    EXPECT_FLOAT_EQ(wide.applyRect.x, 396);
    EXPECT_FLOAT_EQ(wide.applyRect.w, 84);
    float a = 20 + 474;
    const float widths[5] = {56, 46.5f, 51.25f, 60.75f, 60.75f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(wide.presetRect[i].x, a) << i;
        EXPECT_FLOAT_EQ(wide.presetRect[i].y, 105) << i;
        EXPECT_FLOAT_EQ(wide.presetRect[i].w, widths[i]) << i;
        EXPECT_FLOAT_EQ(wide.presetRect[i].h, 30) << i;
        a += widths[i] + 6;
    }

    // Too narrow for the first chip but not the second: a later, shorter label still fits.
    DateRangeFilter narrow;
    narrow.draw(p.r, {0, 0, 525, 40}, 1.0f / 60);
    EXPECT_EQ(narrow.presetRect[0].w, 0);
    EXPECT_FLOAT_EQ(narrow.presetRect[1].x, 474);
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(narrow.presetRect[i].x, 0) << i;
        EXPECT_EQ(narrow.presetRect[i].w, 0) << i;
    }
    // No room at all: no chip is drawn.
    DateRangeFilter none;
    p.forget();
    none.draw(p.r, {0, 0, 470, 40}, 1.0f / 60);
    for (const Rect& r : none.presetRect) EXPECT_EQ(r.w, 0);
    for (const auto& t : p.texts()) EXPECT_EQ(t.text.find(L"Hari"), std::wstring::npos);

    // Clicks: a preset sets its range and asks for a reload, focus stays; apply normalises.
    wide.onMouseDown({30, 110});
    ASSERT_EQ(wide.focus, 0);
    EXPECT_TRUE(wide.onMouseDown({wide.presetRect[2].x + 1, 110}));
    EXPECT_EQ(wide.from.text, L"2025-02-02");
    EXPECT_EQ(wide.to.text, L"2025-03-03");
    EXPECT_EQ(wide.focus, 0);
    wide.setRange(L"2025-03-10", L"2025-03-01");
    EXPECT_TRUE(wide.onMouseDown({wide.applyRect.x, wide.applyRect.y}));  // the edge counts
    EXPECT_EQ(wide.from.text, L"2025-03-01");
    // A date that names no day stays in the field it was typed in, for the owner to refuse
    // there: only a range of two real days is put in order.
    for (const bool byKey : {false, true}) {
        wide.setRange(L"2026-12-18", L"2026-02-31");
        if (byKey) {
            wide.focus = 1;
            wide.to.focused = true;
            EXPECT_TRUE(wide.onKeyDown(vk::Return));
        } else {
            EXPECT_TRUE(wide.onMouseDown({wide.applyRect.x + 2, wide.applyRect.y + 2}));
        }
        EXPECT_EQ(wide.from.text, L"2026-12-18") << byKey;
        EXPECT_EQ(wide.to.text, L"2026-02-31") << byKey;
    }
    EXPECT_FALSE(wide.onMouseDown({5, 5}));
    EXPECT_EQ(wide.focus, -1);
    EXPECT_FALSE(wide.from.focused);
    // A hidden chip's zero rectangle never catches the origin.
    narrow.setRange(L"x", L"y");
    EXPECT_FALSE(narrow.onMouseDown({0, 0}));
    EXPECT_EQ(narrow.from.text, L"x");
}

TEST(DateRangeFilter, HoverTargetsAndTheHandCursor) {
    probe::Probe p;
    DateRangeFilter f;
    f.draw(p.r, {0, 0, 900, 40}, 1.0f / 60);
    setHandCursor(false);
    platform::setSystemCursorHook(recordCursor);
    gCursorCalls = 0;
    f.onMouseMove({f.applyRect.x + 10, 20});
    EXPECT_EQ(f.applyAnim.hover.target, 1);
    EXPECT_EQ(gCursorCalls, 1);
    EXPECT_TRUE(gCursorHand);
    f.onMouseMove({f.presetRect[3].x + 2, 20});
    EXPECT_EQ(f.applyAnim.hover.target, 0);
    EXPECT_EQ(f.presetAnim[3].hover.target, 1);
    EXPECT_EQ(f.presetAnim[2].hover.target, 0);
    // Away from every control the cursor is left alone (the screen decides).
    setHandCursor(false);
    gCursorCalls = 0;
    f.onMouseMove({890, 20});
    EXPECT_EQ(f.presetAnim[3].hover.target, 0);
    EXPECT_EQ(gCursorCalls, 0);
    f.onMouseMove({5, 5});  // over the from field
    EXPECT_EQ(gCursorCalls, 1);
    setHandCursor(false);
    platform::setSystemCursorHook(nullptr);

    // animate steps every spring.
    f.animate(1.0f / 60);
    EXPECT_EQ(f.presetAnim[3].hover.value, 0);
    f.applyAnim.hover.target = 1;
    f.from.focusAnim.target = 1;
    f.animate(1.0f / 60);
    EXPECT_GT(f.applyAnim.hover.value, 0);
    EXPECT_GT(f.from.focusAnim.value, 0);
}
