// The main window as the shell drives it on Windows: opened centred with its minimum size,
// kiosk full screen and back to the exact earlier placement, coming forward, the scale.
#include <windows.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <cwctype>
#include <string>

#include <gtest/gtest.h>

#include "platform/shell_window.h"
#include "platform/win32/wide_path.h"
#include "platform/win32/win32_test_support.h"
#include "support/scoped_env_var.h"

namespace {

using platform::AppWindow;
using platform::WindowPlacement;

// Each test gets a newly opened window, held by the fixture and gone with it. hwnd is only
// borrowed from that window, so it must not be used after the window is reset. When SetUp skips or
// an assertion in it fails, the test body does not run, so the tests use both without checking
// them.
class ShellWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wintest::haveDisplay()) GTEST_SKIP() << "Wine has no X display to open a window on";
        std::string error;
        window = AppWindow::open("Rilo Billing — Desktop", 800, 560, 700, 500, error);
        ASSERT_TRUE(window) << error;
        hwnd = static_cast<HWND>(window->window().nativeHandle());
        settle();
    }
    // Lets the window system finish what a change started.
    void settle() {
        std::vector<platform::InputEvent> events;
        // Five rounds of polling and 20 ms of sleep, about 100 ms in all: a message that only
        // follows from an earlier one is still handled in a later round. The collected events are
        // dropped; the tests ask the window for its state instead.
        for (int i = 0; i < 5; ++i) {
            window->poll(events);
            Sleep(20);
        }
    }
    // GetClientRect counts from the client area's own corner, so right and bottom are its width
    // and height. Adding the corner's screen position gives a screen rectangle: 800 x 560 with its
    // corner at 68,81 becomes 68,81 to 868,641.
    RECT clientOnScreen() const {
        RECT r{};
        GetClientRect(hwnd, &r);
        POINT p{0, 0};
        ClientToScreen(hwnd, &p);
        return RECT{p.x, p.y, p.x + r.right, p.y + r.bottom};
    }

    std::unique_ptr<AppWindow> window;
    HWND hwnd = nullptr;
};

TEST_F(ShellWindowTest, OpensCentredInTheWorkAreaWithTheClientSizeAndAMinimum) {
    int w = 0, h = 0;
    window->pixelSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 560);
    int ax = 0, ay = 0, aw = 0, ah = 0;
    ASSERT_TRUE(platform::desktopWorkArea(ax, ay, aw, ah));
    EXPECT_GT(aw, 0);
    EXPECT_GT(ah, 0);
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    // The whole frame is centred, not the client area. One pixel of play covers odd differences:
    // an 816 wide frame in a 1365 wide area would start at 274.5, and starting at 274 puts its
    // centre at 682 against 682.5.
    EXPECT_NEAR((outer.left + outer.right) / 2.0, ax + aw / 2.0, 1.0);
    EXPECT_NEAR((outer.top + outer.bottom) / 2.0, ay + ah / 2.0, 1.0);

    MINMAXINFO info{};
    // Sent directly, so the window procedure fills the structure before the call returns. It
    // starts as zeros, so the limits read below were put there by the window's answer.
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 700);
    EXPECT_EQ(info.ptMinTrackSize.y, 500);
}

TEST_F(ShellWindowTest, KioskFillsTheMonitorAndGivesBackTheExactPlacement) {
    // A normal window moved somewhere, then a maximised one: both come back as they were.
    SetWindowPos(hwnd, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    settle();
    // The normal pass must come first: the maximised pass starts from the window that the first
    // one restored.
    for (bool maximise : {false, true}) {
        if (maximise) {
            ShowWindow(hwnd, SW_MAXIMIZE);
            settle();
        }
        WindowPlacement before;
        // Taken before full screen, because placement gives nothing while it lasts. This copy is
        // what restorePlacement needs to find the way back.
        ASSERT_TRUE(window->placement(before)) << maximise;
        EXPECT_EQ(before.maximized, maximise);
        const RECT clientBefore = clientOnScreen();

        ASSERT_TRUE(window->enterFullscreen());
        settle();
        EXPECT_TRUE(window->fullscreen());
        WindowPlacement during;
        EXPECT_FALSE(window->placement(during)) << "no placement to keep while full screen";
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi));
        RECT outer{};
        GetWindowRect(hwnd, &outer);
        // Compared with rcMonitor and not rcWork, so the window has to cover the taskbar's strip
        // too.
        EXPECT_TRUE(EqualRect(&outer, &mi.rcMonitor))
            << "full screen covers the monitor: " << outer.left << "," << outer.top << " " << outer.right << ","
            << outer.bottom << " monitor " << mi.rcMonitor.right << "," << mi.rcMonitor.bottom;
        // WS_CAPTION is made of two style bits, and a result of zero means that both are gone.
        EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION, 0) << "without a title bar";

        // One call both leaves full screen and puts the placement back; the test makes no separate
        // call to leave.
        ASSERT_TRUE(window->restorePlacement(before));
        // Read at once: without a window manager Wine later takes a maximised window whose
        // frame came back for a restored one (it maps the X window anew); with one (and on
        // Windows) it stays as it is.
        EXPECT_FALSE(window->fullscreen());
        EXPECT_EQ(IsZoomed(hwnd) != FALSE, maximise);
        EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION, 0);
        WindowPlacement after;
        ASSERT_TRUE(window->placement(after));
        EXPECT_EQ(after.maximized, maximise);
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
        // The client area is compared pixel by pixel in the normal pass only, after settling; for
        // a maximised window that wait could change the state under Wine, as said above.
        if (!maximise) {
            settle();
            const RECT clientAfter = clientOnScreen();
            EXPECT_TRUE(EqualRect(&clientBefore, &clientAfter))
                << clientAfter.left << "," << clientAfter.top << " " << clientAfter.right << "," << clientAfter.bottom;
        }
    }
}

TEST_F(ShellWindowTest, BringForwardShowsAMinimisedWindowAgain) {
    ShowWindow(hwnd, SW_MINIMIZE);
    settle();
    // Must hold first, or the check after bringForward would pass on a window that was never
    // minimised.
    ASSERT_TRUE(window->minimized());
    window->bringForward();
    settle();
    EXPECT_FALSE(window->minimized());
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

// The last-resort message: shown without any window of the program, answered by its button.
TEST(ErrorMessage, ShowsWithoutAWindowAndReturnsWhenClosed) {
    if (!wintest::haveDisplay()) GTEST_SKIP() << "Wine has no X display to show a message on";
    std::atomic<bool> pressed{false};
    // showErrorMessage keeps its thread until the box is answered, so a second thread plays the
    // user. It looks up to 2000 times with 10 ms between looks, about 20 seconds, for a window of
    // the system's dialog class with this title.
    std::thread user([&] {
        for (int i = 0; i < 2000 && !pressed; ++i) {
            HWND box = FindWindowW(L"#32770", L"Rilo Billing (uji)");
            // WM_COMMAND with IDOK is what a press of the OK button sends. It is posted, so this
            // thread does not wait for the box to close; when posting fails, pressed stays false
            // and the loop looks again.
            if (box && IsWindowVisible(box)) pressed = PostMessageW(box, WM_COMMAND, IDOK, 0) != FALSE;
            else Sleep(10);
        }
    });
    EXPECT_TRUE(platform::showErrorMessage("Rilo Billing (uji)", "Rilo Billing tidak dapat membuka jendela aplikasi."));
    // Joined before pressed is read and before it goes out of scope, since the thread holds a
    // reference to it.
    user.join();
    EXPECT_TRUE(pressed.load());
}

TEST(DisplayScale, AnOverrideInRangeElseTheSystemsFigure) {
    ScopedEnvVar unset("RILO_SCALE", nullptr);
    const float system = platform::displayScale();
    EXPECT_GE(system, 0.5f);
    EXPECT_LE(system, 4.0f);
    // Both ends of the range, 0.5 and 4, count as valid. A figure outside it is ignored rather
    // than clamped: 4.5 gives the system's scale, not 4. A decimal comma must not be read as far
    // as it goes, which would turn 1,5 into 1.
    const struct {
        const char* value;
        float expected;
    } cases[] = {{"1.5", 1.5f}, {"0.5", 0.5f}, {"4", 4.0f}, {"4.5", system}, {"0.25", system},
                 {"1,5", system}, {"abc", system}, {"", system}};
    for (const auto& c : cases) {
        ScopedEnvVar set("RILO_SCALE", c.value);
        EXPECT_FLOAT_EQ(platform::displayScale(), c.expected) << c.value;
    }
}

} // namespace

namespace {

// Before anything starts the window system: what the manifest alone gives the process.
TEST(ProgramManifest, PerMonitorAwareWithCommonControlsSixAndTheIcon) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using GetContextFn = HANDLE(WINAPI*)();
    using EqualFn = BOOL(WINAPI*)(HANDLE, HANDLE);
    // Looked up by name at run time: a direct import would keep the whole test program from
    // starting on a system that lacks the function.
    auto getContext = reinterpret_cast<GetContextFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto equal = reinterpret_cast<EqualFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "AreDpiAwarenessContextsEqual")));
    if (!getContext || !equal) GTEST_SKIP() << "this system has no DPI awareness contexts";
    // Windows defines these contexts as the special handle values -4 and -3. The thread's own
    // handle may have another value for the same context, so they are compared through the
    // system's function and not with ==.
    const HANDLE perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
    const HANDLE perMonitor = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3));
    const HANDLE now = getContext();
    EXPECT_TRUE(equal(now, perMonitorV2) || equal(now, perMonitor)) << "the manifest asks for per-monitor awareness";

    HMODULE comctl = LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    // Laid out like the structure DllGetVersion fills, five DWORDs in this order. Its size has to
    // be set before the call, as the function checks it.
    struct Version {
        DWORD size, major, minor, build, platform;
    } version{sizeof(Version), 0, 0, 0, 0};
    using DllGetVersionFn = HRESULT(CALLBACK*)(Version*);
    auto getVersion = reinterpret_cast<DllGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(comctl, "DllGetVersion")));
    ASSERT_NE(getVersion, nullptr);
    ASSERT_EQ(getVersion(&version), S_OK);
    // The side-by-side copy is version 6 (Wine's says 5 of itself, so its folder decides).
    wchar_t loaded[MAX_PATH] = {};
    GetModuleFileNameW(comctl, loaded, MAX_PATH);
    std::wstring path = loaded;
    // Folder names can come back in either case, so the path is lowered before the lower-case
    // search.
    for (wchar_t& c : path) c = static_cast<wchar_t>(towlower(c));
    const bool sideBySideSix =
        path.find(L"microsoft.windows.common-controls_") != std::wstring::npos && path.find(L"_6.0.") != std::wstring::npos;
    EXPECT_TRUE(version.major == 6 || sideBySideSix)
        << "common controls 6 through the manifest; loaded " << platform::win32::utf8Path(loaded);

    // The icon is looked up in this test program itself, as the resource numbered 1.
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)), nullptr);
}

} // namespace
