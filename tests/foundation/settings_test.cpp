/*
 * Checks how the settings record is read from settings.json, brought into range and written back,
 * using real files in a temporary home. A typical test writes JSON text, loads it and checks the
 * static fields of `Settings`, or changes fields, saves and compares the bytes on disk. Those
 * fields are shared by the whole process and a second load does nothing, so a reset has to come
 * before each new text. The last tests cover the PIN rule on its own and the currency label that
 * depends on the loaded setting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/json_value.h"
#include "foundation/settings.h"
#include "foundation/format.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "support/temp_home.h"

namespace {

// The exact bytes a save of untouched defaults must give, compared as one string. Key order, the
// lack of spaces and each default value all count, so a new key or a changed default in `Settings`
// has to be repeated here.
const char* kDefaultsText =
    R"({"use_idr":false,"receipt_footer":"Terima kasih telah bermain di rental kami!",)"
    R"("cashier_pin":"5826","tv_warn_min":5,)"
    R"("tv_overlay_msg":"Waktu sewa hampir habis, hubungi kasir untuk +Waktu","tv_auto_off":true,)"
    R"("ov_pos_timer":"BL","ov_pos_tvno":"TL","ov_pos_customer":"TR","ov_pos_rental":"BR",)"
    R"("ov_timer_size":64,"ov_label_size":11,"ov_info_size":18,"ov_rental_size":14,"ov_margin":28,)"
    R"("ov_color_normal":"#00FF9D","ov_color_warning":"#FFD84D","ov_color_danger":"#FF4D6A",)"
    R"("ov_color_openbill":"#00E5FF","ov_color_info":"#FFFFFF","ov_color_label":"#CCFFFFFF",)"
    R"("ov_show_tvno":true,"ov_show_customer":true,"ov_show_rental":true,"ov_show_label":true,)"
    R"("ov_hidden":false,"accent":0,"tour_done":false,)"
    R"("link_website":"https://rilobilling.id","link_instagram":"https://www.instagram.com/rilobilling",)"
    R"("link_facebook":"https://www.facebook.com/rilobilling","link_tiktok":"https://www.tiktok.com/@rilobilling",)"
    R"("link_youtube":"https://www.youtube.com/@rilobilling","link_whatsapp":"https://wa.me/message/RILOBILLING",)"
    R"("render_mode":0})";

// gtest builds a new fixture for each test, so `home` starts afresh every time, while the static
// `Settings` fields would carry over without the resets in `SetUp` and `TearDown`.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::resetForTests(); }
    void TearDown() override { Settings::resetForTests(); }

    std::string path() const { return home.appData() + "/settings.json"; }
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails later on its own checks.
    void writeFile(const std::string& text) {
        ASSERT_TRUE(platform::ensureDir(home.appData()));
        ASSERT_TRUE(platform::atomicWriteFile(path(), text));
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns a string.
    std::string readBack() const {
        std::string s;
        EXPECT_TRUE(platform::readFile(path(), s));
        return s;
    }
    // Loads `text` into a fresh record.
    void loadText(const std::string& text) {
        // Must come before the load: it lets the file be read again, and keys absent from `text`
        // then show their defaults, not values left by the previous case.
        Settings::resetForTests();
        writeFile(text);
        Settings::load();
    }

    TempHome home;
};

TEST_F(SettingsTest, NoFileKeepsDefaultsAndFirstSaveWritesAll29Keys) {
    Settings::load();
    EXPECT_FALSE(Settings::useIdr);
    EXPECT_EQ(Settings::cashierPin, L"5826");
    EXPECT_EQ(Settings::tvOverlay.colorLabel, "#CCFFFFFF");
    // The program and the fixture must mean the same file, or the other tests would write one path
    // and load another.
    EXPECT_EQ(settingsPathUtf8(), path());
    EXPECT_EQ(settingsPath(), toWide(path()));
    ASSERT_TRUE(Settings::save());
    EXPECT_EQ(readBack(), kDefaultsText);
    EXPECT_FALSE(platform::fileExists(path() + ".tmp"));
}

// Numbers outside their range go to the nearest limit (accent 9 becomes 4, -3 becomes 0), but a
// `render_mode` outside its range falls back to 0: 5 gives 0, not the highest mode. Digits in a
// string count as a number; other text or a wrong type keeps the default. `render_software` is
// heeded only when `render_mode` is absent, so an explicit 0 beats `true`. A PIN that breaks the
// rule is ignored, and "0042" keeps its zeros because PINs are text.
TEST_F(SettingsTest, LoadRulesPerKey) {
    struct Case {
        const char* json;
        std::function<bool()> check;
    } cases[] = {
        {R"({"accent":9})", [] { return Settings::accent == 4; }},
        {R"({"accent":-3})", [] { return Settings::accent == 0; }},
        {R"({"accent":"2"})", [] { return Settings::accent == 2; }},
        {R"({"accent":null})", [] { return Settings::accent == 0; }},
        {R"({"render_mode":5})", [] { return Settings::renderMode == 0; }},
        {R"({"render_mode":-1})", [] { return Settings::renderMode == 0; }},
        {R"({"render_mode":2})", [] { return Settings::renderMode == 2; }},
        {R"({"render_software":true})", [] { return Settings::renderMode == 1; }},
        {R"({"render_software":false})", [] { return Settings::renderMode == 0; }},
        {R"({"render_mode":2,"render_software":true})", [] { return Settings::renderMode == 2; }},
        {R"({"render_mode":0,"render_software":true})", [] { return Settings::renderMode == 0; }},
        {R"({"tv_warn_min":0})", [] { return Settings::tvWarnMin == 1; }},
        {R"({"tv_warn_min":"abc"})", [] { return Settings::tvWarnMin == 5; }},
        {R"({"tv_warn_min":30})", [] { return Settings::tvWarnMin == 30; }},
        {R"({"ov_timer_size":500})", [] { return Settings::tvOverlay.timerSize == 140; }},
        {R"({"ov_timer_size":0})", [] { return Settings::tvOverlay.timerSize == 1; }},
        {R"({"ov_label_size":33,"ov_info_size":49,"ov_rental_size":37})", [] {
             // Each input is one above its maximum, so a limit that is off by one shows up here.
             return Settings::tvOverlay.labelSize == 32 && Settings::tvOverlay.infoSize == 48 &&
                    Settings::tvOverlay.rentalSize == 36;
         }},
        {R"({"ov_margin":-5})", [] { return Settings::tvOverlay.margin == 0; }},
        {R"({"ov_margin":200})", [] { return Settings::tvOverlay.margin == 96; }},
        {R"({"ov_margin":[1]})", [] { return Settings::tvOverlay.margin == 28; }},
        {R"({"cashier_pin":"12a4"})", [] { return Settings::cashierPin == L"5826"; }},
        {R"({"cashier_pin":"123"})", [] { return Settings::cashierPin == L"5826"; }},
        {R"({"cashier_pin":"123456789"})", [] { return Settings::cashierPin == L"5826"; }},
        {R"({"cashier_pin":"12345678"})", [] { return Settings::cashierPin == L"12345678"; }},
        {R"({"cashier_pin":"0042"})", [] { return Settings::cashierPin == L"0042"; }},
        {R"({"receipt_footer":""})", [] { return Settings::receiptFooter == kDefaultReceiptFooter; }},
        {R"({"receipt_footer":"Sampai jumpa \u00e9"})", [] { return Settings::receiptFooter == L"Sampai jumpa \u00e9"; }},
        {R"({"tv_overlay_msg":""})", [] { return Settings::tvOverlayMsg == kDefaultTvOverlayMsg; }},
        {R"({"ov_pos_timer":"TR","ov_color_info":"#112233"})", [] {
             return Settings::tvOverlay.posTimer == "TR" && Settings::tvOverlay.colorInfo == "#112233";
         }},
        // Text keys take JSON strings with at least one byte only.
        {R"({"ov_pos_timer":7,"ov_pos_tvno":true,"ov_pos_rental":""})", [] {
             return Settings::tvOverlay.posTimer == "BL" && Settings::tvOverlay.posTvNo == "TL" &&
                    Settings::tvOverlay.posRental == "BR";
         }},
        {R"({"use_idr":true,"tv_auto_off":false,"tour_done":true,"ov_hidden":true,"ov_show_label":false})", [] {
             // `showTvNo` is not in the JSON and must stay true, which shows that turning off one
             // label does not touch its neighbours.
             return Settings::useIdr && !Settings::tvAutoOff && Settings::tourDone &&
                    Settings::tvOverlay.hidden && !Settings::tvOverlay.showLabel && Settings::tvOverlay.showTvNo;
         }},
        {R"({"use_idr":[],"tv_auto_off":{}})", [] { return !Settings::useIdr && Settings::tvAutoOff; }},
        // Not an object, or not JSON at all: nothing changes.
        {R"([{"accent":3}])", [] { return Settings::accent == 0; }},
        {R"({"accent":3,})", [] { return Settings::accent == 0; }},
        {R"({"accent":3} // note)", [] { return Settings::accent == 0; }},
        {R"({"accent":3} x)", [] { return Settings::accent == 0; }},
        {"", [] { return Settings::accent == 0; }},
    };
    for (const auto& c : cases) {
        loadText(c.json);
        EXPECT_TRUE(c.check()) << c.json;
    }
}

TEST_F(SettingsTest, SizeLimitIs65535Bytes) {
    std::string body = R"({"accent":3})";
    // Trailing spaces keep the JSON valid, so size alone decides. The body is 12 bytes: 65523
    // spaces make 65535, which loads, and one more makes 65536, which is ignored and leaves accent
    // at its default 0.
    loadText(body + std::string(65535 - body.size(), ' '));
    EXPECT_EQ(Settings::accent, 3);
    loadText(body + std::string(65536 - body.size(), ' '));
    EXPECT_EQ(Settings::accent, 0);
}

TEST_F(SettingsTest, LoadsOnceAndSaveRewritesWhole) {
    writeFile(R"({"render_software":true,"accent":2,"unknown":1,"cashier_pin":"7777"})");
    Settings::load();
    EXPECT_EQ(Settings::renderMode, 1);
    writeFile(R"({"accent":4})");  // an edit while running has no effect
    // Accent stays 2 although the file now says 4, because the record was already loaded.
    Settings::load();
    EXPECT_EQ(Settings::accent, 2);
    EXPECT_TRUE(Settings::usesIdr() == false);

    // One character outside ASCII, a quote and a backslash: the first must be saved as plain UTF-8
    // bytes, the other two with a backslash before them.
    Settings::receiptFooter = L"Terima kasih \u00e9\"\\";
    ASSERT_TRUE(Settings::save());
    // The file held only `{"accent":4}` before this save, so the PIN 7777 found below can only
    // have come from memory. Keys the record does not know are not carried over.
    std::string text = readBack();
    EXPECT_EQ(text.find("render_software"), std::string::npos);
    EXPECT_EQ(text.find("unknown"), std::string::npos);
    // The closing brace in the searched text also requires `render_mode` to be the last key; the
    // old `render_software` true is now stored as 1.
    EXPECT_NE(text.find(R"("render_mode":1})"), std::string::npos);
    EXPECT_NE(text.find(R"("cashier_pin":"7777")"), std::string::npos);
    EXPECT_NE(text.find("\"receipt_footer\":\"Terima kasih \xc3\xa9\\\"\\\\\""), std::string::npos) << text;

    // The saved text reads back to the same record.
    Settings::resetForTests();
    Settings::load();
    EXPECT_EQ(Settings::receiptFooter, L"Terima kasih \u00e9\"\\");
    EXPECT_EQ(Settings::accent, 2);
    EXPECT_EQ(Settings::cashierPin, L"7777");
}

// Minutes below 1 become 1, and an empty message keeps the current one, here "Pesan lama", without
// going back to the default.
TEST_F(SettingsTest, SetTvWarning) {
    Settings::tvOverlayMsg = L"Pesan lama";
    ASSERT_TRUE(Settings::setTvWarning(0, L"", false));
    EXPECT_EQ(Settings::tvWarnMin, 1);
    EXPECT_EQ(Settings::tvOverlayMsg, L"Pesan lama");
    EXPECT_FALSE(Settings::tvAutoOff);
    ASSERT_TRUE(Settings::setTvWarning(-7, L"Habis!", true));
    EXPECT_EQ(Settings::tvWarnMin, 1);
    ASSERT_TRUE(Settings::setTvWarning(10, L"Habis!", true));
    // No `Settings::save()` is called in this test: `setTvWarning` has to write the file itself.
    // The search also fixes the order of the three keys.
    std::string text = readBack();
    EXPECT_NE(text.find(R"("tv_warn_min":10,"tv_overlay_msg":"Habis!","tv_auto_off":true)"), std::string::npos) << text;
}

TEST_F(SettingsTest, FailedSaveReportsAndKeepsTheOldFile) {
    writeFile(R"({"cashier_pin":"4321"})");
    Settings::load();
    Settings::cashierPin = L"9999";
    // Something in the way of the temporary file (root ignores permission bits, so a
    // folder is what stops the write here).
    ASSERT_TRUE(platform::ensureDir(path() + ".tmp"));
    EXPECT_FALSE(Settings::save());
    // The new text goes to the `.tmp` name first, so a failure there leaves the old file whole,
    // byte for byte.
    EXPECT_EQ(readBack(), R"({"cashier_pin":"4321"})");
    EXPECT_EQ(Settings::cashierPin, L"9999");  // memory keeps the new value

    std::string log;
    ASSERT_TRUE(platform::readFile(home.appData() + "/rilo.log", log));
    EXPECT_NE(log.find("[SETTINGS] gagal menyimpan"), std::string::npos);

    // A folder standing at the file's own path cannot be replaced either.
    TempHome other;
    Settings::resetForTests();
    // The inner folder `x` makes the obstacle non-empty; finding it afterwards proves the failed
    // save did not clear the folder away to make room.
    ASSERT_TRUE(platform::ensureDir(other.appData() + "/settings.json/x"));
    EXPECT_FALSE(Settings::save());
    EXPECT_TRUE(platform::fileExists(other.appData() + "/settings.json/x"));
}

// Four to eight digits, 0 to 9 only. "123" and "123456789" lie just outside the two limits, and
// digits of other scripts are refused even at the right length.
TEST(CashierPin, Validity) {
    struct Case { const wchar_t* pin; bool ok; } cases[] = {
        {L"5826", true}, {L"0000", true}, {L"12345678", true}, {L"123", false},
        {L"123456789", false}, {L"", false}, {L"12a4", false}, {L"12 4", false},
        {L"-123", false}, {L"\u0661\u0662\u0663\u0664", false},  // Arabic-Indic digits
    };
    for (const auto& c : cases) EXPECT_EQ(isValidCashierPin(c.pin), c.ok) << c.pin;
}

} // namespace

TEST_F(SettingsTest, CurrencyLabelFollowsTheSetting) {
    loadText(R"({"use_idr":true})");
    EXPECT_EQ(formatRupiah(15000), L"IDR 15.000");
    // Changed in memory with no reload, so the label must be chosen at each call and not fixed
    // when the settings are loaded. Only the prefix differs; the grouping "15.000" stays.
    Settings::useIdr = false;
    Settings::save();
    EXPECT_EQ(formatRupiah(15000), L"Rp 15.000");
}
