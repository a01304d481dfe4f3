// The overlay and expiry-media settings dialog in a signed-in session against the loopback
// fake cloud and fake TVs: the media upload read by the HTTP library's multipart parser, the
// size limit at its boundary and the file rules, the save of the media choice and the
// SETTINGS that follow it, the refusals, and the first tab holding still while a media
// request is out.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "app/screen_registry.h"
#include "foundation/operator.h"
#include "foundation/storage.h"
#include "platform/file_dialog.h"
#include "support/fake_cloud.h"
#include "support/fake_tv.h"
#include "support/headless_app.h"
#include "support/staff_session.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

// Answers the upload button without a real dialog: show() returns at once with the prepared path
// or a cancel, so a test can check the outcome directly after the press. The call count tells a
// refusal made before the dialog from one made after it, and the copied request lets a test look
// at the filters.
struct PickedFile : platform::FileDialogProvider {
    std::string path;
    bool cancel = false;
    int calls = 0;
    std::function<void()> whileOpen;  // what the frames do while the dialog is open
    platform::FileDialogRequest last;
    platform::FileDialogOutcome show(const platform::FileDialogRequest& request, const std::function<void()>&,
                                     std::string& chosen) override {
        ++calls;
        last = request;
        // Runs before the outcome is returned, so whatever it starts is already under way when the
        // upload code gets its path back. The refusals test uses this to have a settings load take
        // the request slot first.
        if (whileOpen) whileOpen();
        if (cancel) return platform::FileDialogOutcome::Cancelled;
        chosen = path;
        return platform::FileDialogOutcome::Chosen;
    }
};

class MediaSettingsOnline : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        ASSERT_TRUE(fakeTv.ok());
        fakeTv.addTv("KODE-A");
        fakeTv.addTv("KODE-B");
        // Two units paired with the fake TVs; every other unit has no RA Rerada.
        const std::string address = toUtf8(fakeTv.address());
        // Changes the fake cloud's table before sign-in, so the units the screen loads already
        // carry the pairing. Only the first two rows get an address and a token, which is why a
        // round of SETTINGS is two commands.
        cloud.withState([&](FakeCloudState& s) {
            json& units = s.tables[fake_tv::kUnitsTable];
            for (size_t i = 0; i < units.size(); ++i) {
                units[i]["ip_address"] = i < 2 ? address : "";
                units[i]["pairing_token"] = i == 0 ? "KODE-A" : i == 1 ? "KODE-B" : "";
            }
            return 0;
        });
        setServerClockOffset(0);
        registerTvSubsystem();
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        // The provider is a plain pointer to a fixture member, so it has to be taken back in
        // TearDown before that member is gone.
        platform::setFileDialogProvider(&picked);

        signInAsStaff(app(), cloud, {"kelola_unit_tv"});
        app().navigate(ScreenTv, 0);
        h->frameAfter(16);
        ASSERT_NE(tv(), nullptr);
        // Both first loads must be over before a test starts: the tests count requests and expect
        // the media request slot to be free.
        ASSERT_TRUE(h->framesUntil([&] { return tv()->unitsLoaded && !tv()->unitsLoading && tv()->media.loaded; }));
    }
    void TearDown() override {
        platform::setFileDialogProvider(nullptr);
        h.reset();
        clearScreenMakers();
    }

    App& app() { return h->app(); }
    // Null when the current screen is not the TV screen. SetUp checks that once, and the tests
    // then dereference the result without a check of their own.
    TvScreen* tv() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    OverlayDialogLayout layout() { return overlayDialogLayout(app().renderer.width(), app().renderer.height()); }
    // Goes straight to the screen's mouse handler and draws no frame, so an expectation after it
    // sees the state the press left behind, with a request it started still unanswered.
    void press(const Rect& r) { tv()->onMouseDown(app(), Vec2(r.centerX(), r.centerY())); }
    const std::wstring& toast() { return app().toasts.text; }
    void clearToast() { app().toasts.text.clear(); }

    // Opens the dialog from the toolbar and waits for the media document it loads.
    void openDialog(int mode) {
        press(tv()->overlayRect);
        ASSERT_TRUE(tv()->overlayDialogOpen);
        // Opening the dialog starts a new load, and the mode chips ignore presses while a media
        // request is out. The loaded flag is already true from SetUp, so the wait needs the
        // request check as well, or the chip press below would be lost.
        ASSERT_TRUE(h->framesUntil([&] { return tv()->media.loaded && !tv()->media.request; }));
        press(layout().modeChips[mode]);
        ASSERT_EQ(tv()->media.mode, mode);
    }
    // Also makes the new file the one the next upload picks. The stream is a temporary, so it is
    // flushed and closed at the end of the statement, before an upload can read the file.
    void writeFile(const std::string& name, const std::string& bytes) {
        picked.path = h->home().root() + "/" + name;
        std::ofstream(picked.path, std::ios::binary) << bytes;
    }
    bool mediaIdle() {
        // Says only that no request is out, not that it went well; callers check the status text
        // or the toast afterwards.
        return h->framesUntil([&] { return !tv()->media.request; }, 60000);
    }

    FakeCloud cloud;
    FakeTv fakeTv;
    PickedFile picked;
    std::unique_ptr<HeadlessApp> h;
};

// A fixed pattern, 7, 138, 13, 144 and so on. The factor 131 is odd, so 256 bytes in a row hold
// each byte value once, NUL, CR and LF among them; a parser that treats those specially would
// spoil the comparison.
std::string sampleBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 256);
    return bytes;
}

} // namespace

TEST_F(MediaSettingsOnline, UploadedImageIsSavedAndEveryPairedTvGetsIt) {
    openDialog(1);
    const std::string bytes = "\x89PNG\r\n\x1a\n" + sampleBytes(3000);
    writeFile("promo \"akhir\".PNG", bytes);
    cloud.clearRequests();
    press(layout().upload);
    EXPECT_EQ(picked.last.filters.size(), 1u);
    EXPECT_EQ(picked.last.filters[0].label, "Gambar JPG / PNG");
    EXPECT_EQ(picked.last.filters[0].patterns, (std::vector<std::string>{"*.jpg", "*.jpeg", "*.png"}));
    EXPECT_EQ(tv()->media.op, 2);
    // Read before any frame runs, while the upload is still unanswered; after mediaIdle() the text
    // has moved on to the finished message.
    EXPECT_EQ(tv()->media.status, L"Mengupload media... Jangan tutup aplikasi.");
    ASSERT_TRUE(mediaIdle());
    EXPECT_EQ(tv()->media.status, L"Upload selesai. Klik Simpan untuk menerapkan.");
    EXPECT_EQ(tv()->media.draft.get("image").get("name").text, "promo _akhir_.PNG");

    // What the service's multipart parser made of the request.
    const auto uploads = cloud.requestsTo("tv_media", "upload");
    ASSERT_EQ(uploads.size(), 1u);
    const FakeCloudRequest& up = uploads[0];
    EXPECT_EQ(up.method, "POST");
    // The boundary is worked out again here from the file's own bytes: a fixed prefix and the
    // first 24 hex digits of their SHA-256. The same file therefore gives the same boundary in
    // each run.
    EXPECT_EQ(up.header("Content-Type"), "multipart/form-data; boundary=RiloMedia" + sha256Hex(bytes).substr(0, 24));
    EXPECT_EQ(up.bearer(), toUtf8(app().session.token));
    EXPECT_EQ(up.params.size(), 1u);
    ASSERT_EQ(up.files.size(), 1u);
    EXPECT_EQ(up.files[0].name, "media");
    EXPECT_EQ(up.files[0].filename, "promo _akhir_.PNG");
    EXPECT_EQ(up.files[0].contentType, "application/octet-stream");
    EXPECT_EQ(up.files[0].content, bytes);

    // Simpan: the paired TVs at once, the service's document, then the TVs again with it.
    fakeTv.clearCommands();
    press(layout().save);
    EXPECT_TRUE(tv()->overlayDialogOpen);
    EXPECT_EQ(tv()->media.op, 3);
    EXPECT_EQ(tv()->media.status, L"Menyimpan pengaturan...");
    ASSERT_TRUE(h->framesUntil([&] { return !tv()->overlayDialogOpen; }));
    EXPECT_EQ(toast(), L"Pengaturan tersimpan. Pengiriman ke TV yang dipasangkan dimulai.");
    const auto saves = cloud.requestsTo("tv_media", "save");
    ASSERT_EQ(saves.size(), 1u);
    // The client's own id is taken out first so the rest can be compared as a whole. Parsing with
    // exceptions off turns a malformed body into a value that fails the comparison instead of
    // ending the test with a throw.
    const json saved = json::parse(bodyWithoutClientUid(saves[0].body), nullptr, false);
    const int64_t imageId = tv()->media.draft.get("image").get("id").asInt64(0);
    ASSERT_GT(imageId, 0);
    EXPECT_EQ(saved, json({{"mode", "image"}, {"image_id", imageId}, {"video_id", nullptr}}));

    // Two paired TVs times two rounds, one at the press and one after the service's answer, make
    // four commands.
    ASSERT_TRUE(fakeTv.waitForCommands(4, 20000));
    const auto commands = fakeTv.commands();
    ASSERT_EQ(commands.size(), 4u);
    // A multiset because the two TVs may answer in either order, while the count still matters: a
    // plain set would also accept a TV that got only one round.
    std::multiset<std::string> tokens;
    for (const FakeTvCommand& c : commands) {
        EXPECT_EQ(c.action, "SETTINGS");
        tokens.insert(c.token);
    }
    EXPECT_EQ(tokens, (std::multiset<std::string>{"KODE-A", "KODE-A", "KODE-B", "KODE-B"}));
    // The second round carries the medium the service now holds.
    const std::string url = tv()->media.draft.get("image").get("url").text;
    EXPECT_FALSE(url.empty());
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(commands[i].param("s_expiry_mode"), "image");
        EXPECT_EQ(commands[i].param("s_expiry_url"), url);
    }
}

TEST_F(MediaSettingsOnline, FilesAreCheckedForSizeAndExtensionBeforeAnythingIsSent) {
    // The image limit is 10 * 1024 * 1024 = 10485760 bytes, inclusive, so one byte more is
    // refused. The content is a byte pattern and no real picture, which shows that the name and
    // the size decide, not the content.
    const struct {
        int mode;
        const char* name;
        size_t size;
        const wchar_t* refusal;  // nullptr: sent
    } cases[] = {
        {1, "tepat.png", 10485760, nullptr},
        {1, "lebih.png", 10485761, L"File kosong/tidak terbaca atau melebihi batas ukuran."},
        {1, "kosong.png", 0, L"File kosong/tidak terbaca atau melebihi batas ukuran."},
        {1, "BESAR.JPG", 2000, nullptr},
        {1, "gambar.webp", 2000, L"Format file tidak sesuai pilihan."},
        {1, "video.mp4", 2000, L"Format file tidak sesuai pilihan."},
        {2, "klip.MP4", 4000, nullptr},
        {2, "klip.mov", 4000, L"Format file tidak sesuai pilihan."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openDialog(c.mode);
        writeFile(c.name, sampleBytes(c.size));
        // The log and the toast are emptied in each round, so the counts and the empty-toast check
        // speak of this file alone.
        cloud.clearRequests();
        clearToast();
        press(layout().upload);
        if (c.refusal) {
            EXPECT_EQ(toast(), c.refusal);
            EXPECT_FALSE(tv()->media.request);
            EXPECT_TRUE(cloud.requestsTo("tv_media", "upload").empty());
        } else {
            ASSERT_TRUE(mediaIdle());
            EXPECT_EQ(toast(), L"");
            EXPECT_EQ(tv()->media.status, L"Upload selesai. Klik Simpan untuk menerapkan.");
            const auto uploads = cloud.requestsTo("tv_media", "upload");
            ASSERT_EQ(uploads.size(), 1u);
            ASSERT_EQ(uploads[0].files.size(), 1u);
            EXPECT_EQ(uploads[0].files[0].content.size(), c.size);
        }
        // The first tab's close button does nothing while a media request is out. Both branches
        // leave the slot free, so the dialog does close and the next round can open it again.
        press(layout().close);
    }
    // A missing file reads like an unreadable one.
    openDialog(1);
    picked.path = h->home().root() + "/tidak-ada.png";
    press(layout().upload);
    EXPECT_EQ(toast(), L"File kosong/tidak terbaca atau melebihi batas ukuran.");
}

TEST_F(MediaSettingsOnline, UploadRefusalsSayWhyAndCancelSaysNothing) {
    writeFile("ok.png", sampleBytes(100));
    // Mode 0 has no medium to upload, so the refusal comes before the file dialog, as the call
    // count of 0 shows.
    openDialog(0);
    press(layout().upload);
    EXPECT_EQ(toast(), L"Pilih Gambar atau Video terlebih dahulu.");
    EXPECT_EQ(picked.calls, 0);

    press(layout().modeChips[1]);
    picked.cancel = true;
    clearToast();
    press(layout().upload);
    EXPECT_EQ(picked.calls, 1);
    EXPECT_EQ(toast(), L"");
    EXPECT_FALSE(tv()->media.request);

    // The page loads the media settings again while the file dialog is open (the frames
    // go on): that load keeps the slot, and the upload says why it does not start.
    picked.cancel = false;
    picked.whileOpen = [&] { tv()->hooks.loadTvMedia(*tv(), app()); };
    press(layout().upload);
    EXPECT_EQ(picked.calls, 2);
    EXPECT_EQ(toast(), L"Tunggu pengaturan selesai dimuat.");
    ASSERT_TRUE(tv()->media.request);
    EXPECT_EQ(tv()->media.op, 1);
    ASSERT_TRUE(mediaIdle());
    EXPECT_TRUE(cloud.requestsTo("tv_media", "upload").empty());
    picked.whileOpen = nullptr;
    // Chooses the image again once the load is over, so that a missing choice cannot be what
    // refuses the next upload.
    press(layout().modeChips[1]);

    // Taken away in the running session, with no new sign-in and no frame: the permission is
    // looked up at the press. The count staying at 2 shows that the dialog was not opened.
    app().currentOperator().permissions["kelola_unit_tv"] = false;
    press(layout().upload);
    EXPECT_EQ(toast(), L"Anda tidak memiliki izin kelola unit TV.");
    EXPECT_EQ(picked.calls, 2);
}

TEST_F(MediaSettingsOnline, ChosenMediaWithoutAFileIsNotSentToTheService) {
    // The document has no image: "Gambar" with nothing uploaded.
    openDialog(1);
    cloud.clearRequests();
    // On the first tab the overlay settings are stored even though the media choice is incomplete;
    // only the media part is held back, and the dialog stays open for the upload.
    press(layout().save);
    EXPECT_TRUE(tv()->overlayDialogOpen);
    EXPECT_EQ(toast(), L"Tampilan overlay tersimpan. Upload media sesuai pilihan terlebih dahulu.");
    EXPECT_TRUE(app().toasts.isError);
    // From another tab the same unfinished choice does not stand in the way: the save covers the
    // overlay settings, closes at once and sends no media request.
    press(layout().tabs[2]);
    press(layout().save);
    EXPECT_FALSE(tv()->overlayDialogOpen);
    EXPECT_EQ(toast(), L"Pengaturan tampilan overlay tersimpan & dikirim ke TV.");
    EXPECT_TRUE(cloud.requestsTo("tv_media", "save").empty());

    // "Tanpa media" goes to the service as it is.
    openDialog(0);
    press(layout().save);
    ASSERT_TRUE(h->framesUntil([&] { return !tv()->overlayDialogOpen; }));
    const auto saves = cloud.requestsTo("tv_media", "save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(json::parse(bodyWithoutClientUid(saves[0].body), nullptr, false),
              json({{"mode", "none"}, {"image_id", nullptr}, {"video_id", nullptr}}));
}

TEST_F(MediaSettingsOnline, WhileAMediaRequestIsOutTheFirstTabHoldsStill) {
    // Holds back the media service's answers until release(), which keeps the load started by
    // opening the dialog in flight for as long as the test needs.
    cloud.inject("tv_media", "", FaultPlan().untilReleased());
    press(tv()->overlayRect);
    ASSERT_TRUE(tv()->overlayDialogOpen);
    ASSERT_TRUE(tv()->media.request);
    EXPECT_EQ(tv()->media.status, L"Memuat pengaturan media...");
    clearToast();
    // The last rectangle lies near the window's corner, outside the card, where a press would
    // otherwise close the dialog. An empty toast afterwards shows that neither save nor reset ran.
    for (const Rect& r : {layout().save, layout().reset, layout().close, layout().modeChips[2], layout().autoSwitch,
                          Rect(2, 2, 4, 4)})
        press(r);
    tv()->onKeyDown(app(), 0x1B, false, false);
    tv()->onKeyDown(app(), 0x0D, false, false);
    tv()->onChar(app(), L'7');
    EXPECT_TRUE(tv()->overlayDialogOpen);
    EXPECT_EQ(toast(), L"");
    EXPECT_NE(tv()->media.mode, 2);
    EXPECT_TRUE(tv()->autoOffDraft);
    // The fields still take the focus; another tab's footer answers again.
    press(layout().messageField);
    EXPECT_EQ(tv()->overlayFocus, 1);
    // The lock belongs to the first tab and not to the dialog: the load is still held here, yet
    // close works from the second tab.
    press(layout().tabs[1]);
    press(layout().close);
    EXPECT_FALSE(tv()->overlayDialogOpen);

    // The fault goes first so that later requests are not held as well; then the waiting one is
    // let go. Its answer is taken in although the dialog is already closed.
    cloud.clearFaults();
    cloud.release();
    ASSERT_TRUE(mediaIdle());
    EXPECT_TRUE(tv()->media.loaded);
}
