// The update dialog inside the application's frame: what each state draws (pictures under
// build/artifacts), which buttons exist where, and presses, keys and the wheel reaching the
// Updater only through the rectangles drawn in the last frame.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/update_dialog.h"
#include "platform/input.h"
#include "support/headless_app.h"
#include "test_pages.h"

namespace {

namespace vk = platform::vk;

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

// The highlights deliberately mix shapes: objects with and without "desc", type words in two
// languages and in capitals, and bare strings. Together they overflow the list at 1360 x 860,
// which the wheel test depends on. The hash is a filler of 64 letters, so this release suits only
// tests that never finish a download.
nlohmann::json richRelease(bool mandatory) {
    return {{"version", "1.1.0"},
            {"mandatory", mandatory},
            {"released", "2025-03-07"},
            {"size_mb", 24.5},
            {"url", "http://127.0.0.1:9/update_file.php"},
            {"sha256", std::string(64, 'a')},
            {"highlights",
             {{{"type", "baru"},
               {"title", "Laporan shift per kasir"},
               {"desc", "Rekap kas tiap kasir langsung dari menu Tutup Shift, lengkap dengan selisih dan catatan."}},
              {{"type", "fix"}, {"title", "Timer TV tidak lagi meloncat"}, {"desc", "Sisa waktu tetap benar setelah laptop tidur."}},
              {{"type", "SECURITY"}, {"title", "Sesi login lebih aman"}},
              "Struk dicetak lebih cepat",
              {{"type", "new"}, {"title", "Menu F&B dengan foto"}, {"desc", "Foto produk tampil di daftar pesanan."}},
              {{"type", "bug"}, {"title", "Stok minus tidak muncul lagi"}},
              {{"type", "perbaikan"},
               {"title", "Printer struk terhubung ulang sendiri"},
               {"desc", "Kalau printer dimatikan lalu dinyalakan, struk berikutnya tetap tercetak tanpa restart."}},
              "Daftar paket lebih ringan saat digulir",
              {{"type", "keamanan"}, {"title", "PIN kunci kasir disimpan lebih aman"}},
              {{"type", "fitur"}, {"title", "Ringkasan harian di asisten"}, {"desc", "Omzet, unit terlaris dan jam ramai."}},
              "Pencarian perintah (Ctrl+K) menemukan unit TV",
              {{"type", "fix"}, {"title", "Tombol booking tidak ganda lagi"}},
              "Animasi halaman lebih halus di laptop lama"}}};
}

// Goes through text because applyUpdateManifest takes the program's own JsonValue, not the
// nlohmann type. The check is an EXPECT since gtest's ASSERT macros cannot be used in a function
// that returns a value.
JsonValue parse(const nlohmann::json& j) {
    bool ok = false;
    JsonValue v = JsonValue::parse(j.dump(), &ok);
    EXPECT_TRUE(ok);
    return v;
}

// Members are destroyed in reverse order: the page reference goes first, then the application, and
// the recorder last.
class UpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<HeadlessApp>(HeadlessOptions{.demo = true});
        h->run(700, 50);  // past the first transition
        // Taken only after the frames above have run, so that the dashboard page exists. If it is
        // missing, the fatal assertion in SetUp keeps the test body from running and dereferencing
        // a null page.
        page = pages.last[ScreenDashboard];
        ASSERT_TRUE(page);
    }
    App& app() { return h->app(); }
    Updater& u() { return h->app().updater; }
    // Opens the dialog with a release and lets the opening animation finish.
    void open(bool mandatory) {
        u().checkStarted = true;  // no check of its own in between
        // The manifest is handed over directly, so the dialog opens without a server. The frames
        // that follow matter for input as well, because the button rectangles are filled in by
        // drawing.
        u().applyUpdateManifest(parse(richRelease(mandatory)));
        h->run(600, 16);
    }
    RecordingPages pages;
    std::unique_ptr<HeadlessApp> h;
    std::shared_ptr<RecordingPage> page;
};

} // namespace

TEST_F(UpdateDialogTest, AvailableReleaseCardAndButtons) {
    open(false);
    ASSERT_TRUE(h->saveFrame("update_dialog_available.png"));
    EXPECT_FLOAT_EQ(u().appear, 1.0f);

    // 1360 x 860: a 640-wide card; six lines overflow the 500 px the window leaves for the list.
    const UpdateDialogLayout L = layoutUpdateDialog(app().renderer, u(), 1360, 860);
    // With the card centred in a 1360-wide window its left edge is (1360 - 640) / 2 = 360, the
    // number used in the button positions below.
    EXPECT_FLOAT_EQ(L.cardWidth, 640);
    EXPECT_FLOAT_EQ(L.listHeight, 500);
    EXPECT_GT(L.contentHeight, 500);
    // 500 for the list plus 288 for everything else on the card.
    EXPECT_FLOAT_EQ(L.card.h, 788);
    EXPECT_FLOAT_EQ(u().scrollMax, L.contentHeight - 500);

    // Top of the 96 px footer. The buttons start 27 below it and are 42 high, which leaves another
    // 27 underneath: 27 + 42 + 27 = 96.
    const float F = L.card.bottom() - 96;
    // The card's right edge is at 360 + 640 = 1000. The button runs from 792 to 972, 28 px short
    // of that edge; "Nanti Saja" runs from 668 to 780, which leaves a gap of 12 between the two.
    EXPECT_NEAR(app().updateDialog.primaryButton.x, 360 + 640 - 208, 0.01);
    EXPECT_NEAR(app().updateDialog.primaryButton.y, F + 27, 0.01);
    EXPECT_FLOAT_EQ(app().updateDialog.primaryButton.w, 180);
    EXPECT_FLOAT_EQ(app().updateDialog.primaryButton.h, 42);
    EXPECT_NEAR(app().updateDialog.laterButton.x, 360 + 640 - 332, 0.01);
    EXPECT_FLOAT_EQ(app().updateDialog.laterButton.w, 112);
    // An empty rectangle is how a button that does not exist in this state shows itself.
    EXPECT_TRUE(app().updateDialog.closeButton.isEmpty());

    // Hover shows the hand, and a press on "Nanti Saja" as drawn closes the dialog.
    app().onMouseMove(centre(app().updateDialog.primaryButton));
    EXPECT_EQ(app().updateDialog.primaryAnim.hover.target, 1.0f);
    EXPECT_STREQ(app().lastInputLayer, "update");
    app().onMouseMove(Vec2(20, 20));
    EXPECT_EQ(app().updateDialog.primaryAnim.hover.target, 0.0f);
    app().onMouseDown(centre(app().updateDialog.laterButton));
    EXPECT_EQ(u().state, 0);
    h->run(100, 16);
    EXPECT_GT(page->log.draws, 0);
    // This point lay on the card (x from 360 to 1000) while the dialog was open, so the press
    // shows that the closed dialog no longer covers the page.
    app().onMouseDown(Vec2(700, 500));
    EXPECT_STREQ(app().lastInputLayer, "page") << "a closed dialog takes nothing";
}

TEST_F(UpdateDialogTest, WheelScrollsTheListAndTheThumbFollows) {
    open(false);
    const float max = u().scrollMax;
    // The first notch moves 68 px. With less room than that it would be cut short, and the exact
    // value below would not hold.
    ASSERT_GT(max, 68);
    app().mousePos = Vec2(40, 40);  // anywhere, even outside the card
    app().onWheelNotches(-1);       // one notch towards the user
    EXPECT_STREQ(app().lastInputLayer, "update");
    // The target jumps at once, while the drawn offset only eases towards it over the following
    // frames. That is why the offset is compared after a run and with a tolerance.
    EXPECT_FLOAT_EQ(u().scrollTarget, 68);
    h->run(800, 16);
    EXPECT_NEAR(u().scroll, 68, 0.5);
    ASSERT_TRUE(h->saveFrame("update_dialog_scrolled.png"));
    // Twenty notches ask for another 1360 px on top of the 68, and the target stops at the end of
    // the list. Forty notches the other way ask for 2720 px back and stop at 0.
    for (int i = 0; i < 20; ++i) app().onWheelNotches(-1);
    EXPECT_FLOAT_EQ(u().scrollTarget, max);
    app().onWheelNotches(40);
    EXPECT_FLOAT_EQ(u().scrollTarget, 0);
    EXPECT_TRUE(page->log.events.empty()) << "the page saw input under the dialog";
}

TEST_F(UpdateDialogTest, MandatoryReleaseHasNoLaterButtonAndKeepsItsPlaceOnEsc) {
    open(true);
    ASSERT_TRUE(h->saveFrame("update_dialog_mandatory.png"));
    EXPECT_TRUE(app().updateDialog.laterButton.isEmpty());
    EXPECT_FALSE(app().updateDialog.primaryButton.isEmpty());
    // Serves to find the spot of the absent button. "Nanti Saja" begins 124 px left of this one
    // (its width of 112 plus the gap of 12), and adding half its width, 56, gives its middle.
    const Rect primary = app().updateDialog.primaryButton;
    // Where "Nanti Saja" would stand, a press does nothing; Esc neither.
    app().onMouseDown(Vec2(primary.x - 124 + 56, primary.centerY()));
    app().onKeyDown(vk::Escape, false, false);
    app().onChar(L'x');
    h->run(100, 16);
    EXPECT_EQ(u().state, 2);
    EXPECT_TRUE(page->log.events.empty());

    // Ready: "Restart & Pasang", still without "Nanti Saja".
    u().state = int(UpdateState::Ready);
    // The state was set by hand, so a new frame has to be drawn before the rectangles describe it.
    h->run(100, 16);
    ASSERT_TRUE(h->saveFrame("update_dialog_ready.png"));
    EXPECT_TRUE(app().updateDialog.laterButton.isEmpty());
    EXPECT_EQ(u().primaryButtonText(), L"Restart & Pasang");
}

TEST_F(UpdateDialogTest, DownloadingDrawsProgressAndSwallowsEverything) {
    open(false);
    // Copies, because both rectangles become empty once the downloading state is drawn, and the
    // presses below need the old places.
    const Rect primary = app().updateDialog.primaryButton;
    const Rect later = app().updateDialog.laterButton;
    // A request that is never sent. The test writes its counters itself, and since the Updater
    // shares the same object, later changes show up in the next frames.
    auto download = std::make_shared<HttpRequest>();
    // 3,670,016 bytes, exactly 3.5 MB at 1,048,576 bytes each.
    download->bytesReceived = 3 * 1048576 + 524288;
    // Zero stands for an unknown total; the label then gives only the amount received, with no
    // percentage.
    download->bytesTotal = 0;
    u().download = download;
    u().state = int(UpdateState::Downloading);
    u().progress = 0;
    h->run(300, 16);
    ASSERT_TRUE(h->saveFrame("update_dialog_downloading_unknown_total.png"));
    EXPECT_EQ(u().progressLabel(), L"3,5 MB");
    EXPECT_TRUE(app().updateDialog.primaryButton.isEmpty());
    EXPECT_TRUE(app().updateDialog.laterButton.isEmpty());

    download->bytesTotal = 8 * 1048576;
    // Long enough for the eased bar to come near its new value: 3.5 / 8 = 0.4375, which the label
    // rounds to 44%.
    h->run(1000, 16);
    ASSERT_TRUE(h->saveFrame("update_dialog_downloading.png"));
    EXPECT_NEAR(u().progress, 0.4375f, 0.01f);
    EXPECT_EQ(u().progressLabel(), L"3,5 MB / 8,0 MB   44%");

    // Presses where the buttons stood, Esc, other keys, characters: all end in the dialog.
    app().onMouseDown(centre(primary));
    EXPECT_STREQ(app().lastInputLayer, "update");
    app().onMouseDown(centre(later));
    app().onKeyDown(vk::Escape, false, false);
    EXPECT_STREQ(app().lastInputLayer, "update");
    app().onKeyDown(vk::F1 + 1, false, false);
    app().onKeyDown('K', true, false);
    app().onChar(L'5');
    EXPECT_EQ(u().state, int(UpdateState::Downloading));
    // Compares the pointers, so a replacement request would be noticed even if its counters were
    // equal.
    EXPECT_EQ(u().download, download) << "no second download started";
    // The application's own shortcuts must not run beneath the dialog either: the palette stays
    // shut and the screen does not change.
    EXPECT_FALSE(app().palette.isOpen);
    EXPECT_EQ(app().currentScreenId, ScreenDashboard);
    EXPECT_TRUE(page->log.events.empty());
    // Detaches the hand-made request from the Updater before the fixture tears the application
    // down.
    u().download.reset();
}

TEST_F(UpdateDialogTest, FailureShowsItsMessageWithCloseAndRetry) {
    open(true);
    // Message and state are set by hand, as no download ran; the frame after them draws the
    // buttons of the failed state.
    u().error = L"Hash file update tidak cocok. Update dibatalkan demi keamanan.";
    u().state = int(UpdateState::Failed);
    h->run(100, 16);
    ASSERT_TRUE(h->saveFrame("update_dialog_failed.png"));
    EXPECT_TRUE(app().updateDialog.laterButton.isEmpty());
    // Fatal, because the press at the end aims at the centre of this rectangle.
    ASSERT_FALSE(app().updateDialog.closeButton.isEmpty());
    EXPECT_EQ(u().primaryButtonText(), L"Coba Lagi");
    // Esc keeps a mandatory release's failure on screen; "Tutup" closes it.
    app().onKeyDown(vk::Escape, false, false);
    EXPECT_EQ(u().state, int(UpdateState::Failed));
    app().onMouseDown(centre(app().updateDialog.closeButton));
    EXPECT_EQ(u().state, 0);
}

TEST_F(UpdateDialogTest, EmptyListInASmallWindow) {
    h.reset();  // the previous object's clock and home go first
    // The reset above is needed because a plain assignment would build the second application
    // before destroying the first. The fixture's page still belongs to the first one, so this test
    // leaves it alone.
    h = std::make_unique<HeadlessApp>(HeadlessOptions{.width = 980, .height = 700, .demo = true});
    h->run(700, 50);
    u().checkStarted = true;
    // Neither notes nor highlights, so the list has nothing to show.
    u().applyUpdateManifest(parse({{"version", "2.0"}, {"url", "http://127.0.0.1:9/x"}}));
    h->run(600, 16);
    ASSERT_TRUE(h->saveFrame("update_dialog_empty_list.png"));
    const UpdateDialogLayout L = layoutUpdateDialog(app().renderer, u(), 980, 700);
    // An empty list still takes up 44 px, and as the list area is just as high there is nothing to
    // scroll.
    EXPECT_FLOAT_EQ(L.contentHeight, 44);
    EXPECT_FLOAT_EQ(L.listHeight, 44);
    EXPECT_FLOAT_EQ(u().scrollMax, 0);
    EXPECT_EQ(u().countsLine(), L"");
    // "Update Sekarang" as drawn starts the download (to a closed loopback port).
    app().onMouseDown(centre(app().updateDialog.primaryButton));
    // Checked straight after the press, without a frame in between, so the refused connection has
    // not yet been turned into a failure.
    EXPECT_EQ(u().state, int(UpdateState::Downloading));
}
