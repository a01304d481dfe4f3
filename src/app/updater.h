// Self-update: the release check four seconds after start, the release description, the
// dialog's states and texts, the download with its checks, and replacing the running program.
//
// The application object owns one Updater, drives it once per frame (`frame`) and routes
// input to it while `dialogShown()`; the dialog drawing reads the texts and decisions below
// and records its button rectangles itself, then reports presses through `onButton`.
//
// Index
//   Free functions ........ versions, highlight types, size and count labels
//   Updater: state ........ the fields the dialog shows (public, read by the drawing)
//   Updater: lifecycle .... frame, checkForUpdate, applyUpdateManifest, download, install
//   Updater: input ........ onKey, onButton, onWheel
//   Updater: dialog ....... texts, tones, icons and the progress label
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "platform/single_instance.h"

// ---- Free functions -------------------------------------------------------------------

// Digits make up each dot-separated part; every other character is skipped without ending
// the part. "" gives {0}.
std::vector<int> parseVersion(const std::wstring& text);
// -1, 0 or 1, part by part, a missing part counting as 0 ("1.0.18" equals "1.0.18.0").
int compareVersions(const std::wstring& a, const std::wstring& b);
// 0 new, 1 improvement (also anything unknown), 2 fix, 3 security.
int classifyHighlightType(const std::string& text);
// Bytes as MiB with one decimal and a decimal comma: "24,5 MB".
std::wstring formatMegabytes(int64_t bytes);
// Appends "  •  " (when `text` is not empty), n and the label, for n > 0 only.
void appendCountLabel(std::wstring& text, int n, const std::wstring& label);

// The version this program reports to the release check.
inline const std::wstring kRunningVersion = L"1.0.18";
// Smaller bodies are never a real program file.
inline constexpr size_t kMinUpdateBytes = 300000;

struct UpdateHighlight {
    int type = 1;  // 0 new, 1 improvement, 2 fix, 3 security
    std::wstring title;
    std::wstring desc;
};

enum class UpdateState : int {
    None = 0,
    Checking = 1,
    Available = 2,
    Downloading = 3,
    Ready = 4,
    Failed = 5,
};

// The dialog's buttons, as the drawing recorded them.
enum class UpdateButton { Primary, Later, Close };

// Colour of the dialog's header, badge and version chip.
enum class UpdateTone { Accent, Green, Red };

// What the caller provides; every field has a working default.
struct UpdaterOptions {
    // The program file replaced on install; empty = the running program.
    std::string programPath;
    // Private folder the download is staged in; empty = "<data folder>-update".
    std::string stagingDir;
    // Run after the new program is in place and before it is started: the orderly close of
    // the application and the release of the single-instance lock.
    std::function<void()> beforeRestart;
    // The new program did not start: undoes beforeRestart, so this process goes on as the
    // one running copy (the lock taken again, the timers' snapshot in use again).
    std::function<void()> afterFailedRestart;
    // Starts the new program in place of this one; returns only on failure (false).
    // Empty = platform::restartProgram.
    std::function<bool(const std::string& path, const std::vector<std::string>& args)> exec;
    // Arguments of the restarted program; empty = just its path.
    std::vector<std::string> restartArgs;
    // Environment lookup (RILO_DEMO_UPDATE): nullopt when unset; empty reads the process's.
    std::function<std::optional<std::string>(const char* name)> environment;
};

// The single-instance lock across a restart: let go just before the new program starts,
// taken again when it did not start.
void handOverInstanceLock(UpdaterOptions& options, platform::SingleInstance& instance, std::string lockDir);

class Updater {
public:
    explicit Updater(UpdaterOptions options = {});

    // ---- State (read by the drawing; written only by the operations below) ------------
    int state = 0;                 // UpdateState as a number
    float checkDelay = 4.0f;       // seconds to the first check
    bool checkStarted = false;
    std::shared_ptr<HttpRequest> checkRequest;
    std::shared_ptr<HttpRequest> download;
    std::wstring version, notes, url, sha256;
    bool mandatory = false;
    std::vector<UpdateHighlight> highlights;
    std::wstring released;         // "7 Mar 2025"; empty when absent or invalid
    std::wstring sizeText;         // "24,5 MB"; empty when absent
    std::wstring error;            // message of the failed state
    std::string filePath;          // staged file that passed every check; empty until then
    float scroll = 0, scrollTarget = 0, scrollMax = 0;
    float appear = 0;              // 0..1 opening animation
    float progress = 0;            // shown download fraction 0..1

    // ---- Lifecycle ---------------------------------------------------------------------

    // Once per frame with the clamped frame step: starts the first check when 4 s have run
    // down, takes the check reply and the finished download.
    void frame(float dt, const std::wstring& sessionToken);
    // Demo session ("demo"): applies the file named by RILO_DEMO_UPDATE, if any. Otherwise
    // asks the cloud service (state 1).
    void checkForUpdate(const std::wstring& sessionToken);
    // The check's reply: a newer release opens the dialog; anything else ends silently.
    void takeCheckReply(const HttpResult& result);
    // Takes one release description and opens the dialog (state 2).
    void applyUpdateManifest(const JsonValue& manifest);
    // "Update Sekarang"; "Coba Lagi" without an accepted file.
    void startUpdateDownload();
    // The finished download: size, hash and program-format checks, then staging (state 4).
    void finishUpdateDownload(const HttpResult& result);
    // "Restart & Pasang"; "Coba Lagi" with an accepted file. On success it does not return
    // (the new program runs in this process); on failure state 5 with the reason.
    void installUpdate();

    // ---- Input (only while the dialog is shown) ---------------------------------------
    bool dialogShown() const { return state >= 2 && state <= 5; }
    // Windows virtual-key numbers; only Esc (0x1B) does anything.
    void onKey(int vk);
    void onButton(UpdateButton button);
    // Wheel delta in 120ths of a notch, wherever the pointer is.
    void onWheel(int delta);
    // Moves the list's wanted offset by `pixels` (a notch towards the user is +68), kept
    // within 0..scrollMax.
    void scrollBy(float pixels);

    // ---- Dialog ------------------------------------------------------------------------

    // Buttons the footer shows in this state; only these react to presses.
    bool hasPrimaryButton() const;
    bool hasLaterButton() const;   // "Nanti Saja"
    bool hasCloseButton() const;   // "Tutup"
    std::wstring primaryButtonText() const;
    static std::wstring laterButtonText() { return L"Nanti Saja"; }
    static std::wstring closeButtonText() { return L"Tutup"; }
    std::wstring title() const;
    std::wstring subtitle() const;
    // Footer note of states 2, 4 and 5 (the error in state 5).
    std::wstring footerNote() const;
    UpdateTone tone() const;
    // Icon numbers of the renderer's icon set: the header badge (alert, check or refresh;
    // the spinner replaces it while downloading) and the footer note's icon (lock, check, alert).
    int badgeIcon() const;
    int footerIcon() const;
    // "v1.0.18" and "v" + the release version, the two chips of the version row.
    static std::wstring runningVersionChip() { return L"v" + kRunningVersion; }
    std::wstring releaseVersionChip() const { return L"v" + version; }
    static std::wstring listHeading() { return L"APA YANG BARU"; }
    // Shown in place of an empty list.
    static std::wstring emptyListText() { return L"Peningkatan performa dan stabilitas aplikasi."; }
    // Under the progress bar.
    static std::wstring downloadHint() { return L"Aplikasi tetap bisa dipakai setelah unduhan selesai."; }
    // "Rilis 7 Mar 2025  •  24,5 MB  •  Wajib", each part only when present.
    std::wstring metaLine() const;
    // "2 fitur baru  •  3 peningkatan  •  1 perbaikan" over the highlight types.
    std::wstring countsLine() const;
    // "Mengunduh versi 1.2.0..."
    std::wstring progressTitle() const;
    // Received and total bytes of the running download (0, 0 without one).
    int64_t bytesReceived() const;
    int64_t bytesTotal() const;
    // received / total clamped to 0..1 when the total is known, else 0.
    float progressFraction() const;
    // The received size alone until the total is known, then "a / b   NN%".
    std::wstring progressLabel() const;
    static std::wstring progressLabel(int64_t received, int64_t total);
    // Tag text of a highlight type ("BARU", "PENINGKATAN", "PERBAIKAN", "KEAMANAN").
    static std::wstring tagText(int type);

    // Per drawn frame: opening animation, scroll easing, progress easing.
    void stepAnimations(float dt);
    // The drawing measured the list: content height and visible height.
    void setScrollLimit(float contentHeight, float visibleHeight);

    const UpdaterOptions& options() const { return options_; }

private:
    void fail(const std::wstring& message);
    std::string stagingDir() const;
    std::string programPath() const;

    UpdaterOptions options_;
};
