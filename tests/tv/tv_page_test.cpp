// The TV control page as the cashier uses it, in demo mode through the application object:
// the grid's columns, each card's state at its boundaries, the search and the chips, the
// order the card buttons are tested in and what each press does, bulk pause and resume,
// the recovery hold, the search field's hold on the keyboard, the dialog layer, long names
// cut at their box, and the pictures of the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/screen_registry.h"
#include "app/unit_status.h"
#include "foundation/utf.h"
#include "platform/text_engine.h"
#include "support/headless_app.h"
#include "tv/server_clock.h"
#include "tv/tv_page_layout.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

// Virtual-key codes in the form onKeyDown takes them.
constexpr int kEsc = 27, kHome = 36, kBack = 8;

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

// Drives the page through a headless demo application. Buttons are found in the hit list of the
// last drawn frame, so most helpers draw a frame after their input to bring that list up to date.
class TvPage : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setServerClockOffset(0);
        registerTvSubsystem();
        HeadlessOptions o;
        o.demo = true;
        // Read once, when the application is built. A derived fixture that wants its own engine
        // has to set it before calling this SetUp.
        o.textEngine = textEngine;
        h = std::make_unique<HeadlessApp>(std::move(o));
        h->frameAfter(16);
        app().navigate(ScreenTv, 0);
        h->run(1000);  // past the page transition, which holds input back
        ASSERT_NE(tv(), nullptr);
        // Replaces the dialog opener with a recorder. Presses on dialog buttons then leave a kind
        // and a unit id in the list and no dialog covers the page for the next press.
        tv()->hooks.openUnitDialog = [this](TvScreen&, App&, UnitDialogKind kind, int64_t tvId) {
            dialogs.emplace_back(kind, tvId);
        };
        h->frameAfter(16);
    }
    // The application goes first, then the registered screen makers, so that the next SetUp
    // registers into an empty registry.
    void TearDown() override {
        h.reset();
        clearScreenMakers();
    }

    App& app() { return h->app(); }
    // Looks the screen up on each call, so it follows a rebuilt application. It is null while the
    // current TV screen is missing or of another type, which is why SetUp asserts it.
    TvScreen* tv() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    // The id must be in the list: the result of the search is dereferenced without a check.
    TvUnit& unit(int64_t id) { return *tv()->findUnit(id); }
    const std::wstring& toast() { return app().toasts.text; }
    void clearToast() {
        app().toasts.text.clear();
        app().toasts.isError = false;
    }
    // The hits of one unit's card in the frame last drawn.
    std::vector<CardHit> hitsOf(int64_t id) {
        std::vector<CardHit> out;
        for (const CardHit& hit : tv()->cardHits)
            if (hit.tvId == id) out.push_back(hit);
        return out;
    }
    // The pointer leads into the screen's own list, so it is to be used before another frame is
    // drawn. Null means that the button is not on the card.
    const CardHit* hit(int64_t id, int kind) {
        for (const CardHit& hit : tv()->cardHits)
            if (hit.tvId == id && hit.kind == kind) return &hit;
        return nullptr;
    }
    // A press through the application object, as the window delivers it.
    void press(Vec2 p) {
        app().onMouseDown(p);
        h->frameAfter(16);
    }
    // A button that is not drawn is a failure rather than a press on nothing. The centre is
    // computed before the press, so the pointer is no longer needed when the next frame is drawn.
    void pressHit(int64_t id, int kind) {
        const CardHit* target = hit(id, kind);
        ASSERT_NE(target, nullptr) << "unit " << id << " kind " << kind;
        press(centre(target->rect));
    }
    void type(const std::wstring& text) {
        for (wchar_t c : text) app().onChar(c);
        h->frameAfter(16);
    }
    void key(int vk) {
        app().onKeyDown(vk, false, false);
        h->frameAfter(16);
    }
    // A cashier without the owner's rights, with the ones given.
    void staffWith(std::initializer_list<const char*> rights) {
        Operator& op = app().currentOperator();
        op.role = L"pegawai";
        op.permissions.clear();
        for (const char* r : rights) op.permissions[r] = true;
        h->frameAfter(16);
    }

    std::shared_ptr<platform::TextEngine> textEngine;  // empty: the platform's
    std::unique_ptr<HeadlessApp> h;
    std::vector<std::pair<UnitDialogKind, int64_t>> dialogs;
};

// The system's text engine, writing down every text it is asked to shape while `listening`.
class ShapedTexts : public platform::TextEngine {
public:
    bool hasFamily(const std::string& family) override { return real->hasFamily(family); }
    std::unique_ptr<platform::TextFormat> createFormat(const std::string& family, float size, int weight,
                                                       platform::TextAlign align, bool wrap,
                                                       const std::string& locale) override {
        return real->createFormat(family, size, weight, align, wrap, locale);
    }
    std::unique_ptr<platform::TextLayout> createLayout(const std::string& utf8, const platform::TextFormat& format,
                                                       float maxWidth) override {
        if (listening) texts.push_back(toWide(utf8));
        return real->createLayout(utf8, format, maxWidth);
    }
    std::shared_ptr<platform::TextEngine> real = platform::createTextEngine();
    // Off at the start, so the frames drawn during SetUp leave nothing in the list.
    bool listening = false;
    std::vector<std::wstring> texts;
};

class TvPageLongNames : public TvPage {
protected:
    // The engine has to be in place before the base SetUp, which hands it to the application it
    // builds.
    void SetUp() override {
        textEngine = shaped;
        TvPage::SetUp();
    }
    // Every text one frame draws: the shaped-text cache is off for it, and the names were
    // fitted in the frames before (a fitted name is looked up, not searched for again).
    std::vector<std::wstring> textsOfOneFrame() {
        // Gives names changed just before the call a frame to be fitted in. Without it, the
        // shorter candidates tried while fitting could be recorded next to the text finally drawn.
        h->frameAfter(16);
        // With the cache on, a text shaped in an earlier frame would not reach the engine again
        // and would be missing from the list.
        app().renderer.setLayoutCacheEnabled(false);
        shaped->texts.clear();
        shaped->listening = true;
        h->frameAfter(16);
        shaped->listening = false;
        app().renderer.setLayoutCacheEnabled(true);
        return shaped->texts;
    }
    // Kept under its own type because the base fixture's pointer gives no access to the recorded
    // texts.
    std::shared_ptr<ShapedTexts> shaped = std::make_shared<ShapedTexts>();
};

// Stamps the unit with the current tick, so the given seconds count down from this moment. A test
// using a fake clock must install it before calling this.
TvUnit unitWith(const wchar_t* status, int32_t seconds) {
    TvUnit u;
    u.status = status;
    u.secondsLeft = seconds;
    u.syncTick = tickSeconds();
    return u;
}

} // namespace

// Each pair sits on the two sides of a limit: above 1220 there are four columns, above 860 three,
// and from 860 down two, with 400 still giving two.
TEST(TvPageLayout, ColumnsFollowThePageWidth) {
    const std::pair<float, int> cases[] = {{1600, 4}, {1221, 4}, {1220, 3}, {861, 3}, {860, 2}, {400, 2}};
    for (auto [width, columns] : cases) EXPECT_EQ(tvGridColumns(width), columns) << width;
}

TEST(TvPageLayout, ACardsStateComesFromItsStatusAndTheSecondsLeft) {
    // Installed before any unit is made, so ticks stand still until the test moves them and a
    // boundary such as 301 cannot slip to 300 on a slow run.
    FakeClockGuard clock;
    // The limit belongs to the near-end side: 300 is near its end and 301 is running. At 0 the
    // state stays NearEnd and only the pill text changes. An empty status is treated like an
    // available unit.
    struct Case {
        const wchar_t* status;
        int32_t seconds;
        CardState state;
        const wchar_t* pill;
    } cases[] = {
        {L"active", 300, CardState::NearEnd, L"Hampir Habis"}, {L"active", 1, CardState::NearEnd, L"Hampir Habis"},
        {L"active", 301, CardState::Running, L"Berjalan"},     {L"active", 0, CardState::NearEnd, L"Waktu Habis"},
        {L"paused", 120, CardState::Paused, L"Jeda"},          {L"available", 0, CardState::Ready, L"Siap"},
        {L"", 0, CardState::Ready, L"Siap"},
    };
    for (const Case& c : cases) {
        const CardLook look = cardLookOf(unitWith(c.status, c.seconds));
        EXPECT_EQ(look.state, c.state) << c.seconds;
        EXPECT_EQ(std::wstring(look.pill), c.pill) << c.seconds;
    }
    // One status, one colour: the card's colour is the floor plan's for the same session.
    const std::pair<TvUnitSummary, TvUnit> same[] = {
        {TvUnitSummary{.status = L"active", .secondsLeft = 0}, unitWith(L"active", 0)},
        {TvUnitSummary{.status = L"active", .secondsLeft = 200}, unitWith(L"active", 200)},
        {TvUnitSummary{.status = L"active", .secondsLeft = 4000}, unitWith(L"active", 4000)},
        {TvUnitSummary{.status = L"paused", .secondsLeft = 120}, unitWith(L"paused", 120)},
    };
    // The floor plan works from a summary and the page from a full unit, through separate
    // functions. The pairs cover time up, near the end, running and paused, so a colour changed in
    // one place alone fails here.
    for (const auto& [summary, unit] : same) {
        const Color floor = statusColor(unitStatusClass(summary));
        const Color card = cardLookOf(unit).colour;
        EXPECT_TRUE(floor.r == card.r && floor.g == card.g && floor.b == card.b) << summary.secondsLeft;
    }
    // The countdown runs on: 301 s left becomes near its end one second later.
    const TvUnit u = unitWith(L"active", 301);
    // The clock advances in milliseconds: 1000 takes 301 down to 300, the first value on the
    // near-end side. The unit itself is not touched, so the state comes from the tick stored in
    // it.
    clock->advance(1000);
    EXPECT_EQ(cardLookOf(u).state, CardState::NearEnd);
}

// One and three hours give their own length in seconds. The third name gets 7200 and not 18000, so
// the hours in a package name are not simply multiplied out.
TEST(TvPageLayout, TheProgressBarScalesByThePackagesLength) {
    EXPECT_EQ(progressSpanSeconds(L"Paket 1 Jam"), 3600);
    EXPECT_EQ(progressSpanSeconds(L"Paket 3 Jam"), 10800);
    EXPECT_EQ(progressSpanSeconds(L"Paket Malam (5 Jam)"), 7200);
    TvUnit open;
    open.package = L"Open Billing";
    EXPECT_TRUE(showsOpenBilling(open)) << "the package name alone makes it open billing";
}

// The second argument is the elapsed time in seconds. At 119 one whole minute counts, 1 x 500 =
// 500; at 120 two count, and 3000 + 2 x 500 = 4000. A negative time adds nothing, which leaves the
// 3000.
TEST(TvPageLayout, TheBillLineCountsWholeMinutesOfOpenBillingAndSaysWhenPaid) {
    TvUnit open;
    open.open = true;
    open.tariffPerMin = 500;
    EXPECT_EQ(cardBillLine(open, 119), L"Open Billing  \u2022  Rp 500  \u2022  Rp 500/mnt");
    open.total = 3000;  // F&B already on the bill
    EXPECT_EQ(cardBillLine(open, 120), L"Open Billing  \u2022  Rp 4.000  \u2022  Rp 500/mnt");
    EXPECT_EQ(cardBillLine(open, -5), L"Open Billing  \u2022  Rp 3.000  \u2022  Rp 500/mnt");

    // A package without a name is shown as "Paket Sewa". The paid mark is a further part at the
    // end of the line and appears here once the payment status is "paid".
    TvUnit fixed;
    fixed.total = 20000;
    EXPECT_EQ(cardBillLine(fixed, 0), L"Paket Sewa  \u2022  Rp 20.000");
    fixed.package = L"Paket 1 Jam";
    fixed.payStatus = L"paid";
    EXPECT_EQ(cardBillLine(fixed, 0), L"Paket 1 Jam  \u2022  Rp 20.000  \u2022  LUNAS");
}

TEST(TvPageLayout, SearchSpansAdjacentFieldsAndChipsFilterByCategoryAndState) {
    const std::vector<std::wstring> categories = {L"Semua Kategori", L"PlayStation", L"Simulator"};
    TvUnit a;
    a.name = L"PS 1";
    a.category = L"PlayStation";
    a.customer = L"Budi Santoso";
    a.status = L"active";
    a.ip = L"127.0.0.1:8081";
    a.brand = L"Android TV";
    TvUnit b;
    b.name = L"SIM 1";
    b.category = L"Simulator";
    b.status = L"available";

    // Status 0 lets everything through, 1 is active, 2 paused and 3 available; category 0 is the
    // entry for all. The search looks for one run of text in the fields joined by blanks, so a
    // match may cross from one field into the next, and an empty field still adds its blank.
    struct Case {
        int status, category;
        const wchar_t* search;
        bool a, b;
    } cases[] = {
        {0, 0, L"", true, true},
        {0, 0, L"playstation bud", true, false},  // category, blank, start of the customer
        {0, 0, L"PLAYSTATION BUD", true, false},  // whatever the letter case
        {0, 0, L"budi ", true, false},            // a trailing blank must match the next blank
        {0, 0, L"santoso 127", false, false},     // the empty package between leaves two blanks
        {0, 0, L"santoso  127", true, false},
        {0, 0, L"8081 android", true, false},     // address into brand
        {1, 0, L"", true, false},
        {2, 0, L"", false, false},
        {3, 0, L"", false, true},
        {0, 2, L"", false, true},
        {0, 7, L"", true, true},  // an index left over after the list shrank filters nothing
        {0, -1, L"", true, true},
    };
    // Both units are asked with the same filter: the second one shows that a search or chip that
    // keeps the first does not simply keep all.
    for (const Case& c : cases) {
        TvListFilter f;
        f.statusFilter = c.status;
        f.selectedCategory = c.category;
        // The filter holds a pointer to the category list, so the list has to live as long as the
        // filter is used.
        f.categoryFilters = &categories;
        f.searchText = c.search;
        EXPECT_EQ(unitPassesFilter(a, f), c.a) << c.status << "/" << c.category << " '" << toUtf8(c.search) << "'";
        EXPECT_EQ(unitPassesFilter(b, f), c.b) << c.status << "/" << c.category << " '" << toUtf8(c.search) << "'";
    }
}

TEST(TvPageLayout, ChipRowsWrapOnlyWhenARowAlreadyHoldsAChip) {
    EXPECT_EQ(countChipRows({}, 24, 300), 0);
    // A chip is its text width plus 24, and 8 lies between neighbours; 238 fits in 300.
    EXPECT_EQ(countChipRows({50, 50, 50}, 24, 300), 1);        // 74 + 8 + 74 + 8 + 74 = 238
    // Two chips take 124 + 8 + 124 = 256, and the third would need another 8 + 124, so it opens
    // the second row.
    EXPECT_EQ(countChipRows({100, 100, 100}, 24, 300), 2);     // the third would end at 388
    // The first chip is 524 wide, more than the area, yet it stays in row one because that row is
    // still empty; the second chip then starts row two. No empty row is counted before a wide
    // chip.
    EXPECT_EQ(countChipRows({500, 20}, 24, 300), 2) << "a chip wider than the area gets a row of its own";
}

TEST_F(TvPage, TheSampleShopIsDrawnAsCardsWithTheirButtonsInPressOrder) {
    ASSERT_EQ(tv()->units.size(), 6u);
    EXPECT_EQ(tvGridColumns(app().contentRect().w), 3) << "1360 px window less the sidebar";
    // Six cards in three columns make two rows of 212 each.
    EXPECT_EQ(tv()->contentHeight, 2 * 212.0f) << "six cards in three columns";
    // Every card: edit first, plug (when it has one), overlay (when its TV is paired), actions.
    for (const TvUnit& u : tv()->units) {
        std::vector<int> kinds;
        for (const CardHit& hit : hitsOf(u.tvId)) kinds.push_back(hit.kind);
        // The expected list is built from each unit's own data, so it holds for every sample card
        // whatever its state. Comparing whole lists catches a missing button, an extra one and a
        // changed order, which matters where the hit areas touch.
        std::vector<int> expected = {HitEdit};
        if (u.hasPlug) expected.push_back(HitPlug);
        if (u.bridgeConfigured()) expected.push_back(HitOverlay);
        if (u.status == L"active") expected.insert(expected.end(), {HitPause, HitExtend, HitAddFnb, HitMove, HitFinish});
        else if (u.status == L"paused")
            expected.insert(expected.end(), {HitResume, HitExtend, HitAddFnb, HitMove, HitFinish});
        else expected.push_back(HitStart);
        EXPECT_EQ(kinds, expected) << toUtf8(u.name);
    }
    ASSERT_TRUE(h->saveFrame("tv_page_demo.png"));
}

TEST_F(TvPage, EachCardButtonLeadsToItsAction) {
    // The dialogs' buttons open their dialog for the unit pressed.
    const TvUnit* ready = nullptr;
    const TvUnit* running = nullptr;
    for (const TvUnit& u : tv()->units) {
        if (!ready && u.status == L"available") ready = &u;
        if (!running && u.status == L"active") running = &u;
    }
    ASSERT_TRUE(ready && running);
    // The ids are copied because the presses below work on the live list; each later step looks
    // its unit up again by id.
    const int64_t readyId = ready->tvId, runningId = running->tvId;
    pressHit(readyId, HitStart);
    pressHit(runningId, HitExtend);
    pressHit(runningId, HitMove);
    pressHit(runningId, HitAddFnb);
    EXPECT_EQ(dialogs, (std::vector<std::pair<UnitDialogKind, int64_t>>{{UnitDialogKind::StartPackage, readyId},
                                                                        {UnitDialogKind::ExtendPackage, runningId},
                                                                        {UnitDialogKind::MoveUnit, runningId},
                                                                        {UnitDialogKind::AddFnb, runningId}}));

    // Pause and resume act at once.
    pressHit(runningId, HitPause);
    EXPECT_EQ(unit(runningId).status, L"paused");
    pressHit(runningId, HitResume);
    EXPECT_EQ(unit(runningId).status, L"active");

    // "Selesai" asks in the dialog, also for a session paid in front with nothing else on it:
    // its short form confirms before anything ends.
    dialogs.clear();
    // A reference to the unit in the list, so the edits reach the page itself. Pending, without a
    // prepayment and with a total of 20000, the session has something left to pay.
    TvUnit& owing = unit(runningId);
    owing.payStatus = L"pending";
    owing.hasPrepaid = false;
    owing.total = 20000;
    h->frameAfter(16);
    pressHit(runningId, HitFinish);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], std::make_pair(UnitDialogKind::FinishPay, runningId));
    // Now paid and without food and drink on the bill, so nothing is due; the assertion below
    // confirms this before the press, or the second half would repeat the first.
    owing.payStatus = L"paid";
    owing.fnbTotal = 0;
    owing.payMethod.clear();
    h->frameAfter(16);
    ASSERT_LE(unit(runningId).amountDue(), 0);
    pressHit(runningId, HitFinish);
    ASSERT_EQ(dialogs.size(), 2u) << "a settled session is asked about too";
    EXPECT_EQ(dialogs[1], std::make_pair(UnitDialogKind::FinishPay, runningId));
    EXPECT_EQ(unit(runningId).status, L"active") << "nothing ended without the confirmation";
}

TEST_F(TvPage, WithoutTheDialogsAStartPressSaysSoInsteadOfDoingNothing) {
    // An empty hook is a permitted state: the page has to answer the press itself, with an error
    // toast.
    tv()->hooks.openUnitDialog = nullptr;
    for (const TvUnit& u : tv()->units) {
        if (u.status != L"available") continue;
        pressHit(u.tvId, HitStart);
        break;
    }
    EXPECT_TRUE(app().toasts.isError);
    EXPECT_FALSE(toast().empty());
}

TEST_F(TvPage, AnOperatorsRightsDecideTheEditorAndThePlugButton) {
    const TvUnit* plugged = nullptr;
    for (const TvUnit& u : tv()->units)
        if (u.hasPlug) plugged = &u;
    ASSERT_NE(plugged, nullptr);
    // The id is kept rather than the pointer, because the button is looked up by id after the
    // rights have changed.
    const int64_t id = plugged->tvId;

    staffWith({});
    h->frameAfter(16);
    // The two buttons treat a missing right differently: the plug button is not drawn at all,
    // while the edit button stays on the card and refuses when pressed.
    EXPECT_EQ(hit(id, HitPlug), nullptr) << "no plug button without the right";
    press(centre(tv()->addUnitRect));
    EXPECT_EQ(toast(), L"Anda tidak punya izin menambah unit TV.");
    EXPECT_TRUE(app().toasts.isError);
    // The first error has run its time (another toast waits while an error shows).
    app().toasts.timeLeft = 0;
    pressHit(id, HitEdit);
    EXPECT_EQ(toast(), L"Anda tidak punya izin mengubah unit TV.");

    // This single right is enough to bring the plug button back.
    staffWith({"kontrol_manual_tv"});
    h->frameAfter(16);
    EXPECT_NE(hit(id, HitPlug), nullptr);
}

TEST_F(TvPage, BulkPauseAndResumeChangeEveryUnitOnceAndSayHowMany) {
    // Both counts are taken before the first press, since pausing moves every running unit into
    // the other group.
    int running = 0;
    for (const TvUnit& u : tv()->units) running += u.status == L"active";
    ASSERT_GE(running, 1);
    int paused = 0;
    for (const TvUnit& u : tv()->units) paused += u.status == L"paused";

    press(centre(tv()->pauseAllRect));
    EXPECT_EQ(toast(), std::to_wstring(running) + L" unit TV berhasil dijeda.");
    EXPECT_FALSE(app().toasts.isError);
    for (const TvUnit& u : tv()->units) EXPECT_NE(u.status, L"active") << toUtf8(u.name);

    // A second press finds nothing to do and says so as a plain notice, not as an error.
    press(centre(tv()->pauseAllRect));
    EXPECT_EQ(toast(), L"Tidak ada unit yang sedang berjalan.");
    EXPECT_FALSE(app().toasts.isError);

    press(centre(tv()->resumeAllRect));
    // By now the units that were running are paused as well, so the number is the sum of both
    // counts: those paused before the test are resumed too.
    EXPECT_EQ(toast(), std::to_wstring(running + paused) + L" unit TV dilanjutkan.");
    press(centre(tv()->resumeAllRect));
    EXPECT_EQ(toast(), L"Tidak ada unit yang sedang dijeda.");
}

TEST_F(TvPage, TheSearchFieldTakesTheKeyboardUntilEscOrAPressElsewhere) {
    EXPECT_FALSE(tv()->capturesKeyboard());
    press(centre(tv()->searchRect));
    EXPECT_TRUE(tv()->searchInput.focused);
    EXPECT_TRUE(tv()->capturesKeyboard());
    press(centre(tv()->searchRect));
    EXPECT_TRUE(tv()->searchInput.focused) << "a second press keeps it";

    // F2 while typing is the field's, not the shell's page switch.
    const int pageBefore = app().currentScreenId;
    // 0x71 is the virtual-key code of F2. It goes through the application and not straight to the
    // screen, because the application is what would switch the page.
    app().onKeyDown(0x71, false, false);
    h->frameAfter(16);
    EXPECT_EQ(app().currentScreenId, pageBefore);

    // "simul" is the beginning of the category "Simulator"; the search ignores letter case, so the
    // small letter does not matter.
    type(L"simul");
    EXPECT_EQ(tv()->searchInput.text, L"simul");
    const std::vector<const TvUnit*> shown = tv()->shownUnits();
    ASSERT_FALSE(shown.empty());
    for (const TvUnit* u : shown) EXPECT_EQ(u->category, L"Simulator");
    ASSERT_TRUE(h->saveFrame("tv_page_search.png"));

    // Typing or a key that changes nothing brings the list back to its top.
    tv()->scrollTarget = 50;
    key(kHome);
    EXPECT_EQ(tv()->scrollTarget, 0);
    key(kBack);
    EXPECT_EQ(tv()->searchInput.text, L"simul") << "Home moved the caret, so Backspace has nothing";

    // One Esc empties the text and gives up the keyboard together; the next one finds no focus and
    // leaves the field alone.
    key(kEsc);
    EXPECT_TRUE(tv()->searchInput.text.empty());
    EXPECT_FALSE(tv()->searchInput.focused);
    EXPECT_FALSE(tv()->capturesKeyboard());
    key(kEsc);
    EXPECT_FALSE(tv()->searchInput.focused);

    // A press on the empty space below the cards: not handled, and the field lets go.
    press(centre(tv()->searchRect));
    type(L"x");
    // Calls the screen directly to see its return value, which the press helper drops. False tells
    // the caller that the press was not used, although the field has lost its focus by it.
    EXPECT_FALSE(tv()->onMouseDown(app(), Vec2(app().contentRect().centerX(), 800)));
    EXPECT_FALSE(tv()->searchInput.focused);
}

TEST_F(TvPage, ChipsFilterAndScrollBackToTheTop) {
    tv()->scrollTarget = 100;
    press(centre(tv()->statusChipRects[2]));
    EXPECT_EQ(tv()->statusFilter, 2);
    EXPECT_EQ(tv()->scrollTarget, 0);
    for (const TvUnit* u : tv()->shownUnits()) EXPECT_EQ(u->status, L"paused");

    // Back to all states first, so that the category chip alone decides what is shown.
    press(centre(tv()->statusChipRects[0]));
    // The chip for all categories plus the two categories of the sample units; index 1 is
    // therefore PlayStation.
    ASSERT_EQ(tv()->categoryChipRects.size(), 3u);
    press(centre(tv()->categoryChipRects[1]));
    EXPECT_EQ(tv()->selectedCategory, 1);
    for (const TvUnit* u : tv()->shownUnits()) EXPECT_EQ(u->category, L"PlayStation");

    // Nothing left to show: the empty state instead of cards.
    press(centre(tv()->statusChipRects[3]));
    // Set directly, without focus or key presses, so it takes a frame before the hits and the
    // content height follow. The empty state has a fixed height of 260.
    tv()->searchInput.text = L"tidak ada unit seperti ini";
    h->frameAfter(16);
    EXPECT_TRUE(tv()->cardHits.empty());
    EXPECT_EQ(tv()->contentHeight, 260);
}

TEST_F(TvPage, TheFirstLoadShowsPlaceholdersAndAReloadKeepsTheCards) {
    // Placeholders need both conditions, an empty list and a load in progress. Their height of 424
    // equals two rows of 212; with units present, the same loading flag leaves the cards in place.
    tv()->units.clear();
    tv()->unitsLoading = true;
    h->frameAfter(16);
    EXPECT_EQ(tv()->contentHeight, 424);
    EXPECT_TRUE(tv()->cardHits.empty());
    ASSERT_TRUE(h->saveFrame("tv_page_loading.png"));
    tv()->units = TvScreen::demoUnits();
    h->frameAfter(16);
    EXPECT_FALSE(tv()->cardHits.empty()) << "units already there stay drawn while a list loads";
    tv()->unitsLoading = false;
}

TEST_F(TvPage, TheWheelScrollsTheCardsWithinTheirList) {
    // A narrow window: two columns, three rows of cards, more than the list area holds.
    h.reset();
    clearScreenMakers();
    registerTvSubsystem();
    HeadlessOptions o;
    o.demo = true;
    o.width = 1000;
    o.height = 600;
    h = std::make_unique<HeadlessApp>(std::move(o));
    h->frameAfter(16);
    app().navigate(ScreenTv, 0);
    h->run(1000);
    ASSERT_EQ(tvGridColumns(app().contentRect().w), 2);
    // Six units in two columns make three rows, 636 in height.
    EXPECT_EQ(tv()->contentHeight, 3 * 212.0f);
    const float maxScroll = tv()->contentHeight - tv()->viewHeight;
    ASSERT_GT(maxScroll, 0);
    app().onMouseMove(Vec2(app().contentRect().centerX(), app().contentRect().centerY()));
    // Twenty steps of 68 ask for 1360, more than the whole content is high, so the target has to
    // stop at the limit. The way back overshoots the top in the same way.
    for (int i = 0; i < 20; ++i) app().onWheel(68);
    // The target moves at once but the drawn position follows over time, so frames have to run
    // before the two are compared, and the position is checked with a tolerance.
    h->run(2000);
    EXPECT_FLOAT_EQ(tv()->scrollTarget, maxScroll);
    EXPECT_NEAR(tv()->scrollY, maxScroll, 1);
    for (int i = 0; i < 20; ++i) app().onWheel(-68);
    h->run(2000);
    EXPECT_FLOAT_EQ(tv()->scrollTarget, 0);
}

TEST_F(TvPage, DuringTheRecoveryHoldPressesAreRefusedAndKeysIgnored) {
    // This flag alone starts the hold; no recovery has to run. The press on the search field must
    // be answered with an error and leave the field without focus.
    tv()->reloadAfterRecovery = true;
    press(centre(tv()->searchRect));
    EXPECT_EQ(toast(), L"Tunggu pemulihan timer selesai. Koneksi ke API diperlukan.");
    EXPECT_TRUE(app().toasts.isError);
    EXPECT_FALSE(tv()->searchInput.focused);
    // A copy of the whole list, so that a status changed by the refused press would show in the
    // comparison below.
    const std::vector<TvUnit> before = tv()->units;
    press(centre(tv()->pauseAllRect));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(tv()->units[i].status, before[i].status);
    ASSERT_TRUE(h->saveFrame("tv_page_recovery_hold.png"));
    tv()->reloadAfterRecovery = false;
}

TEST_F(TvPage, AnOpenDialogTakesEveryInputAndTheKeyboard) {
    // The hooks capture this flag and the list by reference, so the test can close the dialog by
    // changing the flag. Both are locals and are gone before TearDown destroys the application.
    bool open = true;
    std::vector<std::string> seen;
    TvScreenHooks& k = tv()->hooks;
    k.dialogOpen = [&](const TvScreen&) { return open; };
    k.drawDialog = [&](TvScreen&, App&, Renderer&, float) { seen.push_back("draw"); };
    k.dialogMouseMove = [&](TvScreen&, App&, Vec2) { seen.push_back("move"); };
    k.dialogMouseDown = [&](TvScreen&, App&, Vec2) {
        seen.push_back("press");
        return true;
    };
    k.dialogWheel = [&](TvScreen&, App&, float) { seen.push_back("wheel"); };
    k.dialogKey = [&](TvScreen&, App&, int, bool, bool) { seen.push_back("key"); };
    k.dialogChar = [&](TvScreen&, App&, wchar_t) { seen.push_back("char"); };
    h->frameAfter(16);
    EXPECT_TRUE(tv()->capturesKeyboard());
    // The frame above already called the draw hook, so its entry is removed before the inputs are
    // recorded.
    seen.clear();
    tv()->onMouseMove(app(), centre(tv()->pauseAllRect));
    // The point lies on a toolbar button on purpose: the press must reach the dialog and count as
    // handled, not pause the units.
    EXPECT_TRUE(tv()->onMouseDown(app(), centre(tv()->pauseAllRect)));
    tv()->onWheel(app(), 68);
    tv()->onKeyDown(app(), kEsc, false, false);
    tv()->onChar(app(), L'a');
    EXPECT_EQ(seen, (std::vector<std::string>{"move", "press", "wheel", "key", "char"}));
    EXPECT_EQ(tv()->scrollTarget, 0) << "the cards underneath did not scroll";
    seen.clear();
    // One frame draws the dialog once and calls none of the input hooks.
    h->frameAfter(16);
    EXPECT_EQ(seen, std::vector<std::string>{"draw"});
    open = false;
    EXPECT_FALSE(tv()->capturesKeyboard());
    k = TvScreenHooks();  // the hooks hold this test's locals
}

TEST_F(TvPage, AnOfflineTvAndItsUnpairedNeighboursSayWhatTheyAre) {
    // Unit 1: paired but its app is silent. Unit 2: a code but no address. The rest as sampled.
    TvUnit& silent = tv()->units[0];
    // The case needs a unit with pairing data; without it, switching the connection off would show
    // an unpaired TV and not an offline one.
    ASSERT_TRUE(silent.bridgeConfigured());
    silent.bridgeOnline = false;
    TvUnit& noAddress = tv()->units[1];
    // A pairing code without an address is not enough for the overlay button, which is why it is
    // expected to be missing below.
    noAddress.ip.clear();
    noAddress.pairingCode = L"ABC123";
    tv()->offlineCount = 2;
    h->frameAfter(16);
    EXPECT_EQ(hit(noAddress.tvId, HitOverlay), nullptr) << "no eye button without an address";
    ASSERT_TRUE(h->saveFrame("tv_page_tv_offline.png"));
}

TEST_F(TvPageLongNames, AWideNameIsCutAtItsBoxAndANarrowOneOfMoreLettersIsShownWhole) {
    // Both longer than the 16 characters a card used to keep.
    const std::wstring wide = L"WWWWWWWWWWWWWWWWWWWW";
    const std::wstring narrow = L"Lili Iil lil 11 ill i1l";
    TvUnit& busy = tv()->units[0];
    // Takes the first unit that is neither active nor paused, and needs the sample shop to have
    // one, since the result is dereferenced directly. With the first unit busy, the two names sit
    // on cards of both layouts.
    TvUnit& ready = *std::find_if(tv()->units.begin(), tv()->units.end(),
                                  [](const TvUnit& u) { return u.status != L"active" && u.status != L"paused"; });
    ASSERT_TRUE(busy.status == L"active" || busy.status == L"paused");
    busy.name = wide;
    ready.name = narrow;
    ASSERT_GT(narrow.size(), 16u);

    // The title's box on a card: from the title's left edge to 6 px before the state pill,
    // which sits 6 px left of the leftmost header button.
    const auto titleBox = [&](const TvUnit& u, bool isBusy) {
        float leftmost = 1e9f, actionsX = 1e9f;
        for (const CardHit& hit : hitsOf(u.tvId)) {
            if (hit.kind == HitEdit || hit.kind == HitPlug || hit.kind == HitOverlay) leftmost = std::min(leftmost, hit.rect.x);
            else actionsX = std::min(actionsX, hit.rect.x);
        }
        const float titleX = actionsX - 14 + (isBusy ? 21 : 14);
        const float pillW = app().renderer.textWidth(cardLookOf(u).pill, TextStyle(9.5f, 700)) + 24;
        return leftmost - 6 - pillW - 6 - titleX;
    };
    // Recorded before the boxes are measured, because this call draws the frames that fit the new
    // names and measuring text later must not add to the list.
    const std::vector<std::wstring> texts = textsOfOneFrame();
    const TextStyle nameStyle(13.5f, 800);
    const float wideBox = titleBox(busy, true), narrowBox = titleBox(ready, false);
    // A guard on the arithmetic above: a tiny or negative box would make the checks on the cut
    // name meaningless.
    ASSERT_GT(wideBox, 60);
    ASSERT_LE(app().renderer.textWidth(narrow, nameStyle), narrowBox) << "the narrow name fits its box";
    // Shows that the case tells the two rules apart: cutting at 16 characters would still overflow
    // the box, so only a cut by width can pass.
    ASSERT_GT(app().renderer.textWidth(ellipsize(wide, 16), nameStyle), wideBox) << "16 wide letters do not";

    int wideShown = 0, narrowShown = 0;
    for (const std::wstring& t : texts) {
        // rfind with position 0 tests for a prefix, which finds the name both whole and cut.
        if (t.rfind(L"WWW", 0) == 0) {
            ++wideShown;
            EXPECT_NE(t, wide);
            EXPECT_EQ(t.back(), L'\u2026') << toUtf8(t);
            EXPECT_LE(app().renderer.textWidth(t, nameStyle), wideBox) << toUtf8(t);
            // And no shorter than it must be: one letter more would not fit.
            EXPECT_GT(app().renderer.textWidth(t.substr(0, t.size() - 1) + L"W\u2026", nameStyle), wideBox);
        }
        if (t.rfind(L"Lili", 0) == 0) {
            ++narrowShown;
            EXPECT_EQ(t, narrow);
        }
    }
    // The checks inside the loop run only for texts that were found. Counting one of each makes
    // sure that they ran and that each name was drawn once.
    EXPECT_EQ(wideShown, 1);
    EXPECT_EQ(narrowShown, 1);
    ASSERT_TRUE(h->saveFrame("tv_page_long_names.png"));
}
