// Printing through the Windows print spooler.
//
// Index:
//   - the default printer (GetDefaultPrinterW)
//   - raw jobs: OpenPrinterW, a "RAW" document, WritePrinter; a job that fails after it
//     was created is deleted from the queue
//   - text through the driver: a GDI device context for the printer, the text wrapped
//     inside the style's margins and continued on as many pages as it needs
#include "platform/printer.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/gdi_font_choice.h"
#include "platform/win32/text_page_layout.h"
#include "platform/win32/win_handle.h"
#include "platform/win32/wide_path.h"

namespace platform {
namespace {

// Text as UTF-16; invalid UTF-8 becomes U+FFFD rather than losing the document.
std::wstring wideText(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The explicit byte count keeps a terminator out of n, so the result holds exactly the
    // converted units. The first call only measures; the second fills the buffer.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

// A point is 1/72 inch, so 12 points at 600 dpi give 12 * 600 / 72 = 100 dots. Halves round away
// from zero.
int pointsToDots(double points, int dpi) { return int(std::lround(points * dpi / 72.0)); }

// Each print or lookup clears error_ first and fills it at the step that fails, so lastError
// describes the latest call. Printer handles and device contexts live only within one call.
class SpoolerPrintBackend final : public PrintBackend {
public:
    bool defaultPrinter(std::string& name) override {
        error_.clear();
        DWORD needed = 0;
        // Called without a buffer to learn the length in characters, terminator included; a length
        // still at zero means there is no name to fetch.
        GetDefaultPrinterW(nullptr, &needed);
        if (needed == 0) return fail("Tidak ada printer bawaan");
        std::wstring buffer(needed, L'\0');
        if (!GetDefaultPrinterW(buffer.data(), &needed)) return fail("Tidak ada printer bawaan");
        // The length counted the terminator, which must not end up inside the returned name.
        buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
        if (buffer.empty()) return fail("Tidak ada printer bawaan");
        name = win32::utf8Path(buffer);
        return true;
    }

    bool printRaw(const std::string& printer, const std::string& title, const std::string& bytes) override {
        error_.clear();
        std::wstring widePrinter = wideText(printer), wideTitle = wideText(title);
        // No system call has failed yet, so the code is given explicitly instead of being read
        // from GetLastError.
        if (widePrinter.empty()) return failWith("Printer tidak bisa dibuka", ERROR_INVALID_PRINTER_NAME);
        HANDLE h = nullptr;
        if (!OpenPrinterW(widePrinter.data(), &h, nullptr) || !h) return fail("Printer tidak bisa dibuka");
        wchar_t rawType[] = L"RAW";
        DOC_INFO_1W doc{};
        doc.pDocName = wideTitle.data();
        doc.pDatatype = rawType;
        const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
        if (job == 0) {
            // The error is recorded before ClosePrinter, which could overwrite the thread's last
            // error code.
            fail("Printer menolak pekerjaan cetak");
            ClosePrinter(h);
            return false;
        }
        bool ok = StartPagePrinter(h) != 0;
        if (!ok) fail("Halaman cetak tidak bisa dimulai");
        constexpr size_t kChunk = 65536;
        // Sends at most 64 KiB per call: 150000 bytes go as 65536, 65536 and 18928 when each write
        // is complete. The position moves by what was actually written, so a short write resumes
        // at the first unsent byte.
        for (size_t at = 0; ok && at < bytes.size();) {
            const DWORD n = DWORD(std::min(kChunk, bytes.size() - at));
            DWORD written = 0;
            // A write that succeeds but takes nothing counts as failure, otherwise the loop would
            // never advance.
            if (!WritePrinter(h, const_cast<char*>(bytes.data() + at), n, &written) || written == 0) {
                ok = false;
                fail("Data cetak gagal dikirim");
            }
            at += written;
        }
        // fail returns false, so the assignment records the error and also skips the remaining
        // steps.
        if (ok && !EndPagePrinter(h)) ok = fail("Data cetak gagal dikirim");
        if (ok && !EndDocPrinter(h)) ok = fail("Printer menolak dokumen");
        if (!ok) {
            // Nothing half-sent stays in the queue.
            SetJobW(h, job, 0, nullptr, JOB_CONTROL_DELETE);
            AbortPrinter(h);
        }
        ClosePrinter(h);
        return ok;
    }

    bool printText(const std::string& printer, const std::string& title, const std::string& text,
                   const TextPageStyle& style) override {
        error_.clear();
        const std::wstring widePrinter = wideText(printer), wideTitle = wideText(title);
        if (widePrinter.empty()) return failWith("Printer tidak bisa dibuka", ERROR_INVALID_PRINTER_NAME);
        HDC dc = CreateDCW(L"WINSPOOL", widePrinter.c_str(), nullptr, nullptr);
        if (!dc) return fail("Printer tidak bisa dibuka");
        const bool ok = printPages(dc, wideTitle, wideText(text), style);
        DeleteDC(dc);
        return ok;
    }

    std::string lastError() const override { return error_; }

private:
    bool printPages(HDC dc, const std::wstring& title, const std::wstring& text, const TextPageStyle& style) {
        // The floor of 72 keeps at least one dot per point, even if the device reports zero.
        const int dpiX = std::max(72, GetDeviceCaps(dc, LOGPIXELSX));
        const int dpiY = std::max(72, GetDeviceCaps(dc, LOGPIXELSY));
        // HORZRES/VERTRES are the printable area: what the printer cannot reach is outside.
        const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
        const int marginX = pointsToDots(style.marginPoints, dpiX), marginY = pointsToDots(style.marginPoints, dpiY);
        // A narrow page still gets the minimum text width, at the cost of the right margin. With a
        // 300-dot margin and a 600-dot minimum, a width of 4800 gives max(4500, 900) = 4500, while
        // 1000 gives max(700, 900) = 900.
        const int right = std::max(width - marginX, marginX + pointsToDots(style.minTextWidthPoints, dpiX));
        const int bottom = std::max(height - marginY, marginY + pointsToDots(style.minTextHeightPoints, dpiY));

        const win32::FontChoice face = win32::chooseFontFace(dc, style.fontFamily);
        // A negative height asks GDI for the character height without internal leading: 10 points
        // at 600 dpi become -83.
        HFONT font = CreateFontW(-pointsToDots(style.fontPoints, dpiY), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                 face.fixedPitch ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH | FF_DONTCARE,
                                 face.face.c_str());
        // The font must be selected before the metrics and widths are measured, since both
        // describe the context's current font. If creation failed, the context's default font is
        // measured and printed instead.
        HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        // At least 1, because the page height is divided by it below.
        const int lineHeight = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);

        // Words wrap at the text area's width; the lines fill pages top to bottom.
        win32::FitCount fit = [dc](std::wstring_view s, int w) -> size_t {
            INT count = 0;
            SIZE size{};
            if (!GetTextExtentExPointW(dc, s.data(), int(s.size()), w, &count, nullptr, &size)) return 1;
            return size_t(std::max(0, count));
        };
        // The division drops a partial last line: 6000 dots at 98 per line hold 61 lines.
        const auto pages = win32::splitPages(win32::wrapTextLines(text, right - marginX, fit),
                                             (bottom - marginY) / lineHeight);

        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = title.c_str();
        bool ok = StartDocW(dc, &doc) > 0;
        if (!ok) fail("Printer menolak pekerjaan cetak");
        for (size_t p = 0; ok && p < pages.size(); ++p) {
            if (StartPage(dc) <= 0) {
                ok = fail("Halaman cetak tidak bisa dimulai");
                break;
            }
            // Some drivers reset the context's state with every page.
            if (font) SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(style.red, style.green, style.blue));
            int y = marginY;
            for (const std::wstring& line : pages[p]) {
                // An empty line draws nothing but still moves y, which keeps blank lines in the
                // text visible on paper.
                if (!line.empty()) TextOutW(dc, marginX, y, line.c_str(), int(line.size()));
                y += lineHeight;
            }
            if (EndPage(dc) <= 0) ok = fail("Halaman cetak gagal dikirim");
        }
        if (ok && EndDoc(dc) <= 0) ok = fail("Printer menolak dokumen");
        // The message is already stored, so abandoning the job cannot change what lastError
        // reports.
        if (!ok) AbortDoc(dc);
        // GDI does not delete a font that is still selected, so the earlier one goes back first.
        if (previous) SelectObject(dc, previous);
        if (font) DeleteObject(font);
        return ok;
    }

    // Must directly follow the failing call, before another one changes the last error code.
    bool fail(const char* what) { return failWith(what, GetLastError()); }

    // Always returns false so callers can report and fail in one expression; a zero code leaves
    // the message without a system text.
    bool failWith(const char* what, DWORD code) {
        error_ = what;
        if (code != 0) error_ += ": " + win32::errorText(code);
        return false;
    }

    std::string error_;
};

} // namespace

// All callers share this one object and therefore its error text, so read lastError before another
// print starts.
PrintBackend& systemPrintBackend() {
    // Made once and never destroyed: nothing at exit may race a late print.
    static SpoolerPrintBackend* system = new SpoolerPrintBackend();
    return *system;
}

} // namespace platform
