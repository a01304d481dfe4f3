// The system's open and save dialogs. A dialog is modal: the caller waits for the answer,
// but the program's frames keep running meanwhile (timers and guards must not stop), so
// the provider calls a frame callback about every 16 ms until the dialog closes. The
// shell installs a callback that runs one frame with input to the main window dropped;
// until it does, the default one only sleeps.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Native id of the window a dialog belongs to (an X11 window id); 0 = none.
using WindowId = uint64_t;

struct FileFilter {
    std::string label;                  // e.g. "File Excel CSV (*.csv)"
    std::vector<std::string> patterns;  // e.g. {"*.csv"}; "*.*" means every file
};

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    WindowId owner = 0;
    std::string title;              // empty = the dialog's own title
    std::string defaultName;        // proposed file name (save)
    std::vector<FileFilter> filters;
    std::string defaultExtension;   // added to a chosen name that has none, e.g. "csv"
    bool confirmOverwrite = false;  // save: ask before replacing an existing file
};

enum class FileDialogOutcome {
    Chosen,       // `path` holds the chosen file
    Cancelled,    // the user closed the dialog without choosing
    Unavailable,  // no dialog could be shown; `path` holds the reason instead
};

class FileDialogProvider {
public:
    virtual ~FileDialogProvider() = default;
    // Shows the dialog and waits for it, calling `keepFramesGoing` about every 16 ms
    // meanwhile. Paths are UTF-8.
    virtual FileDialogOutcome show(const FileDialogRequest& request,
                                   const std::function<void()>& keepFramesGoing,
                                   std::string& path) = 0;
};

// The system's own dialogs (zenity on Linux, the common item dialogs on Windows).
FileDialogProvider& systemFileDialogs();
// The provider in use: the system one unless a test installed another.
FileDialogProvider& fileDialogs();
// Installs a provider (not owned; it must outlive its use). nullptr restores the system one.
void setFileDialogProvider(FileDialogProvider* provider);

// The callback that keeps frames going while a dialog is open. The shell installs one that
// runs a frame and drops input to the main window; an empty function restores the default,
// which sleeps 16 ms.
void setModalFrameCallback(std::function<void()> callback);
// Runs the installed callback once (or sleeps 16 ms).
void runModalFrame();

// The window a dialog belongs to when its request names none (the shell sets its main
// window once), so the dialog stays above it and, on Windows, the window waits for it.
void setDefaultDialogOwner(WindowId owner);

// True while a dialog shown through fileDialogs() is open, so the shell can drop input and
// refuse to open a second one from a frame that runs meanwhile.
bool fileDialogOpen();

// Shows the dialog through fileDialogs(), passing runModalFrame as the frame callback.
// A dialog asked for while another is open is answered Cancelled.
FileDialogOutcome showFileDialog(const FileDialogRequest& request, std::string& path);

} // namespace platform
