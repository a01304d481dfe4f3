// The print system as the receipt code sees it: which printer is the default one, a raw
// job of bytes the printer takes as they are, and a text document laid out on pages and
// sent through the printer's driver. These calls run on the UI thread, so every
// implementation keeps its waits short.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// How a text document is laid out on each page. Sizes are in points (1/72 inch).
struct TextPageStyle {
    std::string fontFamily = "monospace";
    double fontPoints = 11.0;
    // Kept free on every side, inside whatever the printer cannot reach anyway.
    double marginPoints = 18.0;
    // Narrowest and lowest text area, whatever the page leaves after the margins.
    double minTextWidthPoints = 100.0;
    double minTextHeightPoints = 100.0;
    uint8_t red = 20, green = 20, blue = 20;
};

class PrintBackend {
public:
    virtual ~PrintBackend() = default;

    // The user's default printer. False when there is none or the print system cannot be
    // reached; `name` is then left as it was.
    virtual bool defaultPrinter(std::string& name) = 0;

    // One job named `title` whose document is `bytes`, passed to the device unchanged.
    // False when the printer cannot be reached, refuses the job or its document, or the
    // data cannot be sent; a job that was already created is then cancelled, so nothing
    // half-sent is left to print.
    virtual bool printRaw(const std::string& printer, const std::string& title,
                          const std::string& bytes) = 0;

    // One job named `title` holding `text` (UTF-8) laid out on as many pages as it needs,
    // printed through the printer's driver. False as for printRaw.
    virtual bool printText(const std::string& printer, const std::string& title,
                           const std::string& text, const TextPageStyle& style) = 0;

    // Why the last call failed, in the print service's words, for the log; may be empty.
    virtual std::string lastError() const { return {}; }
};

// The system's print service (CUPS on Linux, the print spooler and GDI on Windows).
PrintBackend& systemPrintBackend();
// The backend in use: the system's print service unless a test installed another.
PrintBackend& printBackend();
// Installs a backend (not owned; it must outlive its use). nullptr restores the system one.
void setPrintBackend(PrintBackend* backend);

} // namespace platform
