// The typed-number readers: one table of texts a person types or pastes, read by every kind.
#include "foundation/number_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/format.h"
#include "foundation/utf.h"

namespace {

// The order here is shared with kKindNames and with the columns of Row::want, since all three are
// indexed by the same k. Adding or moving a kind means changing them together.
constexpr NumberKind kKinds[] = {NumberKind::Rupiah,      NumberKind::Minutes, NumberKind::Quantity,
                                 NumberKind::SignedCount, NumberKind::Percent, NumberKind::Id};
constexpr const char* kKindNames[] = {"rupiah", "minutes", "quantity", "signed", "percent", "id"};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

using Want = std::optional<int64_t>;  // nullopt: refused
// A short name so the table stays readable; an empty optional stands for a refusal, which keeps it
// apart from a reading of 0.
const Want no = std::nullopt;

// One text with the result expected from each kind. A row with fewer than six entries still
// compiles, and its missing ones become empty optionals, so they silently expect a refusal.
struct Row {
    std::wstring text;
    Want want[kKindCount];  // rupiah, minutes, quantity, signed, percent, id
};

} // namespace

TEST(NumberInput, EveryKindReadsTheTableOfTypedAndPastedTexts) {
    // A hundred thousand nines must be refused as too large, whatever integer width the digits are
    // gathered in.
    const std::wstring longDigits(100000, L'9');
    // As long as longDigits but worth 5, so a refusal cannot rest on the length of the text:
    // leading zeros have to be passed over.
    const std::wstring longZeros = std::wstring(99999, L'0') + L"5";
    const std::vector<Row> rows = {
        // What the program shows reads back whole.
        {L"15.000", {15000, 15000, 15000, 15000, no, 15000}},
        {L"1.500.000", {1500000, 1500000, 1500000, 1500000, no, 1500000}},
        {L"Rp 1.500.000", {1500000, no, no, no, no, no}},
        {L"IDR 1.500.000", {1500000, no, no, no, no, no}},
        {L"  1440 ", {1440, 1440, 1440, 1440, no, 1440}},
        {L"15", {15, 15, 15, 15, 15, 15}},
        {L"0", {0, 0, 0, 0, 0, 0}},
        {L"100", {100, 100, 100, 100, 100, 100}},
        {L"10%", {no, no, no, no, 10, no}},
        // Whole amounts written with their cents or the shop's dash.
        {L"15.000,00", {15000, 15000, 15000, 15000, no, no}},
        {L"15.000,0", {15000, 15000, 15000, 15000, no, no}},
        {L"Rp 15.000,-", {15000, no, no, no, no, no}},
        // Not one whole number: refused, never cut.
        {L"15.000,50", {no, no, no, no, no, no}},
        {L"12.500,00", {12500, 12500, 12500, 12500, no, no}},
        {L"12,500", {no, no, no, no, no, no}},
        {L"12,5", {no, no, no, no, no, no}},
        {L"12.5", {no, no, no, no, no, no}},
        {L"15k", {no, no, no, no, no, no}},
        {L"15 000", {no, no, no, no, no, no}},
        {L"1 2", {no, no, no, no, no, no}},
        {L"abc", {no, no, no, no, no, no}},
        {L"-5", {no, no, no, -5, no, no}},
        {L"-5.000", {no, no, no, -5000, no, no}},
        {L"+5", {no, no, no, 5, no, no}},
        {L"--5", {no, no, no, no, no, no}},
        {L"", {no, no, no, no, no, no}},
        {L"   ", {no, no, no, no, no, no}},
        {L"\uFF11\uFF15", {no, no, no, no, no, no}},  // full-width digits
        {L"101", {101, 101, 101, 101, no, 101}},
        {L"2.147.483.648", {2147483648LL, no, no, no, no, 2147483648LL}},  // past 32 bits
        {L"9.007.199.254.740.992", {no, no, no, no, no, no}},             // past an exact JSON number
        {longDigits, {no, no, no, no, no, no}},
        {longZeros, {5, 5, 5, 5, 5, 5}},
    };
    const std::wstring label = L"Harga jual (Rp)";
    for (const Row& row : rows) {
        for (size_t k = 0; k < kKindCount; ++k) {
            // Built before the reading so that a failed check names the kind and the text. Texts
            // over 40 characters are cut, or the two huge rows would flood the test output.
            const std::string where = kKindNames[k] + std::string(" reading \"") +
                                      toUtf8(row.text.size() > 40 ? row.text.substr(0, 40) + L"\u2026" : row.text) +
                                      "\"";
            // The label goes in with its space and parentheses, and a refusal has to begin with it
            // unchanged.
            const NumberReading r = readNumber(kKinds[k], row.text, label);
            // A fatal check, because the branch below dereferences want[k], which is empty where a
            // refusal was expected. The first mismatch therefore ends the test and later rows are
            // not tried.
            ASSERT_EQ(r.ok, row.want[k].has_value()) << where << ": " << toUtf8(r.error);
            if (r.ok) {
                EXPECT_EQ(r.value, *row.want[k]) << where;
                EXPECT_TRUE(r.error.empty()) << where;
            } else {
                // The refusal names the field, so a person knows which one to fix.
                EXPECT_EQ(r.error.rfind(label, 0), 0u) << where << ": " << toUtf8(r.error);
            }
        }
    }
}

TEST(NumberInput, RefusalsSayWhatIsWrong) {
    // Messages are compared whole. The twenty nines do not fit in 64 bits and must still give the
    // "too large" text, while the limit it quotes, 9.007.199.254.740.991, is one below the value
    // the table refuses.
    const struct {
        NumberKind kind;
        const wchar_t* text;
        const wchar_t* message;
    } cases[] = {
        {NumberKind::Rupiah, L"", L"Harga wajib diisi."},
        {NumberKind::Rupiah, L"15.000,50", L"Harga harus angka bulat, tanpa pecahan di belakang koma."},
        {NumberKind::Quantity, L"-3", L"Harga tidak boleh negatif."},
        {NumberKind::Percent, L"150", L"Harga terlalu besar (paling besar 100)."},
        {NumberKind::Minutes, L"15k", L"Harga harus berupa satu angka bulat, misalnya 90."},
        {NumberKind::Rupiah, L"99999999999999999999", L"Harga terlalu besar (paling besar 9.007.199.254.740.991)."},
    };
    for (const auto& c : cases) EXPECT_EQ(readNumber(c.kind, c.text, L"Harga").error, c.message) << toUtf8(c.text);

    // A field that may stay empty gives its own value for an empty text, and says so.
    const NumberReading empty = readNumber(NumberKind::SignedCount, L"  ", L"Stok", false, -1);
    // Two spaces count as empty. The value -1 could also be typed into a signed field, so the
    // empty flag is what tells the two apart.
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.empty);
    EXPECT_EQ(empty.value, -1);
}

// Runs numberFieldText and readNumber against each other, so a change to how one writes or reads
// grouping dots shows up here.
TEST(NumberInput, WhatAFormShowsReadsBackUnchanged) {
    // 999 and 1000 lie on either side of the first grouping dot; 2147483647 is the largest signed
    // 32-bit value.
    const int64_t values[] = {0, 1, 15, 100, 999, 1000, 1440, 1532, 10000, 1500000, 2147483647LL};
    for (size_t k = 0; k < kKindCount; ++k) {
        for (int64_t v : values) {
            // Values above a kind's maximum would rightly be refused. For Percent, whose limit is
            // 100, this leaves 0, 1, 15 and 100.
            if (v > numberKindMax(kKinds[k])) continue;
            const std::wstring shown = numberFieldText(kKinds[k], v);
            const NumberReading r = readNumber(kKinds[k], shown, L"x");
            ASSERT_TRUE(r.ok) << kKindNames[k] << " " << toUtf8(shown);
            EXPECT_EQ(r.value, v) << kKindNames[k] << " " << toUtf8(shown);
        }
    }
    // The round trip alone would pass with or without dots, so the exact form is pinned here:
    // amounts are grouped, an id is not, and a minus sign stands before the grouped digits.
    EXPECT_EQ(numberFieldText(NumberKind::Rupiah, 10000), L"10.000");
    EXPECT_EQ(numberFieldText(NumberKind::Id, 1532), L"1532");
    EXPECT_EQ(numberFieldText(NumberKind::SignedCount, -2500), L"-2.500");
    // The program's money text reads back as an amount.
    EXPECT_EQ(readNumber(NumberKind::Rupiah, formatRupiah(1500000, false), L"x").value, 1500000);
    // Both settings of the flag must give text that the Rupiah kind can read.
    EXPECT_EQ(readNumber(NumberKind::Rupiah, formatRupiah(1500000, true), L"x").value, 1500000);
}
