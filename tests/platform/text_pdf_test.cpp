// Text laid out on PDF pages, read back with poppler's pdftotext and pdfinfo.
#include "platform/linux/text_pdf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/ipp_peers.h"

namespace {

using testpeers::runAndCapture;
using testpeers::ScratchDir;
using testpeers::writeWholeFile;

// <build>/artifacts
std::string artifactsDir() {
    // Lies in the build folder and is not removed by the tests, so the PDFs can be looked at after
    // a run.
    std::filesystem::path dir = RILO_TEST_BINARY_DIR;
    dir /= "artifacts";
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string receiptLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "Baris " + std::to_string(i) + " Kopi Susu & Roti Rp " + std::to_string(i * 1000) + "\n";
    return text;
}

TEST(TextPdf, LongTextContinuesOnFurtherPagesInOrder) {
    platform::PageGeometry a4;
    platform::TextPageStyle style;
    std::string pdf;
    int pages = 0;
    ASSERT_TRUE(platform::renderTextPdf(receiptLines(130), "Struk Rilo Billing", style, a4, pdf, &pages));
    const std::string path = artifactsDir() + "/receipt_long.pdf";
    writeWholeFile(path, pdf);
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    // At least two pages, or the text never crossed a page end and the checks below would prove
    // little.
    ASSERT_GE(pages, 2);
    EXPECT_EQ(testpeers::pdfPages(path), pages);
    // Every line exactly once, in order, across the pages; none cut at a page end.
    std::string all;
    for (int p = 1; p <= pages; ++p) all += testpeers::pdfText(path, p, p);
    // Each search starts where the previous match ended, so a line placed too early is not found
    // and the order is checked as well.
    size_t at = 0;
    for (int i = 1; i <= 130; ++i) {
        std::string line = "Baris " + std::to_string(i) + " Kopi Susu & Roti Rp " + std::to_string(i * 1000);
        size_t found = all.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + line.size();
    }
    EXPECT_NE(testpeers::pdfText(path, 2, 2).find("Baris "), std::string::npos);
    EXPECT_NE(runAndCapture({"pdfinfo", path}).find("Struk Rilo Billing"), std::string::npos);
}

TEST(TextPdf, NarrowPageWrapsWordsAndLosesNothing) {
    platform::PageGeometry roll;  // an 80 mm receipt roll with unprintable edges
    // 80 mm / 25.4 * 72 = 226.77 points. The two edges of 8 leave about 210.8 for text.
    roll.widthPoints = 226.77;
    roll.heightPoints = 600;
    roll.unprintableLeft = roll.unprintableRight = 8;
    platform::TextPageStyle style;
    // It has no blank to wrap at, so the layout has to split it between letters.
    const std::string word(60, 'W');  // wider than the line: must break, not vanish
    std::string pdf;
    int pages = 0;
    ASSERT_TRUE(platform::renderTextPdf("Pelanggan: Budi Santoso dari Jakarta Selatan yang baik hati\n" + word,
                                        "Struk", style, roll, pdf, &pages));
    EXPECT_EQ(pages, 1);
    const std::string path = artifactsDir() + "/receipt_roll.pdf";
    writeWholeFile(path, pdf);
    std::string text = runAndCapture({"pdftotext", "-layout", path, "-"});
    // The input has no hyphen, so one found here must have come from splitting a word.
    EXPECT_EQ(text.find('-'), std::string::npos) << "no hyphen may be added: " << text;
    // Blanks, line breaks and the form feed that pdftotext puts after a page are taken out. What
    // remains must be the input's letters in order, wherever the lines were broken.
    std::string squeezed;
    for (char c : text)
        if (c != '\n' && c != ' ' && c != '\f') squeezed += c;
    EXPECT_NE(squeezed.find("Pelanggan:BudiSantosodariJakartaSelatanyangbaikhati"), std::string::npos) << text;
    EXPECT_NE(squeezed.find(word), std::string::npos) << text;
    // Wrapped: the first sentence does not fit one line of a 80 mm roll.
    EXPECT_EQ(text.find("Pelanggan: Budi Santoso dari Jakarta Selatan yang baik hati"), std::string::npos);
}

TEST(TextPdf, EmptyTextIsOneBlankPage) {
    std::string pdf;
    int pages = 0;
    // Even without text a page is made, so the result is still a valid PDF that pdfinfo can count.
    ASSERT_TRUE(platform::renderTextPdf("", "", platform::TextPageStyle{}, platform::PageGeometry{}, pdf, &pages));
    EXPECT_EQ(pages, 1);
    ScratchDir dir;
    writeWholeFile(dir.file("e.pdf"), pdf);
    EXPECT_EQ(testpeers::pdfPages(dir.file("e.pdf")), 1);
}

} // namespace
