// A file dialog never stops the program. The window's loop installs a frame callback that
// the dialog calls while it is open (here a stand-in dialog calls it, each time after 16 ms
// of the fake clock): a dialog opened from an input handler gets whole frames; one opened
// from inside a frame gets the other layers' work (timers, polls) without re-entering the
// layer that opened it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/file_dialog.h"
#include "support/headless_app.h"

namespace {

// Stays open for `frames` frame callbacks, then is cancelled.
struct HeldDialog : platform::FileDialogProvider {
    int frames = 250;
    int shown = 0;
    std::function<void()> eachFrame;
    platform::FileDialogOutcome show(const platform::FileDialogRequest&, const std::function<void()>& keepFramesGoing,
                                     std::string&) override {
        ++shown;
        for (int i = 0; i < frames; ++i) {
            keepFramesGoing();
            if (eachFrame) eachFrame();
        }
        return platform::FileDialogOutcome::Cancelled;
    }
};

// A layer that opens a dialog from its own per-frame work, once.
class DialogInUpdate : public ShellFeature {
public:
    const char* name() const override { return "dialog-probe"; }
    int rank() const override { return 1150; }
    void update(App&, float) override {
        ++updates;
        if (inUpdate) ++reentered;
        if (!open) return;
        open = false;
        inUpdate = true;
        std::string path;
        platform::showFileDialog({}, path);
        inUpdate = false;
    }
    bool open = false;
    bool inUpdate = false;
    int updates = 0;
    int reentered = 0;
};

struct DialogShop {
    DialogShop() {
        registerShellFeature("dialog-probe", [this](App&) {
            auto f = std::make_unique<DialogInUpdate>();
            probe = f.get();
            return f;
        });
        h = std::make_unique<HeadlessApp>(HeadlessOptions{.demo = true});
        h->run(1600, 50);
        platform::setFileDialogProvider(&dialog);
        platform::setModalFrameCallback([this] {
            h->clock().advance(16);
            h->app().dialogFrame();
        });
    }
    ~DialogShop() {
        platform::setModalFrameCallback({});
        platform::setFileDialogProvider(nullptr);
        h.reset();
        unregisterShellFeature("dialog-probe");
    }
    App& app() { return h->app(); }

    HeldDialog dialog;
    DialogInUpdate* probe = nullptr;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

TEST(DialogFrames, ADialogOpenedByInputGetsWholeFramesAndTheWindowTellsWhy) {
    DialogShop shop;
    App& app = shop.app();
    app.toast(L"Data dimuat.", false);
    const double uptime = app.uptime;
    bool openSeen = false;
    shop.dialog.eachFrame = [&] { openSeen = openSeen || platform::fileDialogOpen(); };
    std::string path;
    // As a button's handler would: outside any frame.
    EXPECT_EQ(platform::showFileDialog({}, path), platform::FileDialogOutcome::Cancelled);
    EXPECT_TRUE(openSeen);
    EXPECT_FALSE(platform::fileDialogOpen());
    // 250 frames of 16 ms: the toast's 3.2 s ran out, the clock and the probe layer moved.
    EXPECT_TRUE(app.toasts.text.empty());
    EXPECT_GT(app.uptime, uptime + 3.0);
    EXPECT_GE(shop.probe->updates, 250);
}

TEST(DialogFrames, ADialogOpenedInsideAFrameKeepsTheOtherLayersGoingWithoutReentry) {
    DialogShop shop;
    App& app = shop.app();
    app.toast(L"Gagal menyimpan.", true);
    shop.probe->open = true;
    const int before = shop.probe->updates;
    shop.h->frameAfter(16);
    EXPECT_EQ(shop.dialog.shown, 1);
    // The toast layer ran under the dialog (its 3.2 s are over); the layer that opened it
    // ran once, never inside itself.
    EXPECT_TRUE(app.toasts.text.empty());
    EXPECT_EQ(shop.probe->updates, before + 1);
    EXPECT_EQ(shop.probe->reentered, 0);
    // A second dialog asked for while one is open is answered as cancelled.
    shop.dialog.frames = 1;
    shop.dialog.eachFrame = [&] {
        std::string p;
        EXPECT_EQ(platform::showFileDialog({}, p), platform::FileDialogOutcome::Cancelled);
    };
    std::string path;
    platform::showFileDialog({}, path);
    EXPECT_EQ(shop.dialog.shown, 2);
    shop.h->frameAfter(16);
    EXPECT_TRUE(shop.h->saveFrame("dialog_frames_after.png"));
}
