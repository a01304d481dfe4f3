// The process-wide dialog provider, the frame callback that runs while a dialog is open,
// and the flag that keeps a second dialog from opening meanwhile; the same on every OS.
#include "platform/file_dialog.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

FileDialogProvider* g_provider = nullptr;
std::function<void()>* g_frameCallback = nullptr;
bool g_dialogOpen = false;
WindowId g_defaultOwner = 0;

} // namespace

FileDialogProvider& fileDialogs() { return g_provider ? *g_provider : systemFileDialogs(); }

void setFileDialogProvider(FileDialogProvider* provider) { g_provider = provider; }

void setModalFrameCallback(std::function<void()> callback) {
    delete g_frameCallback;
    g_frameCallback = callback ? new std::function<void()>(std::move(callback)) : nullptr;
}

void runModalFrame() {
    if (g_frameCallback) (*g_frameCallback)();
    else std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

bool fileDialogOpen() { return g_dialogOpen; }

void setDefaultDialogOwner(WindowId owner) { g_defaultOwner = owner; }

FileDialogOutcome showFileDialog(const FileDialogRequest& request, std::string& path) {
    if (g_dialogOpen) return FileDialogOutcome::Cancelled;
    g_dialogOpen = true;
    FileDialogRequest owned = request;
    if (!owned.owner) owned.owner = g_defaultOwner;
    FileDialogOutcome outcome = fileDialogs().show(owned, [] { runModalFrame(); }, path);
    g_dialogOpen = false;
    return outcome;
}

} // namespace platform
