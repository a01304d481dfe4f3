// A printer whose port is a file, for the print tests under Wine: Wine's spooler writes
// every job sent to a port that is a Unix path into that file, and its PostScript driver
// (with a small PPD made here) renders driver prints as PostScript pages. Made in the
// test's own Wine prefix under a name of this process and removed with the object; the
// driver stays installed there for the next run.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <string>

class WineFilePrinter {
public:
    // `outputPath`: Windows path of the file the jobs go to.
    explicit WineFilePrinter(const std::string& outputPath);
    ~WineFilePrinter();
    WineFilePrinter(const WineFilePrinter&) = delete;
    WineFilePrinter& operator=(const WineFilePrinter&) = delete;

    bool ready() const { return ready_; }
    std::string failure() const { return why_; }
    const std::string& name() const { return name_; }
    // Makes it the user's default printer until it is removed; the earlier default (or
    // none) comes back then.
    bool makeDefault();

private:
    std::wstring name_w_, driver_w_;
    HANDLE lock_ = nullptr;
    bool locked_ = false;
    std::string name_;
    std::string why_;
    bool ready_ = false;
    std::wstring previous_default_;
};
