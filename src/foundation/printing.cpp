// Receipt printing, CSV export and picture picking.
//
// Index:
//   - dialogs: the three requests and what a dialog that cannot be shown means
//   - saveCsvDialog
//   - isVirtualPrinter, printTextGdi
//   - printReceipt: default printer -> driver (virtual) or raw -> driver -> text file
//   - pickImageBase64
#include "foundation/printing.h"

#include <cstdint>

#include "foundation/base64.h"
#include "foundation/json_value.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/user_file.h"
#include "foundation/utf.h"

namespace {

constexpr const char* kReceiptDocName = "Struk Rilo Billing";
// The file-name buffer the dialogs were given held 260 characters with its terminator.
constexpr size_t kMaxDefaultName = 259;
constexpr int64_t kMaxPhotoBytes = 5 * 1024 * 1024;

// ---- dialogs ------------------------------------------------------------------------

platform::FileFilter allFiles(const char* label) { return {label, {"*.*"}}; }

platform::FileDialogRequest saveRequest(platform::WindowId owner, const std::wstring& defaultName,
                                        platform::FileFilter filter, const char* extension) {
    platform::FileDialogRequest r;
    r.kind = platform::FileDialogRequest::Kind::Save;
    r.owner = owner;
    r.defaultName = toUtf8(firstUnits(defaultName, kMaxDefaultName));
    r.filters = {std::move(filter), allFiles("Semua File (*.*)")};
    r.defaultExtension = extension;
    r.confirmOverwrite = true;
    return r;
}

// True with the chosen path; a dialog that cannot be shown counts as cancelled, with a
// line in the log so the missing piece can be found.
bool chooseFile(const platform::FileDialogRequest& request, std::string& path) {
    std::string answer;
    switch (platform::showFileDialog(request, answer)) {
    case platform::FileDialogOutcome::Chosen:
        path = answer;
        return true;
    case platform::FileDialogOutcome::Unavailable:
        logLine("Dialog file tidak bisa dibuka: " + answer);
        return false;
    case platform::FileDialogOutcome::Cancelled:
        break;
    }
    return false;
}

bool writeChosenFile(const std::string& path, const std::string& bytes) {
    if (platform::writeUserFile(path, bytes)) return true;
    logLine("Gagal menulis file: " + path);
    return false;
}

// Texts from the service (customer names, items) end up in the raw bytes, where a control
// character would be a printer command (ESC p opens the cash drawer). Only the line and
// tab characters keep their meaning.
std::string rawReceiptBytes(const std::wstring& text) {
    std::wstring clean = text;
    for (wchar_t& c : clean) {
        const uint32_t u = uint32_t(c);
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        if (control && c != L'\r' && c != L'\n' && c != L'\t') c = L' ';
    }
    return toUtf8(clean) + "\r\n\r\n\r\n";
}

void logPrintFailure(const char* how, const std::string& printer) {
    std::string why = platform::printBackend().lastError();
    logLine(std::string("Cetak struk ") + how + " ke " + printer + " gagal" + (why.empty() ? "" : ": " + why));
}

bool saveReceiptFile(platform::WindowId owner, const std::wstring& text, std::wstring& status) {
    std::string path;
    if (!chooseFile(saveRequest(owner, L"Struk_RiloBilling.txt", {"File Struk Teks (*.txt)", {"*.txt"}}, "txt"),
                    path))
        return false;
    if (!writeChosenFile(path, toUtf8(text))) return false;
    status = L"Struk disimpan ke file: " + toWide(path);
    return true;
}

} // namespace

// ---- saveCsvDialog ------------------------------------------------------------------

bool saveCsvDialog(platform::WindowId owner, const std::wstring& defaultName, const std::wstring& text,
                   std::wstring& path, std::wstring* error) {
    std::string chosen;
    auto fail = [&](std::wstring why) {
        if (error) *error = std::move(why);
        return false;
    };
    switch (platform::showFileDialog(saveRequest(owner, defaultName, {"File Excel CSV (*.csv)", {"*.csv"}}, "csv"),
                                     chosen)) {
    case platform::FileDialogOutcome::Chosen: break;
    case platform::FileDialogOutcome::Cancelled: return false;
    case platform::FileDialogOutcome::Unavailable:
        logLine("Dialog file tidak bisa dibuka: " + chosen);
        return fail(L"Dialog simpan file tidak dapat dibuka. Ekspor CSV dibatalkan.");
    }
    const std::string bytes = "\xEF\xBB\xBF" + toUtf8(text);
    // A new or regular file is replaced whole through a sibling temporary, so a write that
    // fails half-way leaves the earlier export as it was; anything else the operator chose
    // (a device, a pipe) is written in place.
    const bool regularOrNew = !platform::fileExists(chosen) || platform::fileSize(chosen) >= 0;
    if (regularOrNew) {
        if (!platform::atomicWriteFile(chosen, bytes, true, 0644)) {
            logLine("Gagal menulis file: " + chosen);
            return fail(L"Gagal menulis file CSV: " + toWide(chosen));
        }
    } else if (!writeChosenFile(chosen, bytes)) {
        return fail(L"Gagal menulis file CSV: " + toWide(chosen));
    }
    path = toWide(chosen);
    return true;
}

// ---- printers -----------------------------------------------------------------------

bool isVirtualPrinter(const std::wstring& name) {
    const std::wstring lower = toLowerW(name);
    for (const wchar_t* word : {L"pdf", L"xps", L"onenote", L"fax"})
        if (lower.find(word) != std::wstring::npos) return true;
    return false;
}

bool printTextGdi(const std::wstring& printer, const std::wstring& text) {
    platform::TextPageStyle style;
    // Consolas where it is installed, else the system's monospace face.
    style.fontFamily = "Consolas,monospace";
    style.fontPoints = 11;
    style.marginPoints = 18;
    style.minTextWidthPoints = 100;
    style.minTextHeightPoints = 100;
    style.red = style.green = style.blue = 20;
    return platform::printBackend().printText(toUtf8(printer), kReceiptDocName, toUtf8(text), style);
}

// ---- printReceipt -------------------------------------------------------------------

bool printReceipt(platform::WindowId owner, const std::wstring& text, std::wstring& status) {
    platform::PrintBackend& backend = platform::printBackend();
    std::string name;
    if (backend.defaultPrinter(name)) {
        const std::wstring wideName = toWide(name);
        if (isVirtualPrinter(wideName)) {
            if (printTextGdi(wideName, text)) {
                status = L"Struk dicetak ke: " + wideName;
                return true;
            }
            logPrintFailure("lewat driver", name);
        } else {
            if (backend.printRaw(name, kReceiptDocName, rawReceiptBytes(text))) {
                status = L"Struk dikirim ke printer: " + wideName;
                return true;
            }
            logPrintFailure("mentah", name);
            if (printTextGdi(wideName, text)) {
                status = L"Struk dicetak ke: " + wideName;
                return true;
            }
            logPrintFailure("lewat driver", name);
        }
    }
    return saveReceiptFile(owner, text, status);
}

// ---- pickImageBase64 ----------------------------------------------------------------

bool pickImageBase64(platform::WindowId owner, const wchar_t* title, std::string& base64,
                     std::wstring& error) {
    base64.clear();
    error.clear();
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Kind::Open;
    request.owner = owner;
    request.title = title ? toUtf8(title) : std::string("Pilih Gambar");
    request.filters = {{"Gambar (*.jpg;*.jpeg;*.png;*.webp)", {"*.jpg", "*.jpeg", "*.png", "*.webp"}},
                       allFiles("Semua File")};
    std::string path;
    if (!chooseFile(request, path)) return false;

    std::string bytes;
    switch (platform::readUserFile(path, kMaxPhotoBytes, bytes)) {
    case platform::UserFileRead::OpenFailed:
        error = L"Gagal membuka file foto.";
        return false;
    case platform::UserFileRead::Empty:
        error = L"File foto kosong.";
        return false;
    case platform::UserFileRead::TooLarge:
        error = L"Ukuran foto maksimal 5 MB.";
        return false;
    case platform::UserFileRead::ReadFailed:
        error = L"Gagal membaca file foto.";
        return false;
    case platform::UserFileRead::Ok:
        break;
    }
    base64 = base64Encode(bytes);
    return true;
}
