// The cashier lock, driven through the application object's real input entry points and
// frames: switching on, the PIN check at the PIN's length, the hold on the application clock,
// the beep, the keypad as drawn, what the lock swallows, and the lock across a sign-out.
#include <gtest/gtest.h>

#include "app/cashier_lock.h"
#include "app/sounds.h"
#include "foundation/json_value.h"
#include "foundation/settings.h"
#include "platform/input.h"
#include "support/headless_app.h"
#include "test_pages.h"

namespace {

namespace vk = platform::vk;

// A demo session on the dashboard, the guided tour already done, frames settled.
struct LockedShop {
    // The application is built first, in the initializer list. In the body the load comes before
    // the two assignments, since a later load could replace the test's PIN and tour flag with
    // stored values.
    explicit LockedShop(const std::wstring& pin = L"5826", int width = 1360, int height = 860)
        : h(options(width, height)) {
        Settings::load();
        Settings::tourDone = true;
        Settings::cashierPin = pin;
        h.run(1600, 50);
    }
    static HeadlessOptions options(int width, int height) {
        HeadlessOptions o;
        o.width = width;
        o.height = height;
        o.demo = true;
        return o;
    }
    // Sends one character at a time, so the PIN check fires inside this call on the character that
    // completes the entry; no Enter follows.
    void type(const std::wstring& text) {
        for (wchar_t c : text) h->onChar(c);
    }
    void lock() { h->onKeyDown('L', true, false); }

    RecordingPages pages;  // made before the application object, so its pages are recorded
    HeadlessApp h;
};

// Channels run from 0 to 255; all three are -1 when the frame could not be read.
struct Rgb {
    int r, g, b;
};

// Reads back the whole frame on each call and picks one pixel at row * width + column, with
// fractions cut off. The point must lie inside the frame. A pixel of 0xFFF59E0B gives 245, 158,
// 11.
Rgb pixelAt(App& app, Vec2 p) {
    std::vector<uint32_t> px;
    uint32_t w = 0, hgt = 0;
    if (!app.renderer.target() || !app.renderer.target()->readPixels(px, w, hgt)) return {-1, -1, -1};
    const uint32_t v = px[static_cast<size_t>(p.y) * w + static_cast<size_t>(p.x)];
    return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
}

// The green band does the sorting: 245, 158, 11 passes, while white fails its upper limit and pure
// red its lower one.
bool isAmber(Rgb c) { return c.r > 200 && c.g > 120 && c.g < 190 && c.b < 60; }

} // namespace

TEST(Lock, ShortcutAndButtonLockWithTheirOwnToast) {
    LockedShop s;
    s.lock();
    EXPECT_TRUE(s.h->lock.active);
    EXPECT_EQ(s.h->toasts.text, kLockToastShortcut);
    s.type(L"5826");
    EXPECT_FALSE(s.h->lock.active);
    EXPECT_EQ(s.h->toasts.text, kLockToastUnlocked);

    s.h.frameAfter(50);
    const Rect button = s.h->topBar.lockButton;
    // Stops the test here if the top bar has no lock button, as the click below would otherwise
    // land on the centre of an empty rectangle.
    ASSERT_FALSE(button.isEmpty());
    s.h->onMouseDown({button.centerX(), button.centerY()});
    EXPECT_TRUE(s.h->lock.active);
    EXPECT_EQ(s.h->toasts.text, kLockToastButton);
    EXPECT_FALSE(s.h->canShowAssistant()) << "the mascot neither runs nor draws under the lock";
}

// Two PIN lengths show that the check follows the PIN and not a fixed count. The eight-digit wrong
// entry differs only in its last digit, so a comparison of just the first digits would be caught.
TEST(Lock, TheCheckFiresAtThePinsLength) {
    struct Case {
        std::wstring pin;
        std::wstring wrong;
    };
    for (const Case& c : {Case{L"5826", L"1111"}, Case{L"31415926", L"31415927"}}) {
        SCOPED_TRACE(toUtf8(c.pin));
        LockedShop s(c.pin);
        s.lock();
        // Beeps are compared with this starting value, so the test does not depend on the counter
        // being zero when it begins.
        const uint64_t beeps = errorBeepCount();
        // Types all but the last digit: "111" of "1111" leaves three digits in the entry and must
        // not trigger the check.
        s.type(c.wrong.substr(0, c.wrong.size() - 1));
        EXPECT_EQ(s.h->lock.entry.size(), c.pin.size() - 1) << "no check before the last digit";
        EXPECT_TRUE(s.h->lock.message.empty());
        EXPECT_EQ(errorBeepCount(), beeps);
        s.type(c.wrong.substr(c.wrong.size() - 1));
        EXPECT_TRUE(s.h->lock.entry.empty());
        EXPECT_EQ(s.h->lock.message, kLockWrongPin);
        EXPECT_EQ(errorBeepCount(), beeps + 1);
        EXPECT_TRUE(s.h->lock.active);
        // Works only because the wrong attempt emptied the entry; leftover digits would shift the
        // right PIN and make it fail.
        s.type(c.pin);
        EXPECT_FALSE(s.h->lock.active);
        EXPECT_EQ(s.h->lock.failures, 0);
    }
}

TEST(Lock, OneDotPerPinDigitFilledAsTyped) {
    for (const std::wstring pin : {L"5826", L"31415926"}) {
        SCOPED_TRACE(toUtf8(pin));
        LockedShop s(pin);
        s.lock();
        // Two digits are fewer than either PIN has, so no check clears them before the frame is
        // drawn; dots 0 and 1 must be amber.
        s.type(L"31");
        s.h.frameAfter(50);
        const float W = s.h->renderer.width(), H = s.h->renderer.height();
        const int n = static_cast<int>(pin.size());
        for (int i = 0; i < n; ++i) {
            const Rgb c = pixelAt(s.h.app(), lockDotCentre(i, n, W, H));
            if (i < 2) {
                EXPECT_TRUE(isAmber(c)) << "dot " << i << " " << c.r << "," << c.g << "," << c.b;
            } else {
                EXPECT_FALSE(isAmber(c)) << "dot " << i;
                EXPECT_GT(c.r, 30) << "an empty dot is lighter than the card, dot " << i;
            }
        }
        // Where one more dot would sit there is only the card.
        const Rgb beyond = pixelAt(s.h.app(), lockDotCentre(n, n, W, H));
        // Dots are numbered 0 to n - 1, so index n lies one step past the last: for four digits,
        // the place of a fifth dot.
        EXPECT_LT(beyond.r, 30);
        if (pin.size() == 8) s.h.saveFrame("lock_eight_digits.png");
    }
}

TEST(Lock, FiveWrongHoldThirtySecondsOfTheMonotonicClock) {
    LockedShop s(L"5826", 480, 360);  // a small window: thirty seconds of frames
    s.lock();
    const uint64_t beeps = errorBeepCount();
    // Four failures still give the ordinary wrong-PIN message; the fifth, typed below, starts the
    // hold.
    for (int i = 0; i < 4; ++i) s.type(L"0000");
    EXPECT_EQ(s.h->lock.message, kLockWrongPin);
    s.type(L"0000");
    EXPECT_EQ(s.h->lock.message, kLockHoldStarted);
    EXPECT_EQ(errorBeepCount(), beeps + 5);
    EXPECT_EQ(s.h->lock.failures, 0) << "the count restarts with the hold";
    // holdUntil is a point on the application clock, not a remaining time. No frame runs between
    // the fifth failure and this comparison, so the clock still shows the moment the hold began.
    EXPECT_DOUBLE_EQ(s.h->lock.holdUntil, s.h->clockSeconds + kLockHoldSeconds);
    const double started = s.h->clockSeconds;
    s.h.frameSpaced(100);
    s.h.saveFrame("lock_hold.png");

    // The right PIN is refused too while the hold runs, in idle frames 100 ms apart (the
    // animation step of each is clamped to 50 ms; the hold does not follow that).
    s.type(L"5");
    EXPECT_EQ(s.h->lock.message, kLockHoldRefused);
    EXPECT_TRUE(s.h->lock.entry.empty());
    EXPECT_EQ(errorBeepCount(), beeps + 5) << "no beep and no count during the hold";
    while (s.h->clockSeconds - started < kLockHoldSeconds - 0.2) s.h.frameSpaced(100);
    // The clock advanced by the full 0.1 s while the animation step stayed at 0.05 s. A hold
    // counted in animation steps would last twice as long, 60 s instead of 30. The loop above ends
    // with less than 0.2 s to go, so the PIN typed next still meets the hold.
    EXPECT_FLOAT_EQ(s.h->clockDt, 0.1f);
    EXPECT_FLOAT_EQ(s.h->dt, 0.05f);
    s.type(L"5826");
    EXPECT_TRUE(s.h->lock.active);
    EXPECT_EQ(s.h->lock.message, kLockHoldRefused);

    // Backspace, Esc and the keypad still edit while the hold runs.
    s.h->lock.entry = L"12";
    s.h->onKeyDown(vk::Back, false, false);
    EXPECT_EQ(s.h->lock.entry, L"1");

    // Esc removes the "1" left above; with it still there, "1111" would complete an entry after
    // three digits and leave one over. The 300 ms that follow carry the clock past the end of the
    // hold.
    s.h->onKeyDown(vk::Escape, false, false);
    s.h.run(300, 50);
    s.type(L"1111");
    EXPECT_EQ(s.h->lock.message, kLockWrongPin) << "after the hold the count starts again at one";
    EXPECT_EQ(s.h->lock.failures, 1);
    s.type(L"5826");
    EXPECT_FALSE(s.h->lock.active);
}

// Four failures do not block the next attempt: a fifth entry starts the hold only if it is wrong,
// and a right one unlocks and resets the count.
TEST(Lock, RightPinAsTheFifthAttemptUnlocks) {
    LockedShop s;
    s.lock();
    for (int i = 0; i < 4; ++i) s.type(L"9999");
    s.type(L"5826");
    EXPECT_FALSE(s.h->lock.active);
    EXPECT_EQ(s.h->lock.failures, 0);
    // A new lock starts with a clean count.
    s.lock();
    // Had the four earlier failures been kept, this one would be the fifth and show the hold
    // message.
    s.type(L"9999");
    EXPECT_EQ(s.h->lock.message, kLockWrongPin);
}

TEST(Lock, TheBeepIgnoresMuteButTheUnlockChimeDoesNot) {
    LockedShop s;
    s.h->muted = true;
    s.lock();
    const uint64_t beeps = errorBeepCount();
    // A counter separate from the beeps: it must still have this value after the wrong PIN has
    // beeped and the muted unlock has passed.
    const uint64_t chimes = soundsStarted();
    s.type(L"1234");
    EXPECT_EQ(errorBeepCount(), beeps + 1);
    s.type(L"5826");
    EXPECT_FALSE(s.h->lock.active);
    EXPECT_EQ(soundsStarted(), chimes) << "muted: the unlock toast stays silent";

    s.h->muted = false;
    s.lock();
    s.type(L"5826");
    EXPECT_GT(soundsStarted(), chimes);
}

TEST(Lock, KeypadAsDrawnTakesPressesAndHover) {
    LockedShop s;
    s.lock();
    s.h.frameAfter(50);
    // The key rectangles are read after a frame under the lock, and the count is asserted first
    // because the helper below indexes the list unchecked.
    ASSERT_EQ(s.h->lock.keys.size(), static_cast<size_t>(kLockKeyCount));
    auto centre = [&](int key) {
        const Rect r = s.h->lock.keys[static_cast<size_t>(key)].rect;
        return Vec2(r.centerX(), r.centerY());
    };
    // Keys as laid out: 1..9, Reset, 0, Hapus.
    s.h->onMouseMove(centre(4));
    EXPECT_EQ(s.h->lock.hoverKey, 4);
    // A point outside the keys sets the hover back to -1, meaning no key.
    s.h->onMouseMove({5, 5});
    EXPECT_EQ(s.h->lock.hoverKey, -1);

    s.h->onMouseDown(centre(4));   // 5
    s.h->onMouseDown(centre(7));   // 8
    s.h->onMouseDown(centre(10));  // 0
    EXPECT_EQ(s.h->lock.entry, L"580");
    s.h->onMouseDown(centre(11));  // Hapus
    EXPECT_EQ(s.h->lock.entry, L"58");
    s.h->onMouseDown(centre(9));  // Reset
    EXPECT_EQ(s.h->lock.entry, L"");

    // With nothing typed "Hapus" only clears the message.
    s.type(L"0000");
    ASSERT_EQ(s.h->lock.message, kLockWrongPin);
    s.h->onMouseDown(centre(11));
    EXPECT_TRUE(s.h->lock.message.empty());

    // Indexes 0 to 8 carry the digits 1 to 9, so 4, 7, 1, 5 enter 5826. The fourth press unlocks,
    // so keypad digits go through the same check as typed ones.
    for (int key : {4, 7, 1, 5}) s.h->onMouseDown(centre(key));  // 5 8 2 6
    EXPECT_FALSE(s.h->lock.active);
}

TEST(Lock, SwallowsEverythingButItsOwnInput) {
    LockedShop s;
    s.h.frameAfter(50);
    // Taken before locking, so that the later click aims at a real sidebar entry that would
    // respond if the lock let it through.
    const Rect sidebarEntry = s.h->sidebar.hits.at(2).rect;
    s.lock();
    s.h.frameAfter(50);
    auto& page = s.pages.last[ScreenDashboard];
    ASSERT_TRUE(page);
    // The page has already logged events, so the test compares the count before and after the
    // input instead of expecting an empty log.
    const size_t events = page->log.events.size();

    s.type(L"ab");
    EXPECT_TRUE(s.h->lock.entry.empty()) << "letters are dropped";
    s.h->onMouseDown({sidebarEntry.centerX(), sidebarEntry.centerY()});
    s.h->onMouseDown({3, 3});
    s.h->onKeyDown(vk::F1 + 1, false, false);  // F2
    s.h->onKeyDown('K', true, false);
    s.h->onKeyDown('I', true, false);
    s.h->onMouseMove({700, 20});
    EXPECT_EQ(s.h->currentScreenId, ScreenDashboard);
    EXPECT_FALSE(s.h->palette.isOpen);
    EXPECT_FALSE(s.h.assistant().chat.conversation.panelOpen);
    EXPECT_EQ(page->log.events.size(), events) << "the page below hears nothing";

    // Backspace with nothing typed leaves the message; Esc clears entry and message.
    s.type(L"0000");
    s.h->onKeyDown(vk::Back, false, false);
    EXPECT_EQ(s.h->lock.message, kLockWrongPin);
    s.type(L"12");
    s.h->onKeyDown(vk::Back, false, false);
    EXPECT_EQ(s.h->lock.entry, L"1");
    EXPECT_TRUE(s.h->lock.message.empty());
    s.type(L"000");  // "1000": wrong
    ASSERT_EQ(s.h->lock.message, kLockWrongPin);
    // Placed by hand so that Esc meets a digit and a message at the same time and has to clear
    // both.
    s.h->lock.entry = L"7";
    s.h->onKeyDown(vk::Escape, false, false);
    EXPECT_TRUE(s.h->lock.entry.empty());
    EXPECT_TRUE(s.h->lock.message.empty());
    EXPECT_TRUE(s.h->lock.active);
}

TEST(Lock, SurvivesSignOutAndReturnsOnTheFirstSignedInPage) {
    LockedShop s;
    s.lock();
    s.type(L"12");
    // Leaves with two digits typed, so the test can tell a lock that was kept from one that was
    // closed and opened afresh.
    s.h->logout();
    s.h.run(600, 50);
    EXPECT_EQ(s.h->currentScreenId, ScreenLogin);
    EXPECT_TRUE(s.h->lock.active);

    // On the login page the lock neither draws nor takes input: typing reaches the page.
    auto& login = s.pages.last[ScreenLogin];
    ASSERT_TRUE(login);
    s.type(L"7");
    EXPECT_EQ(login->log.events.back(), "char:7");
    EXPECT_EQ(s.h->lock.entry, L"12");
    ASSERT_TRUE(s.h.saveFrame("lock_login_page.png"));

    Operator op;
    op.username = L"kasir";
    op.displayName = L"Sari Kasir";
    op.role = L"pegawai";
    // Opens the session directly, without the login form, so nothing is typed that could reach the
    // lock's entry.
    s.h->setSession(L"demo", op);
    s.h->navigate(ScreenDashboard, 0);
    s.h.run(600, 50);
    EXPECT_TRUE(s.h->lock.active);
    EXPECT_EQ(s.h->lock.entry, L"12") << "nothing of the lock changed meanwhile";
    EXPECT_EQ(s.h->lock.keys.size(), static_cast<size_t>(kLockKeyCount)) << "drawn again";
    // Clears the "12" carried through the sign-out; otherwise "58" would complete it to "1258", a
    // wrong PIN.
    s.h->onKeyDown(vk::Escape, false, false);
    s.type(L"5826");
    EXPECT_FALSE(s.h->lock.active);
}

TEST(Lock, PictureOfTheLockedWindow) {
    LockedShop s;
    s.lock();
    s.type(L"58");
    // Set by hand so the picture shows two filled dots together with the error message, without a
    // failed attempt that would empty the entry.
    s.h->lock.message = kLockWrongPin;
    s.h.run(200, 50);
    const Rect key = s.h->lock.keys.at(4).rect;
    s.h->onMouseMove({key.centerX(), key.centerY()});
    s.h.frameAfter(50);
    ASSERT_TRUE(s.h.saveFrame("lock_screen.png"));
    const Vec2 o = lockCardOrigin(s.h->renderer.width(), s.h->renderer.height());
    EXPECT_TRUE(isAmber(pixelAt(s.h.app(), {o.x + 180, o.y + 1}))) << "the amber strip on the card's top";
    const Rgb dim = pixelAt(s.h.app(), {5, 5});
    // The limit is on the sum of the three channels, so they average under 14 out of 255.
    EXPECT_LT(dim.r + dim.g + dim.b, 40) << "the window under the card is dimmed almost black";
}
