// Printing through CUPS's destination API.
//
// Index:
//   - connections: the print service (for the default destination) and the destination
//   - jobs: create, send one document, finish; anything after the job exists and fails
//     cancels it on a fresh connection
//   - PrintBackend calls and the process-wide backend
//
// Nothing here browses the network: the default destination is asked of the configured
// service only (cupsGetNamedDest without a name never falls back to DNS-SD), and a
// destination that carries no printer URI is refused rather than resolved.
#include "platform/linux/printer_cups.h"

#include <cups/cups.h>

#include <algorithm>
#include <charconv>

#include "platform/linux/text_pdf.h"

namespace platform {
namespace {

// Without this, libcups asks for a password on the terminal, which would hang the UI.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

bool ippOk(ipp_status_t status) { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }

std::string cupsError(const char* what) {
    std::string text = what;
    const char* detail = cupsLastErrorString();
    if (detail && *detail) {
        text += ": ";
        text += detail;
    }
    return text;
}

double hundredthsMmToPoints(int v) { return double(v) / 100.0 / 25.4 * 72.0; }

// "host", "host:port", "[v6]:port" or a socket path.
void splitServer(const std::string& server, std::string& host, int& port) {
    host = server;
    port = ippPort();
    if (server.empty() || server[0] == '/') return;
    size_t colon = server.rfind(':');
    if (colon == std::string::npos) return;
    if (server[0] == '[' && server.find(']') > colon) return;  // a bare v6 address
    int p = 0;
    const char* first = server.data() + colon + 1;
    const char* last = server.data() + server.size();
    auto [end, ec] = std::from_chars(first, last, p);
    if (ec != std::errc() || end != last || p <= 0 || p > 65535) return;
    host = server.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    port = p;
}

// One open connection to a destination with its capabilities.
struct DestConnection {
    http_t* http = nullptr;
    cups_dinfo_t* info = nullptr;
    DestConnection() = default;
    DestConnection(const DestConnection&) = delete;
    DestConnection& operator=(const DestConnection&) = delete;
    ~DestConnection() {
        if (info) cupsFreeDestInfo(info);
        if (http) httpClose(http);
    }
};

} // namespace

struct CupsPrintBackend::Impl {
    Options options;
    cups_dest_t* dest = nullptr;  // the default destination last found
    std::string error;

    ~Impl() { forget(); }

    void forget() {
        if (dest) cupsFreeDests(1, dest);
        dest = nullptr;
    }

    http_t* connectService() {
        std::string host;
        int port = 0;
        splitServer(options.server.empty() ? std::string(cupsServer()) : options.server, host, port);
        http_t* http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                    options.connectTimeoutMs, nullptr);
        if (!http) {
            error = "Layanan cetak tidak terjangkau (" + host + ")";
            return nullptr;
        }
        httpSetTimeout(http, options.ioTimeoutSeconds, nullptr, nullptr);
        return http;
    }

    bool findDefault(std::string& name) {
        cupsSetPasswordCB2(noPassword, nullptr);
        http_t* http = connectService();
        if (!http) return false;
        cups_dest_t* found = cupsGetNamedDest(http, nullptr, nullptr);
        if (!found) error = cupsError("Tidak ada printer bawaan");
        httpClose(http);
        if (!found) return false;
        forget();
        dest = found;
        name = found->name;
        return true;
    }

    // Jobs go to the default destination; a name that is no longer the default fails
    // rather than sending the receipt somewhere the caller did not see.
    cups_dest_t* destinationNamed(const std::string& name) {
        if (dest && name == dest->name) return dest;
        std::string current;
        if (!findDefault(current)) return nullptr;
        if (current != name) {
            error = "Printer " + name + " bukan lagi printer bawaan";
            return nullptr;
        }
        return dest;
    }

    bool connect(cups_dest_t* d, DestConnection& c) {
        cupsSetPasswordCB2(noPassword, nullptr);
        if (!cupsGetOption("printer-uri-supported", d->num_options, d->options)) {
            error = std::string("Printer ") + d->name + " tidak punya alamat IPP";
            return false;
        }
        char resource[1024] = {};
        c.http = cupsConnectDest(d, CUPS_DEST_FLAGS_NONE, options.connectTimeoutMs, nullptr,
                                 resource, sizeof resource, nullptr, nullptr);
        if (!c.http) {
            error = cupsError("Printer tidak terjangkau");
            return false;
        }
        httpSetTimeout(c.http, options.ioTimeoutSeconds, nullptr, nullptr);
        c.info = cupsCopyDestInfo(c.http, d);
        if (!c.info) {
            error = cupsError("Printer tidak menjawab");
            return false;
        }
        return true;
    }

    // The connection that failed mid-document may be unusable, so cancel on a new one.
    void cancel(cups_dest_t* d, int job) {
        DestConnection c;
        std::string keep = error;
        if (connect(d, c)) cupsCancelDestJob(c.http, d, job);
        error = keep;
    }

    bool sendJob(cups_dest_t* d, DestConnection& c, const std::string& title, const char* format,
                 const std::string& bytes) {
        int job = 0;
        ipp_status_t status = cupsCreateDestJob(c.http, d, c.info, &job, title.c_str(), 0, nullptr);
        if (!ippOk(status) || job <= 0) {
            error = cupsError("Printer menolak pekerjaan cetak");
            return false;
        }
        if (cupsStartDestDocument(c.http, d, c.info, job, title.c_str(), format, 0, nullptr, 1) !=
            HTTP_STATUS_CONTINUE) {
            error = cupsError("Dokumen cetak tidak bisa dimulai");
            cancel(d, job);
            return false;
        }
        bool written = true;
        constexpr size_t kChunk = 65536;
        for (size_t at = 0; at < bytes.size() && written; at += kChunk) {
            size_t n = std::min(kChunk, bytes.size() - at);
            written = cupsWriteRequestData(c.http, bytes.data() + at, n) == HTTP_STATUS_CONTINUE;
        }
        if (!written) error = cupsError("Data cetak gagal dikirim");
        // Finishing also reads the printer's verdict on the document (format refused, ...).
        status = cupsFinishDestDocument(c.http, d, c.info);
        if (written && !ippOk(status)) error = cupsError("Printer menolak dokumen");
        if (!written || !ippOk(status)) {
            cancel(d, job);
            return false;
        }
        return true;
    }

    PageGeometry pageOf(cups_dest_t* d, DestConnection& c) {
        PageGeometry page;
        cups_size_t size{};
        if (cupsGetDestMediaDefault(c.http, d, c.info, CUPS_MEDIA_FLAGS_DEFAULT, &size) &&
            size.width > 0 && size.length > 0) {
            page.widthPoints = hundredthsMmToPoints(size.width);
            page.heightPoints = hundredthsMmToPoints(size.length);
            page.unprintableLeft = hundredthsMmToPoints(std::max(0, size.left));
            page.unprintableRight = hundredthsMmToPoints(std::max(0, size.right));
            page.unprintableTop = hundredthsMmToPoints(std::max(0, size.top));
            page.unprintableBottom = hundredthsMmToPoints(std::max(0, size.bottom));
        }
        return page;
    }
};

CupsPrintBackend::CupsPrintBackend() : CupsPrintBackend(Options{}) {}

CupsPrintBackend::CupsPrintBackend(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

CupsPrintBackend::~CupsPrintBackend() = default;

bool CupsPrintBackend::defaultPrinter(std::string& name) {
    impl_->error.clear();
    return impl_->findDefault(name);
}

bool CupsPrintBackend::printRaw(const std::string& printer, const std::string& title,
                                const std::string& bytes) {
    impl_->error.clear();
    cups_dest_t* d = impl_->destinationNamed(printer);
    if (!d) return false;
    DestConnection c;
    if (!impl_->connect(d, c)) return false;
    return impl_->sendJob(d, c, title, CUPS_FORMAT_RAW, bytes);
}

bool CupsPrintBackend::printText(const std::string& printer, const std::string& title,
                                 const std::string& text, const TextPageStyle& style) {
    impl_->error.clear();
    cups_dest_t* d = impl_->destinationNamed(printer);
    if (!d) return false;
    DestConnection c;
    if (!impl_->connect(d, c)) return false;
    std::string pdf;
    if (!renderTextPdf(text, title, style, impl_->pageOf(d, c), pdf)) {
        impl_->error = "Dokumen PDF tidak bisa dibuat";
        return false;
    }
    return impl_->sendJob(d, c, title, CUPS_FORMAT_PDF, pdf);
}

std::string CupsPrintBackend::lastError() const { return impl_->error; }

// ---- the system's backend ------------------------------------------------------------

PrintBackend& systemPrintBackend() {
    // Made once and never destroyed: nothing at exit may race a late print.
    static CupsPrintBackend* system = new CupsPrintBackend();
    return *system;
}

} // namespace platform
