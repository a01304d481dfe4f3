// The program's ways out to paper and files and its way in for pictures: receipts to the
// default printer (raw, or through the driver for printers that make files or refuse raw
// jobs, or into a text file when there is no usable printer), CSV exports through one save
// dialog, and pictures for uploads through one open dialog as Base64.
//
// UI thread only. Dialogs are modal to `owner`, yet frames keep running while they are open
// (see platform/file_dialog.h). On false the outputs are left untouched, except in
// pickImageBase64, which clears both first.
#pragma once
#include <string>

#include "platform/file_dialog.h"

// Save dialog for a CSV export; writes a byte-order mark, then `text` as UTF-8. True when a
// file was chosen and written completely (a file that could not be written whole is
// removed); `path` then holds the chosen path. False with `error` empty after a cancel;
// with `error` set (when given) when no dialog could be shown or the file was not written,
// so the caller can say so.
bool saveCsvDialog(platform::WindowId owner, const std::wstring& defaultName, const std::wstring& text,
                   std::wstring& path, std::wstring* error = nullptr);

// Printers that make files instead of paper (PDF, XPS, OneNote, fax), by name, any case.
bool isVirtualPrinter(const std::wstring& name);

// Prints `text` through the printer's driver: monospace 11 pt, 18 pt margins, word wrap,
// as many pages as it needs. True when the job was accepted.
bool printTextGdi(const std::wstring& printer, const std::wstring& text);

// Prints a receipt, or saves it when no printer takes it. True when it was printed, sent or
// saved; `status` then tells where, for a toast.
bool printReceipt(platform::WindowId owner, const std::wstring& text, std::wstring& status);

// Open dialog for a picture (title or, when null, "Pilih Gambar"); reads the file (at most
// 5 MiB) and encodes it as standard Base64. A cancelled dialog gives false with `error`
// empty.
bool pickImageBase64(platform::WindowId owner, const wchar_t* title, std::string& base64,
                     std::wstring& error);
