// Start-up and the main loop. Order: single-instance check (a later start asks the first
// copy to come forward and ends with 0, touching nothing), "--cpu", crash logger, start
// line, window, application object, then the loop: drain events; minimised or inactive →
// wait up to 16 ms and run the timer's frame; active → one frame.
//
// Pacing: the application object sleeps between frames through the window, which wakes it
// as soon as input arrives, so a key or a click is on screen in the next frame even after a
// long quiet spell; frames never come closer than kMinFrameGapMs, so a stream of pointer
// motion does not make them run as fast as they can.
//
// Diagnostics for the start-up benchmark: RILO_STARTUP_REPORT names a file that receives
// the tick of the first presented frame and the resident memory after 100 frames;
// RILO_EXIT_AFTER_FRAMES ends the run after that many frames. For the input benchmark
// RILO_FRAME_LOG names a file that receives a line per presented frame: the wall clock in
// milliseconds, the number of input events handled before it, why it was drawn and how long
// after the loop took the input it was presented.
#include "app/main_window.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "foundation/settings.h"
#include "foundation/storage.h"
#include "foundation/utf.h"
#include "platform/clock.h"
#include "platform/crash_handler.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "platform/processes.h"
#include "platform/shell_window.h"
#include "platform/single_instance.h"

namespace {

const char* const kNoWindowText =
    "Rilo Billing tidak dapat membuka jendela aplikasi.\n"
    "Pastikan tampilan desktop berjalan, lalu buka kembali aplikasi.";
const char* const kNoRendererText =
    "Rilo Billing tidak dapat menyiapkan tampilan (render).\n"
    "Coba jalankan dengan pilihan --cpu untuk Mode Kompatibilitas Grafis, atau perbarui driver grafis.";

void writeCrashLine(const char* line) { logLineSignalSafe(line); }

bool hasCpuSwitch(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strstr(argv[i], "--cpu")) return true;
    return false;
}

int envInt(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return 0;
    int n = 0;
    std::from_chars(v, v + std::strlen(v), n);
    return n;
}

struct StartupReport {
    std::string path = std::getenv("RILO_STARTUP_REPORT") ? std::getenv("RILO_STARTUP_REPORT") : "";
    int exitAfter = envInt("RILO_EXIT_AFTER_FRAMES");
    uint64_t frames = 0;
    uint64_t firstFrameTick = 0;

    // True when the run should end now.
    bool afterFrame() {
        ++frames;
        if (frames == 1) firstFrameTick = platform::tickMs();
        if (frames == 100 && !path.empty()) {
            std::ofstream out(path);
            out << "first_frame_tick_ms=" << firstFrameTick << "\nrss_kb_after_100_frames=" << platform::residentKilobytes()
                << "\n";
        }
        return exitAfter > 0 && frames >= static_cast<uint64_t>(exitAfter);
    }
};

// One line per presented frame (RILO_FRAME_LOG): "<unix ms> <input events so far> <why>
// <ms from taking the first input since the previous picture to this one, 0 without input>".
struct FrameLog {
    std::ofstream out;
    FrameLog() {
        if (const char* path = std::getenv("RILO_FRAME_LOG"); path && *path) out.open(path, std::ios::app);
    }
    int64_t inputAt = 0;  // wall clock when the loop took the first input since the last picture
    void tookInput() {
        if (out.is_open() && inputAt == 0) inputAt = platform::unixMs();
    }
    void presented(int64_t atUnixMs, uint64_t inputs, const char* why) {
        if (!out.is_open()) return;
        out << atUnixMs << ' ' << inputs << ' ' << why << ' ' << (inputAt ? atUnixMs - inputAt : 0) << '\n' << std::flush;
        inputAt = 0;
    }
};

constexpr uint64_t kMinFrameGapMs = 10;

} // namespace

void mainWindowSize(int workWidth, int workHeight, int& width, int& height) {
    if (workWidth > 0 && workHeight > 0) {
        width = std::min(1360, workWidth - 16);
        height = std::min(860, workHeight - 16);
    } else {
        width = 1360;
        height = 860;
    }
}

int runApplication(int argc, char** argv) {
    platform::SingleInstance instance;
    if (instance.acquire(platform::instanceLockDir()) == platform::SingleInstance::Role::Second) return 0;

    if (hasCpuSwitch(argc, argv)) {
        Settings::load();
        Settings::renderMode = 1;
        Settings::save();
    }
    prepareSignalSafeLog();
    platform::installCrashHandler(writeCrashLine);
    logLine("=== aplikasi start ===");
    platform::installQuitSignals();

    std::string error;
    if (!platform::startWindowSystem(error)) {
        logLine("[WIN] tampilan tidak tersedia: " + error);
        platform::showErrorMessage("Rilo Billing", kNoWindowText);
        return 1;
    }
    int ax = 0, ay = 0, aw = 0, ah = 0;
    if (!platform::desktopWorkArea(ax, ay, aw, ah)) aw = ah = 0;
    int width = 0, height = 0;
    mainWindowSize(aw, ah, width, height);
    float scale = platform::displayScale();
    // The smallest size never exceeds the first one, so a window fitted to a small desktop
    // is not pushed past its edges.
    const int minWidth = std::min(static_cast<int>(980 * scale), width);
    const int minHeight = std::min(static_cast<int>(700 * scale), height);
    auto window = platform::AppWindow::open(toUtf8(kWindowTitle), width, height, minWidth, minHeight, error);
    if (!window) {
        logLine("[WIN] jendela gagal dibuat: " + error);
        platform::showErrorMessage("Rilo Billing", kNoWindowText);
        return 1;
    }

    AppHost host;
    host.devices = window->window().deviceFactory();
    host.dpiScale = scale;
    host.window = window.get();
    host.drawOnlyChanges = true;
    // The pause after a frame ends when input arrives, but not before kMinFrameGapMs since
    // the frame began (the end of the previous pause).
    host.sleep = [shell = window.get(), pauseEnd = platform::tickMs()](int ms) mutable {
        const uint64_t start = platform::tickMs();
        const uint64_t until = start + static_cast<uint64_t>(ms > 0 ? ms : 0);
        const uint64_t earliest = std::min(until, pauseEnd + kMinFrameGapMs);
        if (start < earliest) std::this_thread::sleep_for(std::chrono::milliseconds(earliest - start));
        const uint64_t now = platform::tickMs();
        if (now < until) shell->waitForEvents(static_cast<int>(until - now));
        pauseEnd = platform::tickMs();
    };
    // An update restarts the program with the same arguments; the application closes in
    // order first, then the lock goes so the new program is the first copy again.
    handOverInstanceLock(host.updater, instance, platform::instanceLockDir());
    for (int i = 0; i < argc; ++i) host.updater.restartArgs.push_back(argv[i]);
    auto app = std::make_unique<App>(std::move(host));
    if (!app->hasRenderer()) {
        // A window nobody can draw in would look hung; say so and end instead.
        app.reset();
        window.reset();
        platform::showErrorMessage("Rilo Billing", kNoRendererText);
        return 1;
    }

    StartupReport report;
    FrameLog frameLog;
    uint64_t inputsHandled = 0;
    bool minimized = false;
    bool active = true;
    bool closeAsked = false;  // the person closed the window (asked before ending)
    bool mustClose = false;   // the desktop session ends: closed without a question
    uint64_t lastTimerFrame = platform::tickMs();
    std::vector<platform::InputEvent> events;
    auto logical = [&](int v) { return static_cast<float>(v) / (scale > 0 ? scale : 1.0f); };

    // The window's own events (not input).
    auto windowEvent = [&](const platform::InputEvent& e) {
        using K = platform::InputKind;
        switch (e.kind) {
        case K::Quit:
            (e.sessionEnds ? mustClose : closeAsked) = true;
            break;
        case K::Resized:
            if (!minimized) {
                app->resize(static_cast<uint32_t>(std::max(e.x, 1)), static_cast<uint32_t>(std::max(e.y, 1)), scale);
                app->dialogFrame();
            }
            break;
        case K::Minimized:
            if (!minimized) logLine("[WIN] WM_SIZE minimized=1");
            minimized = true;
            break;
        case K::Restored:
            if (minimized) logLine("[WIN] WM_SIZE minimized=0");
            minimized = false;
            break;
        case K::FocusGained: active = true; break;
        case K::FocusLost: active = false; break;
        default: break;
        }
        // Whatever the window went through (shown again, exposed, resized, focus), its
        // contents are drawn anew at the next frame.
        if (e.kind != K::Quit) app->requestRedraw();
    };

    // While a file dialog is open the loop below waits for it, so the dialog keeps the
    // frames going: timers, countdowns, the expiry guard and the polls never stop. Only the
    // page's input waits (it is dropped); a close request is kept for when the dialog ends.
    struct DialogFrames {
        ~DialogFrames() {
            platform::setModalFrameCallback({});
            platform::setDefaultDialogOwner(0);
        }
    } dialogFrames;
    platform::setDefaultDialogOwner(window->dialogOwnerId());
    platform::setModalFrameCallback([&] {
        std::vector<platform::InputEvent> waiting;
        window->pollBeneathDialog(waiting);
        for (const platform::InputEvent& e : waiting) windowEvent(e);
        app->dialogFrame();
    });

    for (;;) {
        events.clear();
        if (!minimized && active) window->poll(events);
        else window->wait(16, events);

        for (const platform::InputEvent& e : events) {
            using K = platform::InputKind;
            if (e.kind >= K::MouseMove && e.kind <= K::Text) {
                ++inputsHandled;
                frameLog.tookInput();
            }
            switch (e.kind) {
            case K::MouseMove: app->onMouseMove(Vec2(logical(e.x), logical(e.y))); break;
            case K::MouseLeave: app->onMouseMove(Vec2(-1000, -1000)); break;
            case K::ButtonDown: app->onMouseDown(Vec2(logical(e.x), logical(e.y))); break;
            case K::ButtonUp: app->onMouseUp(Vec2(logical(e.x), logical(e.y))); break;
            case K::Wheel: app->onWheelNotches(e.wheelNotches); break;
            case K::KeyDown:
                if (!e.isSystemKey()) app->onKeyDown(e.virtualKey, e.ctrl, e.shift);
                break;
            case K::Text: {
                // Where wchar_t is 16 bits a character above U+FFFF arrives as its two halves.
                std::wstring units;
                appendCodePoint(units, e.codePoint);
                for (wchar_t unit : units) app->onChar(unit);
                break;
            }
            default: windowEvent(e); break;
            }
        }
        if (mustClose) {
            app->onClose();
            return 0;
        }
        if (closeAsked) {
            closeAsked = false;
            if (app->closeRequested()) {
                app->onClose();
                return 0;
            }
        }
        if (app->closeConfirmed()) {
            app->onClose();
            return 0;
        }
        if (platform::takeQuitRequest()) {
            app->onClose();
            return 0;
        }
        if (instance.pollBringForward()) window->bringForward();

        bool ran = false;
        if (!minimized && active) {
            app->frame();
            ran = true;
        } else if (platform::tickMs() - lastTimerFrame >= 16) {
            // The 16 ms timer keeps frames coming while the window is minimised or inactive.
            app->frame();
            ran = true;
        }
        if (ran) {
            lastTimerFrame = platform::tickMs();
            if (app->drewLastFrame()) frameLog.presented(app->presentedAtUnixMs, inputsHandled, app->drawReason);
            if (report.afterFrame()) {
                app->onClose();
                return 0;
            }
        }
    }
}
