// Printing through the spooler: the text layout the driver print uses, and the backend's
// answers on the printers this system has.
#include "platform/printer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

#include "platform/win32/gdi_font_choice.h"
#include "platform/win32/text_page_layout.h"
#include "platform/win32/wide_path.h"
#include "support/temp_home.h"
#include "support/wine_check.h"
#include "wine_file_printer.h"

namespace {

using platform::win32::splitPages;
using platform::win32::wrapTextLines;
using Lines = std::vector<std::wstring>;

// A monospace measure: every UTF-16 unit is one unit wide.
size_t fitMonospace(std::wstring_view s, int width) { return std::min(s.size(), size_t(std::max(0, width))); }

// The monospace measure makes a width a count of UTF-16 units, so the expected lines can be
// checked by hand. At width 8 "satu dua" is exactly 8 units and stays on one line, while "tiga"
// moves to the next.
TEST(Win32PrintLayout, WrapsWordsBreaksLongWordsAndKeepsEveryCharacter) {
    struct Case {
        const char* what;
        std::wstring text;
        int width;
        Lines lines;
    };
    // A tab fills up to the next multiple of eight: after "a" it becomes seven spaces, after
    // "12345678" a full eight. In the surrogate case width 3 would cut between the two halves of
    // the pair, so the break comes before it, and the pair plus "c" then fill 3 units. Width 0
    // still takes one unit a line, otherwise the wrapping could not advance.
    const Case cases[] = {
        {"empty text", L"", 10, {L""}},
        {"final line feed adds no line", L"a\n", 10, {L"a"}},
        {"empty lines kept", L"a\n\nb", 10, {L"a", L"", L"b"}},
        {"CR LF", L"satu\r\ndua\r\n", 10, {L"satu", L"dua"}},
        {"wrap at the last space", L"satu dua tiga", 8, {L"satu dua", L"tiga"}},
        {"spaces at the break dropped", L"satu    dua", 5, {L"satu", L"dua"}},
        {"a word wider than the line", L"abcdefghij", 4, {L"abcd", L"efgh", L"ij"}},
        {"indent before a long word", L"   abcdef", 4, {L"   a", L"bcde", L"f"}},
        {"tab stops of eight", L"a\tb\n12345678\tc", 20, {L"a       b", L"12345678        c"}},
        {"ampersand as itself", L"Kopi & Teh", 20, {L"Kopi & Teh"}},
        {"surrogate pair kept whole", L"ab\U0001F600c", 3, {L"ab", L"\U0001F600c"}},
        {"nothing fits: one per line", L"abc", 0, {L"a", L"b", L"c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapTextLines(c.text, c.width, fitMonospace), c.lines) << c.what;
}

// Five lines at two a page give pages of 2, 2 and 1. An empty list still gives one page, and a
// page height of zero lines counts as one line, so two lines make two pages.
TEST(Win32PrintLayout, PagesHoldTheirLinesAndThereIsAlwaysOne) {
    const auto pages = splitPages({L"1", L"2", L"3", L"4", L"5"}, 2);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], (Lines{L"1", L"2"}));
    EXPECT_EQ(pages[2], (Lines{L"5"}));
    EXPECT_EQ(splitPages({}, 40).size(), 1u);
    EXPECT_EQ(splitPages({L"a", L"b"}, 0).size(), 2u) << "a page too low for a line still takes one";
}

TEST(Win32Printer, AMissingPrinterFailsWithTheSystemsReason) {
    platform::PrintBackend& backend = platform::systemPrintBackend();
    const std::string missing = "Printer Yang Tidak Ada";
    // A failed call returns false and leaves its reason in lastError, so the reason is read before
    // the next call to the backend.
    EXPECT_FALSE(backend.printRaw(missing, "Struk", "halo\r\n"));
    EXPECT_NE(backend.lastError().find("Printer"), std::string::npos) << backend.lastError();
    EXPECT_NE(backend.lastError().find("kode"), std::string::npos) << "the system's code: " << backend.lastError();
    EXPECT_FALSE(backend.printText(missing, "Struk", "halo", {}));
    EXPECT_FALSE(backend.lastError().empty());
    EXPECT_FALSE(backend.printRaw("", "Struk", "x"));
    EXPECT_FALSE(backend.lastError().empty());
}

TEST(Win32Printer, TheDefaultPrinterIsNamedOrItsAbsenceExplained) {
    platform::PrintBackend& backend = platform::systemPrintBackend();
    // Filled beforehand so that a failing call which touches the output shows up; an empty string
    // could not tell "left alone" from "cleared".
    std::string name = "tetap";
    if (!backend.defaultPrinter(name)) {
        EXPECT_EQ(name, "tetap") << "left as it was";
        EXPECT_NE(backend.lastError().find("Tidak ada printer bawaan"), std::string::npos) << backend.lastError();
        // The skip returns from the test body, so the checks below run only where a default
        // printer exists.
        GTEST_SKIP() << "no default printer on this system" << (runningUnderWine() ? " (Wine without a print service)" : "")
                     << ": " << backend.lastError();
    }
    EXPECT_FALSE(name.empty());
    std::cout << "default printer: " << name << "\n";
}

} // namespace

namespace {

TEST(Win32PrintLayout, TheFirstInstalledFamilyOfTheListIsUsed) {
    // A null handle gives a memory context compatible with the screen, so the font choice is
    // tested without a printer.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    using platform::win32::chooseFontFace;
    // Any family this system has stands behind one it lacks.
    LOGFONTW query{};
    // With this character set and an empty face name, GDI enumerates the families of all character
    // sets.
    query.lfCharSet = DEFAULT_CHARSET;
    std::wstring some;
    // The callback captures nothing, so it can convert to the plain function pointer GDI wants;
    // its result travels through the LPARAM, which points at the local string.
    EnumFontFamiliesExW(
        dc, &query,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM out) -> int {
            // Returning 1 goes on to the next font.
            if (font->lfFaceName[0] == L'@') return 1;  // vertical variants
            *reinterpret_cast<std::wstring*>(out) = font->lfFaceName;
            // Returning 0 ends the enumeration, so the first usable family is the one kept.
            return 0;
        },
        reinterpret_cast<LPARAM>(&some), 0);
    ASSERT_FALSE(some.empty()) << "no font at all";
    // The list has a space after its comma, and the face must come back without it.
    auto second = chooseFontFace(dc, "Font Yang Tidak Ada, " + platform::win32::utf8Path(some));
    EXPECT_EQ(second.face, some);
    // Expected false whichever family the enumeration met first; the list ending in "monospace"
    // below is what sets the flag.
    EXPECT_FALSE(second.fixedPitch);
    auto receipt = chooseFontFace(dc, "Font Yang Tidak Ada,monospace");
    EXPECT_TRUE(receipt.fixedPitch);
    // Which face is chosen depends on the fonts installed. When no fixed-pitch face is found, the
    // first name of the list stays, with the flag still set.
    EXPECT_TRUE(receipt.face == L"Consolas" || receipt.face == L"Courier New" || receipt.face == L"Lucida Console" ||
                receipt.face == L"Font Yang Tidak Ada")
        << platform::win32::utf8Path(receipt.face);
    EXPECT_EQ(chooseFontFace(dc, "Font Yang Tidak Ada").face, L"Font Yang Tidak Ada") << "left to GDI's match";
    EXPECT_TRUE(chooseFontFace(dc, "").face.empty());
    DeleteDC(dc);
}

} // namespace

namespace {

// The glyphs Wine's PostScript driver shows, page by page, as text.
std::vector<std::string> pagesOfGlyphs(const std::string& ps) {
    // PostScript writes digits and punctuation by glyph name. Only the names the printed texts are
    // checked for are listed; a longer name not found here becomes '?', so each glyph still counts
    // as one character.
    static const std::pair<const char*, char> kNames[] = {
        {"space", ' '}, {"zero", '0'}, {"one", '1'}, {"two", '2'}, {"three", '3'}, {"four", '4'}, {"five", '5'}, {"six", '6'},
        {"seven", '7'}, {"eight", '8'}, {"nine", '9'}, {"ampersand", '&'}, {"period", '.'}, {"colon", ':'}};
    std::vector<std::string> pages;
    size_t at = 0;
    while (at < ps.size()) {
        size_t end = ps.find('\n', at);
        if (end == std::string::npos) end = ps.size();
        const std::string line = ps.substr(at, end - at);
        at = end + 1;
        // Each page marker opens a new string, and glyphs are added to the last one. Glyph lines
        // before the first marker belong to no page and are skipped.
        if (line.rfind("%%Page:", 0) == 0) pages.emplace_back();
        const std::string suffix = " glyphshow";
        // The length test comes before the subtraction in compare, which would wrap around on a
        // shorter line. It also guarantees a slash and at least one character of name.
        if (pages.empty() || line.size() < suffix.size() + 2 || line[0] != '/' ||
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // Drops the slash and the suffix: "/A glyphshow" has 12 characters, the suffix 10, which
        // leaves 12 - 10 - 1 = 1 character, "A".
        const std::string name = line.substr(1, line.size() - suffix.size() - 1);
        char c = name.size() == 1 ? name[0] : '?';
        for (const auto& [n, ch] : kNames)
            if (name == n) c = ch;
        pages.back().push_back(c);
    }
    return pages;
}

// The spooler writes the file after the print call has returned, so this polls up to 1200 times,
// 50 ms apart, about a minute in all. On a timeout it returns what the last read gave, and the
// caller's comparison then fails showing those bytes.
std::string waitForOutput(const std::string& path, size_t atLeast) {
    std::string bytes;
    for (int i = 0; i < 1200; ++i) {
        bytes.clear();
        platform::readFile(path, bytes, int64_t(1) << 30);
        if (bytes.size() >= atLeast && bytes.size() > 0) return bytes;
        Sleep(50);
    }
    return bytes;
}

class Win32PrinterOnAFile : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests can use the
    // printer pointer without checking it.
    void SetUp() override {
        if (!runningUnderWine())
            GTEST_SKIP() << "a printer on a file port is made only in the test's own Wine prefix";
        printer = std::make_unique<WineFilePrinter>(output);
        ASSERT_TRUE(printer->ready()) << printer->failure();
    }
    // The order of these members matters: the output path is made from the folder, and destruction
    // runs backwards, so the printer goes before the folder its file is in.
    ScratchDir dir{"rilo-print"};
    std::string output = dir.file("keluaran.prn");
    std::unique_ptr<WineFilePrinter> printer;
};

TEST_F(Win32PrinterOnAFile, RawJobsReachThePrinterByteForByte) {
    platform::PrintBackend& backend = platform::systemPrintBackend();
    // The explicit length carries the bytes past the embedded zero, where a plain literal would
    // stop. It is one more than the 16 characters written, so the literal's own ending zero is
    // sent too.
    std::string bytes = std::string("\x1B@Struk Rilo\r\n\0\xFF", 17) + "Rp1.500\r\n\r\n\r\n";
    bytes += std::string(200000, 'z');  // more than one write
    ASSERT_TRUE(backend.printRaw(printer->name(), "Struk Rilo Billing", bytes)) << backend.lastError();
    EXPECT_EQ(waitForOutput(output, bytes.size()), bytes);
}

TEST_F(Win32PrinterOnAFile, DriverPrintsWrapAndContinueOnNewPages) {
    platform::PrintBackend& backend = platform::systemPrintBackend();
    platform::TextPageStyle style;
    style.fontFamily = "Consolas,monospace";
    std::string text = "Rilo Billing & Kopi\n";
    for (int i = 0; i < 200; ++i) text += "Baris " + std::to_string(i) + "\n";
    // A hundred times "kata " is 500 characters in one line, far wider than a page, so it has to
    // wrap.
    std::string words;
    for (int i = 0; i < 100; ++i) words += "kata ";
    text += words + "\n";
    ASSERT_TRUE(backend.printText(printer->name(), "Struk Rilo Billing", text, style)) << backend.lastError();
    const auto pages = pagesOfGlyphs(waitForOutput(output, 1000));
    ASSERT_GE(pages.size(), 3u) << "about 60 lines fit an A4 page";
    EXPECT_EQ(pages.front().rfind("Rilo Billing & Kopi", 0), 0u) << pages.front().substr(0, 40);
    std::string all;
    // The pages are joined so that the counts do not depend on where a page breaks. The capital B
    // appears once in "Billing" and once in each of 200 "Baris" lines, giving 201; the small k
    // appears only in the 100 "kata", since "Kopi" has a capital.
    for (const auto& p : pages) all += p;
    // Every line made it onto some page, and the long line wrapped without losing a word.
    EXPECT_EQ(std::count(all.begin(), all.end(), 'B'), 201);
    EXPECT_EQ(std::count(all.begin(), all.end(), 'k'), 100);
    EXPECT_NE(all.find("Baris 199"), std::string::npos);
}

TEST_F(Win32PrinterOnAFile, AShortTextIsOnePageAndTheDefaultPrinterIsNamed) {
    platform::PrintBackend& backend = platform::systemPrintBackend();
    ASSERT_TRUE(backend.printText(printer->name(), "Struk", "Terima kasih", {})) << backend.lastError();
    EXPECT_EQ(pagesOfGlyphs(waitForOutput(output, 1000)).size(), 1u);
    // Made the default only after the print above, which therefore finds the printer by its name
    // alone.
    ASSERT_TRUE(printer->makeDefault());
    std::string name;
    ASSERT_TRUE(backend.defaultPrinter(name)) << backend.lastError();
    EXPECT_EQ(name, printer->name());
}

} // namespace
