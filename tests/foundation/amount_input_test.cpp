// Reading typed amounts back: what formatRupiah and formatInt write must read as the same
// number, in the "C" locale and in the Indonesian one alike.
#include "foundation/amount_input.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "foundation/format.h"
#include "foundation/json_value.h"
#include "support/locale_test.h"

namespace {

// Adds nothing to LocaleTest; its own name is what ties the tests and the locale list below to
// each other.
class AmountInput : public LocaleTest {};

// The lambda supplies the test name suffix, because GoogleTest accepts only letters, digits and
// underscores there and "id_ID.UTF-8" has a dot and a hyphen.
INSTANTIATE_TEST_SUITE_P(Locales, AmountInput, ::testing::Values("C", "id_ID.UTF-8"), [](const auto& info) {
    return std::string(info.param) == "C" ? std::string("C") : std::string("Indonesian");
});

// Turns the bool and output parameter into an optional. The start value -777 is a marker: if a
// refused text changes it, the parser wrote a partial result.
std::optional<int64_t> read(const std::wstring& text, bool allowNegative = false) {
    int64_t value = -777;
    if (!parseRupiahInput(text, value, allowNegative)) {
        EXPECT_EQ(value, -777) << "a refused text must leave the output alone";
        return std::nullopt;
    }
    return value;
}

} // namespace

TEST_P(AmountInput, ReadsGroupedPlainAndLabelledAmountsAndRefusesTheRest) {
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    // An empty want means the text must be refused, which keeps a refusal distinct from a valid 0.
    struct Case {
        std::wstring text;
        std::optional<int64_t> want;
    };
    // A dot only separates groups of three digits after a first group of one to three: "1.250.000"
    // reads as 1250000, while "1.25", "1.2500" and "1234.567" are refused instead of guessed at.
    const std::vector<Case> cases = {
        {L"15.000", 15000},
        {L"15000", 15000},
        {L"1.250.000", 1250000},
        {L"Rp 50.000", 50000},
        {L"rp50000", 50000},
        {L"IDR 7.500", 7500},
        {L"  2.000  ", 2000},
        {L"0", 0},
        {L"007", 7},
        {L"9.223.372.036.854.775.807", kMax},
        {L"9223372036854775808", std::nullopt},  // one past the range
        {L"15.5", std::nullopt},
        {L"15,000", std::nullopt},
        {L"1.25", std::nullopt},
        {L"1.2500", std::nullopt},
        {L"1234.567", std::nullopt},
        {L".500", std::nullopt},
        {L"15.", std::nullopt},
        {L"1..000", std::nullopt},
        {L"abc", std::nullopt},
        {L"12abc", std::nullopt},
        {L"", std::nullopt},
        {L"   ", std::nullopt},
        {L"Rp", std::nullopt},
        {L"Rp.5000", std::nullopt},
        {L"-5.000", std::nullopt},  // negative only when asked for
        {L"+5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.text), c.want) << toUtf8(c.text);
}

TEST_P(AmountInput, NegativesWhenAllowedAndEveryShownAmountReadsBack) {
    const int64_t kMin = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(read(L"-5.000", true), -5000);
    EXPECT_EQ(read(L"-Rp 5.000", true), -5000);
    EXPECT_EQ(read(L"Rp -5.000", true), -5000);
    // The lowest value has a magnitude one above the int64_t maximum, so it cannot be read as a
    // positive int64_t and negated afterwards.
    EXPECT_EQ(read(L"-9.223.372.036.854.775.808", true), kMin);
    EXPECT_EQ(read(L"--5", true), std::nullopt);
    EXPECT_EQ(read(L"-", true), std::nullopt);

    // Both range ends are included, and negatives are allowed throughout because -42500 and kMin
    // are in the list.
    for (int64_t v : {int64_t(0), int64_t(999), int64_t(1000), int64_t(15000), int64_t(1250000), int64_t(-42500),
                      std::numeric_limits<int64_t>::max(), kMin}) {
        EXPECT_EQ(read(formatInt(v), true), v) << v;
        EXPECT_EQ(read(formatRupiah(v, false), true), v) << v;
        EXPECT_EQ(read(formatRupiah(v, true), true), v) << v;
    }
}
