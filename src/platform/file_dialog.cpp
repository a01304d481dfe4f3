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

FileDialogOutcome showFileDialog(const FileDialogRequest& request, std::string& path) {
    if (g_dialogOpen) return FileDialogOutcome::Cancelled;
    g_dialogOpen = true;
    FileDialogOutcome outcome = fileDialogs().show(request, [] { runModalFrame(); }, path);
    g_dialogOpen = false;
    return outcome;
}

} // namespace platform
