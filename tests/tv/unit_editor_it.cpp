// The unit editor against the loopback fake cloud (and a fake TV for the remote keys): a
// rename through the card's edit button and "Simpan" lands in the service with the body's
// keys in order and the plug cache marked stale; a photo picked through the file-chooser
// layer travels as Base64, and one picked and then removed sends only the removal; a unit
// switched by its plug alone saves without address or code; remote keys reach a paired TV,
// and the keys of a unit without RA Rerada go to the service as raw commands.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "app/screen_registry.h"
#include "foundation/operator.h"
#include "platform/file_dialog.h"
#include "plugs/plug_cache.h"
#include "support/fake_cloud.h"
#include "support/fake_tv.h"
#include "support/headless_app.h"
#include "support/staff_session.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

constexpr int64_t kPaired = 4;    // "PS 4": free, paired, category 1
constexpr int64_t kPlugOnly = 11; // "PS 11": "non-android", no address or code
constexpr int64_t kNoLink = 22;   // "Racing Rig 4": no address, no code, no plug

// Answers every open dialog with one file, as a cashier choosing it would.
class OneFilePicker : public platform::FileDialogProvider {
public:
    std::string path;
    int shown = 0;
    platform::FileDialogOutcome show(const platform::FileDialogRequest& request, const std::function<void()>&,
                                     std::string& out) override {
        ++shown;
        title = request.title;
        out = path;
        return platform::FileDialogOutcome::Chosen;
    }
    std::string title;
};

class UnitEditorOnline : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        ASSERT_TRUE(fakeTv.ok());
        setServerClockOffset(0);
        code = cloud.withState([&](FakeCloudState& s) {
            std::string c;
            for (json& u : s.tables[fake_tv::kUnitsTable]) {
                if (u["id"] == kPaired) {
                    u["ip_address"] = toUtf8(fakeTv.address());
                    c = u["pairing_token"].get<std::string>();
                } else {
                    u["ip_address"] = "";  // nothing else of the shop is reachable
                }
            }
            s.tables[fake_tuya::kPlugsTable] = json::array(
                {{{"id", 41}, {"tv_id", 0}, {"nama", "Colokan Meja 11"}, {"device_id", "dev41"}, {"last_state", 0}},
                 {{"id", 42}, {"tv_id", 1}, {"tv_nama", "PS 1"}, {"nama", "Colokan PS 1"}, {"device_id", "dev42"},
                  {"last_state", 1}}});
            return c;
        });
        fakeTv.addTv(code);
        registerTvSubsystem();
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        setFakeTvClock(cloud, localEpochSeconds());
        picker.path = h->home().root() + "/foto_ps.png";
        std::ofstream(picker.path, std::ios::binary) << "ABC";
        platform::setFileDialogProvider(&picker);
    }
    void TearDown() override {
        platform::setFileDialogProvider(nullptr);
        h.reset();
        clearScreenMakers();
        setServerClockOffset(0);
    }

    App& app() { return h->app(); }
    TvScreen* tv() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    bool runUntil(const std::function<bool()>& done, int realMs = 30000) { return h->framesUntil(done, realMs); }

    void openThePage() {
        signInAsStaff(app(), cloud, {"kelola_unit_tv"});
        app().navigate(ScreenTv, 0);
        h->frameAfter(16);
        ASSERT_NE(tv(), nullptr);
        ASSERT_TRUE(runUntil([&] {
            return tv()->unitsLoaded && !tv()->unitsLoading && !tv()->categories.empty() && app().transition.done;
        }));
        h->run(1000);
    }
    void openEditor(int64_t tvId) {
        tv()->openUnitEditor(*tv(), app(), tvId);
        ASSERT_TRUE(runUntil([&] { return tv()->plugDevicesLoaded; }));
        h->frameAfter(16);  // drawn with the device list
    }
    void press(const Rect& r) { tv()->onMouseDown(app(), Vec2(r.centerX(), r.centerY())); }
    void press(TvScreen::EditorButton b) { press(tv()->editorButtonRects[b]); }
    void key(int vk) { tv()->onKeyDown(app(), vk, false, false); }
    void type(const std::wstring& text) {
        for (wchar_t c : text) tv()->onChar(app(), c);
    }
    // The bodies of the unit edits the service received, as their raw text without the
    // idempotency key the client adds last.
    std::vector<std::pair<std::string, std::string>> edits() {
        return cloud.withState([](FakeCloudState& s) {
            std::vector<std::pair<std::string, std::string>> out;
            for (const json& e : s.tables[fake_tvlink::kUnitEditsTable]) {
                std::string body = e["body"].get<std::string>();
                const size_t uid = body.find(",\"client_uid\"");
                if (uid != std::string::npos) body = body.substr(0, uid) + "}";
                out.emplace_back(e["action"].get<std::string>(), body);
            }
            return out;
        });
    }
    json cloudUnit(int64_t id) {
        return cloud.withState([&](FakeCloudState& s) {
            for (const json& u : s.tables[fake_tv::kUnitsTable])
                if (u["id"] == id) return u;
            return json();
        });
    }
    // The mutation slot is free and the list reloaded after the last edit.
    bool settled() { return !tv()->actionRequest && !tv()->unitsLoading && !tv()->unitsRequest; }

    FakeCloud cloud;
    FakeTv fakeTv;
    std::string code;
    OneFilePicker picker;
    std::unique_ptr<HeadlessApp> h;
};

TEST_F(UnitEditorOnline, ACardsEditButtonRenameAndSaveReachTheServiceInKeyOrder) {
    openThePage();
    const CardHit* edit = nullptr;
    for (const CardHit& hit : tv()->cardHits)
        if (hit.kind == HitEdit && hit.tvId == kPaired) edit = &hit;
    ASSERT_NE(edit, nullptr);
    press(edit->rect);
    ASSERT_EQ(tv()->editorMode, 2);
    ASSERT_EQ(tv()->editorTvId, kPaired);
    h->frameAfter(16);

    for (int i = 0; i < 4; ++i) key(0x08);  // "PS 4" erased from the end
    type(L"Konsol Depan");
    TuyaLocal::plugCache().valid = true;
    press(TvScreen::EdSave);
    EXPECT_FALSE(TuyaLocal::plugCache().valid) << "the next plug switching reads the links afresh";
    EXPECT_EQ(tv()->editorMode, 0) << "the form closes as the request leaves";
    ASSERT_TRUE(runUntil([&] { return settled() && tv()->findUnit(kPaired)->name == L"Konsol Depan"; }));
    EXPECT_EQ(cloudUnit(kPaired)["nama_tv"], "Konsol Depan");
    ASSERT_EQ(edits().size(), 1u);
    EXPECT_EQ(edits()[0].first, "save");
    EXPECT_EQ(edits()[0].second, R"({"id":4,"nama_tv":"Konsol Depan","ip_address":")" + toUtf8(fakeTv.address()) +
                                     R"(","tv_brand":"Android TV","pairing_token":")" + code +
                                     R"(","kategori_id":1})");
}

TEST_F(UnitEditorOnline, APickedPhotoTravelsAsBase64AndOnePickedThenRemovedSendsOnlyTheRemoval) {
    openThePage();
    struct Case {
        bool removeAfterPick;
        const char* tail;
    } cases[] = {
        {false, R"(,"kategori_id":1,"photo_base64":"QUJD"})"},
        {true, R"(,"kategori_id":1,"remove_photo":true})"},
    };
    for (const Case& c : cases) {
        cloud.withState([](FakeCloudState& s) {
            s.tables[fake_tvlink::kUnitEditsTable] = json::array();
            return 0;
        });
        openEditor(kPaired);
        press(TvScreen::EdPhotoPick);
        EXPECT_EQ(picker.title, "Pilih Foto Produk PS");
        EXPECT_EQ(tv()->editorPhotoBase64, "QUJD");
        h->frameAfter(16);
        if (c.removeAfterPick) {
            press(TvScreen::EdPhotoRemove);
            EXPECT_TRUE(tv()->editorPhotoBase64.empty());
            h->frameAfter(16);
            EXPECT_TRUE(tv()->editorButtonRects[TvScreen::EdPhotoRemove].isEmpty()) << "only \"Pilih Foto\" is left";
        }
        press(TvScreen::EdSave);
        ASSERT_TRUE(runUntil([&] { return settled() && !edits().empty(); }));
        const std::string body = edits()[0].second;
        EXPECT_EQ(body.substr(body.find(",\"kategori_id\"")), c.tail) << body;
    }
    EXPECT_EQ(cloudUnit(kPaired)["foto_url"], "") << "the removal reached the service";
}

TEST_F(UnitEditorOnline, APlugOnlyUnitSavesWithoutAddressOrCodeAndWithItsDevice) {
    openThePage();
    openEditor(kPlugOnly);
    EXPECT_EQ(tv()->editorKind, 1);
    ASSERT_EQ(tv()->plugDevices.size(), 2u);
    ASSERT_EQ(tv()->plugDeviceRects.size(), 2u);
    // A typed address in the hidden field is not sent.
    key(0x09);
    type(L"127.0.0.1:9");
    press(TvScreen::EdSave);
    EXPECT_EQ(tv()->editorError, L"Pilih perangkat Tuya terlebih dahulu.");
    press(tv()->plugDeviceRects[0]);
    EXPECT_EQ(tv()->editorName.text, L"PS 11") << "the unit's own name stays";
    press(TvScreen::EdSave);
    ASSERT_TRUE(runUntil([&] { return settled() && !edits().empty(); }));
    EXPECT_EQ(edits()[0].second, R"({"id":11,"nama_tv":"PS 11","ip_address":"","tv_brand":"non-android",)"
                                 R"("pairing_token":"","tuya_device_id":41,"kategori_id":1})");
    EXPECT_FALSE(tv()->plugDevicesLoaded) << "the device list is read afresh at the next opening";
}

TEST_F(UnitEditorOnline, RemoteKeysReachThePairedTvAndGoAsRawCommandsOtherwise) {
    openThePage();
    openEditor(kPaired);
    const TvScreen::EditorButton buttons[] = {TvScreen::EdWake,    TvScreen::EdSleep, TvScreen::EdHome,
                                              TvScreen::EdVolDown, TvScreen::EdVolUp, TvScreen::EdMute};
    fakeTv.clearCommands();
    for (TvScreen::EditorButton b : buttons) press(b);
    EXPECT_EQ(app().toasts.text, L"Perintah MUTE dikirim ke PS 4 via RA Rerada.");
    ASSERT_TRUE(fakeTv.waitForCommands(6, 20000));
    std::multiset<std::string> got;
    for (const FakeTvCommand& c : fakeTv.commands())
        if (c.action != "PING") got.insert(c.action);
    EXPECT_EQ(got, (std::multiset<std::string>{"POWER", "SLEEP", "HOME", "VOLUME_DOWN", "VOLUME_UP", "MUTE"}));

    key(0x1B);
    openEditor(kNoLink);
    EXPECT_EQ(tv()->editorKind, 1) << "no address and no code: the Tuya kind, without remote buttons";
    press(tv()->editorTabRects[0]);
    h->frameAfter(16);
    press(TvScreen::EdHome);
    ASSERT_TRUE(runUntil([&] { return settled() && !edits().empty(); }));
    EXPECT_EQ(edits()[0].first, "raw_cmd");
    EXPECT_EQ(edits()[0].second, R"({"tv_id":22,"cmd":"KEY_HOME"})");
}

} // namespace
