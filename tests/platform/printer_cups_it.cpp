// The CUPS backend against a real IPP printer (ippeveprinter) on loopback that keeps what it
// receives. The default printer comes from a minimal scheduler that names it, so the same
// calls run as against a CUPS daemon: default destination, then the job on its IPP address.
#include "platform/linux/printer_cups.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "support/ipp_peers.h"
#include "support/scoped_env_var.h"

namespace {

using testpeers::FakeIppScheduler;
using testpeers::IppEvePrinter;
using testpeers::readWholeFile;
using testpeers::ScratchDir;

// Keeps the user's own CUPS settings (LPDEST, ~/.cups/lpoptions) out of the test.
class CupsBackend : public ::testing::Test {
protected:
    ScratchDir home_{"rilo-home"};
    ScopedEnvVar lpdest_{"LPDEST", nullptr};
    ScopedEnvVar printer_{"PRINTER", nullptr};
    ScopedEnvVar homeVar_{"HOME", home_.path().c_str()};
};

TEST_F(CupsBackend, RawJobArrivesByteForByte) {
    IppEvePrinter printer;
    ASSERT_TRUE(printer.running()) << printer.failure();
    FakeIppScheduler scheduler("Kasir_Depan", printer.uri());
    platform::CupsPrintBackend backend({scheduler.server()});

    std::string name;
    ASSERT_TRUE(backend.defaultPrinter(name)) << backend.lastError();
    EXPECT_EQ(name, "Kasir_Depan");
    std::string bytes = "RILO\r\n";
    for (int i = 0; i < 256; ++i) bytes += char(i);  // the backend passes everything through
    bytes += std::string(200000, 'x');                // more than one write
    ASSERT_TRUE(backend.printRaw(name, "Struk Rilo Billing", bytes)) << backend.lastError();

    auto docs = printer.keptDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_NE(docs[0].find("struk_rilo_billing"), std::string::npos) << docs[0];
    EXPECT_TRUE(readWholeFile(docs[0]) == bytes);
}

TEST_F(CupsBackend, TextIsPrintedAsPdfOnAsManyPagesAsItNeeds) {
    IppEvePrinter printer;
    ASSERT_TRUE(printer.running()) << printer.failure();
    FakeIppScheduler scheduler("Kasir_PDF", printer.uri());
    platform::CupsPrintBackend backend({scheduler.server()});
    std::string name;
    ASSERT_TRUE(backend.defaultPrinter(name)) << backend.lastError();

    std::string text;
    for (int i = 1; i <= 100; ++i) text += "Item " + std::to_string(i) + "  Rp " + std::to_string(i * 500) + "\n";
    ASSERT_TRUE(backend.printText(name, "Struk Rilo Billing", text, platform::TextPageStyle{})) << backend.lastError();

    auto docs = printer.keptDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(readWholeFile(docs[0]).compare(0, 5, "%PDF-"), 0);
    EXPECT_GE(testpeers::pdfPages(docs[0]), 2);
    std::string read = testpeers::pdfText(docs[0]);
    for (int i = 1; i <= 100; ++i) {
        std::string line = "Item " + std::to_string(i) + " Rp " + std::to_string(i * 500);
        EXPECT_NE(read.find(line + "\n"), std::string::npos) << line;
    }
}

// A printer that takes only PDF refuses the raw document; the job is cancelled, so the
// printer is free for the driver print that follows.
TEST_F(CupsBackend, RefusedRawDocumentIsCancelled) {
    IppEvePrinter printer("application/pdf");
    ASSERT_TRUE(printer.running()) << printer.failure();
    FakeIppScheduler scheduler("Kasir_Depan", printer.uri());
    platform::CupsPrintBackend backend({scheduler.server()});
    std::string name;
    ASSERT_TRUE(backend.defaultPrinter(name)) << backend.lastError();

    EXPECT_FALSE(backend.printRaw(name, "Struk Rilo Billing", "Total Rp 5.000\r\n"));
    EXPECT_FALSE(backend.lastError().empty());
    ASSERT_TRUE(backend.printText(name, "Struk Rilo Billing", "Total Rp 5.000", platform::TextPageStyle{}))
        << backend.lastError();
    auto docs = printer.keptDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(readWholeFile(docs[0]).compare(0, 5, "%PDF-"), 0);
}

TEST_F(CupsBackend, UnreachableServiceOrPrinterIsNoPrinter) {
    platform::CupsPrintBackend nobody({"127.0.0.1:" + std::to_string(testpeers::unusedLoopbackPort())});
    std::string name = "unchanged";
    EXPECT_FALSE(nobody.defaultPrinter(name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_FALSE(nobody.lastError().empty());

    auto printer = std::make_unique<IppEvePrinter>();
    ASSERT_TRUE(printer->running()) << printer->failure();
    FakeIppScheduler scheduler("Kasir_Depan", printer->uri());
    platform::CupsPrintBackend backend({scheduler.server()});
    ASSERT_TRUE(backend.defaultPrinter(name)) << backend.lastError();
    printer.reset();  // switched off after it was found
    EXPECT_FALSE(backend.printRaw(name, "Struk Rilo Billing", "x"));
    EXPECT_FALSE(backend.printText(name, "Struk Rilo Billing", "x", platform::TextPageStyle{}));
    // A name that is not the default one is not printed to.
    EXPECT_FALSE(backend.printRaw("Printer_Lain", "Struk Rilo Billing", "x"));
}

} // namespace
