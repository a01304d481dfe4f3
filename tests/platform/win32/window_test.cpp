// The Win32 window's messages as the program sees them: first the translation on its own
// (a table of message sequences), then a real window receiving real messages, including the
// session end and a live resize, which must reach the program while the system still waits.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/win32_test_support.h"
#include "platform/win32/window_internal.h"
#include "platform/window.h"

namespace {

using platform::InputEvent;
using platform::InputKind;

// Turns an event into a short text, so that a test can compare a whole sequence at once and a
// failure prints readable lists. Only what is printed here gets compared: a wheel event shows its
// notches but not its position.
std::string describe(const InputEvent& e) {
    char buf[96];
    switch (e.kind) {
    case InputKind::Quit: return "Quit";
    case InputKind::Resized: std::snprintf(buf, sizeof buf, "Resized %d,%d", e.x, e.y); return buf;
    case InputKind::Minimized: return "Minimized";
    case InputKind::Restored: return "Restored";
    case InputKind::FocusGained: return "Focus+";
    case InputKind::FocusLost: return "Focus-";
    case InputKind::MouseMove: std::snprintf(buf, sizeof buf, "Move %d,%d", e.x, e.y); return buf;
    case InputKind::MouseLeave: return "Leave";
    case InputKind::ButtonDown: std::snprintf(buf, sizeof buf, "Down %d,%d", e.x, e.y); return buf;
    case InputKind::ButtonUp: std::snprintf(buf, sizeof buf, "Up %d,%d", e.x, e.y); return buf;
    case InputKind::Wheel: std::snprintf(buf, sizeof buf, "Wheel %g", e.wheelNotches); return buf;
    // The key code is printed as two hex digits and the modifiers in a fixed order, whichever was
    // pressed first: L with Ctrl gives "Key 4C ctrl".
    case InputKind::KeyDown:
        std::snprintf(buf, sizeof buf, "Key %02X%s%s%s", e.virtualKey, e.ctrl ? " ctrl" : "", e.shift ? " shift" : "",
                      e.alt ? " alt" : "");
        return buf;
    case InputKind::Text: std::snprintf(buf, sizeof buf, "Text %X", static_cast<unsigned>(e.codePoint)); return buf;
    case InputKind::Expose: return "Expose";
    }
    // The switch has no default, so the compiler can warn about a new kind without a text; until
    // it has one, it shows up as a question mark.
    return "?";
}

// Keeps the order of the events. The translation table passes no skipNoise, because painting and
// activation are among the things it checks.
std::vector<std::string> describeAll(const std::vector<InputEvent>& events, bool skipNoise = false) {
    std::vector<std::string> out;
    for (const InputEvent& e : events) {
        // A real window also hears about painting and activation; the tests of other kinds
        // leave those out.
        if (skipNoise && (e.kind == InputKind::Expose || e.kind == InputKind::FocusGained ||
                          e.kind == InputKind::FocusLost))
            continue;
        out.push_back(describe(e));
    }
    return out;
}

// The arguments of a window procedure without the window handle, which the translator does not
// take.
struct Msg {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Packs a position as mouse messages do, x in the low word and y in the high one, each as a signed
// 16-bit number. point(-5, 10) becomes 0x000AFFFB; a reader that took the low word as unsigned
// would see 65531.
LPARAM point(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))); }
// The turn of the wheel sits in the high word, also signed, with 120 to a notch: wheel(-240) is
// two notches back and wheel(60) is half a notch.
WPARAM wheel(int delta) { return MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))); }
// Bit 29 of a key message says that Alt was down. F10 pressed alone also arrives as a system key
// but with this bit clear, so the message type is not enough to report Alt.
constexpr LPARAM kAltDown = LPARAM(1) << 29;

// One row of the table: the messages go in one after another with the same modifiers held, and the
// events they give must match expected in number and order.
struct TranslationCase {
    const char* name;
    std::vector<Msg> messages;
    platform::win32::Modifiers keys;
    std::vector<std::string> expected;
};

TEST(Win32Messages, TranslateIntoTheProgramsEvents) {
    // The flags are Ctrl first, then Shift. The last one stays false in all three, so the alt
    // expected in the system key row has to come from the message.
    const platform::win32::Modifiers none{}, ctrl{true, false, false}, shift{false, true, false};
    // The pair 0xD83D, 0xDE00 joins as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. In the third row
    // the second 0xD83C replaces the first, and 0xDF89 completes it to 0x1F389. In the size row,
    // minimising twice reports once. Restored comes before Resized, and only when the window
    // leaves the minimised state or changes between normal and maximised: the step from 800 to 810
    // gives a size alone.
    const std::vector<TranslationCase> cases = {
        {"pair joined into one code point", {{WM_CHAR, 0xD83D, 0}, {WM_CHAR, 0xDE00, 0}}, none, {"Text 1F600"}},
        {"a second half alone is dropped", {{WM_CHAR, 0xDE00, 0}, {WM_CHAR, 'a', 0}}, none, {"Text 61"}},
        {"a first half whose partner never came is dropped",
         {{WM_CHAR, 0xD83D, 0}, {WM_CHAR, 'b', 0}, {WM_CHAR, 0xD83C, 0}, {WM_CHAR, 0xD83C, 0}, {WM_CHAR, 0xDF89, 0}},
         none,
         {"Text 62", "Text 1F389"}},
        {"control characters are keys, not text",
         {{WM_CHAR, 0x08, 0}, {WM_CHAR, 0x0D, 0}, {WM_CHAR, 0x1B, 0}, {WM_CHAR, 0x7F, 0}, {WM_CHAR, ' ', 0},
          {WM_CHAR, 0xE9, 0}},
         none,
         {"Text 20", "Text E9"}},
        {"keys carry the held modifiers",
         {{WM_KEYDOWN, 'L', 0}, {WM_KEYDOWN, VK_F11, 0}}, ctrl, {"Key 4C ctrl", "Key 7A ctrl"}},
        {"system keys say Alt from the message itself",
         {{WM_SYSKEYDOWN, 'X', kAltDown}, {WM_SYSKEYDOWN, VK_F10, 0}, {WM_KEYDOWN, VK_PRIOR, 0}},
         shift,
         {"Key 58 shift alt", "Key 79 shift", "Key 21 shift"}},
        {"mouse: signed coordinates, left button only, leaving",
         {{WM_MOUSEMOVE, 0, point(-5, 10)}, {WM_LBUTTONDOWN, MK_LBUTTON, point(300, 150)},
          {WM_RBUTTONDOWN, MK_RBUTTON, point(1, 1)}, {WM_LBUTTONUP, 0, point(301, -2)}, {WM_MOUSELEAVE, 0, 0}},
         none,
         {"Move -5,10", "Down 300,150", "Up 301,-2", "Leave"}},
        {"wheel in notches, parts of one included, zero dropped",
         {{WM_MOUSEWHEEL, wheel(-240), 0}, {WM_MOUSEWHEEL, wheel(60), 0}, {WM_MOUSEWHEEL, wheel(0), 0}},
         none,
         {"Wheel -2", "Wheel 0.5"}},
        {"minimise and restore",
         {{WM_SIZE, SIZE_MINIMIZED, 0}, {WM_SIZE, SIZE_MINIMIZED, 0}, {WM_SIZE, SIZE_RESTORED, point(800, 600)},
          {WM_SIZE, SIZE_RESTORED, point(810, 600)}, {WM_SIZE, SIZE_MAXIMIZED, point(1360, 860)},
          {WM_SIZE, SIZE_MAXSHOW, 0}},
         none,
         {"Minimized", "Restored", "Resized 800,600", "Resized 810,600", "Restored", "Resized 1360,860"}},
        {"closing and the end of the session; a cancelled end changes nothing",
         {{WM_ENDSESSION, FALSE, 0}, {WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF}, {WM_CLOSE, 0, 0}},
         none,
         {"Quit", "Quit"}},
        {"activation",
         {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATE, WA_CLICKACTIVE, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}},
         none,
         {"Focus-", "Focus+", "Focus+"}},
        {"painting and messages of no interest",
         {{WM_PAINT, 0, 0}, {WM_MBUTTONDOWN, 0, 0}, {WM_MOUSEHWHEEL, wheel(120), 0}, {WM_SYSCHAR, 'x', kAltDown}},
         none,
         {"Expose"}},
    };
    for (const TranslationCase& c : cases) {
        // A new translator for each row, because it remembers things between messages, such as a
        // waiting first half or the minimised state, and these must not leak into the next row.
        platform::win32::MessageTranslator translator;
        std::vector<InputEvent> events;
        for (const Msg& m : c.messages) translator.translate(m.message, m.wParam, m.lParam, c.keys, events);
        EXPECT_EQ(describeAll(events), c.expected) << c.name;
    }
}

// Each test gets its own window, and hwnd is valid for as long as that window lives. The tests run
// on the thread that created it, so their SendMessageW calls enter the window procedure directly.
class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wintest::haveDisplay()) GTEST_SKIP() << "Wine has no X display to open a window on";
        std::string error;
        window = platform::Window::create("Rilo Billing — Uji", 640, 400, error);
        ASSERT_TRUE(window) << error;
        hwnd = static_cast<HWND>(window->nativeHandle());
        // Whatever opening the window brought (size, paint, activation) is not under test.
        window->pumpEvents(&events);
        events.clear();
    }
    // Pumps once without waiting and returns what has gathered since the last call, less painting
    // and focus. The list is emptied, so nothing is reported twice.
    std::vector<std::string> drain() {
        window->pumpEvents(&events);
        std::vector<std::string> out = describeAll(events, true);
        events.clear();
        return out;
    }

    std::unique_ptr<platform::Window> window;
    HWND hwnd = nullptr;
    std::vector<InputEvent> events;
};

TEST_F(Win32WindowTest, RealMessagesReachTheProgramAndTheMouseIsCapturedWhileHeld) {
    // The keyboard table belongs to this thread, and the high bit 0x80 marks a key as down. Ctrl
    // is set only around the one key message and cleared right after, so nothing sent later sees
    // it held.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(hwnd, WM_KEYDOWN, 'K', 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);

    SendMessageW(hwnd, WM_CHAR, 0xD83D, 0);
    SendMessageW(hwnd, WM_CHAR, 0xDE00, 0);
    // Its text comes last in the expected list although it is posted before the mouse messages:
    // those are sent and handled at once, while this one waits in the queue until drain pumps.
    PostMessageW(hwnd, WM_CHAR, 'r', 0);  // queued, dispatched by the pump
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, point(20, 30));
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point(20, 30));
    EXPECT_EQ(GetCapture(), hwnd) << "the window keeps the mouse while the button is down";
    // Released at x 700, outside the 640 wide client area; the release must still be reported, and
    // the capture given up.
    SendMessageW(hwnd, WM_LBUTTONUP, 0, point(700, 30));
    EXPECT_EQ(GetCapture(), nullptr);
    SendMessageW(hwnd, WM_MOUSEWHEEL, wheel(120), point(20, 30));

    EXPECT_EQ(drain(), (std::vector<std::string>{"Key 4B ctrl", "Text 1F600", "Move 20,30", "Down 20,30",
                                                 "Up 700,30", "Wheel 1", "Text 72"}));
}

TEST_F(Win32WindowTest, CloseIsARequestTheProgramAnswers) {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    std::vector<InputEvent> got;
    bool open = true;
    // The condition pumps a second time because pumpUntil drops the return value of its own pump.
    // The close is already queued, so that first pump collects the Quit in got, and the one here,
    // which keeps no events, only has to say whether the window is still open.
    ASSERT_TRUE(wintest::pumpUntil(*window, got, [&] {
        open = window->pumpEvents(nullptr);
        for (const InputEvent& e : got)
            if (e.kind == InputKind::Quit) return true;
        return false;
    }));
    EXPECT_FALSE(open) << "pumpEvents reports the close";
    EXPECT_TRUE(IsWindow(hwnd)) << "the program closes in order and destroys the window itself";
}

// The system sends WM_ENDSESSION from its own thread and may end the process once the window
// procedure returns: the Quit must reach the program before that.
TEST_F(Win32WindowTest, SessionEndReachesTheProgramBeforeTheSystemGoesOn) {
    std::atomic<bool> returned{false};
    std::atomic<LRESULT> queryAnswer{0};
    // Sending to another thread's window blocks the sender until the window's thread has answered.
    // This thread therefore stands in for the system, and the test has to pump for it to get on.
    std::thread system([&] {
        queryAnswer = SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        SendMessageW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        returned = true;
    });
    std::vector<InputEvent> got;
    const bool sawQuit = wintest::pumpUntil(*window, got, [&] {
        for (const InputEvent& e : got)
            if (e.kind == InputKind::Quit) return true;
        return false;
    });
    EXPECT_TRUE(sawQuit);
    // Seeing the Quit while the call is still open shows that the window procedure hands over the
    // event and then holds its answer back. Had it returned first, the system could have ended the
    // process before anything was saved.
    EXPECT_FALSE(returned.load()) << "the session went on before the program heard of its end";
    EXPECT_EQ(queryAnswer.load(), TRUE);
    // The program pumps again (as it would after saving): the system's call returns.
    got.clear();
    EXPECT_TRUE(wintest::pumpUntil(*window, got, [&] { return returned.load(); }));
    // Joined only after the pumping above: waiting here any earlier would stop the window's
    // thread, and the sender would never get its answer.
    system.join();
}

TEST_F(Win32WindowTest, ACancelledSessionEndKeepsTheProgramRunning) {
    std::thread system([&] { SendMessageW(hwnd, WM_ENDSESSION, FALSE, 0); });
    std::atomic<bool> done{false};
    std::vector<InputEvent> got;
    // The test's own thread cannot join the sender directly, as it must keep pumping for the sent
    // message to be answered. This second thread does the waiting and raises done.
    std::thread waiter([&] {
        system.join();
        done = true;
    });
    EXPECT_TRUE(wintest::pumpUntil(*window, got, [&] { return done.load(); }));
    waiter.join();
    for (const InputEvent& e : got) EXPECT_NE(e.kind, InputKind::Quit);
}

// While the user drags the window's edge the system runs its own loop inside a message;
// the new size and the frame timer reach the program from inside it.
TEST_F(Win32WindowTest, LiveResizeReachesTheProgramFromInsideTheSystemsLoop) {
    // Counts the sent messages that have returned, leaving out the last ones until both are
    // through. A value of 1 means the loop was entered and the size message is still open.
    std::atomic<int> step{0};
    std::thread system([&] {
        SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
        step = 1;
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, point(700, 450));
        step = 2;
        SendMessageW(hwnd, WM_TIMER, 1, 0);
        step = 3;
        SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
        // Sent after the loop has ended, so this size takes the ordinary way to the program and
        // shows that the window has left its live resize mode.
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, point(710, 450));
        step = 4;
    });
    std::vector<InputEvent> got;
    ASSERT_TRUE(wintest::pumpUntil(*window, got, [&] {
        for (const InputEvent& e : got)
            if (e.kind == InputKind::Resized && e.x == 700) return true;
        return false;
    }));
    EXPECT_EQ(step.load(), 1) << "the size reached the program while the system's call was still open";
    // The frame timer inside the loop hands over the same way; the program's pumping lets
    // the system's loop go on to its end.
    ASSERT_TRUE(wintest::pumpUntil(*window, got, [&] { return step.load() == 4; }));
    system.join();
    // Collects what the last messages left behind after the final check of the condition.
    window->pumpEvents(&got);
    std::vector<std::string> sizes;
    for (const InputEvent& e : got)
        if (e.kind == InputKind::Resized) sizes.push_back(describe(e));
    // Each size is expected exactly once: handing 700 over from inside the loop must not leave a
    // copy for the next pump.
    EXPECT_EQ(sizes, (std::vector<std::string>{"Resized 700,450", "Resized 710,450"}));
}

TEST_F(Win32WindowTest, ThePointerLeavingTheWindowIsReported) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    POINT inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    SetCursorPos(inside.x, inside.y);
    std::vector<InputEvent> got;
    // Looks through got by reference, so it sees what each round of pumping added.
    auto saw = [&](InputKind kind) {
        for (const InputEvent& e : got)
            if (e.kind == kind) return true;
        return false;
    };
    // The move inside asks the system for a notice when the pointer goes.
    ASSERT_TRUE(wintest::pumpUntil(*window, got, [&] {
        // Putting the pointer where it already is may give no move, so y changes by one pixel
        // every 50 ms: a tick of 1000 gives 20 and an offset of 0, a tick of 1050 gives 21 and an
        // offset of 1.
        SetCursorPos(inside.x, inside.y + (GetTickCount() / 50) % 2);
        return saw(InputKind::MouseMove);
    }));
    // Emptied so that only a leave that follows the jump outside counts.
    got.clear();
    SetCursorPos(r.right + 40, r.bottom + 40);
    EXPECT_TRUE(wintest::pumpUntil(*window, got, [&] { return saw(InputKind::MouseLeave); }));
}

TEST_F(Win32WindowTest, AScaleChangeMovesTheWindowWhereTheSystemSuggests) {
    // 144 DPI is one and a half times the usual 96, and 960 x 600 is 640 x 400 enlarged by the
    // same factor. The message carries a pointer to this local rectangle, so it is sent and not
    // posted: the rectangle is read before the call returns.
    RECT suggested{100, 80, 100 + 960, 80 + 600};
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT now{};
    GetWindowRect(hwnd, &now);
    EXPECT_TRUE(EqualRect(&now, &suggested)) << now.left << "," << now.top << " " << now.right << "," << now.bottom;
}

TEST_F(Win32WindowTest, PaintingAsksForAFrame) {
    InvalidateRect(hwnd, nullptr, FALSE);
    std::vector<InputEvent> got;
    EXPECT_TRUE(wintest::pumpUntil(*window, got, [&] {
        for (const InputEvent& e : got)
            if (e.kind == InputKind::Expose) return true;
        return false;
    }));
    // Painted: no endless stream of paint messages.
    got.clear();
    // Windows keeps giving out WM_PAINT while a part of the window is marked invalid. If the
    // window did not validate itself, this pump would bring another Expose.
    window->pumpEvents(&got);
    for (const InputEvent& e : got) EXPECT_NE(e.kind, InputKind::Expose);
}

TEST_F(Win32WindowTest, TheCursorTheProgramChoseStaysOverTheClientArea) {
    platform::setSystemCursorHook(nullptr);
    // System cursors are shared, so loading one again gives the same handle. That allows the
    // comparison with GetCursor, and they need no freeing.
    const HCURSOR hand = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
    const HCURSOR arrow = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Goes to the hand, back and to the hand again, so a choice that sticks after the first change
    // is noticed.
    for (bool wantHand : {true, false, true}) {
        platform::setSystemCursor(wantHand);
        // HTCLIENT says the pointer is over the client area. The answer TRUE ends the handling
        // there, so the default procedure does not put the class's cursor back.
        EXPECT_EQ(SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  TRUE);
        EXPECT_EQ(GetCursor(), wantHand ? hand : arrow);
    }
    // The choice is not tied to this window, so the arrow is put back for the tests that follow.
    platform::setSystemCursor(false);
}

TEST_F(Win32WindowTest, WaitingEndsWithAMessageOrTheTimeout) {
    // Empties the queue first, so that messages from opening the window do not end the wait.
    window->pumpEvents(nullptr);
    PostMessageW(hwnd, WM_CHAR, 'x', 0);
    EXPECT_TRUE(window->waitForEvent(20000));
    std::vector<InputEvent> got;
    // Waiting only reports the message and leaves it in the queue; the pump here still finds the
    // text.
    ASSERT_TRUE(wintest::pumpUntil(*window, got, [&] { return !got.empty() && got.back().kind == InputKind::Text; }));
    // The size and title asked for.
    uint32_t w = 0, h = 0;
    window->pixelSize(w, h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 400u);
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    // The title was given in UTF-8, and its dash takes three bytes there but one unit here, so a
    // wrong conversion would show.
    EXPECT_STREQ(title, L"Rilo Billing \u2014 Uji");
    wchar_t klass[64] = {};
    GetClassNameW(hwnd, klass, 64);
    EXPECT_STREQ(klass, L"RiloBillingWinClass");
}

} // namespace
