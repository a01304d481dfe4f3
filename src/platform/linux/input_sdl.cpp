// SDL events → InputEvent. Windows virtual-key numbers are kept because the key handling
// above this layer is written against them.
#include "platform/linux/input_sdl.h"

namespace platform {
namespace {

struct KeyPair {
    SDL_Keycode sym;
    int vk;
};

constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, vk::Back},  {SDLK_TAB, vk::Tab},          {SDLK_RETURN, vk::Return},
    {SDLK_KP_ENTER, vk::Return}, {SDLK_LSHIFT, vk::Shift},     {SDLK_RSHIFT, vk::Shift},
    {SDLK_LCTRL, vk::Control},   {SDLK_RCTRL, vk::Control},    {SDLK_LALT, vk::Menu},
    {SDLK_RALT, vk::Menu},       {SDLK_ESCAPE, vk::Escape},    {SDLK_SPACE, vk::Space},
    {SDLK_PAGEUP, vk::Prior},    {SDLK_PAGEDOWN, vk::Next},    {SDLK_END, vk::End},
    {SDLK_HOME, vk::Home},       {SDLK_LEFT, vk::Left},        {SDLK_UP, vk::Up},
    {SDLK_RIGHT, vk::Right},     {SDLK_DOWN, vk::Down},        {SDLK_INSERT, vk::Insert},
    {SDLK_DELETE, vk::Delete},   {SDLK_F1, vk::F1 + 0},
    {SDLK_F2, vk::F1 + 1},       {SDLK_F3, vk::F1 + 2},        {SDLK_F4, vk::F1 + 3},
    {SDLK_F5, vk::F1 + 4},       {SDLK_F6, vk::F1 + 5},        {SDLK_F7, vk::F1 + 6},
    {SDLK_F8, vk::F1 + 7},       {SDLK_F9, vk::F1 + 8},        {SDLK_F10, vk::F1 + 9},
    {SDLK_F11, vk::F1 + 10},     {SDLK_F12, vk::F1 + 11},
};

// Appends the code points of a UTF-8 text, each malformed sequence as U+FFFD.
void decodeUtf8(const char* s, std::vector<char32_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p != 0) {
        unsigned char c = *p;
        int extra;
        char32_t cp;
        char32_t min;
        if (c < 0x80) {
            out.push_back(c);
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        int i = 1;
        for (; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) break;  // also stops at the terminating zero
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (i <= extra) {
            out.push_back(0xFFFD);
            p += i;
            continue;
        }
        bool valid = cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(valid ? cp : 0xFFFD);
        p += extra + 1;
    }
}

// The keypad's two faces. Windows reports the navigation key unless the key types a digit,
// and a screen must see the same: with Num Lock off the keypad arrows move the caret. X11
// picks the digit when Num Lock or Shift (not both) is on, and sends the digit as text only
// then, so the key and the text never disagree. -1 for a key that is not on the keypad.
int keypadVirtualKey(const SDL_Keysym& key) {
    // Keypad 0..9 without Num Lock; 5 is VK_CLEAR, which the program has no use for.
    static constexpr int kNavigation[10] = {vk::Insert, vk::End,   vk::Down, vk::Next, vk::Left,
                                            0,          vk::Right, vk::Home, vk::Up,   vk::Prior};
    bool digits = ((key.mod & KMOD_NUM) != 0) != ((key.mod & KMOD_SHIFT) != 0);
    if (key.sym == SDLK_KP_PERIOD) return digits ? 0 : vk::Delete;
    int n = -1;
    if (key.sym == SDLK_KP_0)
        n = 0;
    else if (key.sym >= SDLK_KP_1 && key.sym <= SDLK_KP_9)
        n = static_cast<int>(key.sym - SDLK_KP_1) + 1;
    if (n < 0) return -1;
    return digits ? vk::Numpad0 + n : kNavigation[n];
}

InputEvent make(InputKind kind, int x = 0, int y = 0) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

} // namespace

int virtualKeyFromSdl(const SDL_Keysym& key) {
    if (int keypad = keypadVirtualKey(key); keypad >= 0) return keypad;
    for (const KeyPair& k : kKeys)
        if (k.sym == key.sym) return k.vk;
    if (key.sym >= 'a' && key.sym <= 'z') return static_cast<int>(key.sym - 'a' + 'A');
    if (key.sym >= '0' && key.sym <= '9') return static_cast<int>(key.sym);
    // Another layout: the number row still gives the digits (as AZERTY's '&' row does), and
    // a letter key with a non-Latin symbol gives the letter of its place.
    SDL_Scancode sc = key.scancode;
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    bool nonLatinSymbol = key.sym >= 0x80 && (key.sym & SDLK_SCANCODE_MASK) == 0;
    if (nonLatinSymbol && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    return 0;
}

int translateSdlEvent(const SDL_Event& event, std::vector<InputEvent>& out) {
    const size_t before = out.size();
    switch (event.type) {
    case SDL_QUIT:
        out.push_back(make(InputKind::Quit));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.push_back(make(InputKind::Resized, event.window.data1, event.window.data2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            out.push_back(make(InputKind::Minimized));
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            out.push_back(make(InputKind::Restored));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back(make(InputKind::FocusGained));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.push_back(make(InputKind::FocusLost));
            break;
        case SDL_WINDOWEVENT_LEAVE:
            out.push_back(make(InputKind::MouseLeave));
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out.push_back(make(InputKind::Expose));
            break;
        default:
            // CLOSE is followed by SDL_QUIT for the only window; RESIZED by SIZE_CHANGED.
            break;
        }
        break;
    case SDL_MOUSEMOTION:
        out.push_back(make(InputKind::MouseMove, event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            InputKind kind = event.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown
                                                               : InputKind::ButtonUp;
            out.push_back(make(kind, event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEWHEEL: {
        float notches = event.wheel.preciseY;
        if (notches == 0 && event.wheel.y != 0) notches = static_cast<float>(event.wheel.y);
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches != 0) {
            InputEvent e = make(InputKind::Wheel);
            e.wheelNotches = notches;
            out.push_back(e);
        }
        break;
    }
    case SDL_KEYDOWN: {
        int key = virtualKeyFromSdl(event.key.keysym);
        if (key != 0) {
            InputEvent e = make(InputKind::KeyDown);
            e.virtualKey = key;
            const Uint16 mod = event.key.keysym.mod;
            e.ctrl = (mod & KMOD_CTRL) != 0;
            e.shift = (mod & KMOD_SHIFT) != 0;
            e.alt = (mod & KMOD_ALT) != 0;
            out.push_back(e);
        }
        break;
    }
    case SDL_TEXTINPUT: {
        std::vector<char32_t> cps;
        decodeUtf8(event.text.text, cps);
        for (char32_t cp : cps) {
            if (cp < 32) continue;
            InputEvent e = make(InputKind::Text);
            e.codePoint = cp;
            out.push_back(e);
        }
        break;
    }
    default:
        break;
    }
    return static_cast<int>(out.size() - before);
}

} // namespace platform
