#include "wine_file_printer.h"

#include <string>

#include "platform/win32/wide_path.h"

namespace {

// Enough of a PostScript printer description for Wine's driver: one A4 page size.
const char kPpd[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"RILO.PPD\"\n*Manufacturer: \"Rilo\"\n*Product: \"(Rilo Uji)\"\n"
    "*ModelName: \"Rilo Uji\"\n*ShortNickName: \"Rilo Uji\"\n*NickName: \"Rilo Uji\"\n*PSVersion: \"(3010) 0\"\n"
    "*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
    "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n*DefaultPaperDimension: A4\n"
    "*PaperDimension A4/A4: \"595 842\"\n*DefaultResolution: 300dpi\n";

// Wine's own conversion of a Windows path to the Unix one its spooler writes to.
std::wstring unixPath(const std::wstring& windowsPath) {
    using ToUnix = char* (*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return {};
    char* path = toUnix(windowsPath.c_str());
    if (!path) return {};
    std::wstring out = platform::win32::widePath(path);
    HeapFree(GetProcessHeap(), 0, path);
    return out;
}

} // namespace

WineFilePrinter::WineFilePrinter(const std::string& outputPath) {
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    name_w_ = L"Rilo Uji " + id;
    driver_w_ = L"Rilo Uji Driver";
    // Wine's spooler numbers jobs per process, so test processes printing at the same time
    // would share spool files: one prints at a time.
    lock_ = CreateMutexW(nullptr, FALSE, L"Local\\RiloTestPrinter");
    if (!lock_ || WaitForSingleObject(lock_, 120000) == WAIT_TIMEOUT) {
        why_ = "another test kept the printer";
        return;
    }
    locked_ = true;
    name_ = platform::win32::utf8Path(name_w_);
    wchar_t previous[512] = {};
    DWORD size = 512;
    if (GetDefaultPrinterW(previous, &size)) previous_default_ = previous;
    std::wstring port = unixPath(platform::win32::widePath(outputPath));
    if (port.empty()) {
        why_ = "no Unix path for the output file (not Wine?)";
        return;
    }
    wchar_t environment[] = L"Windows x64";
    wchar_t folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, environment, 1, reinterpret_cast<BYTE*>(folder), sizeof folder,
                                    &needed)) {
        why_ = "no driver folder";
        return;
    }
    // Wine's spooler does not copy a driver's data file: it goes into place here, once for
    // every test (the driver keeps it open while a printer of it is in use).
    const std::wstring ppdPath = std::wstring(folder) + L"\\rilo-uji.ppd";
    HANDLE ppd = CreateFileW(ppdPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (ppd != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        const bool wrote = WriteFile(ppd, kPpd, sizeof kPpd - 1, &written, nullptr) && written == sizeof kPpd - 1;
        CloseHandle(ppd);
        if (!wrote) {
            DeleteFileW(ppdPath.c_str());
            why_ = "the PPD could not be written";
            return;
        }
    } else if (GetLastError() != ERROR_FILE_EXISTS) {
        why_ = "the PPD could not be made (" + std::to_string(GetLastError()) + ")";
        return;
    }
    wchar_t driverFile[] = L"wineps.drv";
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = driver_w_.data();
    driver.pEnvironment = environment;
    driver.pDriverPath = driverFile;
    std::wstring dataFile = ppdPath;
    driver.pDataFile = dataFile.data();
    driver.pConfigFile = driverFile;
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES) &&
        GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
        why_ = "the driver was refused (" + std::to_string(GetLastError()) + ")";
        return;
    }
    wchar_t processor[] = L"WinPrint";
    wchar_t datatype[] = L"RAW";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name_w_.data();
    info.pPortName = port.data();
    info.pDriverName = driver_w_.data();
    info.pPrintProcessor = processor;
    info.pDatatype = datatype;
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (!printer) {
        why_ = "the printer was refused (" + std::to_string(GetLastError()) + ")";
        return;
    }
    ClosePrinter(printer);
    ready_ = true;
}

bool WineFilePrinter::makeDefault() { return ready_ && SetDefaultPrinterW(name_w_.c_str()); }

WineFilePrinter::~WineFilePrinter() {
    // The spooler may have made the new printer the default by itself (Wine does for the
    // first one): whatever was the default before comes back.
    wchar_t current[512] = {};
    DWORD size = 512;
    if (GetDefaultPrinterW(current, &size) && name_w_ == current) {
        if (!previous_default_.empty()) {
            SetDefaultPrinterW(previous_default_.c_str());
        } else {
            // No default before: the user's "Device" entry, where the default is kept, goes.
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", 0,
                              KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
                RegDeleteValueW(key, L"Device");
                RegCloseKey(key);
            }
        }
    }
    if (ready_) {
        PRINTER_DEFAULTSW rights{};
        rights.DesiredAccess = PRINTER_ALL_ACCESS;
        HANDLE printer = nullptr;
        if (OpenPrinterW(name_w_.data(), &printer, &rights)) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
    }
    if (locked_) ReleaseMutex(lock_);
    if (lock_) CloseHandle(lock_);
}
