#include "platform/linux/input_sdl.h"

#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

namespace {

using platform::InputEvent;
using platform::InputKind;

SDL_Keysym keysym(SDL_Keycode sym, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN, Uint16 mod = 0) {
    SDL_Keysym k{};
    k.sym = sym;
    k.scancode = sc;
    k.mod = mod;
    return k;
}

TEST(VirtualKeys, MapToTheWindowsNumbers) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode sc;
        int vk;
    };
    const Case cases[] = {
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08}, {SDLK_TAB, SDL_SCANCODE_TAB, 0x09},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},       {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},       {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0x10},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0x11},         {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},       {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0x21},       {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22},
        {SDLK_END, SDL_SCANCODE_END, 0x23},             {SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},           {SDLK_UP, SDL_SCANCODE_UP, 0x26},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},         {SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 0x2D},       {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
        {SDLK_0, SDL_SCANCODE_0, 0x30},                 {SDLK_5, SDL_SCANCODE_5, 0x35},
        {SDLK_9, SDL_SCANCODE_9, 0x39},
        {SDLK_a, SDL_SCANCODE_A, 0x41},                 {SDLK_g, SDL_SCANCODE_G, 0x47},
        {SDLK_z, SDL_SCANCODE_Z, 0x5A},                 {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F5, SDL_SCANCODE_F5, 0x74},               {SDLK_F10, SDL_SCANCODE_F10, 0x79},
        {SDLK_F11, SDL_SCANCODE_F11, 0x7A},             {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        // Other layouts: AZERTY's number row, its 'A' where US has 'Q', and its ',' where
        // US has 'M'; a Cyrillic letter on the 'F' key.
        {SDLK_AMPERSAND, SDL_SCANCODE_1, 0x31},         {SDLK_a, SDL_SCANCODE_Q, 0x41},
        {SDLK_COMMA, SDL_SCANCODE_M, 0},                {0x0430, SDL_SCANCODE_F, 0x46},
        // Keys the program has no use for.
        {SDLK_F13, SDL_SCANCODE_F13, 0},                {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::virtualKeyFromSdl(keysym(c.sym, c.sc)), c.vk)
            << SDL_GetKeyName(c.sym) << " / scancode " << c.sc;
    }
}

// The keypad is digits only while Num Lock or Shift (not both) is on, as X11 decides which
// of them types a digit; otherwise it is the navigation key printed on it, as on Windows.
TEST(VirtualKeys, KeypadFollowsNumLock) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode sc;
        int navigation;
        int digit;
    };
    const Case cases[] = {
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x2D, 0x60}, {SDLK_KP_1, SDL_SCANCODE_KP_1, 0x23, 0x61},
        {SDLK_KP_2, SDL_SCANCODE_KP_2, 0x28, 0x62}, {SDLK_KP_3, SDL_SCANCODE_KP_3, 0x22, 0x63},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, 0x25, 0x64}, {SDLK_KP_5, SDL_SCANCODE_KP_5, 0, 0x65},
        {SDLK_KP_6, SDL_SCANCODE_KP_6, 0x27, 0x66}, {SDLK_KP_7, SDL_SCANCODE_KP_7, 0x24, 0x67},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, 0x26, 0x68}, {SDLK_KP_9, SDL_SCANCODE_KP_9, 0x21, 0x69},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0x2E, 0},
    };
    for (const Case& c : cases) {
        const char* name = SDL_GetKeyName(c.sym);
        EXPECT_EQ(platform::virtualKeyFromSdl(keysym(c.sym, c.sc, KMOD_NONE)), c.navigation) << name;
        EXPECT_EQ(platform::virtualKeyFromSdl(keysym(c.sym, c.sc, KMOD_NUM)), c.digit) << name << " + Num Lock";
        EXPECT_EQ(platform::virtualKeyFromSdl(keysym(c.sym, c.sc, KMOD_LSHIFT)), c.digit) << name << " + Shift";
        EXPECT_EQ(platform::virtualKeyFromSdl(keysym(c.sym, c.sc, KMOD_NUM | KMOD_RSHIFT)), c.navigation)
            << name << " + Num Lock + Shift";
    }
    // Enter on the keypad is Return whatever the locks.
    EXPECT_EQ(platform::virtualKeyFromSdl(keysym(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE)), 0x0D);
    EXPECT_EQ(platform::virtualKeyFromSdl(keysym(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM)), 0x0D);
}

std::vector<InputEvent> translate(const SDL_Event& e) {
    std::vector<InputEvent> out;
    int count = platform::translateSdlEvent(e, out);
    EXPECT_EQ(count, static_cast<int>(out.size()));
    return out;
}

SDL_Event windowEvent(Uint8 which, int d1 = 0, int d2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.data1 = d1;
    e.window.data2 = d2;
    return e;
}

TEST(InputEvents, WindowEvents) {
    struct Case {
        Uint8 which;
        int count;
        InputKind kind;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_MINIMIZED, 1, InputKind::Minimized},
        {SDL_WINDOWEVENT_HIDDEN, 1, InputKind::Minimized},
        {SDL_WINDOWEVENT_RESTORED, 1, InputKind::Restored},
        {SDL_WINDOWEVENT_MAXIMIZED, 1, InputKind::Restored},
        {SDL_WINDOWEVENT_FOCUS_GAINED, 1, InputKind::FocusGained},
        {SDL_WINDOWEVENT_FOCUS_LOST, 1, InputKind::FocusLost},
        {SDL_WINDOWEVENT_LEAVE, 1, InputKind::MouseLeave},
        {SDL_WINDOWEVENT_EXPOSED, 1, InputKind::Expose},
        // Each of these is followed by the one event that carries it.
        {SDL_WINDOWEVENT_RESIZED, 0, InputKind::Resized},
        {SDL_WINDOWEVENT_CLOSE, 0, InputKind::Quit},
        {SDL_WINDOWEVENT_ENTER, 0, InputKind::MouseMove},
    };
    for (const Case& c : cases) {
        auto out = translate(windowEvent(c.which, 5, 6));
        ASSERT_EQ(out.size(), static_cast<size_t>(c.count)) << int(c.which);
        if (c.count) {
            EXPECT_EQ(out[0].kind, c.kind) << int(c.which);
        }
    }
    auto sized = translate(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1184, 684));
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_EQ(sized[0].kind, InputKind::Resized);
    EXPECT_EQ(sized[0].x, 1184);
    EXPECT_EQ(sized[0].y, 684);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto q = translate(quit);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].kind, InputKind::Quit);
}

TEST(InputEvents, PointerLeftButtonAndWheel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 300;
    e.motion.y = 150;
    auto move = translate(e);
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(move[0].kind, InputKind::MouseMove);
    EXPECT_EQ(move[0].x, 300);
    EXPECT_EQ(move[0].y, 150);

    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event b{};
        b.type = type;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.x = 10;
        b.button.y = 20;
        auto out = translate(b);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp);
        EXPECT_EQ(out[0].x, 10);
        EXPECT_EQ(out[0].y, 20);
        b.button.button = SDL_BUTTON_RIGHT;
        EXPECT_TRUE(translate(b).empty());
        b.button.button = SDL_BUTTON_MIDDLE;
        EXPECT_TRUE(translate(b).empty());
    }

    struct Wheel {
        int y;
        float precise;
        Uint32 direction;
        int count;
        float notches;
    };
    const Wheel wheels[] = {
        {1, 1.0f, SDL_MOUSEWHEEL_NORMAL, 1, 1.0f},    // away from the user
        {-2, -2.0f, SDL_MOUSEWHEEL_NORMAL, 1, -2.0f}, // two notches toward the user
        {1, 1.0f, SDL_MOUSEWHEEL_FLIPPED, 1, -1.0f},  // "natural" scrolling reports it flipped
        {0, 0.25f, SDL_MOUSEWHEEL_NORMAL, 1, 0.25f},  // a touchpad's part of a notch
        {0, 0.0f, SDL_MOUSEWHEEL_NORMAL, 0, 0.0f},    // horizontal only: not handled
    };
    for (const Wheel& w : wheels) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.y = w.y;
        ev.wheel.x = 3;
        ev.wheel.preciseY = w.precise;
        ev.wheel.direction = w.direction;
        auto out = translate(ev);
        ASSERT_EQ(out.size(), static_cast<size_t>(w.count));
        if (w.count) {
            EXPECT_EQ(out[0].kind, InputKind::Wheel);
            EXPECT_FLOAT_EQ(out[0].wheelNotches, w.notches);
        }
    }
}

TEST(InputEvents, KeysCarryTheirModifiers) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym = keysym(SDLK_g, SDL_SCANCODE_G, KMOD_LCTRL | KMOD_RSHIFT);
    auto out = translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, InputKind::KeyDown);
    EXPECT_EQ(out[0].virtualKey, 'G');
    EXPECT_TRUE(out[0].ctrl);
    EXPECT_TRUE(out[0].shift);
    EXPECT_FALSE(out[0].alt);
    EXPECT_FALSE(out[0].isSystemKey());

    e.key.keysym = keysym(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    out = translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].alt);
    EXPECT_TRUE(out[0].isSystemKey());

    e.key.keysym = keysym(SDLK_F10, SDL_SCANCODE_F10);
    EXPECT_TRUE(translate(e).at(0).isSystemKey());

    e.key.keysym = keysym(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK);
    EXPECT_TRUE(translate(e).empty());

    e.type = SDL_KEYUP;
    e.key.keysym = keysym(SDLK_a, SDL_SCANCODE_A);
    EXPECT_TRUE(translate(e).empty());
}

TEST(InputEvents, TextBecomesOneEventPerCodePoint) {
    struct Case {
        const char* utf8;
        std::vector<char32_t> expected;
    };
    const Case cases[] = {
        {"a", {U'a'}},
        {"Rp 5", {U'R', U'p', U' ', U'5'}},
        {"\xC3\xA9\xE2\x80\x94\xF0\x9F\x8E\xAE", {U'\u00E9', U'\u2014', U'\U0001F3AE'}},
        {"\x01\x1F x\x7F", {U' ', U'x', U'\x7F'}},      // below 32 dropped
        {"\xFF" "a", {0xFFFD, U'a'}},                    // not UTF-8
        {"\xE2\x80" "b", {0xFFFD, U'b'}},                // cut sequence
        {"\xC0\xAF", {0xFFFD}},                          // overlong '/'
        {"\xED\xA0\x80", {0xFFFD}},                      // a surrogate
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, c.utf8, sizeof e.text.text - 1);
        auto out = translate(e);
        ASSERT_EQ(out.size(), c.expected.size()) << c.utf8;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].kind, InputKind::Text);
            EXPECT_EQ(out[i].codePoint, c.expected[i]) << c.utf8 << " #" << i;
        }
    }
}

TEST(QuitSignals, TermAndHangUpAskToClose) {
    ASSERT_TRUE(platform::installQuitSignals());
    EXPECT_FALSE(platform::takeQuitRequest());
    for (int sig : {SIGTERM, SIGHUP}) {
        ASSERT_EQ(raise(sig), 0);  // the process lives on
        EXPECT_TRUE(platform::takeQuitRequest()) << sig;
        EXPECT_FALSE(platform::takeQuitRequest()) << "taken once";
    }
}

} // namespace
