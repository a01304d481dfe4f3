// The unit editor without a network: which kind a stored unit opens in, the save body with
// its key order, and the form in a demo session driven through the page's dialog hooks
// (validation banners, device choice, delete arming, the field keys), with pictures of the
// form under build/artifacts/.
#include <gtest/gtest.h>

#include "tv/unit_dialog_fixture.h"

namespace {

TvUnit storedUnit(const wchar_t* ip, const wchar_t* code, const wchar_t* brand) {
    TvUnit u;
    u.ip = ip;
    u.pairingCode = code;
    u.brand = brand;
    return u;
}

TEST(UnitEditorKind, AStoredUnitOpensAsTuyaWithoutALinkOrWithAPlugOnlyBrand) {
    struct Case {
        const wchar_t *ip, *code, *brand;
        bool tuya;
    } cases[] = {
        {L"", L"", L"Android TV", true},                   // nothing to reach it by, whatever the brand
        {L"127.0.0.1:7951", L"", L"Samsung", false},        // an address alone is a link
        {L"", L"RB12AB", L"", false},                       // so is a code alone
        {L"127.0.0.1:7951", L"RB12AB", L"non-android", true},
        {L"127.0.0.1:7951", L"RB12AB", L"Tuya", true},
        {L"127.0.0.1:7951", L"RB12AB", L"tuya", false},     // the brands compare exactly
        {L"127.0.0.1:7951", L"RB12AB", L"Non-Android", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TvScreen::opensAsTuya(storedUnit(c.ip, c.code, c.brand)), c.tuya)
            << toUtf8(c.ip) << " / " << toUtf8(c.code) << " / " << toUtf8(c.brand);
}

TEST(UnitEditorSaveBody, KeysInTheServiceOrderWithTheKindsRules) {
    TvScreen s;
    s.categories = {TvCategory{3, L"PlayStation", 0}, TvCategory{7, L"VIP", 0}};
    s.plugDevices = {TvPlugDevice{41, L"Colokan VIP", 0, L"", false}};
    const auto fill = [&](int64_t id, int kind, const wchar_t* name, const wchar_t* ip, const wchar_t* code,
                          const wchar_t* brand, int category, int plug) {
        s.editorTvId = id;
        s.editorKind = kind;
        s.editorName.text = name;
        s.editorIp.text = ip;
        s.editorPairing.text = code;
        s.editorBrand.text = brand;
        s.editorCategoryIndex = category;
        s.editorPlugIndex = plug;
        s.editorPhotoBase64.clear();
        s.editorRemovePhoto = false;
    };

    fill(0, 0, L"PS 9", L"127.0.0.1:7979", L"RB12AB", L"lg", -1, -1);
    EXPECT_EQ(s.unitSaveBody().dump(),
              R"({"nama_tv":"PS 9","ip_address":"127.0.0.1:7979","tv_brand":"lg","pairing_token":"RB12AB"})");

    // Texts go as typed, blanks and all; a picked photo travels as Base64.
    fill(4, 0, L" PS 4 ", L"", L"rb12ab ", L"", 1, 0);
    s.editorPhotoBase64 = "QUJD";
    EXPECT_EQ(s.unitSaveBody().dump(),
              R"({"id":4,"nama_tv":" PS 4 ","ip_address":"","tv_brand":"","pairing_token":"rb12ab ","kategori_id":7,)"
              R"("photo_base64":"QUJD"})");

    // The Tuya kind sends no address or code whatever the hidden fields hold.
    fill(11, 1, L"PS 11", L"127.0.0.1:7951", L"RB99", L"Sony", 0, 0);
    s.editorRemovePhoto = true;
    EXPECT_EQ(s.unitSaveBody().dump(),
              R"({"id":11,"nama_tv":"PS 11","ip_address":"","tv_brand":"non-android","pairing_token":"",)"
              R"("tuya_device_id":41,"kategori_id":3,"remove_photo":true})");

    // An index outside the lists sends neither key.
    fill(11, 1, L"PS 11", L"", L"", L"", 5, 3);
    EXPECT_EQ(s.unitSaveBody().dump(),
              R"({"id":11,"nama_tv":"PS 11","ip_address":"","tv_brand":"non-android","pairing_token":""})");
}

// ---- The form in a demo session ---------------------------------------------------------

class UnitEditorDemo : public UnitDialogs {
protected:
    void SetUp() override {
        UnitDialogs::SetUp();
        h->run(2000);  // past the splash of a fresh window, so the pictures show the page
    }
    void openEditor(int64_t tvId) {
        tv().openUnitEditor(tv(), app(), tvId);
        h->frameAfter(16);  // draws the form (its rectangles) and loads the demo plugs
        h->frameAfter(16);
    }
    bool pressButton(TvScreen::EditorButton b) { return press(tv().editorButtonRects[b]); }
    // The whole window as the cashier sees it, under build/artifacts/.
    void saveFrameOf(const std::string& name) {
        h->frameAfter(16);
        ASSERT_TRUE(h->saveFrame(name)) << name;
    }
};

TEST_F(UnitEditorDemo, BannersThenAPlugChoiceThenANewUnitWithTheNextId) {
    openEditor(0);
    ASSERT_EQ(tv().editorMode, 1);
    EXPECT_TRUE(tv().editorName.focused);
    EXPECT_TRUE(tv().capturesKeyboard());

    pressButton(TvScreen::EdSave);
    EXPECT_EQ(tv().editorError, L"Nama unit wajib diisi.");
    EXPECT_EQ(tv().editorMode, 1) << "the form stays open";

    press(tv().editorTabRects[1]);
    EXPECT_EQ(tv().editorKind, 1);
    EXPECT_TRUE(tv().editorError.empty()) << "a kind tab clears the banner";
    type(L"Meja 7");
    key(0x0D);  // Enter saves
    EXPECT_EQ(tv().editorError, L"Pilih perangkat Tuya terlebih dahulu.");

    h->frameAfter(16);
    ASSERT_EQ(tv().plugDeviceRects.size(), 2u);
    press(tv().plugDeviceRects[1]);
    EXPECT_EQ(tv().editorPlugIndex, 1);
    EXPECT_EQ(tv().editorName.text, L"Meja 7") << "a typed name is kept";
    EXPECT_TRUE(tv().editorError.empty());
    saveFrameOf("tv_unit_editor_tuya.png");

    const size_t before = tv().units.size();
    pressButton(TvScreen::EdSave);
    EXPECT_EQ(tv().editorMode, 0);
    ASSERT_EQ(tv().units.size(), before + 1);
    const TvUnit& added = tv().units.back();
    EXPECT_EQ(added.tvId, 7) << "one past the largest id of the six sample units";
    EXPECT_EQ(added.name, L"Meja 7");
    EXPECT_EQ(added.brand, L"non-android");
    EXPECT_TRUE(added.ip.empty() && added.pairingCode.empty());
    EXPECT_TRUE(added.hasPlug);
    EXPECT_EQ(added.status, L"available");
    EXPECT_EQ(toast(), L"Unit TV baru ditambahkan.");
    EXPECT_FALSE(tv().capturesKeyboard()) << "no field of the closed form keeps the keyboard";
}

TEST_F(UnitEditorDemo, ADeviceChipNamesAnUnnamedUnit) {
    openEditor(0);
    press(tv().editorTabRects[1]);
    h->frameAfter(16);
    ASSERT_FALSE(tv().plugDeviceRects.empty());
    press(tv().plugDeviceRects[0]);
    EXPECT_EQ(tv().editorName.text, L"TV KAMAR");
    EXPECT_EQ(tv().editorName.caret, tv().editorName.text.size());
}

TEST_F(UnitEditorDemo, EditingFillsTheFormAndTheTabKeyWalksAllFourFieldsInBothKinds) {
    openEditor(1);
    EXPECT_EQ(tv().editorMode, 2);
    EXPECT_EQ(tv().editorKind, 0);
    EXPECT_EQ(tv().editorName.text, L"PS 1");
    EXPECT_EQ(tv().editorIp.text, L"127.0.0.1:7951");
    EXPECT_EQ(tv().editorPairing.text, L"K7M2Q9XA");
    EXPECT_EQ(tv().editorCategoryIndex, 0);
    saveFrameOf("tv_unit_editor_bridge.png");

    for (int kind : {0, 1}) {
        if (kind == 1) press(tv().editorTabRects[1]);
        const int forward[] = {1, 2, 3, 0};
        for (int f : forward) {
            key(0x09);
            EXPECT_EQ(tv().editorFocus, f);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(tv().editorField(i).focused, i == f);
        }
        tv().hooks.dialogKey(tv(), app(), 0x09, false, true);  // Shift+Tab
        EXPECT_EQ(tv().editorFocus, 3);
        key(0x09);
    }
    // Typing lands in the focused field, even a hidden one of the Tuya kind.
    key(0x09);
    type(L"xy");
    EXPECT_EQ(tv().editorIp.text, L"127.0.0.1:7951xy");

    press(tv().editorTabRects[0]);
    pressButton(TvScreen::EdWake);
    EXPECT_EQ(toast(), L"Mode demo: perintah 'KEY_POWER' untuk unit #1 tidak dikirim ke jaringan.");
    pressButton(TvScreen::EdVolDown);
    EXPECT_EQ(toast(), L"Mode demo: perintah 'KEY_VOLDOWN' untuk unit #1 tidak dikirim ke jaringan.");

    key(0x1B);
    EXPECT_EQ(tv().editorMode, 0);
}

TEST_F(UnitEditorDemo, DeleteIsArmedForFourSecondsAndTheSecondPressDeletes) {
    openEditor(5);
    pressButton(TvScreen::EdDelete);
    EXPECT_FLOAT_EQ(tv().deleteConfirmTimer, 4.0f);
    ASSERT_NE(tv().findUnit(5), nullptr);
    h->run(4200);  // the arming runs down with the frames
    EXPECT_EQ(tv().deleteConfirmTimer, 0.0f);
    pressButton(TvScreen::EdDelete);
    EXPECT_NE(tv().findUnit(5), nullptr) << "a press after the arming ran out arms again";
    EXPECT_GT(tv().deleteConfirmTimer, 0.0f);
    pressButton(TvScreen::EdDelete);
    EXPECT_EQ(tv().findUnit(5), nullptr);
    EXPECT_EQ(toast(), L"Unit TV dihapus.");
    EXPECT_EQ(tv().editorMode, 0);
}

TEST_F(UnitEditorDemo, AnUnknownIdOpensAnEmptyEditFormAndAClickOutsideClosesIt) {
    openEditor(99);
    EXPECT_EQ(tv().editorMode, 2);
    EXPECT_TRUE(tv().editorName.text.empty());
    EXPECT_FALSE(tv().editorButtonRects[TvScreen::EdDelete].isEmpty());
    EXPECT_FALSE(tv().editorButtonRects[TvScreen::EdWake].isEmpty());
    press(Vec2(4, 4));
    EXPECT_EQ(tv().editorMode, 0);
}

} // namespace
