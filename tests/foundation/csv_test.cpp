// One CSV cell: quoting, line breaks kept out of the record, and the apostrophe that stops a
// spreadsheet from running a cell as a formula.
#include "foundation/csv.h"

#include <gtest/gtest.h>

#include "foundation/json_value.h"

TEST(CsvField, QuotesEscapesAndDefusesFormulas) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L"\"\""},
        {L"PS 1", L"\"PS 1\""},
        {L"Es \"Teh\" Manis", L"\"Es \"\"Teh\"\" Manis\""},
        {L"baris\r\nkedua\nketiga", L"\"baris  kedua ketiga\""},
        {L"a,b;c", L"\"a,b;c\""},
        {L"=SUM(A1:A9)", L"\"'=SUM(A1:A9)\""},
        {L"+62 812", L"\"'+62 812\""},
        {L"-", L"\"'-\""},
        {L"-5000", L"\"'-5000\""},
        {L"@cmd", L"\"'@cmd\""},
        {L"\tx", L"\"'\tx\""},
        // A line break at the start becomes a blank; CR and LF there are both command starts
        // and get the apostrophe.
        {L"\n=1+1", L"\"' =1+1\""},
        {L"\r=1+1", L"\"' =1+1\""},
        // Only the first character counts.
        {L"Kopi = 2", L"\"Kopi = 2\""},
        {L"'=already", L"\"'=already\""},
        {L"\"=quoted", L"\"\"\"=quoted\""},
        {L"Nasi Goreng \u2022 Meja 2", L"\"Nasi Goreng \u2022 Meja 2\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(csvField(in), out) << toUtf8(in);
}

TEST(CsvField, KeepsLineBreaksInsideTheQuotesWhenAsked) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"baris\r\nkedua", L"\"baris\r\nkedua\""},
        {L"a, \"b\"\nc", L"\"a, \"\"b\"\"\nc\""},
        {L"\r\n=1", L"\"'\r\n=1\""},
        {L"\n@x", L"\"'\n@x\""},
        {L"-7", L"\"'-7\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(csvField(in, CsvLineBreaks::Keep), out) << toUtf8(in);
}
