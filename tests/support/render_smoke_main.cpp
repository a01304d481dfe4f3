// rilo-render-smoke: opens the real window, draws and presents frames through the
// Renderer in software and in hardware mode, resizes the window and draws again. Run by
// tests/gui/render_window.sh under a private X server. Exit code 0 when every step held;
// the last frame is written to the PNG path given as the first argument.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/draw_device.h"
#include "platform/shell_window.h"
#include "platform/text_engine.h"
#include "platform/window.h"
#include "ui/renderer.h"

namespace {

// Raised by check() and turned into the exit code at the end of main.
int failures = 0;

// A failed check is printed and counted but does not stop the run, so later steps guard themselves
// against a missing target.
void check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

// `i` changes only the caption: i = 0 draws "Bingkai 1". The pixel check in main relies on this
// layout, so a shape moved over (120, 60) would break it.
void drawScene(Renderer& r, int i) {
    r.begin(Palette::background());
    r.fillRoundRect({20, 20, 200, 120}, 12, Palette::panel());
    r.strokeRoundRect({20, 20, 200, 120}, 12, Palette::borderStrong(), 1);
    r.fillRoundRectGradient({40, 90, 160, 32}, 6, Color::fromRgb(0x635BFF), Color::fromRgb(0x4A4AD8), false);
    r.drawText(L"Rilo Billing", {40, 30, 180, 30}, TextStyle(18, 700), Palette::text());
    r.drawText(L"Bingkai " + std::to_wstring(i + 1), {40, 90, 160, 32}, TextStyle(12, 600, true), {1, 1, 1, 1});
    r.pushOpacity(0.5f);
    r.fillCircle({300, 80}, 40, Palette::emerald());
    r.popOpacity();
    // Drawn before the panel of the same rectangle, which then covers the middle of the shadow.
    r.softShadow({260, 160, 120, 60}, 6, 0.8f, 16, 8);
    r.fillRoundRect({260, 160, 120, 60}, 6, Palette::panelRaised());
    r.end();
}

// Waits (pumping events) until the window reports the size asked for.
bool waitForSize(platform::Window& w, uint32_t width, uint32_t height) {
    // Ten seconds is the ceiling; running out returns false, which main reports as a failed check.
    uint64_t until = platform::tickMs() + 10000;
    while (platform::tickMs() < until) {
        w.waitForEvent(20);
        w.pumpEvents();
        uint32_t pw = 0, ph = 0;
        w.pixelSize(pw, ph);
        if (pw == width && ph == height) return true;
    }
    return false;
}

uint32_t pixelAt(Renderer& r, int x, int y) {
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    // The order of the operands matters: readPixels has to fill w and h before the bounds are
    // tested. A negative coordinate becomes a huge unsigned number and fails that test as well.
    // The 0 returned on failure cannot match the panel colour main looks for.
    if (!r.target() || !r.target()->readPixels(px, w, h) || static_cast<uint32_t>(x) >= w ||
        static_cast<uint32_t>(y) >= h)
        return 0;
    // Rows lie one after another: (120, 60) in a frame 640 wide is 60 * 640 + 120 = 38520.
    return px[static_cast<size_t>(y) * w + x];
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto appWindow = platform::AppWindow::open("Rilo Billing \xE2\x80\x94 uji render", 640, 400, 320, 200, error);
    check(appWindow != nullptr, "window opened " + error);
    if (!appWindow) return 1;
    platform::Window* window = &appWindow->window();
    check(waitForSize(*window, 640, 400), "window has its size");

    Renderer r;
    std::vector<std::string> log;
    r.logSink = [&](const std::string& line) {
        std::printf("     log: %s\n", line.c_str());
        log.push_back(line);
    };
    r.deviceFactory = window->deviceFactory();
    r.textEngine = platform::createTextEngine();
    r.resize(640, 400, 1);

    platform::WindowPlacement placed;
    check(appWindow->placement(placed), "window placement read");
    // Each mode comes up twice, so the switch is made in both directions, and hardware is entered
    // again after the device reset of the first round.
    for (bool software : {true, false, true, false}) {
        const char* mode = software ? "software" : "hardware";
        r.setSoftwareMode(software);
        // The counter is static and shared by all passes, so only the difference tells what this
        // pass presented.
        uint64_t before = Renderer::frameCount();
        for (int i = 0; i < 10; ++i) drawScene(r, i);
        platform::WindowPlacement now;
        check(appWindow->placement(now) && now.x == placed.x && now.y == placed.y && now.width == placed.width &&
                  now.height == placed.height,
              std::string(mode) + ": the window keeps its place and size");
        check(r.target() != nullptr, std::string(mode) + ": target present after 10 frames");
        check(Renderer::frameCount() - before == 10, std::string(mode) + ": 10 frames presented");
        check(r.endDrawFailures == 0, std::string(mode) + ": no failed present");
        if (r.target()) {
            bool hardware = r.target()->kind() == platform::DeviceKind::Hardware;
            // Without a usable accelerated renderer the renderer falls back to software.
            check(software ? !hardware : (hardware || r.softwareMode), std::string(mode) + ": device kind");
            // (120, 60) lies inside the panel (x 20 to 220, y 20 to 140), just under the title box
            // that ends at y = 60 and above the gradient that starts at y = 90. The mask drops the
            // top byte before comparing.
            uint32_t card = pixelAt(r, 120, 60) & 0xFFFFFF;
            check(card == 0x101014, std::string(mode) + ": card pixel is the panel colour");
            // Goes by the device really obtained, not the mode asked for: after a fallback to
            // software the reset steps are skipped.
            if (hardware) {
                // A device reset fails the next present; the frame after it has a new device.
                platform::announceRenderDeviceReset();
                drawScene(r, 0);
                check(r.endDrawFailures == 1 && r.target() == nullptr, "hardware: a device reset counts as a failed present");
                drawScene(r, 1);
                check(r.target() != nullptr && r.endDrawFailures == 1, "hardware: the next frame makes a new device");
                // The next pass expects a count of zero again, so the failure provoked here must
                // not carry over.
                r.endDrawFailures = 0;
                r.failureWindowStart = 0;
            }
        }
    }

    window->setSize(800, 500);
    bool resized = waitForSize(*window, 800, 500);
    check(resized, "window resized to 800x500");
    std::vector<platform::InputEvent> events;
    // Differs from the current 800x500, so a real change has to be reported; a leftover event for
    // the earlier size fails the e.x and e.y test below.
    window->setSize(820, 520);
    bool sawResize = false;
    uint64_t until = platform::tickMs() + 10000;
    while (!sawResize && platform::tickMs() < until) {
        window->waitForEvent(20);
        window->pumpEvents(&events);
        for (const platform::InputEvent& e : events) sawResize |= e.kind == platform::InputKind::Resized && e.x == 820 && e.y == 520;
        events.clear();
    }
    check(sawResize, "the resize arrives as an event");
    // Brings the window to the size the renderer is given next; until r.resize the renderer still
    // works with 640x400.
    window->setSize(800, 500);
    check(waitForSize(*window, 800, 500), "and back to 800x500");
    r.resize(800, 500, 1);
    for (int i = 0; i < 10; ++i) drawScene(r, i);
    check(r.target() && r.target()->pixelWidth() == 800 && r.target()->pixelHeight() == 500, "target follows the new size");
    check(r.endDrawFailures == 0, "no failed present after the resize");
    check(r.width() == 800 && r.height() == 500, "logical size follows");

    r.setSoftwareMode(true);
    for (int i = 0; i < 3; ++i) drawScene(r, i);
    check(r.target() && r.target()->pixelWidth() == 800, "software surface after the resize");
    // The picture is the last software frame, captioned "Bingkai 3". Without an argument nothing
    // is written and nothing fails.
    if (argc > 1 && r.target()) {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        check(r.target()->readPixels(px, w, h) && platform::writePngFile(argv[1], px, w, h),
              std::string("picture written to ") + argv[1]);
    }
    setHandCursor(true);
    setHandCursor(false);
    // The renderer lets go of its device first, while the window whose factory supplied it still
    // exists.
    r.releaseAll();
    window = nullptr;
    appWindow.reset();
    std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
