// Receipts end to end: printReceipt with the CUPS backend, a loopback scheduler naming the
// default printer, and a real IPP printer (ippeveprinter) keeping what it receives.
#include "foundation/printing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "foundation/json_value.h"
#include "platform/linux/printer_cups.h"
#include "support/ipp_peers.h"

namespace {

using testpeers::FakeIppScheduler;
using testpeers::IppEvePrinter;
using testpeers::readWholeFile;
using testpeers::ScratchDir;

// Isolates each test from the machine's own print setup. The members are declared so that the
// backend is destroyed before the scheduler it talks to.
class ReceiptPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        // CUPS lets LPDEST and PRINTER override the default printer, which would send the receipt
        // past the fake scheduler. The optional keeps "not set" apart from "set to empty" for the
        // restore.
        for (const char* v : {"LPDEST", "PRINTER", "HOME"}) {
            const char* value = getenv(v);
            // Copied into a string before unsetenv, since the pointer from getenv need not stay
            // valid after the environment changes.
            saved_.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(v);
        }
        // CUPS also reads per-user defaults below the home directory, so an empty scratch one
        // takes its place.
        setenv("HOME", home_.path().c_str(), 1);
    }
    void TearDown() override {
        // The registered pointer refers to backend_, which dies with the fixture, so it is cleared
        // first.
        platform::setPrintBackend(nullptr);
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    // Installs a CUPS backend whose default printer is `printerName` at `printer`.
    void useDefaultPrinter(const std::string& printerName, const IppEvePrinter& printer) {
        // The scheduler comes first because the backend's options need its server address.
        scheduler_ = std::make_unique<FakeIppScheduler>(printerName, printer.uri());
        backend_ = std::make_unique<platform::CupsPrintBackend>(
            platform::CupsPrintBackend::Options{scheduler_->server()});
        platform::setPrintBackend(backend_.get());
    }

    ScratchDir home_{"rilo-home"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::unique_ptr<FakeIppScheduler> scheduler_;
    std::unique_ptr<platform::CupsPrintBackend> backend_;
};

TEST_F(ReceiptPrinting, RawReceiptArrivesAsSentWithoutPrinterCommands) {
    IppEvePrinter printer;
    ASSERT_TRUE(printer.running()) << printer.failure();
    useDefaultPrinter("Kasir_Depan", printer);
    std::wstring status;
    // ESC and the two control bytes after "p" each arrive as one space, which gives "Budi p" and
    // two spaces.
    ASSERT_TRUE(printReceipt(0, L"Pelanggan: Budi\x1bp\x01\x19\nKopi \u00d7 2   Rp 30.000", status));
    EXPECT_EQ(status, L"Struk dikirim ke printer: Kasir_Depan");
    auto docs = printer.keptDocuments();
    // Exactly one document: an accepted raw job must not be followed by a PDF.
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(readWholeFile(docs[0]), "Pelanggan: Budi p  \nKopi \xC3\x97 2   Rp 30.000\r\n\r\n\r\n");
}

// Gives lines + 2 lines, each rental line with its own unit number and price, so a dropped line
// cannot be hidden by a similar one. The last line has no line end.
std::wstring longReceipt(int lines) {
    std::wstring text = L"RILO GAME CENTER\n";
    for (int i = 1; i <= lines; ++i) text += L"Sewa PS5 unit " + std::to_wstring(i) + L"  Rp " + std::to_wstring(i * 1000) + L"\n";
    return text + L"Terima kasih & sampai jumpa!";
}

void expectPdfHoldsEveryLine(const std::string& pdfPath, const std::wstring& text, int minPages) {
    // A fatal check in a helper leaves the helper only; the calling test goes on.
    ASSERT_EQ(readWholeFile(pdfPath).compare(0, 5, "%PDF-"), 0);
    EXPECT_GE(testpeers::pdfPages(pdfPath), minPages);
    const std::string read = testpeers::pdfText(pdfPath);
    const std::string utf8 = testpeers::squeezeSpaces(toUtf8(text));
    size_t from = 0;
    // Walks the text line by line. For "ab\ncd" it takes "ab" and moves to 3, then finds no
    // further line end, takes "cd" and stops at 5.
    while (from < utf8.size()) {
        size_t nl = utf8.find('\n', from);
        std::string line = utf8.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        from = nl == std::string::npos ? utf8.size() : nl + 1;
        EXPECT_NE(read.find(line), std::string::npos) << line;
    }
}

TEST_F(ReceiptPrinting, VirtualPrinterGetsTheReceiptAsPdfOverTwoPages) {
    IppEvePrinter printer;
    ASSERT_TRUE(printer.running()) << printer.failure();
    // "PDF" in the name makes this a virtual printer, so the raw path is skipped and the status
    // says "dicetak" instead of "dikirim".
    useDefaultPrinter("Kasir_PDF", printer);
    const std::wstring text = longReceipt(80);
    std::wstring status;
    ASSERT_TRUE(printReceipt(0, text, status));
    EXPECT_EQ(status, L"Struk dicetak ke: Kasir_PDF");
    auto docs = printer.keptDocuments();
    ASSERT_EQ(docs.size(), 1u);
    expectPdfHoldsEveryLine(docs[0], text, 2);
}

TEST_F(ReceiptPrinting, PrinterRefusingRawGetsThePdf) {
    // The name used below is not a virtual one, so raw is tried first; this printer takes PDF
    // alone, and the receipt has to fall through to the driver path.
    IppEvePrinter printer("application/pdf");
    ASSERT_TRUE(printer.running()) << printer.failure();
    useDefaultPrinter("Kasir_Depan", printer);
    const std::wstring text = L"Total: Rp 45.000\nTunai: Rp 50.000\nKembali: Rp 5.000";
    std::wstring status;
    ASSERT_TRUE(printReceipt(0, text, status));
    EXPECT_EQ(status, L"Struk dicetak ke: Kasir_Depan");
    auto docs = printer.keptDocuments();
    ASSERT_EQ(docs.size(), 1u);
    expectPdfHoldsEveryLine(docs[0], text, 1);
}

} // namespace
