// The print backend on CUPS, through its destination API: the default destination of the
// user's print service, raw jobs as application/vnd.cups-raw, and text documents as PDF
// (made by renderTextPdf) for the destination's driver.
#pragma once
#include <memory>
#include <string>

#include "platform/printer.h"

namespace platform {

class CupsPrintBackend final : public PrintBackend {
public:
    struct Options {
        // Print service asked for the default destination, "host:port" or a socket path;
        // empty = the user's own CUPS configuration (CUPS_SERVER, client.conf, the local
        // scheduler).
        std::string server;
        // These calls run on the UI thread: a service or printer that does not answer
        // must cost seconds, not minutes.
        int connectTimeoutMs = 3000;
        double ioTimeoutSeconds = 10.0;
    };

    CupsPrintBackend();
    explicit CupsPrintBackend(Options options);
    ~CupsPrintBackend() override;

    bool defaultPrinter(std::string& name) override;
    bool printRaw(const std::string& printer, const std::string& title,
                  const std::string& bytes) override;
    bool printText(const std::string& printer, const std::string& title,
                   const std::string& text, const TextPageStyle& style) override;

    std::string lastError() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
