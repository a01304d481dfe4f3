// The file types list of the system's open and save dialogs, built from the program's
// filters. Separate so it can be checked without showing a dialog.
#pragma once
#include <string>
#include <vector>

#include "platform/file_dialog.h"

namespace platform::win32 {

struct DialogFileType {
    std::wstring name;  // what the list shows
    std::wstring patterns;  // patterns joined by ";", e.g. "*.jpg;*.png"
};

// One entry per filter that has patterns; a filter without a label shows its patterns.
// Labels and patterns that are not valid UTF-8 leave the filter out.
std::vector<DialogFileType> dialogFileTypes(const std::vector<FileFilter>& filters);

// The extension the dialog adds to a typed name without one: "csv" from "csv" or ".csv";
// empty when there is none or it is not a plain extension.
std::wstring dialogDefaultExtension(const std::string& extension);

} // namespace platform::win32
