// The Windows desktop services around the window: single instance across two processes,
// the crash line of a process that faults, the open/save dialogs, sounds, the opener, the
// keyboard's lock state and console close requests.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "platform/keyboard_state.h"
#include "platform/open_url.h"
#include "platform/shell_window.h"
#include "platform/single_instance.h"
#include "platform/win32/file_dialog_filters.h"
#include "platform/win32/wide_path.h"
#include "platform/win32/win32_test_support.h"
#include "support/scoped_env_var.h"
#include "support/temp_home.h"

namespace {

using platform::SingleInstance;
using Role = SingleInstance::Role;
using platform::win32::widePath;

// The quotes keep a path with spaces together as one argument of the child's command line.
std::wstring quoted(const std::string& utf8) { return L"\"" + widePath(utf8) + L"\""; }

// ---- Single instance ----

int windowsOfTheClass() {
    // Each search continues after the window found last; the null handle starts at the first one,
    // and a null result ends the loop.
    int count = 0;
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"RiloBillingWinClass", nullptr)) != nullptr;) ++count;
    return count;
}

// The running copy lives in this process and the later starts are child processes, which answer
// through their exit codes with the role they got.
TEST(Win32SingleInstance, ALaterStartRaisesTheRunningWindowAndEnds) {
    if (!wintest::haveDisplay()) GTEST_SKIP() << "Wine has no X display to open a window on";
    ScratchDir scratch("rilo-instance");
    std::string error;
    auto window = platform::AppWindow::open("Rilo Billing — Desktop", 640, 480, 600, 400, error);
    ASSERT_TRUE(window) << error;
    HWND hwnd = static_cast<HWND>(window->window().nativeHandle());
    // Minimized first, so that being restored is a visible sign of the later start.
    ShowWindow(hwnd, SW_MINIMIZE);

    SingleInstance first;
    ASSERT_EQ(first.acquire(scratch.path()), Role::First);
    EXPECT_TRUE(first.listening());
    EXPECT_FALSE(first.pollBringForward());

    // The child has ended by the time this returns, so its request is already in and a single poll
    // must find it.
    EXPECT_EQ(wintest::waitExit(wintest::startSelf(L"--instance-child " + quoted(scratch.path()))),
              DWORD(wintest::kExitSecond));
    EXPECT_TRUE(first.pollBringForward()) << "the running copy hears of the later start";
    EXPECT_FALSE(first.pollBringForward()) << "once per request";
    // The later start raises the window of the program's class; another test's window of
    // that class, open at the same moment, could be the one it finds.
    if (windowsOfTheClass() == 1) {
        std::vector<platform::InputEvent> events;
        // Waits up to 2000 * 10 ms = 20 seconds. The window belongs to this thread, so its
        // messages must be handled here for a restore asked for by another process to take effect.
        for (int i = 0; i < 2000 && IsIconic(hwnd); ++i) {
            window->poll(events);
            Sleep(10);
        }
        EXPECT_FALSE(IsIconic(hwnd)) << "the later start restored the window";
    }

    // Another folder is another program's mark; after a release the next start is the first.
    ScratchDir other("rilo-instance-other");
    // The first copy still holds its own folder at this point, so the child's role as first comes
    // from the different folder alone.
    EXPECT_EQ(wintest::waitExit(wintest::startSelf(L"--instance-child " + quoted(other.path()))),
              DWORD(wintest::kExitFirst));
    // The release gives up the folder while the object still exists, and a child started on the
    // same folder now becomes the first.
    first.release();
    EXPECT_FALSE(first.listening());
    EXPECT_EQ(wintest::waitExit(wintest::startSelf(L"--instance-child " + quoted(scratch.path()))),
              DWORD(wintest::kExitFirst));
}

TEST(Win32SingleInstance, SameProcessSecondCopyAndTheProgramsOwnFolder) {
    // Set up before the lock folder is asked for, so that the folder lies in the temporary home
    // and not in the real profile.
    TempHome home;
    const std::string dir = platform::instanceLockDir();
    EXPECT_EQ(dir, home.appData());
    EXPECT_NE(GetFileAttributesW(widePath(dir).c_str()), INVALID_FILE_ATTRIBUTES) << "made for the lock";
    SingleInstance running;
    ASSERT_EQ(running.acquire(dir), Role::First);
    {
        // The lock has to tell two objects of one process apart, not just two processes. This copy
        // is gone before the poll below, and its request must still be there.
        SingleInstance later;
        EXPECT_EQ(later.acquire(dir), Role::Second);
    }
    EXPECT_TRUE(running.pollBringForward());
    // The program's own folder uses the mutex name other programs know it by.
    HANDLE named = OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\RiloBillingWindowsTimerOwner");
    // OpenMutexW opens an existing mutex and does not create one, so a handle proves that the
    // running copy made it under this name. The handle is closed again, since an open one would
    // keep the mutex alive.
    EXPECT_NE(named, nullptr);
    if (named) CloseHandle(named);
}

// ---- Crash line ----

TEST(Win32CrashHandler, AFaultingChildWritesTheLineAndEnds) {
    ScratchDir scratch("rilo-crash");
    // For the two faults the process ends with the same code that the line carries, and the line
    // has an address. After abort and an uncaught exception the process ends with 3, while the
    // line carries 0x40000015 and a null address.
    const struct {
        const char* kind;
        const char* prefix;
        DWORD exitCode;
        bool hasAddress;
    } cases[] = {
        {"access", "CRASH kode=0xC0000005 alamat=", 0xC0000005, true},
        {"stack", "CRASH kode=0xC00000FD alamat=", 0xC00000FD, true},
        {"abort", "CRASH kode=0x40000015 alamat=", 3, false},
        {"throw", "CRASH kode=0x40000015 alamat=", 3, false},
    };
    for (const auto& c : cases) {
        if (std::strcmp(c.kind, "stack") == 0 && wintest::underWine()) {
            // Wine 8 ends a process whose stack overflowed without running its filter.
            std::printf("stack overflow not checked: Wine runs no filter for it\n");
            continue;
        }
        const std::string file = scratch.file(std::string("crash-") + c.kind + ".txt");
        // Waiting for the child's end comes first; the file is complete only then.
        const DWORD code = wintest::waitExit(
            wintest::startSelf(L"--crash-child " + quoted(file) + L" " + widePath(c.kind)));
        EXPECT_EQ(code, c.exitCode) << c.kind;
        const std::string line = wintest::readFileUtf8(widePath(file));
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // test for the prefix.
        EXPECT_EQ(line.rfind(c.prefix, 0), 0u) << c.kind << ": " << line;
        const std::string address = line.size() > std::strlen(c.prefix) ? line.substr(std::strlen(c.prefix)) : "";
        // A null address may be printed as "(nil)" or as 0x and zeros. Text made up of just these
        // characters counts as null, and so does empty text; any other digit, as in 0x7FF6, makes
        // it a real address.
        const bool nullAddress = address.find_first_not_of("0x(nil)") == std::string::npos;
        EXPECT_EQ(!nullAddress, c.hasAddress) << c.kind << ": " << line;
    }
}

// ---- File dialogs ----

TEST(Win32FileDialog, FileTypesFromTheFilters) {
    using platform::FileFilter;
    // Of the six filters, the one without patterns and the one whose label is broken UTF-8 (a lead
    // byte with nothing after it) must be left out, which leaves four. The empty pattern between
    // the two pictures' patterns is dropped without losing its filter.
    const std::vector<FileFilter> filters = {
        {"File Excel CSV (*.csv)", {"*.csv"}},
        {"Gambar (*.jpg;*.png)", {"*.jpg", "", "*.png"}},
        {"", {"*.txt"}},
        {"Kosong", {}},
        {"Semua File (*.*)", {"*.*"}},
        {"Rusak \xC3", {"*.x"}},
    };
    const auto types = platform::win32::dialogFileTypes(filters);
    // ASSERT, because the lines below index up to types[3].
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0].name, L"File Excel CSV (*.csv)");
    EXPECT_EQ(types[0].patterns, L"*.csv");
    EXPECT_EQ(types[1].patterns, L"*.jpg;*.png");
    EXPECT_EQ(types[2].name, L"*.txt") << "a filter without a label shows its patterns";
    EXPECT_EQ(types[3].patterns, L"*.*");

    const struct {
        const char* in;
        const wchar_t* out;
    } extensions[] = {{"csv", L"csv"}, {".png", L"png"}, {"", L""}, {"tar.gz", L""}, {"a/b", L""}, {"*", L""}};
    // A leading dot is dropped. An extension that still contains a dot, a slash or a wildcard is
    // turned into none at all.
    for (const auto& e : extensions) EXPECT_EQ(platform::win32::dialogDefaultExtension(e.in), e.out) << e.in;
}

// Finds this thread's dialog window and presses one of its buttons.
bool pressDialogButton(int id) {
    // The callback is a plain function pointer and cannot capture, so the result travels through
    // the LPARAM as a pointer to this local.
    struct Search {
        HWND found = nullptr;
    } search;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            wchar_t klass[16] = {};
            GetClassNameW(w, klass, 16);
            // "#32770" is the window class of the system's dialogs. One that is not visible yet is
            // passed over, so the caller tries again at a later frame.
            if (std::wcscmp(klass, L"#32770") == 0 && IsWindowVisible(w)) {
                reinterpret_cast<Search*>(p)->found = w;
                // FALSE stops the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) return false;
    // Posted, not sent: the press waits in the queue until the dialog's own loop takes it, after
    // the frame callback that called this function has returned.
    PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    return true;
}

TEST(Win32FileDialog, FramesGoOnWhileOpenAndTheAnswerComesBack) {
    if (!wintest::haveDisplay()) GTEST_SKIP() << "Wine has no X display to show a dialog on";
    std::string error;
    // The window system has to be running before a dialog is shown.
    ASSERT_TRUE(platform::startWindowSystem(error)) << error;
    ScratchDir scratch("rilo-dialog");

    // Cancelled after a number of frames.
    platform::FileDialogRequest open;
    open.kind = platform::FileDialogRequest::Kind::Open;
    open.title = "Pilih Gambar";
    open.filters = {{"Gambar (*.png)", {"*.png"}}};
    int frames = 0;
    bool pressed = false;
    std::string path;
    auto outcome = platform::systemFileDialogs().show(
        open,
        [&] {
            ++frames;
            // Waiting for the fifth frame shows that frames go on behind the open dialog. The
            // press is repeated on later frames until it finds the dialog, and then not again.
            if (frames >= 5 && !pressed) pressed = pressDialogButton(IDCANCEL);
        },
        path);
    ASSERT_NE(outcome, platform::FileDialogOutcome::Unavailable) << path;
    EXPECT_EQ(outcome, platform::FileDialogOutcome::Cancelled);
    EXPECT_GE(frames, 5) << "frames ran while the dialog was open";

    // Saved under the proposed name, which gets the default extension.
    platform::FileDialogRequest save;
    save.kind = platform::FileDialogRequest::Kind::Save;
    save.defaultName = scratch.file("Rekap_Shift_Kasir");
    // The chosen path comes back with backslashes, so the proposed name needs them too for the
    // comparison at the end.
    std::replace(save.defaultName.begin(), save.defaultName.end(), '/', '\\');
    save.filters = {{"File Excel CSV (*.csv)", {"*.csv"}}, {"Semua File (*.*)", {"*.*"}}};
    save.defaultExtension = "csv";
    save.confirmOverwrite = true;
    // The same counters serve both dialogs; a pressed flag left true would keep the second one
    // from being answered.
    frames = 0;
    pressed = false;
    outcome = platform::systemFileDialogs().show(
        save,
        [&] {
            ++frames;
            if (frames >= 3 && !pressed) pressed = pressDialogButton(IDOK);
        },
        path);
    ASSERT_EQ(outcome, platform::FileDialogOutcome::Chosen) << path;
    // The proposed name had no extension: "Rekap_Shift_Kasir" must come back as
    // "Rekap_Shift_Kasir.csv".
    EXPECT_EQ(path, save.defaultName + ".csv");
}

// ---- Sounds ----

std::vector<uint8_t> wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes,
                         uint32_t declaredData) {
    // Builds a WAV image by hand. The data length in the header is separate from the number of
    // sample bytes that follow, so a test can make the two disagree.
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        // WAV numbers are little-endian, lowest byte first.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF length counts what follows it: 4 for WAVE, 8 + 16 for the format chunk and 8 for
    // the data header make 36, plus the samples.
    u32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(format);
    u16(channels);
    u32(rate);
    // Bytes per second: 22050 * 1 * 16 / 8 = 44100 for one channel of 16 bits.
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(declaredData);
    for (uint32_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<uint8_t>((i * 37) & 0xFF));
    return out;
}

TEST(Win32Audio, OnlyPcmWavImagesPlayAndAStopEndsThem) {
    const std::vector<uint8_t> good = wav(1, 1, 22050, 16, 44100, 44100);  // one second
    std::vector<uint8_t> notRiff = good;
    notRiff[0] = 'X';
    // 30 bytes end inside the format chunk: 12 of the RIFF header, 8 of the chunk's own header and
    // 10 of its 16 bytes.
    std::vector<uint8_t> truncatedFormat(good.begin(), good.begin() + 30);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"not RIFF", notRiff},
        {"compressed (not PCM)", wav(2, 1, 22050, 4, 1000, 1000)},
        {"no channels", wav(1, 0, 22050, 16, 1000, 1000)},
        {"odd sample size", wav(1, 1, 22050, 12, 1000, 1000)},
        {"cut inside the format", truncatedFormat},
        {"no samples", wav(1, 1, 22050, 16, 0, 0)},
    };
    // The refusals come first because they must hold on a machine without sound output too.
    for (const auto& c : refused) EXPECT_FALSE(platform::playWavFromMemory(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_FALSE(platform::playWavFromMemory(nullptr, 10));

    // Returns while the sound is still playing, which is why bytes can be pending right after it.
    const bool playing = platform::playWavFromMemory(good.data(), good.size());
    if (!playing) {
        // No output device (a Wine prefix without a sound driver): silence, never an error.
        EXPECT_EQ(platform::pendingSoundBytes(), 0u);
        GTEST_SKIP() << "no sound output device here; only the refusals were checked";
    }
    EXPECT_GT(platform::pendingSoundBytes(), 0u);
    // No more can be pending than the 44100 bytes of samples handed over.
    EXPECT_LE(platform::pendingSoundBytes(), 44100u);
    // A data length never filled in (too large) plays what is there.
    const std::vector<uint8_t> open = wav(1, 2, 44100, 16, 4000, 0xFFFFFFFF);
    EXPECT_TRUE(platform::playWavFromMemory(open.data(), open.size()));
    platform::stopSound();
    EXPECT_EQ(platform::pendingSoundBytes(), 0u);
}

// ---- Opener ----

TEST(Win32Opener, OnlyWebAddressesAndExistingFilesReachTheOpener) {
    // The files are really created, so a refused program or script is refused for its kind and not
    // for being missing. The upper-case endings check that case makes no difference.
    ScratchDir scratch("rilo-open");
    const std::string record = scratch.file("opened.txt");
    const std::string existing = scratch.file("struk.pdf");
    const std::string page = scratch.file("rilo_qr_fnb.HTML");
    const std::string program = scratch.file("struk.pdf.exe");
    const std::string script = scratch.file("Struk.CMD");
    for (const std::string& f : {existing, page, program, script}) {
        HANDLE h = CreateFileW(widePath(f).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    ScopedEnvVar recordTo("RILO_OPEN_RECORD", record.c_str());
    // This test program stands in as the opener. A child takes over its parent's environment, so
    // it finds in RILO_OPEN_RECORD the file to write its argument to.
    platform::setOpenerForTests(platform::win32::utf8Path(wintest::selfPath()));
    // Windows ignores a dot at the end of a file name, so "Struk.CMD." still names the script and
    // must be refused like it. A folder, a missing file and a relative name are refused as well.
    const struct {
        std::string target;
        bool isFile;
        bool accepted;
    } cases[] = {
        {"https://wa.me/?text=Rekap%20hari%20ini", false, true},
        {"HTTP://127.0.0.1:8080/bantuan", false, true},
        {"https://", false, false},
        {"file:///C:/Windows/system32/calc.exe", false, false},
        {"https://contoh.id/a b", false, false},
        {"https://contoh.id/\"&calc", false, false},
        {"javascript:alert(1)", false, false},
        {existing, true, true},
        {page, true, true},
        {program, true, false},
        {script, true, false},
        {script + ".", true, false},
        {scratch.file("tidak-ada.pdf"), true, false},
        {scratch.path(), true, false},
        {"struk.pdf", true, false},
    };
    for (const auto& c : cases) {
        // The record of the case before is removed, or its text could be taken for this one's
        // answer.
        DeleteFileW(widePath(record).c_str());
        const bool started = c.isFile ? platform::openFile(c.target) : platform::openUrl(c.target);
        EXPECT_EQ(started, c.accepted) << c.target;
        if (!started) continue;
        std::string got;
        // The opener runs as a separate process and may write after the call has returned, so the
        // file is polled for up to 20 seconds. A file that is not there yet reads as empty.
        for (int i = 0; i < 2000 && got.empty(); ++i) {
            got = wintest::readFileUtf8(widePath(record));
            if (got.empty()) Sleep(10);
        }
        EXPECT_EQ(got, c.target) << "the opener got the target as one argument";
    }
    // The checks since the opener was set are all EXPECT, which do not leave the test, so this
    // line is reached even after a failure.
    platform::setOpenerForTests("");
}

// ---- Keyboard state and close requests ----

TEST(Win32KeyboardState, CapsLockFollowsTheKeyboardStateAndATestProbe) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The key's old state is put back at the end, because SetKeyboardState changes the table of
    // the thread that other tests run on.
    const BYTE saved = keys[VK_CAPITAL];
    for (bool on : {true, false}) {
        // For a toggle key the lowest bit means switched on; the highest bit would mean held down.
        keys[VK_CAPITAL] = on ? 0x01 : 0x00;
        SetKeyboardState(keys);
        EXPECT_EQ(platform::capsLockOn(), on);
    }
    // The loop ended with the key switched off, so a true answer can come from the probe alone.
    // Once the probe is removed, the false answer shows that the keyboard counts again.
    platform::setCapsLockProbeForTests([] { return true; });
    EXPECT_TRUE(platform::capsLockOn());
    platform::setCapsLockProbeForTests({});
    EXPECT_FALSE(platform::capsLockOn());
    keys[VK_CAPITAL] = saved;
    SetKeyboardState(keys);
}

TEST(Win32QuitRequests, ConsoleBreakBecomesOneCloseRequest) {
    // A child in a console of its own raises the event there and reports what it got.
    const DWORD code = wintest::waitExit(wintest::startSelf(L"--quit-child", CREATE_NEW_CONSOLE));
    // Checked before the result itself, since a system that cannot raise the event says nothing
    // about how the program handles it.
    if (code == DWORD(wintest::kExitNoConsoleEvents))
        GTEST_SKIP() << "this system cannot raise console control events in a new console";
    EXPECT_EQ(code, 0u) << "93 install failed, 94 a request before any, 95 two requests, 96 none";
}

} // namespace
