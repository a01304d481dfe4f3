// The Tuya module without a network: MAC matching across forms, the scan list's order, the
// LAN-match merge, the import body and its nothing-ticked text, the plug switch's state
// mapping, who may open the settings, the scan and the plug form, the masked secret and
// keys, and the two dialogs drawn in demo mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/shop_rights.h"
#include "foundation/utf.h"
#include "screens/admin/admin_registration.h"
#include "screens/admin/list_screen.h"
#include "screens/admin/tuya_devices.h"
#include "support/headless_app.h"

namespace {

// This title is also the lookup key: tuyaIndex compares it with the catalogue's titles and
// TuyaPage::open passes it to openModuleByName. It has to equal the catalogue entry character for
// character, the long dash included.
const wchar_t* const kTuyaTitle = L"Tuya \u2014 Perangkat";

// Looks the module up by title, so the tests do not depend on its place in the catalogue. The
// result is -1 when no title matches, and page() hands that on unchecked.
int tuyaIndex() {
    const auto& c = moduleCatalog();
    for (size_t i = 0; i < c.size(); ++i)
        if (std::wstring(c[i].title) == kTuyaTitle) return static_cast<int>(i);
    return -1;
}

// Fills in three fields and leaves the others at the struct's defaults. The tests lean on two of
// those: a device starts ticked, and its version starts as "3.4".
TuyaCloudDevice device(const std::wstring& name, const std::wstring& id, bool registered = false) {
    TuyaCloudDevice d;
    d.name = name;
    d.deviceId = id;
    d.registered = registered;
    return d;
}

std::vector<std::wstring> names(const std::vector<TuyaCloudDevice>& list) {
    std::vector<std::wstring> out;
    for (const TuyaCloudDevice& d : list) out.push_back(d.name);
    return out;
}

TEST(TuyaRules, MacMatchesAcrossFormsAndTheFirstEntryWins) {
    const std::vector<std::pair<std::string, std::string>> arp = {
        {"D8-1F-12-A0-33-26", "127.0.1.26"},
        {"AA-BB-CC-01-02-03", "127.0.1.40"},
        {"AA-BB-CC-01-02-03", "127.0.1.41"},
    };
    const struct {
        const wchar_t* mac;
        const wchar_t* ip;
    } cases[] = {
        {L"d8:1f:12:a0:33:26", L"127.0.1.26"},   // colons, lower case
        {L"D8:1F:12:A0:33:26", L"127.0.1.26"},   // colons, upper case
        {L"d8-1f-12-A0-33-26", L"127.0.1.26"},   // dashes, mixed case
        {L"d81f12a03326", L"127.0.1.26"},        // bare digits
        {L"aa:bb:cc:01:02:03", L"127.0.1.40"},   // two entries: the first
        {L"aa:bb:cc:01:02:04", L""},               // not in the table
        {L"", L""},                                // no MAC: never matches
        {L"zz:yy", L""},                           // no hex digit at all
    };
    // Each case gets a fresh list of one device, so an address found for an earlier case cannot
    // pass for a match in this one.
    for (const auto& c : cases) {
        std::vector<TuyaCloudDevice> list = {device(L"x", L"id")};
        list[0].mac = c.mac;
        matchArpAddresses(list, arp);
        EXPECT_EQ(list[0].ip, c.ip) << toUtf8(c.mac);
    }
}

TEST(TuyaRules, ScanReplyBecomesASortedListWithArpAddresses) {
    // The entries differ on purpose: "b" writes its MAC with dashes and its online flag as a
    // string, "dev-b" and "dev-B" differ only in case, and the last entry has no name and a
    // numeric id. That last one is still listed, under an empty name.
    const JsonValue data = JsonValue::parse(R"([
        {"name":"A","id":"dev-a","local_key":"k-a","mac":"aa:bb:cc:00:00:0a","product_name":"Plug","online":true},
        {"name":"b","id":"dev-b","mac":"AA-BB-CC-00-00-0B","online":"1"},
        {"name":"B","id":"dev-B"},
        {"name":"a","id":"dev-a2"},
        {"name":"ab","id":"dev-ab"},
        {"name":"a","id":"dev-a3"},
        {"id":7}
    ])");
    // A device counts as registered when its id is found as a row's second value. The second row
    // holds "dev-b" as its only value, so "b" must stay unregistered and the short row must not be
    // read past its end.
    std::vector<ListRow> rows(2);
    rows[0].values = {L"A", L"dev-a"};
    rows[1].values = {L"dev-b"};   // one value only: not a registration
    const auto list = parseCloudDevices(data, {{"AA-BB-CC-00-00-0A", "127.0.0.10"}}, rows);
    // Unregistered first, then code-unit order ("B" < "a"), a prefix first, equal names in
    // the cloud's order; the registered "A" last although it would sort first by name.
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"", L"B", L"a", L"a", L"ab", L"b", L"A"}));
    // Both devices are called "a", and only their ids show which came first in the reply. A sort
    // that does not keep equal elements in order could swap them.
    EXPECT_EQ(list[2].deviceId, L"dev-a2");
    EXPECT_EQ(list[3].deviceId, L"dev-a3");
    const TuyaCloudDevice& a = list.back();
    EXPECT_TRUE(a.registered);
    EXPECT_TRUE(a.selected) << "a registered device starts ticked too";
    EXPECT_TRUE(a.online);
    EXPECT_EQ(a.ip, L"127.0.0.10");
    EXPECT_EQ(a.localKey, L"k-a");
    EXPECT_EQ(a.productName, L"Plug");
    // The reply has no version field for this device, so 3.4 is the default.
    EXPECT_EQ(a.version, L"3.4");
    EXPECT_EQ(list[5].ip, L"") << "a MAC missing from the table gives no address";
    EXPECT_FALSE(list[5].registered);
    // A reply that is an object instead of an array gives an empty list.
    EXPECT_TRUE(parseCloudDevices(JsonValue::parse(R"({"a":1})"), {}, rows).empty());
}

TEST(TuyaRules, LanMatchMergesOnlyUsableAnswers) {
    // The third device repeats the id "d1", so a merge that stops at the first matching device
    // would leave its version at 3.4.
    std::vector<TuyaCloudDevice> list = {device(L"one", L"d1"), device(L"two", L"d2"), device(L"dup", L"d1")};
    list[0].ip = L"127.0.1.5";   // from the ARP table
    EXPECT_TRUE(applyLanMatch(list, R"([{"id":"d1","ip":"","version":"3.5"},)"
                                    R"({"id":"d2","ip":"127.0.1.9","version":"3.1"},)"
                                    R"({"id":"d9","ip":"127.0.1.99","version":"3.3"},)"
                                    R"({"id":"d2","version":"3.3"}])"));
    EXPECT_EQ(list[0].ip, L"127.0.1.5") << "an empty ip keeps the ARP address";
    EXPECT_EQ(list[0].version, L"3.5");
    EXPECT_EQ(list[2].version, L"3.5") << "every device with that id";
    EXPECT_EQ(list[1].ip, L"127.0.1.9");
    EXPECT_EQ(list[1].version, L"3.3") << "3.1 ignored, the later 3.3 taken";
    // Empty text, text that is not JSON, an object in place of an array, and an array cut short
    // are all refused. Each works on a copy that already holds merged addresses, to show that a
    // refused answer leaves them alone.
    for (const char* bad : {"", "not json", R"({"id":"d1"})", "[1,"}) {
        std::vector<TuyaCloudDevice> copy = list;
        EXPECT_FALSE(applyLanMatch(copy, bad)) << bad;
        EXPECT_EQ(copy[1].ip, L"127.0.1.9");
    }
}

TEST(TuyaRules, ImportBodyKeepsTickedDevicesWithAnIdInListOrder) {
    // Two of the four drop out for different reasons: "Tanpa id" is ticked but has no id, and
    // "Tiga" has an id but is unticked below. That leaves "d1" and "d2".
    std::vector<TuyaCloudDevice> list = {device(L"Satu", L"d1"), device(L"Tanpa id", L""), device(L"Dua", L"d2"),
                                         device(L"Tiga", L"d3")};
    list[0].localKey = L"key-1";
    list[0].ip = L"127.0.1.2";
    list[2].version = L"3.5";
    list[3].selected = false;
    size_t count = 0;
    const JsonValue body = tuyaImportBody(list, count);
    EXPECT_EQ(count, 2u);
    // Comparing the whole text fixes the order of the keys too, and shows that a missing key or
    // address is sent as an empty string, not left out.
    EXPECT_EQ(body.dump(), R"({"devices":[{"name":"Satu","device_id":"d1","local_key":"key-1","ip":"127.0.1.2",)"
                           R"("version":"3.4"},{"name":"Dua","device_id":"d2","local_key":"","ip":"","version":"3.5"}]})");
}

TEST(TuyaRules, SwitchStateMapping) {
    for (const wchar_t* on : {L"1", L"ya", L"on", L"true"}) EXPECT_TRUE(colokanMenyala(on)) << toUtf8(on);
    // The comparison is case-sensitive: "on" means on, while "ON" counts as off, like an empty or
    // unknown state.
    for (const wchar_t* off : {L"0", L"-1", L"", L"ON", L"off", L"tidak"}) EXPECT_FALSE(colokanMenyala(off)) << toUtf8(off);
    // switchActionOf has three results: 1 for "1", 0 for other text such as "x", and -1 when the
    // text is empty or null.
    EXPECT_EQ(switchActionOf("1"), 1);
    EXPECT_EQ(switchActionOf("0"), 0);
    EXPECT_EQ(switchActionOf("x"), 0);
    EXPECT_EQ(switchActionOf(""), -1);
    EXPECT_EQ(switchActionOf(nullptr), -1);
}

// Builds a new headless app in demo mode for each test, so a role or session changed in one test
// does not reach the next. The tests on this fixture call the page's methods directly and do not
// draw it.
class TuyaDemo : public ::testing::Test {
protected:
    TuyaDemo() : h(options()) {}
    // Static because the constructor calls it to build h, before the object is complete.
    static HeadlessOptions options() {
        HeadlessOptions o;
        o.demo = true;
        return o;
    }
    App& app() { return h.app(); }
    // Copies the current operator and replaces only the role, so the permissions stay as they
    // were. The token has to remain "demo", or the app would leave demo mode.
    void asRole(const wchar_t* role) {
        Operator op = app().currentOperator();
        op.role = role;
        app().setSession(L"demo", op);
    }
    // The page is made without the app's navigation, so onEnter has to be called by hand before
    // the rows can be used.
    std::unique_ptr<ListScreen> page() {
        auto s = std::make_unique<ListScreen>(tuyaIndex());
        s->onEnter(app());
        return s;
    }
    HeadlessApp h;
};

TEST_F(TuyaDemo, ScanSelectionImportAndTheNothingTickedText) {
    auto s = page();
    TuyaDevices& t = s->tuya;
    ASSERT_TRUE(t.active(*s));
    // In demo mode the scan finishes inside this call: the dialog is open, the scanning flag is
    // already down again and the list is filled.
    t.scanTuyaCloud(*s, app());
    EXPECT_EQ(s->modal, kModalTuyaScan);
    EXPECT_FALSE(t.tuyaScanning);
    EXPECT_FALSE(t.lanMatchJob) << "no job in demo mode";
    ASSERT_EQ(t.tuyaDevices.size(), 2u);
    EXPECT_EQ(t.tuyaDevices[0].name, L"TV KAMAR (Demo)");
    EXPECT_EQ(t.tuyaDevices[1].localKey, L"ZQRW-LOK-MERAPI");

    // "Pilih Semua": one unticked ticks all; again unticks all. A row click flips one.
    t.pilihPerangkatTuya(1);
    EXPECT_FALSE(t.tuyaDevices[1].selected);
    // Indexes 5 and -1 lie outside the list of two and must be ignored.
    t.pilihPerangkatTuya(5);
    t.pilihPerangkatTuya(-1);
    // The row click above left device 1 unticked, so this call ticks both. The next call finds
    // both ticked and clears them.
    t.pilihSemuaTuya();
    EXPECT_TRUE(t.tuyaDevices[0].selected && t.tuyaDevices[1].selected);
    t.pilihSemuaTuya();
    EXPECT_FALSE(t.tuyaDevices[0].selected || t.tuyaDevices[1].selected);

    // Nothing ticked, outside demo mode: the text, nothing sent, the dialog stays.
    Operator op = app().currentOperator();
    // Any token but "demo" puts importTuya on its real path. No network is needed, because the
    // check for ticked devices comes before a request is made.
    app().setSession(L"token-tanpa-jaringan", op);
    t.importTuya(*s, app());
    EXPECT_EQ(app().toasts.text, L"Pilih minimal satu perangkat Tuya untuk diimport.");
    EXPECT_FALSE(t.tuyaImportRequest);
    EXPECT_EQ(s->modal, kModalTuyaScan);
    EXPECT_EQ(t.tuyaDevices.size(), 2u);

    app().setSession(L"demo", op);
    // Both devices are still unticked here, yet the demo import succeeds: the demo path does not
    // ask for a ticked device. It closes the dialog and empties the list.
    t.importTuya(*s, app());
    EXPECT_EQ(app().toasts.text, L"Demo: perangkat Tuya berhasil diimport.");
    EXPECT_EQ(s->modal, 0);
    EXPECT_TRUE(t.tuyaDevices.empty());
    t.importTuya(*s, app());   // an empty list: nothing happens
    EXPECT_EQ(app().toasts.text, L"Demo: perangkat Tuya berhasil diimport.");
}

TEST_F(TuyaDemo, RowSwitchFlipsTheDemoRowWithoutARequest) {
    auto s = page();
    ASSERT_GE(s->rows.size(), 3u);
    // Whatever form the old state has, the new one is written as "0" or "1". So "on" becomes "0",
    // while "-1" and an empty state count as off and become "1".
    const struct {
        const wchar_t* before;
        const wchar_t* after;
        const wchar_t* status;
    } cases[] = {{L"on", L"0", L"OFF"}, {L"1", L"0", L"OFF"}, {L"0", L"1", L"ON"}, {L"-1", L"1", L"ON"},
                 {L"", L"1", L"ON"}};
    for (const auto& c : cases) {
        // The state is planted straight into the second extra value, the one the switch reads and
        // writes, and the row is then found by its id.
        s->rows[0].extras[1] = c.before;
        s->tuya.tekanColokan(*s, app(), s->rows[0].id);
        EXPECT_EQ(s->rows[0].extras[1], c.after) << toUtf8(c.before);
        EXPECT_EQ(s->rows[0].status, c.status) << toUtf8(c.before);
        EXPECT_FALSE(s->actionRequest);
        EXPECT_EQ(app().toasts.text, L"Aksi 'toggle' berhasil dijalankan.");
    }
}

TEST_F(TuyaDemo, SettingsStartMaskedWithRegionSgAndSaveCloses) {
    auto s = page();
    // In demo mode the dialog fills itself without a request, which is why its fields can be
    // checked right after the call.
    s->tuya.muatTuyaCloud(*s, app());
    ASSERT_EQ(s->modal, kModalTuyaSettings);
    ASSERT_EQ(s->modalInputs.size(), 3u);
    EXPECT_TRUE(s->modalInputs[1].password);
    EXPECT_FALSE(s->modalInputs[1].reveal);
    EXPECT_FALSE(s->modalInputs[0].password);
    EXPECT_EQ(s->modalInputs[2].text, L"sg");
    EXPECT_EQ(s->modalInputs[2].caret, 0u);
    EXPECT_TRUE(s->modalInputs[0].focused);
    EXPECT_FALSE(s->tuya.tuyaSettingsRequest);
    // Testing the connection leaves the dialog open, and the message shows the region "sg" in
    // capitals.
    s->tuya.tesTuyaCloud(*s, app());
    EXPECT_EQ(app().toasts.text, L"Koneksi Tuya Cloud terhubung (Region: SG).");
    EXPECT_EQ(s->modal, kModalTuyaSettings);
    // 0x0D is the Enter key, which saves and closes.
    s->onKeyDown(app(), 0x0D, false, false);
    EXPECT_EQ(s->modal, 0);
    EXPECT_EQ(app().toasts.text, L"Konfigurasi Tuya Cloud disimpan.");
}

TEST_F(TuyaDemo, CashiersMaySwitchButNotConfigureImportOrEdit) {
    asRole(L"pegawai");
    auto s = page();
    TuyaDevices& t = s->tuya;
    EXPECT_FALSE(s->canEdit(app()));
    t.muatTuyaCloud(*s, app());
    EXPECT_EQ(s->modal, 0);
    EXPECT_EQ(app().toasts.text, L"Hanya admin yang dapat mengatur perangkat Tuya.");
    // The same scan gives an admin two demo devices. Here it stops before the dialog opens and
    // before the list is filled.
    t.scanTuyaCloud(*s, app());
    EXPECT_EQ(s->modal, 0);
    EXPECT_TRUE(t.tuyaDevices.empty());
    // Neither id 0 nor the id of an existing row opens the form for a cashier.
    s->bukaForm(app(), 0);
    EXPECT_FALSE(s->formOpen);
    s->bukaForm(app(), s->rows[0].id);
    EXPECT_FALSE(s->formOpen);

    // The page is not opened again after the change of role, so canEdit and bukaForm have to
    // follow the current operator and not the one who entered the page.
    asRole(L"admin");
    EXPECT_TRUE(s->canEdit(app()));
    s->bukaForm(app(), s->rows[0].id);
    ASSERT_TRUE(s->formOpen);
    ASSERT_EQ(s->formInputs.size(), 6u);
    EXPECT_TRUE(s->formInputs[3].password) << "the local key is masked";
    EXPECT_FALSE(s->formInputs[3].reveal);
    EXPECT_FALSE(s->formInputs[1].password);
}

// Opens the page through the app and draws it, so that the clickable rectangles exist. They are
// filled in by drawing, so a click needs a frame after the last change.
class TuyaPage : public TuyaDemo {
protected:
    // Registration has to come before the module is opened. A failed cast is reported with EXPECT
    // because ASSERT cannot be used in a function that returns a value; callers therefore check
    // the pointer themselves.
    std::shared_ptr<ListScreen> open() {
        registerAdminSubsystem();
        app().openModuleByName(kTuyaTitle);
        h.run(600);
        auto s = std::dynamic_pointer_cast<ListScreen>(app().currentScreen);
        EXPECT_TRUE(s);
        return s;
    }
    // Returns the first plug switch found, or null. The pointer leads into the page's rowActions
    // and must not be used once that list is rebuilt.
    static const ListScreen::RowActionHit* plugPill(const ListScreen& s) {
        for (const ListScreen::RowActionHit& hit : s.rowActions)
            if (hit.action == RowPlug) return &hit;
        return nullptr;
    }
    // Sends only the press, since these controls act without waiting for the release. The run
    // afterwards draws the new state, so the next click finds current rectangles. A failed ASSERT
    // here leaves this helper, not the test that called it.
    void click(ListScreen& s, const Rect& r) {
        ASSERT_FALSE(r.isEmpty());
        s.onMouseDown(app(), {r.centerX(), r.centerY()});
        h.run(100);
    }
};

TEST_F(TuyaPage, DialogsDrawAndAnswerThePointer) {
    auto s = open();
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->scanRect.isEmpty());
    ASSERT_FALSE(s->headerActionRect.isEmpty());
    EXPECT_TRUE(h.saveFrame("tuya_module_page.png"));

    click(*s, s->headerActionRect);
    ASSERT_EQ(s->modal, kModalTuyaSettings);
    // Text is put in before the picture is taken, so the masked and the revealed frame have
    // something to show.
    s->modalInputs[0].text = L"akses-id-toko";
    s->modalInputs[1].text = L"rahasia-cloud-1234";
    h.run(100);
    EXPECT_TRUE(h.saveFrame("tuya_settings_masked.png"));
    click(*s, s->tuya.revealRect);
    EXPECT_TRUE(s->modalInputs[1].reveal);
    EXPECT_TRUE(h.saveFrame("tuya_settings_revealed.png"));
    click(*s, s->tuya.cancelRect);
    EXPECT_EQ(s->modal, 0);
    EXPECT_TRUE(s->modalInputs.empty()) << "the secret does not outlive the dialog";

    click(*s, s->scanRect);
    ASSERT_EQ(s->modal, kModalTuyaScan);
    // One hit per device, filled in when the dialog is drawn; the second member is the rectangle
    // to click.
    ASSERT_EQ(s->tuya.tuyaRowHits.size(), 2u);
    EXPECT_TRUE(h.saveFrame("tuya_scan_dialog.png"));
    click(*s, s->tuya.tuyaRowHits[1].second);
    EXPECT_FALSE(s->tuya.tuyaDevices[1].selected);
    // The row click left device 1 unticked, so select-all ticks everything here and does not clear
    // it.
    click(*s, s->tuya.tuyaSelectAllRect);
    EXPECT_TRUE(s->tuya.tuyaDevices[1].selected);
    // 0x1B is the Escape key, which closes the dialog.
    s->onKeyDown(app(), 0x1B, false, false);
    EXPECT_EQ(s->modal, 0);

    // The row's switch pill.
    h.run(100);
    const ListScreen::RowActionHit* pill = plugPill(*s);
    ASSERT_TRUE(pill);
    // The id is copied before the click, because the click draws again and pill may then point at
    // replaced data. The row is found by this id afterwards.
    const int64_t id = pill->rowId;
    std::wstring before;
    for (const ListRow& r : s->rows)
        if (r.id == id) before = r.extras[1];
    click(*s, pill->rect);
    for (const ListRow& r : s->rows)
        if (r.id == id) EXPECT_NE(r.extras[1], before);
}

TEST_F(TuyaPage, ACashierSwitchesAPlugOnlyWithTheManualPlugRight) {
    asRole(L"pegawai");
    auto s = open();
    ASSERT_TRUE(s);
    // Both rectangles stay empty for a cashier: the scan and settings controls are not offered at
    // all.
    EXPECT_TRUE(s->scanRect.isEmpty());
    EXPECT_TRUE(s->headerActionRect.isEmpty());
    // Without "kontrol_manual_tv": no pill, and the switch itself refuses.
    EXPECT_EQ(plugPill(*s), nullptr);
    ASSERT_FALSE(s->rows.empty());
    const int64_t first = s->rows[0].id;
    const std::wstring state = s->rows[0].extras[1];
    // Calls the switch directly, past the absent pill, to show that the right is checked in the
    // action and not only when drawing.
    s->tuya.tekanColokan(*s, app(), first);
    EXPECT_EQ(s->rows[0].extras[1], state);
    EXPECT_TRUE(app().toasts.isError);
    EXPECT_EQ(app().toasts.text, refusalText(ShopAction::PlugSwitchManual));

    // With it, the pill shows and switches, as the TV page's bolt does.
    Operator op = app().currentOperator();
    // op is a copy, so the permission counts only after setSession. The run after that draws the
    // pill and fills rowActions.
    op.permissions["kontrol_manual_tv"] = true;
    app().setSession(L"demo", op);
    h.run(100);
    const ListScreen::RowActionHit* pill = plugPill(*s);
    ASSERT_TRUE(pill);
    const int64_t id = pill->rowId;
    std::wstring before;
    for (const ListRow& r : s->rows)
        if (r.id == id) before = r.extras[1];
    click(*s, pill->rect);
    for (const ListRow& r : s->rows)
        if (r.id == id) EXPECT_NE(r.extras[1], before);
}

TEST_F(TuyaPage, LongScanListScrollsByWheelKeysAndThumb) {
    auto s = open();
    ASSERT_TRUE(s);
    TuyaDevices& t = s->tuya;
    // Opens the dialog with its two demo devices. The loop then appends 18 more straight to the
    // list, past the parser's sorting, which makes 20.
    t.scanTuyaCloud(*s, app());
    for (int i = 0; i < 18; ++i) {
        // The remainders mix the row states for the picture: device 0 is registered, without key
        // and address, and offline, while device 1 is new, has both and is online.
        TuyaCloudDevice d = device(L"Colokan " + std::to_wstring(i), L"id-" + std::to_wstring(i), i % 3 == 0);
        d.localKey = i % 4 == 0 ? L"" : L"k";
        d.ip = i % 2 ? L"127.0.1." + std::to_wstring(i) : L"";
        d.online = i % 5 != 0;
        d.productName = L"Smart Plug";
        t.tuyaDevices.push_back(d);
    }
    // The scroll range and the thumb are worked out while drawing, so they fit the longer list
    // only after a frame.
    h.run(100);
    ASSERT_GT(t.tuyaMaxScroll, 0.5f);
    ASSERT_FALSE(t.tuyaThumbRect.isEmpty());
    // The wheel distance is scaled by 0.95: 68 * 0.95 = 64.6.
    s->onWheel(app(), 68);
    EXPECT_NEAR(t.tuyaScrollTarget, 64.6f, 0.01f);
    s->onKeyDown(app(), 0x23, false, false);   // End
    EXPECT_FLOAT_EQ(t.tuyaScrollTarget, t.tuyaMaxScroll);
    // The list is already at its end, so a further 500 is cut back to the maximum.
    s->onWheel(app(), 500);
    EXPECT_FLOAT_EQ(t.tuyaScrollTarget, t.tuyaMaxScroll);
    h.run(600);
    EXPECT_TRUE(h.saveFrame("tuya_scan_long_end.png"));
    s->onKeyDown(app(), 0x24, false, false);   // Home
    EXPECT_FLOAT_EQ(t.tuyaScrollTarget, 0);
    // Lets the list settle at the top before the thumb's rectangle is read below.
    h.run(600);

    // Dragging the thumb far past the track's end holds the list at its last row.
    const Rect thumb = t.tuyaThumbRect;
    s->onMouseDown(app(), {thumb.centerX(), thumb.centerY()});
    EXPECT_TRUE(t.tuyaDragging);
    s->onMouseMove(app(), {thumb.centerX(), thumb.centerY() + 5000});
    EXPECT_FLOAT_EQ(t.tuyaScrollTarget, t.tuyaMaxScroll);
    // The release at 0, 0 is far from the thumb and must still end the drag.
    s->onMouseUp(app(), {0, 0});
    EXPECT_FALSE(t.tuyaDragging);

    // Ctrl+A ticks and unticks everything.
    s->onKeyDown(app(), 0x41, true, false);
    // All 20 devices start ticked, so the first Ctrl+A clears them.
    for (const TuyaCloudDevice& d : t.tuyaDevices) EXPECT_FALSE(d.selected);
}

} // namespace
