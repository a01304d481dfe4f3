// Outside text made fit to show in one line or to write into the log.
#include "foundation/safe_text.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/json_value.h"

namespace {

// Where wchar_t is 16 bits no element lies above U+10FFFF; a lone low half is as bad.
const wchar_t kOutsideUnicode = sizeof(wchar_t) == 4 ? static_cast<wchar_t>(0x110000) : static_cast<wchar_t>(0xDC00);

TEST(SafeText, ShownTextIsOneCleanLine) {
    struct Case {
        const char* name;
        std::wstring in;
        std::wstring out;
    };
    const Case cases[] = {
        {"plain", L"Password salah.", L"Password salah."},
        {"empty", L"", L""},
        {"line breaks and tabs become one space", L"baris 1\r\nbaris 2\n\n\tbaris 3", L"baris 1 baris 2 baris 3"},
        {"no space at either end from a break", L"\n\nHalo\r\n", L"Halo"},
        {"ordinary spaces stay", L"  a  b  ", L"  a  b  "},
        {"terminal escapes and other controls go", L"a\x01" L"b\x1b[31mc\x7f" L"d\x9b", L"ab[31mcd"},
        {"direction overrides go", L"abc\u202Egpj.exe\u2066x\u2069", L"abcgpj.exex"},
        {"unicode line separators are breaks", L"a\u2028b\u2029c\u0085d", L"a b c d"},
        {"a lone surrogate is replaced", std::wstring(L"a") + wchar_t(0xD800) + L"b", L"a\uFFFDb"},
        {"characters outside Unicode are replaced", std::wstring(L"a") + kOutsideUnicode, L"a\uFFFD"},
        {"accents and emoji stay", L"Kasir \u00e9 \U0001F600", L"Kasir \u00e9 \U0001F600"},
    };
    for (const Case& c : cases) EXPECT_EQ(safeShownText(c.in), c.out) << c.name;

    EXPECT_EQ(safeShownText(std::string_view("a\xff" "b\xe2\x82")), L"a\uFFFDb\uFFFD") << "invalid UTF-8";
    EXPECT_EQ(safeShownText(std::string_view("Nama\nPalsu")), L"Nama Palsu");

    // Release notes keep their lines, one "\n" each; nothing else changes.
    EXPECT_EQ(safeShownParagraphs(L"Baris 1\r\nBaris 2\u2028\x1b" L"3\t4", 100), L"Baris 1\nBaris 2\n3 4");
    EXPECT_EQ(safeShownParagraphs(std::wstring(50, L'a') + L"\n" + std::wstring(50, L'b'), 20),
              std::wstring(19, L'a') + L"\u2026");
}

TEST(SafeText, LongTextIsCutToTheLimitWithAnEllipsis) {
    const std::wstring exact(200, L'x');
    EXPECT_EQ(safeShownText(exact), exact);

    const std::wstring cut = safeShownText(exact + L"y");
    EXPECT_EQ(cut.size(), 200u);
    EXPECT_EQ(cut, std::wstring(199, L'x') + L"\u2026");

    // Characters, not code units or bytes, are counted; no space is left before the ellipsis.
    std::wstring emoji;
    for (int i = 0; i < 300; ++i) emoji += L"\U0001F600";
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "\xF0\x9F\x98\x80";
    EXPECT_EQ(toUtf8(safeShownText(emoji, 10)), nine + "\xE2\x80\xA6");
    EXPECT_EQ(safeShownText(L"abcd efgh", 6), L"abcd\u2026");

    // A reply's 30 MB message: only its start is looked at.
    const std::string huge(30u << 20, 'm');
    const std::wstring shown = safeShownText(std::string_view(huge));
    EXPECT_EQ(shown.size(), 200u);
    EXPECT_EQ(shown.back(), L'\u2026');
}

TEST(SafeText, LogTextCannotForgeALine) {
    EXPECT_EQ(safeLogText("Colokan 'Meja 1\n2025-01-01 00:00:00  [ADMIN] login owner' hidup"),
              "Colokan 'Meja 1 2025-01-01 00:00:00  [ADMIN] login owner' hidup");
    EXPECT_EQ(safeLogText("a\rb\x1b[2J\tc\xc3\xa9\xff"), "a b[2J\tc\xc3\xa9\xef\xbf\xbd");
    const std::string longLine(5000, 'z');
    const std::string logged = safeLogText(longLine);
    EXPECT_EQ(logged, std::string(kLogTextMaxChars - 1, 'z') + "\xE2\x80\xA6");
}

} // namespace
