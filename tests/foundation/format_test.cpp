// Number, money and date texts. Every table runs in the "C" locale and again in the
// Indonesian one, whose own separators must not leak into the results.

#include "foundation/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <ctime>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "platform/files.h"
#include "support/fake_clock.h"
#include "support/scoped_env_var.h"
#include "support/temp_home.h"
#include "support/locale_test.h"

namespace {

// The magnitude of kMin is one more than kMax, so code that simply negates a negative amount
// overflows on it. The tables below include both ends for that reason.
const int64_t kMin = std::numeric_limits<int64_t>::min();
const int64_t kMax = std::numeric_limits<int64_t>::max();

class FormatLocale : public LocaleTest {
protected:
    // The currency label is shared by the whole process. Resetting it here keeps a test that
    // stopped halfway with the IDR label on from changing the texts of the next one.
    void TearDown() override {
        LocaleTest::TearDown();
        setCurrencyLabelIdr(false);
    }
};

INSTANTIATE_TEST_SUITE_P(Locales, FormatLocale, ::testing::Values("C", "id_ID.UTF-8"),
                         [](const auto& info) {
                             // A test name may hold only letters, digits and underscores, so
                             // "id_ID.UTF-8" cannot serve as the suffix itself.
                             return std::string(info.param) == "C" ? std::string("C") : std::string("Indonesian");
                         });

TEST_P(FormatLocale, GroupingAndIntegers) {
    // Grouping counts characters from the right and does not look at what they are, hence "abcd"
    // becomes "a.bcd". A sign is not among these inputs; formatInt is checked for that separately.
    const std::vector<std::pair<std::wstring, std::wstring>> groups = {
        {L"7654321", L"7.654.321"}, {L"100", L"100"},     {L"5000", L"5.000"}, {L"", L""},
        {L"1", L"1"},               {L"123456", L"123.456"}, {L"abcd", L"a.bcd"},
    };
    for (const auto& [in, want] : groups) EXPECT_EQ(groupThousands(in), want);

    const std::vector<std::pair<int64_t, std::wstring>> ints = {
        {0, L"0"},
        {-1000, L"-1.000"},
        {999, L"999"},
        {1234567, L"1.234.567"},
        {-1, L"-1"},
        {kMax, L"9.223.372.036.854.775.807"},
        {kMin, L"-9.223.372.036.854.775.808"},
    };
    for (const auto& [in, want] : ints) EXPECT_EQ(formatInt(in), want) << in;
}

TEST_P(FormatLocale, Rupiah) {
    struct Case {
        int64_t value;
        std::wstring rp;
        std::wstring idr;
    };
    // The minus goes in front of the label, not between label and digits: -2500 gives "-Rp 2.500".
    // The explicit flag chooses the label here, whatever the process-wide one says.
    const std::vector<Case> cases = {
        {1500000, L"Rp 1.500.000", L"IDR 1.500.000"},
        {-2500, L"-Rp 2.500", L"-IDR 2.500"},
        {0, L"Rp 0", L"IDR 0"},
        {500, L"Rp 500", L"IDR 500"},
        {kMin, L"-Rp 9.223.372.036.854.775.808", L"-IDR 9.223.372.036.854.775.808"},
        {kMax, L"Rp 9.223.372.036.854.775.807", L"IDR 9.223.372.036.854.775.807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatRupiah(c.value, false), c.rp);
        EXPECT_EQ(formatRupiah(c.value, true), c.idr);
        // The process-wide label follows the setting.
        setCurrencyLabelIdr(false);
        EXPECT_EQ(formatRupiah(c.value), c.rp);
        setCurrencyLabelIdr(true);
        EXPECT_EQ(formatRupiah(c.value), c.idr);
        EXPECT_TRUE(currencyLabelIdr());
        // Puts the default back before the next row.
        setCurrencyLabelIdr(false);
    }
}

TEST_P(FormatLocale, TypedAmountsReadAsTheProgramShowsThem) {
    struct Case {
        std::wstring text;
        bool ok;
        int64_t value;
    };
    // Dots are accepted only as proper thousands separators, and the label may come in either
    // case, with a dot or a no-break space after it. A closing ",-" is dropped, and plain leading
    // zeros are harmless: "007" is 7.
    const std::vector<Case> whole = {
        {L"15.000", true, 15000},
        {L"1.250.000", true, 1250000},
        {L"Rp 50.000", true, 50000},
        {L"IDR 50.000", true, 50000},
        {L"50000", true, 50000},
        {L"  rp50.000 ", true, 50000},
        {L"Rp. 7.500", true, 7500},
        {L"idr\u00A01.000", true, 1000},
        {L"Rp 15.000,-", true, 15000},
        {L"0", true, 0},
        {L"007", true, 7},
        {L"999", true, 999},
        {L"9.223.372.036.854.775.807", true, kMax},
        // Whatever formatRupiah and formatInt write reads back.
        {formatRupiah(1500000, false), true, 1500000},
        {formatRupiah(1500000, true), true, 1500000},
        {formatInt(kMax), true, kMax},
    };
    const std::vector<std::wstring> refused = {
        L"", L"   ", L"Rp", L"IDR ", L"15,5", L"15.000,50", L"15,000", L"15.00", L"1.5", L"1.2345",
        L"1234.567", L"15..000", L".500", L"500.", L"0.500", L"15 000", L"15rb", L"abc", L"12a", L"Rp 5O.000",
        L"+500", L"-500", L"-Rp 2.500", L"Rp -2.500", L"9.223.372.036.854.775.808", L"99999999999999999999",
        L"\uFF15", L"USD 5", L"Rp Rp 5", L"5,-,-",
    };
    for (const Case& c : whole) {
        // No row expects -7, so a parse that reports success without storing anything is noticed.
        int64_t value = -7;
        EXPECT_EQ(parseRupiahInput(c.text, value), c.ok) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(value, c.value) << std::string(c.text.begin(), c.text.end());
    }
    for (const std::wstring& text : refused) {
        int64_t value = -7;
        EXPECT_FALSE(parseRupiahInput(text, value)) << std::string(text.begin(), text.end());
        EXPECT_EQ(value, -7) << "a refused text leaves the value alone";
    }

    // Where a negative amount makes sense, the program's own form of it reads back.
    const std::vector<std::pair<std::wstring, int64_t>> negative = {
        {L"-Rp 2.500", -2500}, {L"Rp -2.500", -2500}, {L"-15.000", -15000}, {L"-0", 0},
        {formatRupiah(kMin, false), kMin}, {formatInt(kMin), kMin},
    };
    // The third argument admits a minus, before or after the label. "-Rp 2.500" is in the refused
    // list above and is accepted only because of it. kMin has to read back too, though its digits
    // alone exceed kMax.
    for (const auto& [text, want] : negative) {
        int64_t value = 0;
        EXPECT_TRUE(parseRupiahInput(text, value, true)) << std::string(text.begin(), text.end());
        EXPECT_EQ(value, want);
    }
    // Two signs, a sign without digits, and kMin - 1 stay refused even where negative amounts are
    // allowed.
    for (const wchar_t* text : {L"--500", L"-Rp -500", L"-9.223.372.036.854.775.809", L"- "}) {
        int64_t value = 0;
        EXPECT_FALSE(parseRupiahInput(text, value, true)) << std::string(text, text + wcslen(text));
    }
}

TEST_P(FormatLocale, RupiahShort) {
    // The unit changes at 1,000, 1,000,000 and 1,000,000,000, and "jt" loses its decimal from
    // 100,000,000. Unit and decimals are chosen before rounding: 99,999,999 is still below the
    // limit, so 99.999999 prints as "100,0 jt", and 999,999 prints as "1000 rb" rather than "1,0
    // jt". Negative amounts use the same steps on their magnitude.
    const std::vector<std::pair<int64_t, std::wstring>> cases = {
        {2500000000LL, L"2,5 M"},
        {1000000000LL, L"1,0 M"},
        {150000000, L"150 jt"},
        {99999999, L"100,0 jt"},
        {25000000, L"25,0 jt"},
        {1500000, L"1,5 jt"},
        {1000000, L"1,0 jt"},
        {999999, L"1000 rb"},
        {250000, L"250 rb"},
        {2500, L"2 rb"}, // printf rounding: an exact half goes to the even neighbour
        {3500, L"4 rb"},
        {1000, L"1 rb"},
        {999, L"999"},
        {0, L"0"},
        {-999, L"-999"},
        {-1500000, L"-1,5 jt"},
        {-250000, L"-250 rb"},
        {kMax, L"9223372036,9 M"},
        {kMin, L"-9223372036,9 M"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(formatRupiahShort(in), want) << in;
}

TEST_P(FormatLocale, ServerDateTime) {
    // The hour and minute are taken as written, so the Z suffix shifts nothing. A month above
    // twelve wraps, 13 giving Januari, while month 00, a field that is not a number, or a text
    // shorter than 16 characters returns the input unchanged.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"2025-03-07 14:30:00", L"7 Maret 2025 \u2022 14:30"},
        {L"2025-03-07T14:30:00Z", L"7 Maret 2025 \u2022 14:30"},
        {L"2025-12-31 23:59:59", L"31 Desember 2025 \u2022 23:59"},
        {L"2025-01-01 00:00", L"1 Januari 2025 \u2022 00:00"}, // exactly 16 characters
        {L"2025-13-07 14:30:00", L"7 Januari 2025 \u2022 14:30"},
        {L"2025-03-07", L"2025-03-07"},
        {L"2025-03-07 14:3", L"2025-03-07 14:3"}, // 15 characters
        {L"07/03/2025 14:30:00", L"07/03/2025 14:30:00"},
        {L"0000-00-00 00:00:00", L"0000-00-00 00:00:00"},
        {L"2025-00-07 14:30:00", L"2025-00-07 14:30:00"},
        {L"2025--3-07 14:30:00", L"2025--3-07 14:30:00"},
        {L"2025-03-xx 14:30:00", L"2025-03-xx 14:30:00"},
        {L"abcdefghijklmnopqrstu", L"abcdefghijklmnopqrstu"},
        {L"", L""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(formatServerDateTime(in), want) << std::string(in.begin(), in.end());
}

// Local date and time come from the clock in the shop's time zone.
class FormatClock : public FormatLocale {
protected:
    void SetUp() override {
        FormatLocale::SetUp();
        const char* tz = std::getenv("TZ");
        // Remembers whether TZ existed at all, since an unset variable and an empty one are
        // different states to restore.
        hadTz_ = tz != nullptr;
        if (tz) oldTz_ = tz;
#ifdef _WIN32
        // The sign in such a zone text is reversed: -7 means seven hours ahead of UTC.
        setEnvironmentVariable("TZ", "WIB-7");  // the C runtime's form of the same zone
#else
        setEnvironmentVariable("TZ", "Asia/Jakarta");
#endif
        // The C library works from the zone it has already read, so the new variable counts only
        // once it is read again.
        reloadTimeZone();
    }
    // Undoes SetUp in reverse order, with the zone restored before the base class restores its own
    // state. Without the second reload later tests would go on in Jakarta time.
    void TearDown() override {
        setEnvironmentVariable("TZ", hadTz_ ? oldTz_.c_str() : nullptr);
        reloadTimeZone();
        FormatLocale::TearDown();
    }

private:
    bool hadTz_ = false;
    std::string oldTz_;
};

INSTANTIATE_TEST_SUITE_P(Locales, FormatClock, ::testing::Values("C", "id_ID.UTF-8"),
                         [](const auto& info) {
                             return std::string(info.param) == "C" ? std::string("C") : std::string("Indonesian");
                         });

TEST_P(FormatClock, TodayAndClockFollowTheLocalZone) {
    FakeClockGuard clock;
    // 02:05 UTC is 09:05 in Jakarta (UTC+7), Friday 7 March 2025.
    clock->setUtc(2025, 3, 7, 2, 5, 0);
    EXPECT_EQ(formatTodayLong(), L"Jumat, 7 Maret 2025");
    EXPECT_EQ(formatClockHHMM(), L"09:05");
    // Thursday evening in UTC is already Friday in Jakarta.
    clock->setUtc(2025, 3, 6, 17, 30, 0);
    EXPECT_EQ(formatTodayLong(), L"Jumat, 7 Maret 2025");
    EXPECT_EQ(formatClockHHMM(), L"00:30");
    // 16:59 UTC is 23:59 in Jakarta, the last minute of the year there.
    clock->setUtc(2024, 12, 31, 16, 59, 0);
    EXPECT_EQ(formatTodayLong(), L"Selasa, 31 Desember 2024");
    EXPECT_EQ(formatClockHHMM(), L"23:59");
    // Saturday 23:00 UTC is Sunday 06:00 in Jakarta, so both the weekday and the date move on.
    clock->setUtc(2025, 8, 9, 23, 0, 0);
    EXPECT_EQ(formatTodayLong(), L"Minggu, 10 Agustus 2025");
}

TEST(FormatCurrencyLabel, ComesFromTheSettingsFileWhenNothingLoadedThem) {
    // The threadsafe style starts the test program anew for each EXPECT_EXIT. A plain fork would
    // inherit a label that earlier tests had already set, and the settings file would not decide
    // the outcome.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, where neither the settings nor the label are known yet.
    EXPECT_EXIT(
        {
            TempHome home;
            platform::ensureDir(home.appData(), 0700);
            std::exit(platform::atomicWriteFile(home.appData() + "/settings.json", R"({"use_idr":true})") &&
                              formatRupiah(50000) == L"IDR 50.000" && Settings::useIdr
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // With no settings file in the new home, the label falls back to Rp.
    EXPECT_EXIT(
        {
            TempHome home;
            std::exit(formatRupiah(50000) == L"Rp 50.000" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FormatGivenTime, EveryNameAndOddValues) {
    platform::LocalTime t;
    t.year = 2026;
    t.day = 1;
    // Only the text before the comma is compared, so the month, not set yet, does not matter. The
    // weekday is taken from the field, not worked out from the date.
    for (int w = 0; w < 7; ++w) {
        t.weekday = w;
        EXPECT_EQ(formatTodayLong(t).substr(0, formatTodayLong(t).find(L',')), kDayNames[w]);
    }
    t.weekday = 3;
    for (int m = 1; m <= 12; ++m) {
        t.month = m;
        EXPECT_EQ(formatTodayLong(t), std::wstring(L"Rabu, 1 ") + kMonthNames[m - 1] + L" 2026");
    }
    // Out-of-range fields from a bad clock still name a day and a month.
    t.weekday = -1;
    // Both fields wrap backwards: weekday -1 becomes 6, Sabtu, and month 0 becomes Desember.
    // formatServerDateTime differs here, as it hands back a text with month 00 unchanged.
    t.month = 0;
    EXPECT_EQ(formatTodayLong(t), L"Sabtu, 1 Desember 2026");
    t.hour = 0;
    t.minute = 0;
    EXPECT_EQ(formatClockHHMM(t), L"00:00");
    t.hour = 23;
    t.minute = 7;
    EXPECT_EQ(formatClockHHMM(t), L"23:07");
}

} // namespace
