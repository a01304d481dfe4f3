// The catalog replies the unit dialogs and the unit editor read, from finished requests made
// up in the test: the editor's Tuya device list in each reply shape with its preselection,
// the category choice kept across a new category list, the F&B quantity rule, the remote-key
// table, and the guards of a move and an F&B sale that need no service.
#include <gtest/gtest.h>

#include "foundation/api_client.h"
#include "support/temp_home.h"
#include "tv/bill_dialog_layout.h"
#include "tv/fnb_sale_quantity.h"
#include "tv/offline_queue.h"
#include "tv/recording_action_host.h"
#include "tv/server_clock.h"
#include "tv/tv_remote_keys.h"
#include "tv/tv_screen.h"

namespace {

// Builds a request that is already finished, so a take or step call on the screen can read the
// reply in the same call with no waiting. Some tests below use status 0 and an empty body only to
// fill a request slot.
std::shared_ptr<HttpRequest> answered(int status, const std::string& body) {
    HttpResult r;
    r.status = status;
    r.body = body;
    return completedHttpRequest(r);
}

// A unit whose clock was synced at this moment, so time left that a test sets on it has barely run
// down when it is checked.
TvUnit unitOf(int64_t id, const wchar_t* status) {
    TvUnit u;
    u.tvId = id;
    u.name = L"PS " + std::to_wstring(id);
    u.status = status;
    u.syncTick = tickSeconds();
    return u;
}

// The screen and its recording host with an offline queue of their own in a temporary folder.
// Replies are placed straight into the request members of the screen.
class CatalogReplies : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing here may reach a service: a request would go to a closed loopback port.
        setApiBaseUrlForTests("http://127.0.0.1:1/mobile/api_native");
        // The reset comes first so that queue state left in memory by an earlier test does not
        // carry over into the account set next.
        OfflineQueue::ResetForTests();
        OfflineQueue::SetAccount("http://127.0.0.1:1/mobile/api_native/|kasir", home.appData());
    }
    void TearDown() override { OfflineQueue::ResetForTests(); }

    TempHome home;
    TvScreen tv;
    // Declared after the screen because members are initialised in declaration order and the host
    // is built from it.
    RecordingActionHost host{tv};
};

} // namespace

// Runs the same four rows through each wrapping, then checks when the preselection must hold back
// and what a failed reply leaves behind.
TEST_F(CatalogReplies, TheDeviceListReadsEveryReplyShapeAndPreselectsTheUnitsPlug) {
    // Three of the four rows are linked to unit 7, but the one with id 0 is dropped. The kept
    // places are 0 for id 5, 1 for id 6 and 2 for id 8. Id 6 has its name under "nama_device", so
    // both name keys are read.
    const std::string rows = R"([{"id":5,"nama":"Colokan A","tv_id":3},{"id":0,"nama":"Rusak","tv_id":7},)"
                             R"({"id":6,"nama_device":"Colokan B","tv_id":7,"last_state":1},{"id":8,"nama":"C","tv_id":7}])";
    struct Case {
        const char* shape;
        std::string data;
    };
    const Case cases[] = {
        {"plain list", rows},
        {"items", R"({"items":)" + rows + "}"},
        {"devices", R"({"devices":)" + rows + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        tv.editorMode = 2;
        tv.editorTvId = 7;
        tv.editorPlugIndex = -1;
        // The round before left this flag set; clearing it makes every shape count as a first
        // load.
        tv.plugDevicesLoaded = false;
        tv.plugDeviceRequest = answered(200, R"({"success":true,"message":"","data":)" + c.data + "}");
        tv.stepPlugDeviceList(host);
        EXPECT_TRUE(tv.plugDevicesLoaded);
        EXPECT_FALSE(tv.plugDeviceRequest) << "loaded: not asked again";
        ASSERT_EQ(tv.plugDevices.size(), 3u) << "the row with id 0 is left out";
        EXPECT_EQ(tv.plugDevices[1].nama, L"Colokan B");
        EXPECT_TRUE(tv.plugDevices[1].on);
        // Place 0 belongs to unit 3, so the search goes on to id 6 at place 1. Id 8 is linked to
        // unit 7 as well but comes later and loses.
        EXPECT_EQ(tv.editorPlugIndex, 1) << "the first device linked to unit 7";
    }

    // A chosen device stays chosen; no match leaves the choice alone.
    tv.plugDevicesLoaded = false;
    // Place 2 is also linked to unit 7, and a fresh preselection would give 1. Keeping 2 therefore
    // shows that only an unset choice (-1) is filled in.
    tv.editorPlugIndex = 2;
    tv.plugDeviceRequest = answered(200, R"({"success":true,"data":)" + rows + "}");
    tv.stepPlugDeviceList(host);
    EXPECT_EQ(tv.editorPlugIndex, 2);
    // No row is linked to unit 9, so the choice must stay at -1 instead of falling back to the
    // first device.
    tv.editorTvId = 9;
    tv.editorPlugIndex = -1;
    tv.plugDevicesLoaded = false;
    tv.plugDeviceRequest = answered(200, R"({"success":true,"data":)" + rows + "}");
    tv.stepPlugDeviceList(host);
    EXPECT_EQ(tv.editorPlugIndex, -1);

    // A failure empties the list and does not ask again until the editor opens anew.
    tv.plugDevicesLoaded = false;
    // The list still holds three devices from the reply before, so finding it empty proves that
    // the failure cleared it. The loaded flag is set even so, which keeps the step from sending a
    // request on every call, and no toast is shown.
    tv.plugDeviceRequest = answered(502, "<html>Bad Gateway</html>");
    tv.stepPlugDeviceList(host);
    EXPECT_TRUE(tv.plugDevices.empty());
    EXPECT_TRUE(tv.plugDevicesLoaded);
    EXPECT_FALSE(tv.plugDeviceRequest);
    EXPECT_TRUE(host.toasts.empty());
}

// The sample devices are filled in by the step itself with no request, and only once the editor
// mode is no longer its initial closed value.
TEST_F(CatalogReplies, DemoModeOffersTwoSampleDevicesOnlyWhileTheEditorIsOpen) {
    RecordingActionHost demo(tv, L"demo");
    tv.stepPlugDeviceList(demo);
    EXPECT_FALSE(tv.plugDevicesLoaded) << "editor closed";
    tv.editorMode = 1;
    tv.stepPlugDeviceList(demo);
    ASSERT_EQ(tv.plugDevices.size(), 2u);
    EXPECT_EQ(tv.plugDevices[0].nama, L"TV KAMAR");
    EXPECT_EQ(tv.plugDevices[1].nama, L"TV RUANG TENGAH");
    EXPECT_FALSE(tv.plugDeviceRequest);
}

// The choice is stored as a place in the list, so a new list has to turn the old place into an id
// and look up where that id is now.
TEST_F(CatalogReplies, TheEditorsCategoryChoiceFollowsItsIdAcrossANewList) {
    const std::string three = R"([{"id":1,"nama_kategori":"PlayStation"},{"id":2,"nama_kategori":"VIP"},)"
                              R"({"id":3,"nama_kategori":"Simulator"}])";
    struct Case {
        const char* what;
        int before;
        std::string reply;
        int after;
        size_t chips;
    };
    // Every case starts from the three categories above. Place 1 is id 2, which the first reply
    // puts at place 0. Place 2 is id 3, which the second reply lacks, so the first category is
    // taken. An empty reply leaves nothing to choose and gives -1, while 7 names no category and
    // becomes 0. The last column expects one chip rectangle for each category in the new list.
    const Case cases[] = {
        {"moved to another place", 1, R"([{"id":2,"nama_kategori":"VIP"},{"id":1,"nama_kategori":"PS"}])", 0, 2},
        {"dropped: the first one", 2, R"([{"id":1,"nama_kategori":"PS"},{"id":2,"nama_kategori":"VIP"}])", 0, 2},
        {"empty list: none", 0, "[]", -1, 0},
        {"none chosen stays none", -1, three, -1, 3},
        {"out of range: the first", 7, three, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tv.categories.clear();
        tv.categoriesRequest = answered(200, R"({"success":true,"data":)" + three + "}");
        tv.takeCatalogReplies();
        ASSERT_EQ(tv.categories.size(), 3u);
        // Set after the starting list has been taken, because taking a list can itself move this
        // index.
        tv.editorCategoryIndex = c.before;
        tv.categoriesRequest = answered(200, R"({"success":true,"data":)" + c.reply + "}");
        tv.takeCatalogReplies();
        EXPECT_EQ(tv.editorCategoryIndex, c.after);
        EXPECT_EQ(tv.editorCategoryRects.size(), c.chips);
    }

    // A failed list keeps the categories and asks again at the next reload.
    tv.categoriesStale = false;
    // The three categories kept here are those of the last case above. Only the stale flag
    // changes, and it is what brings the next request.
    tv.categoriesRequest = answered(500, "");
    tv.takeCatalogReplies();
    EXPECT_TRUE(tv.categoriesStale);
    EXPECT_EQ(tv.categories.size(), 3u);
}

// The lenient reading: leading spaces and a plus sign are accepted and the digits are read up to
// the first other character, so "7 porsi" gives 7. No digits, a value below 1 or one that does not
// fit 32 bits all give 1, which is why 2147483647 is kept and 2147483648 is not.
TEST(FnbSaleQuantity, ReadsTheFieldAsTheCashierMeantIt) {
    const std::pair<const wchar_t*, int32_t> cases[] = {
        {L"3", 3},         {L"  12", 12},    {L"+4", 4},           {L"7 porsi", 7}, {L"0", 1},
        {L"-2", 1},        {L"", 1},         {L"abc", 1},          {L"-", 1},       {L"99999999999", 1},
        {L"2147483647", 2147483647},         {L"2147483648", 1},
    };
    for (const auto& [text, qty] : cases) EXPECT_EQ(fnbSaleQuantity(text), qty) << toUtf8(text);
}

// The strict check made before a sale: the whole text must be a number, apart from spaces around
// it. A refusal comes with quantity 0, and an accepted quantity with an empty refusal text.
TEST(FnbSaleQuantity, ASaleIsCappedByThePlusButtonsReachAndTheStock) {
    // Far longer than any integer type can hold; it must be refused as too many and not overflow
    // or pass as unreadable.
    const std::wstring huge(100000, L'9');
    const std::wstring stockOf5 = L"Stok Es Teh tinggal 5. Kurangi jumlahnya.";
    struct Case {
        std::wstring text;
        int64_t stock;
        int32_t quantity;
        std::wstring refusal;
    };
    // A blank field counts as one piece. The limit of 999 is tested before the stock, so 5000
    // against a stock of 42 reports too many and not the stock. A stock of -1 sets no stock limit,
    // while 0 is a real stock that refuses even 2. Decimal and thousands marks, trailing words and
    // full-width digits are invalid here, although the lenient reading takes "3 porsi" as 3.
    const Case cases[] = {
        {L"", 5, 1, L""},           {L"3", 5, 3, L""},          {L" 5 ", 5, 5, L""},
        {L"6", 5, 0, stockOf5},     {L"999", -1, 999, L""},     {L"1000", -1, 0, kFnbQuantityTooManyText},
        {L"5000", 42, 0, kFnbQuantityTooManyText},              {huge, -1, 0, kFnbQuantityTooManyText},
        {L"2147483647", -1, 0, kFnbQuantityTooManyText},        {L"0", 5, 0, kFnbQuantityInvalidText},
        {L"-2", 5, 0, kFnbQuantityInvalidText},                 {L"12,5", 50, 0, kFnbQuantityInvalidText},
        {L"1.000", -1, 0, kFnbQuantityInvalidText},             {L"3 porsi", 5, 0, kFnbQuantityInvalidText},
        {L"\uFF13", 5, 0, kFnbQuantityInvalidText},             {L"2", 0, 0, L"Stok Es Teh tinggal 0. Kurangi jumlahnya."},
    };
    for (const Case& c : cases) {
        const FnbSaleCheck got = checkFnbSale(c.text, c.stock, L"Es Teh");
        // Only the first 20 characters go into the failure message, since one of the texts is
        // 100,000 characters long.
        EXPECT_EQ(got.quantity, c.quantity) << toUtf8(c.text.substr(0, 20));
        EXPECT_EQ(got.refusal, c.refusal) << toUtf8(c.text.substr(0, 20));
    }
    // Typing and paste stop at the same places, whatever the stock.
    EXPECT_EQ(fnbQtyTypingRefusal(L"999"), L"");
    // An empty field must not be refused while typing, or the cashier could not clear it to enter
    // another number.
    EXPECT_EQ(fnbQtyTypingRefusal(L""), L"");
    EXPECT_EQ(fnbQtyTypingRefusal(L"1000"), kFnbQuantityTooManyText);
    EXPECT_EQ(fnbQtyTypingRefusal(L"12,5"), kFnbQuantityInvalidText);
}

// Short and long volume names lead to the same action. "key_back" has no shorter action name and
// comes back in upper case with its prefix kept.
TEST(RemoteKeys, CommandsMapToTheirActionsWhateverTheCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"KEY_POWER", "POWER"},       {"KEY_SLEEP", "SLEEP"},         {"key_wake", "WAKE"},
        {"KEY_HOME", "HOME"},         {"KEY_VOLUP", "VOLUME_UP"},     {"key_volume_up", "VOLUME_UP"},
        {"KEY_VOLDOWN", "VOLUME_DOWN"}, {"KEY_VOLUME_DOWN", "VOLUME_DOWN"}, {"KEY_MUTE", "MUTE"},
        {"KEY_PING", "PING"},         {"key_back", "KEY_BACK"},
    };
    for (const auto& [command, action] : cases) EXPECT_EQ(remoteKeyAction(command), action) << command;
}

// Walks through the guards one at a time. Each part sets up a single obstacle and checks that no
// request starts and no reply callback is left waiting.
TEST_F(CatalogReplies, AMoveOrSaleThatCannotGoOutSaysWhy) {
    tv.units = {unitOf(1, L"active"), unitOf(2, L"available")};
    // Sets the dialog afresh before an attempt, because a move that gets past the first guard
    // closes it even when it is then refused.
    const auto openMove = [&] {
        tv.dialogType = static_cast<int>(UnitDialogKind::MoveUnit);
        tv.dialogUnitId = 1;
    };

    // Only from the move dialog, with both units named.
    tv.dialogType = static_cast<int>(UnitDialogKind::AddFnb);
    tv.dialogUnitId = 1;
    tv.pindahUnit(host, 2);
    openMove();
    tv.pindahUnit(host, 0);
    EXPECT_TRUE(host.toasts.empty());
    EXPECT_FALSE(tv.actionRequest);

    // Onto its own unit: the dialog closes, nothing is sent.
    tv.pindahUnit(host, 1);
    EXPECT_EQ(tv.dialogType, 0);
    EXPECT_FALSE(tv.actionRequest);

    // The slot is busy: said, and nothing else happens.
    tv.actionRequest = answered(0, "");
    openMove();
    tv.pindahUnit(host, 2);
    EXPECT_EQ(tv.dialogType, 0);
    EXPECT_EQ(host.lastToast().text, kMutationBusyText);
    EXPECT_TRUE(tv.tvCallbacks.empty());
    tv.dialogType = static_cast<int>(UnitDialogKind::AddFnb);
    tv.tambahFnb(host, 1, 3);
    // Unlike the move, a refused sale leaves its dialog open, so the quantity typed so far is not
    // lost.
    EXPECT_EQ(tv.dialogType, static_cast<int>(UnitDialogKind::AddFnb));
    // Frees the slot so that the next part meets only the replay guard.
    tv.actionRequest.reset();

    // A replay in flight: wait for it.
    tv.replayRequest = answered(0, "");
    // Earlier toasts are dropped so that the count of two below covers exactly one refusal from
    // the move and one from the sale.
    host.forget();
    openMove();
    tv.pindahUnit(host, 2);
    tv.tambahFnb(host, 1, 3);
    ASSERT_EQ(host.toasts.size(), 2u);
    for (const auto& t : host.toasts) EXPECT_EQ(t.text, L"Tunggu sinkronisasi antrean offline.");
    EXPECT_FALSE(tv.actionRequest);
    EXPECT_TRUE(tv.tvCallbacks.empty());
    EXPECT_EQ(tv.units[0].status, L"active");
}

// In demo mode both actions change the unit list directly, so the results can be read right after
// each call. The steps build on each other: the totals reached by the sales are the ones the move
// must carry over.
TEST_F(CatalogReplies, DemoModeMovesTheSessionAndPutsFnbOnTheBillAtOnce) {
    RecordingActionHost demo(tv, L"demo");
    tv.units = {unitOf(1, L"active"), unitOf(2, L"available")};
    TvUnit& from = tv.units[0];
    from.package = L"Paket 1 Jam";
    from.customer = L"Budi";
    from.total = 10000;
    from.secondsLeft = 1800;
    from.fnbSummary = L"Es Teh x1";
    from.fnbTotal = 8000;
    // Item 7 costs 8,000 and has two in stock; the sales below work from these two numbers.
    tv.fnbItems = {{7, L"Es Teh Manis", 8000, 2, L"Minuman", 1}};

    // A sale of five when two are in stock is refused and changes nothing; two sell out.
    tv.fnbQtyInput.text = L"5";
    tv.tambahFnb(demo, 1, 7);
    EXPECT_EQ(demo.lastToast().text, L"Stok Es Teh Manis tinggal 2. Kurangi jumlahnya.");
    EXPECT_TRUE(demo.lastToast().error);
    EXPECT_EQ(tv.fnbItems[0].stok, 2);
    EXPECT_EQ(tv.units[0].total, 10000);
    tv.fnbQtyInput.text = L"2";
    tv.tambahFnb(demo, 1, 7);
    EXPECT_EQ(tv.fnbItems[0].stok, 0);
    // 10,000 plus two pieces at 8,000 gives 26,000, and the F&B part grows from 8,000 to 24,000 by
    // the same 16,000. The summary is extended, not replaced.
    EXPECT_EQ(tv.units[0].total, 26000);
    EXPECT_EQ(tv.units[0].fnbTotal, 24000);
    EXPECT_EQ(tv.units[0].fnbSummary, L"Es Teh x1, Es Teh Manis x2");
    EXPECT_EQ(demo.lastToast().text, L"+2x Es Teh Manis ditambahkan ke PS 1.");
    // An item not in the list: 8,000 a piece as "F&B".
    tv.fnbQtyInput.text = L"";
    // The blank field counts as one piece, so the total goes from 26,000 to 34,000 and the F&B
    // part from 24,000 to 32,000, which is checked after the move.
    tv.tambahFnb(demo, 1, 99);
    EXPECT_EQ(tv.units[0].total, 34000);
    EXPECT_EQ(demo.lastToast().text, L"+1x F&B ditambahkan ke PS 1.");

    // A move to a unit that is not in the list changes nothing and says nothing.
    demo.forget();
    tv.dialogType = static_cast<int>(UnitDialogKind::MoveUnit);
    tv.dialogUnitId = 1;
    tv.pindahUnit(demo, 9);
    EXPECT_TRUE(demo.toasts.empty());
    EXPECT_EQ(tv.units[0].status, L"active");

    // The refused move closed the dialog; the cashier opens it again.
    tv.dialogType = static_cast<int>(UnitDialogKind::MoveUnit);
    tv.dialogUnitId = 1;
    tv.pindahUnit(demo, 2);
    const TvUnit& to = tv.units[1];
    EXPECT_EQ(to.status, L"active");
    EXPECT_EQ(to.customer, L"Budi");
    EXPECT_EQ(to.total, 34000);
    EXPECT_EQ(to.fnbTotal, 32000);
    // One second of slack for the time that passes between setting the 1,800 s and this check.
    EXPECT_GE(to.remainingSeconds(), 1799);
    // The source must be free and its F&B cleared, or the next customer on it would start with the
    // old bill.
    EXPECT_EQ(tv.units[0].status, L"available");
    EXPECT_TRUE(tv.units[0].fnbSummary.empty());
    EXPECT_EQ(tv.units[0].fnbTotal, 0);
    EXPECT_EQ(demo.lastToast().text, L"Sesi berhasil dipindah dari PS 1 ke PS 2.");
}
