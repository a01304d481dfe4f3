// rilo-text-field-probe: one focused text field in the real window, fed the way a screen
// feeds its fields: key presses go to TextInput::onKey (Ctrl+V pastes from the desktop
// clipboard), typed characters to insertChar, and every frame draws the field with the
// real Renderer. Run by tests/gui/text_field_typing.sh under a private X server.
//
//   rilo-text-field-probe OUT.txt
//
// Return writes the field's text as UTF-8 (nothing added) to OUT.txt and exits 0. Closing
// the window, SIGTERM/SIGHUP or three minutes without Return exit 1 and write nothing.
// Standard output tells the driving script where things stand, one flushed line each:
//   focus / blur     the window gained or lost the keyboard focus
//   shown <text>     a frame with this text was presented (after every change)
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/json_value.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/text_engine.h"
#include "platform/window.h"
#include "ui/renderer.h"
#include "ui/text_input.h"
#include "ui/widgets.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 150;
constexpr uint64_t kGiveUpMs = 180000;

void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void drawFrame(Renderer& r, TextInput& field, float dt) {
    r.begin(Palette::background());
    drawSectionTitle(r, {24, 16, r.width() - 48, 40}, L"Catatan transaksi", L"Ketik, tempel, lalu tekan Enter");
    drawTextField(r, {24, 70, r.width() - 48, 52}, field, IconDocument, L"Catatan", dt);
    r.end();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rilo-text-field-probe OUT.txt\n");
        return 2;
    }
    const std::string outPath = argv[1];
    platform::installQuitSignals();

    std::string error;
    auto window = platform::Window::create("Rilo Billing \xE2\x80\x94 uji kolom teks", kWidth, kHeight, error);
    if (!window) {
        std::fprintf(stderr, "window: %s\n", error.c_str());
        return 1;
    }

    Renderer r;
    r.logSink = [](const std::string& line) { std::fprintf(stderr, "renderer: %s\n", line.c_str()); };
    r.deviceFactory = window->deviceFactory();
    r.textEngine = platform::createTextEngine();
    r.setSoftwareMode(true);
    uint32_t pw = 0, ph = 0;
    window->pixelSize(pw, ph);
    r.resize(pw ? pw : kWidth, ph ? ph : kHeight, 1);

    TextInput field;
    field.focused = true;

    std::vector<platform::InputEvent> events;
    const uint64_t start = platform::tickMs();
    uint64_t last = start;
    std::wstring announced;
    bool announcedOnce = false;
    int status = 1;
    bool running = true;
    while (running) {
        window->waitForEvent(16);
        events.clear();
        if (!window->pumpEvents(&events) || platform::takeQuitRequest()) break;
        for (const platform::InputEvent& e : events) {
            switch (e.kind) {
            case platform::InputKind::KeyDown:
                if (e.virtualKey == platform::vk::Return) {
                    if (platform::atomicWriteFile(outPath, toUtf8(field.text), false)) {
                        status = 0;
                    } else {
                        std::fprintf(stderr, "cannot write %s\n", outPath.c_str());
                    }
                    running = false;
                } else if (!e.isSystemKey()) {
                    field.onKey(e.virtualKey, e.ctrl);
                }
                break;
            case platform::InputKind::Text:
                field.insertChar(static_cast<wchar_t>(e.codePoint));
                break;
            case platform::InputKind::Resized:
                r.resize(static_cast<uint32_t>(e.x), static_cast<uint32_t>(e.y), 1);
                break;
            case platform::InputKind::FocusGained:
                say("focus");
                break;
            case platform::InputKind::FocusLost:
                say("blur");
                break;
            default:
                break;
            }
            if (!running) break;
        }
        if (!running) break;

        uint64_t now = platform::tickMs();
        if (now - start > kGiveUpMs) {
            std::fprintf(stderr, "no Return within %llu s\n", static_cast<unsigned long long>(kGiveUpMs / 1000));
            break;
        }
        float dt = static_cast<float>(now - last) / 1000.0f;
        last = now;
        drawFrame(r, field, dt > 0.25f ? 0.25f : dt);
        if (r.target() && (!announcedOnce || announced != field.text)) {
            announced = field.text;
            announcedOnce = true;
            say("shown " + toUtf8(field.text));
        }
    }
    r.releaseAll();
    window.reset();
    return status;
}
