// Print peers on loopback: a real IPP Everywhere printer (CUPS's ippeveprinter) that keeps
// every document it receives, and a minimal print scheduler that only names the default
// printer, so the client's whole path (default printer, then the job on the printer) runs
// without a CUPS daemon. Nothing leaves 127.0.0.0/8 (and ::1): the printer advertises
// nothing (-r off) and talks to a private message bus only.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace testpeers {

// The scratch folder of support/temp_home.h, under the name these peers' users know.
using ::ScratchDir;

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
// Runs argv (no shell) and returns its standard output; `exitCode` gets its status.
std::string runAndCapture(const std::vector<std::string>& argv, int* exitCode = nullptr);

// The text of a PDF's pages (all when first is 0) through poppler's pdftotext, with every
// run of spaces squeezed to one: it does not keep a monospace line's spacing exactly.
std::string pdfText(const std::string& pdfPath, int firstPage = 0, int lastPage = 0);
// Page count from pdfinfo, -1 when it cannot tell.
int pdfPages(const std::string& pdfPath);
std::string squeezeSpaces(const std::string& text);

// ippeveprinter on localhost with its own spool folder (-d) whose documents are kept (-k).
class IppEvePrinter {
public:
    // `formats`: the document formats it accepts, e.g. "application/pdf".
    explicit IppEvePrinter(const std::string& formats = "application/pdf,application/vnd.cups-raw");
    ~IppEvePrinter();
    IppEvePrinter(const IppEvePrinter&) = delete;
    IppEvePrinter& operator=(const IppEvePrinter&) = delete;

    bool running() const { return pid_ > 0 && ready_; }
    // Why it did not start, with its log.
    std::string failure() const;
    int port() const { return port_; }
    std::string uri() const;
    // Files it kept, sorted by name ("<job>-<title>.<ext>").
    std::vector<std::string> keptDocuments() const;

private:
    std::unique_ptr<ScratchDir> dir_;
    pid_t busPid_ = -1;
    pid_t pid_ = -1;
    int port_ = 0;
    bool ready_ = false;
    std::string why_;
};

// Answers CUPS-Get-Default (and Get-Printer-Attributes for its printer) with one printer
// whose IPP address is given; anything else is "not supported".
class FakeIppScheduler {
public:
    FakeIppScheduler(std::string printerName, std::string printerUri);
    ~FakeIppScheduler();
    FakeIppScheduler(const FakeIppScheduler&) = delete;
    FakeIppScheduler& operator=(const FakeIppScheduler&) = delete;

    int port() const;
    std::string server() const;  // "127.0.0.1:<port>"
    int requestsSeen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A loopback port nobody listens on (bound, read, closed).
int unusedLoopbackPort();

} // namespace testpeers
