// The system's open and save dialogs (IFileOpenDialog / IFileSaveDialog) as the program's
// FileDialogProvider. The dialog is modal to its owner window and runs its own message loop
// on this thread; a thread timer fires inside that loop every 16 ms and runs the caller's
// frame callback, so timers and guards keep going while the dialog is open.
//
// Index
//   file types and default extension
//   frame timer
//   the provider
#include <windows.h>

#include <shobjidl.h>

#include "platform/file_dialog.h"
#include "platform/win32/file_dialog_filters.h"
#include "platform/win32/wide_path.h"

namespace platform {
namespace win32 {

std::vector<DialogFileType> dialogFileTypes(const std::vector<FileFilter>& filters) {
    std::vector<DialogFileType> out;
    for (const FileFilter& f : filters) {
        std::wstring patterns;
        bool valid = true;
        for (const std::string& pattern : f.patterns) {
            if (pattern.empty()) continue;
            const std::wstring wide = widePath(pattern);
            if (wide.empty()) valid = false;
            if (!patterns.empty()) patterns += L';';
            patterns += wide;
        }
        if (!valid || patterns.empty()) continue;
        std::wstring name = f.label.empty() ? patterns : widePath(f.label);
        if (name.empty()) continue;
        out.push_back({std::move(name), std::move(patterns)});
    }
    return out;
}

std::wstring dialogDefaultExtension(const std::string& extension) {
    std::string e = extension;
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    for (unsigned char c : e)
        if (c < 0x20 || c == '.' || c == '\\' || c == '/' || c == '*' || c == '?' || c == ':' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return {};
    return widePath(e);
}

namespace {

// ---- Frames while the dialog is open ----

constexpr UINT kFrameMs = 16;
thread_local const std::function<void()>* tFrames = nullptr;
thread_local bool tInFrame = false;

void CALLBACK onFrameTimer(HWND, UINT, UINT_PTR, DWORD) {
    // A frame that pumps messages itself may meet this timer again; one frame at a time.
    if (!tFrames || !*tFrames || tInFrame) return;
    tInFrame = true;
    (*tFrames)();
    tInFrame = false;
}

class FrameTimer {
public:
    explicit FrameTimer(const std::function<void()>& frames) : previous_(tFrames) {
        tFrames = &frames;
        id_ = SetTimer(nullptr, 0, kFrameMs, onFrameTimer);
    }
    ~FrameTimer() {
        if (id_) KillTimer(nullptr, id_);
        tFrames = previous_;
    }
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

private:
    const std::function<void()>* previous_;
    UINT_PTR id_ = 0;
};

// ---- The provider ----

template <typename T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
};

std::string hresultText(const char* what, HRESULT hr) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) hex += digits[(static_cast<unsigned long>(hr) >> shift) & 0xF];
    return std::string("Dialog file tidak dapat dibuka (") + what + " " + hex + ")";
}

class SystemFileDialogs final : public FileDialogProvider {
public:
    FileDialogOutcome show(const FileDialogRequest& request, const std::function<void()>& keepFramesGoing,
                           std::string& path) override {
        // The dialog is a COM object of this (UI) thread's single-threaded apartment.
        const HRESULT comInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        const bool balance = SUCCEEDED(comInit);
        const FileDialogOutcome outcome = run(request, keepFramesGoing, path);
        if (balance) CoUninitialize();
        return outcome;
    }

private:
    static FileDialogOutcome run(const FileDialogRequest& request, const std::function<void()>& keepFramesGoing,
                                 std::string& path) {
        const bool save = request.kind == FileDialogRequest::Kind::Save;
        Com<IFileDialog> dialog;
        HRESULT hr = CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                      CLSCTX_INPROC_SERVER, save ? IID_IFileSaveDialog : IID_IFileOpenDialog,
                                      reinterpret_cast<void**>(&dialog.p));
        if (FAILED(hr) || !dialog.p) {
            path = hresultText("CoCreateInstance", hr);
            return FileDialogOutcome::Unavailable;
        }

        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_PATHMUSTEXIST;
        if (save) {
            // The save dialog asks before replacing a file unless told not to.
            if (request.confirmOverwrite) options |= FOS_OVERWRITEPROMPT;
            else options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT);
        } else {
            options |= FOS_FILEMUSTEXIST;
        }
        dialog->SetOptions(options);

        if (!request.title.empty()) dialog->SetTitle(widePath(request.title).c_str());
        const std::vector<DialogFileType> types = dialogFileTypes(request.filters);
        if (!types.empty()) {
            std::vector<COMDLG_FILTERSPEC> patternList;
            for (const DialogFileType& t : types) patternList.push_back({t.name.c_str(), t.patterns.c_str()});
            dialog->SetFileTypes(static_cast<UINT>(patternList.size()), patternList.data());
            dialog->SetFileTypeIndex(1);
        }
        // Added to a typed name without an extension before the overwrite question, so the
        // question is about the file that will really be written.
        if (const std::wstring ext = dialogDefaultExtension(request.defaultExtension); !ext.empty())
            dialog->SetDefaultExtension(ext.c_str());
        if (save && !request.defaultName.empty()) dialog->SetFileName(widePath(request.defaultName).c_str());

        HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(request.owner));
        if (owner && !IsWindow(owner)) owner = nullptr;
        {
            FrameTimer frames(keepFramesGoing);
            hr = dialog->Show(owner);
        }
        if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return FileDialogOutcome::Cancelled;
        if (FAILED(hr)) {
            path = hresultText("Show", hr);
            return FileDialogOutcome::Unavailable;
        }
        Com<IShellItem> item;
        hr = dialog->GetResult(&item.p);
        if (FAILED(hr) || !item.p) return FileDialogOutcome::Cancelled;
        wchar_t* chosen = nullptr;
        hr = item->GetDisplayName(SIGDN_FILESYSPATH, &chosen);
        if (FAILED(hr) || !chosen) {
            path = hresultText("GetDisplayName", hr);
            return FileDialogOutcome::Unavailable;
        }
        path = utf8Path(chosen);
        CoTaskMemFree(chosen);
        return path.empty() ? FileDialogOutcome::Cancelled : FileDialogOutcome::Chosen;
    }
};

} // namespace
} // namespace win32

FileDialogProvider& systemFileDialogs() {
    static auto* dialogs = new win32::SystemFileDialogs();
    return *dialogs;
}

} // namespace platform
