// Input routing: which layer takes an event in which state, and what the shortcuts do.
#include <functional>

#include <gtest/gtest.h>

#include "assistant/assistant_services.h"
#include "foundation/settings.h"
#include "platform/input.h"
#include "support/headless_app.h"
#include "test_pages.h"

namespace {

namespace vk = platform::vk;
// Relies on the function-key codes being consecutive: F2 is one past F1 and F11 ten past it.
constexpr int kF2 = vk::F1 + 1;
constexpr int kF11 = vk::F1 + 10;

// One record for every kind of input, so that a table row can hold any event. The helpers below
// fill it by position, so `kind` and `p` must stay the first two members in this order; fields a
// kind does not use keep their defaults.
struct Event {
    enum Kind { Move, Press, Key, Char, Wheel } kind;
    Vec2 p{700, 500};
    int key = 0;
    bool ctrl = false;
    bool shift = false;
    wchar_t ch = 0;
    // One wheel step. The update dialog case expects its scroll target to move from 0 to exactly
    // this value, so changing it means changing that check too.
    float delta = 68;
};

// The default point lies right of the sidebar and below the top bar, so with nothing open the
// press belongs to the page.
Event press(float x = 700, float y = 500) { return {Event::Press, {x, y}}; }
Event move(float x, float y) { return {Event::Move, {x, y}}; }
// `ctrl` comes before `shift`, as in `onKeyDown`: `key(kF2, false, true)` is Shift+F2.
Event key(int k, bool ctrl = false, bool shift = false) {
    Event e{Event::Key};
    e.key = k;
    e.ctrl = ctrl;
    e.shift = shift;
    return e;
}
Event typed(wchar_t c) {
    Event e{Event::Char};
    e.ch = c;
    return e;
}
Event wheel(float x, float y) { return {Event::Wheel, {x, y}}; }

// Goes through the same public handlers for every case, so the routing inside `App` is what gets
// tested. After the call `lastInputLayer` names the layer that took the event.
void send(App& app, const Event& e) {
    switch (e.kind) {
    case Event::Move: app.onMouseMove(e.p); break;
    case Event::Press: app.onMouseDown(e.p); break;
    case Event::Key: app.onKeyDown(e.key, e.ctrl, e.shift); break;
    case Event::Char: app.onChar(e.ch); break;
    case Event::Wheel:
        // `onWheel` takes no position, so the pointer has to be placed first. Without this the
        // wheel would be routed by wherever the pointer was before, and the sidebar and page cases
        // could not be told apart.
        app.mousePos = e.p;
        app.onWheel(e.delta);
        break;
    }
}

// A window held in plain fields. The placement can be read only while the window is not full
// screen, so the caller has to save it before it enters full screen, and the two failure switches
// let a test refuse either step.
class FakeShellWindow : public platform::ShellWindow {
public:
    bool placement(platform::WindowPlacement& out) override {
        // Fails without touching `out`, both when a test asks for it and while full screen, when
        // the normal placement is no longer the current one.
        if (full || failPlacement) return false;
        out = current;
        return true;
    }
    bool restorePlacement(const platform::WindowPlacement& p) override {
        // Giving the placement back is also what leaves full screen; there is no separate call for
        // that.
        full = false;
        current = p;
        ++restores;
        return true;
    }
    // Assigns and returns in one step: normally `full` becomes true and so does the result. With
    // `refuseFullscreen` set both are false, so the window is seen to stay as it was.
    bool enterFullscreen() override { return full = !refuseFullscreen; }
    bool fullscreen() override { return full; }
    void bringForward() override {}

    // Position, size and the maximized flag are unlike the full screen values the kiosk test
    // writes later, so a restored placement can be recognised by its numbers.
    platform::WindowPlacement current{40, 30, 1200, 760, true};
    bool full = false;
    bool failPlacement = false;
    bool refuseFullscreen = false;
    // Counts the placements given back, which separates a real exit from full screen from an entry
    // that was refused.
    int restores = 0;
};


// A signed-in demo shell on a recording dashboard page. The member order matters: `drawing` and
// `pages` are declared before `h`, so they exist before the app is made in `SetUp` and are
// destroyed after it.
class RoutingTest : public ::testing::Test {
protected:
    // Also called by hand for each row of the routing table, so it has to work on a fixture that
    // already holds an app and replace everything that app owned.
    void SetUp() override {
        h.reset();  // the previous object's clock and home go first
        h = std::make_unique<HeadlessApp>(HeadlessOptions{.demo = true});
        // The tour (which can show here) would start by itself and take every event.
        Settings::load();
        // Settings are static and outlive the app object. The flag is set after `load()`, so that
        // loading cannot overwrite it, and then saved so that a later load finds it as well.
        Settings::tourDone = true;
        Settings::save();
        h->run(700, 50);  // past the first transition, shell drawn
        // The page made for the dashboard of this app. It is fetched again in every `SetUp`,
        // because the page of a previous app would record nothing more.
        page = pages.last[ScreenDashboard];
        ASSERT_TRUE(page);
    }
    App& app() { return h->app(); }
    ScopedAssistantDrawing drawing;  // the chat, summary, tour and mascot can show
    RecordingPages pages;
    std::unique_ptr<HeadlessApp> h;
    // Shared ownership keeps the event log readable after the app has moved on to another page.
    std::shared_ptr<RecordingPage> page;
};

} // namespace

// Each row puts a new app into one state, sends one event and names the layer that must take it.
// Read together, the rows fix the order of the layers: an open update dialog, the lock and the
// tour keep events from the page, and a modal dialog of the page keeps them from the shell but not
// from the lock.
TEST_F(RoutingTest, StateAndEventDecideTheReceiver) {
    FakeShellWindow window;
    // `state` runs before the event and `check` after it; either may be null, which means there is
    // nothing to prepare or nothing further to test.
    struct Case {
        const char* name;
        std::function<void(App&)> state;
        Event event;
        const char* receiver;
        std::function<bool(App&)> check;  // further effect, or empty
    };
    // The rows are built once, before the loop replaces the fixture's app. The lambdas that use
    // `page` reach it through the captured fixture, so they see the page of the current row and
    // not the one that existed when the table was built.
    const Case cases[] = {
        {"nothing open: Esc reaches the page", nullptr, key(vk::Escape), "page", nullptr},
        {"nothing open: a press reaches the page", nullptr, press(), "page", nullptr},
        {"downloading update swallows a press", [](App& a) { a.updater.state = 3; }, press(), "update", nullptr},
        {"downloading update swallows Esc", [](App& a) { a.updater.state = 3; }, key(vk::Escape), "update",
         [](App& a) { return a.updater.state == 3; }},
        {"downloading update swallows characters", [](App& a) { a.updater.state = 3; }, typed(L'a'), "update",
         nullptr},
        {"downloading update swallows F2", [](App& a) { a.updater.state = 3; }, key(kF2), "update",
         [](App& a) { return a.currentScreenId == ScreenDashboard; }},
        {"mandatory update ignores Esc",
         [](App& a) {
             // Differs from the optional update row only in the `mandatory` flag: with it Esc
             // leaves the state at 2, without it Esc brings the state to 0. In both rows the event
             // still counts as taken by the update layer.
             a.updater.state = 2;
             a.updater.mandatory = true;
         },
         key(vk::Escape), "update", [](App& a) { return a.updater.state == 2; }},
        {"optional update closes on Esc", [](App& a) { a.updater.state = 2; }, key(vk::Escape), "update",
         [](App& a) { return a.updater.state == 0; }},
        {"update dialog wheel scrolls it",
         [](App& a) {
             // The scroll range must be larger than one step, so that the whole step fits: from 0
             // a delta of 68 stays below 500 and the target ends at exactly 68.
             a.updater.state = 4;
             a.updater.scrollMax = 500;
         },
         wheel(700, 500), "update", [](App& a) { return a.updater.scrollTarget == 68; }},
        {"lock swallows a press off its keypad", [](App& a) { a.lock.engage(a, L"x"); }, press(100, 200), "lock",
         [](App& a) { return a.lock.active && a.currentScreenId == ScreenDashboard; }},
        {"lock swallows shortcuts", [](App& a) { a.lock.engage(a, L"x"); }, key(kF2), "lock",
         [](App& a) { return a.currentScreenId == ScreenDashboard; }},
        {"lock takes digits", [](App& a) { a.lock.engage(a, L"x"); }, typed(L'5'), "lock",
         [](App& a) { return a.lock.entry == L"5"; }},
        {"lock drops letters", [](App& a) { a.lock.engage(a, L"x"); }, typed(L'a'), "lock",
         [](App& a) { return a.lock.entry.empty(); }},
        {"lock leaves the wheel to the page", [](App& a) { a.lock.engage(a, L"x"); }, wheel(700, 500), "page", nullptr},
        {"F2 with the palette open opens the TV page", [](App& a) { a.palette.open(); }, key(kF2), "shortcuts",
         [](App& a) { return a.currentScreenId == ScreenTv && a.palette.isOpen; }},
        {"Ctrl+K closes the palette", [](App& a) { a.palette.open(); }, key('K', true), "shortcuts",
         [](App& a) { return !a.palette.isOpen; }},
        {"Ctrl+K opens it without making the TV page", nullptr, key('K', true), "shortcuts",
         [](App& a) { return a.palette.isOpen && !a.tv.screen; }},
        {"palette drops the wheel", [](App& a) { a.palette.open(); }, wheel(700, 500), "palette", nullptr},
        {"palette takes characters before the chat", 
         [](App& a) {
             // Both could take text here. The palette must win, and the empty chat input proves
             // that the character was not delivered twice.
             a.palette.open();
             assistantOf(a).chat.open(a);
         },
         typed(L'x'), "palette", [](App& a) { return a.palette.query.text == L"x" && assistantOf(a).chat.input.text.empty(); }},
        {"the focused chat input takes characters", [](App& a) { assistantOf(a).chat.open(a); }, typed(L'y'), "chat",
         [](App& a) { return assistantOf(a).chat.input.text == L"y"; }},
        {"the palette query takes editing keys",
         [](App& a) {
             // Two typed characters give "ab" and the selection is moved off the top. Backspace
             // must then leave "a" and also return the selection to 0, since editing the query
             // changes the list it points into.
             a.palette.open();
             a.onChar(L'a');
             a.onChar(L'b');
             a.palette.selection = 3;
         },
         key(vk::Back), "palette", [](App& a) { return a.palette.query.text == L"a" && a.palette.selection == 0; }},
        {"Ctrl+F2 is no page key", nullptr, key(kF2, true), "page",
         [](App& a) { return a.currentScreenId == ScreenDashboard; }},
        {"Shift+F2 is no page key", nullptr, key(kF2, false, true), "page",
         [](App& a) { return a.currentScreenId == ScreenDashboard; }},
        {"Shift+F2 goes to the open palette", [](App& a) { a.palette.open(); }, key(kF2, false, true), "palette",
         nullptr},
        {"Ctrl+L in the focused chat input does not lock", [](App& a) { assistantOf(a).chat.open(a); }, key('L', true), "chat",
         [](App& a) { return !a.lock.active; }},
        {"Esc minimises the chat", [](App& a) { assistantOf(a).chat.open(a); }, key(vk::Escape), "chat",
         [](App& a) { return assistantOf(a).chat.conversation.minimised && !assistantOf(a).chat.conversation.inputFocused; }},
        {"Ctrl+L locks once the chat is minimised",
         [](App& a) {
             // The Esc goes to the chat, which minimises and gives up the input focus. Only then
             // does Ctrl+L reach the shortcuts; the row further up shows the focused input keeping
             // it.
             assistantOf(a).chat.open(a);
             a.onKeyDown(vk::Escape, false, false);
         },
         key('L', true), "shortcuts",
         [](App& a) { return a.lock.active && a.toasts.text == L"Layar kasir dikunci (Ctrl+L)."; }},
        {"Ctrl+I opens the chat", nullptr, key('I', true), "shortcuts",
         [](App& a) { return assistantOf(a).chat.conversation.panelOpen && assistantOf(a).chat.conversation.inputFocused; }},
        {"the tour takes moves", [](App& a) { assistantOf(a).tour.step = 0; }, move(700, 500), "tour", nullptr},
        {"the tour takes presses", [](App& a) { assistantOf(a).tour.step = 0; }, press(100, 200), "tour",
         [](App& a) { return a.currentScreenId == ScreenDashboard; }},
        {"Esc ends the tour for good", [](App& a) { assistantOf(a).tour.step = 3; }, key(vk::Escape), "tour",
         [](App& a) { return assistantOf(a).tour.step == -1 && Settings::tourDone; }},
        {"the summary panel takes keys", [](App& a) { assistantOf(a).summary.isOpen = true; }, key(vk::Escape), "summary",
         [](App& a) { return !assistantOf(a).summary.isOpen; }},
        {"the wheel over the sidebar scrolls it", nullptr, wheel(100, 400), "shell",
         [](App& a) { return a.sidebar.scrollTarget > 0; }},
        {"the wheel right of it reaches the page", nullptr, wheel(204, 400), "page", nullptr},
        {"F11 with a window goes full screen", [&](App& a) { a.window = &window; }, key(kF11, true, true),
         "shortcuts", [&](App& a) { return a.kioskMode && window.full && !a.toasts.text.empty(); }},
        {"F11 without a window changes nothing", [](App& a) { a.toasts.text.clear(); }, key(kF11, true, true),
         "shortcuts", [](App& a) { return !a.kioskMode && a.toasts.text.empty(); }},
        // A modal dialog of the page owns the window: the sidebar, the top bar, the mascot and
        // the shortcuts get nothing while it is open.
        {"a modal dialog takes a press on a sidebar entry", [&](App&) { page->modal = true; }, press(100, 300), "page",
         [](App& a) { return a.currentScreenId == ScreenDashboard; }},
        {"a modal dialog takes F2", [&](App&) { page->modal = true; }, key(kF2), "page",
         [](App& a) { return a.currentScreenId == ScreenDashboard; }},
        {"a modal dialog takes Ctrl+K", [&](App&) { page->modal = true; }, key('K', true), "page",
         [](App& a) { return !a.palette.isOpen; }},
        {"a modal dialog takes Ctrl+I", [&](App&) { page->modal = true; }, key('I', true), "page",
         [](App& a) { return !assistantOf(a).chat.conversation.panelOpen; }},
        {"a modal dialog takes the wheel over the sidebar", [&](App&) { page->modal = true; }, wheel(100, 400), "page",
         [](App& a) { return a.sidebar.scrollTarget == 0; }},
        {"the lock still covers a modal dialog",
         [&](App& a) {
             // Both want the press. The modal page takes events from the shell, but the lock ranks
             // above it.
             page->modal = true;
             a.lock.engage(a, L"x");
         },
         press(100, 200), "lock", [](App& a) { return a.lock.active; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh app and page per row, so that an open palette, a lock or a changed page cannot
        // leak into the next one. GoogleTest calls this only once per test by itself.
        SetUp();
        if (c.state) c.state(app());
        // Counted after the state was prepared, because preparing it may send events of its own.
        const size_t before = page->log.events.size();
        send(app(), c.event);
        // Compares the text: both sides are C strings, and a plain equality would compare their
        // addresses.
        EXPECT_STREQ(app().lastInputLayer, c.receiver);
        // Naming the receiver is not enough for the layers in front of the page: the event must
        // not be passed on as well. The two excluded names are the page itself and the shell
        // around it, where this count proves nothing.
        if (std::string(c.receiver) != "page" && std::string(c.receiver) != "shell")
            EXPECT_EQ(page->log.events.size(), before) << "the page saw the event";
        if (c.check) EXPECT_TRUE(c.check(app()));
        // `window` is local to this test while the app lives until the next `SetUp` or the end of
        // the fixture, so the pointer must be taken back before the window goes away.
        app().window = nullptr;
    }
}

// Two pages on which the page keys do nothing for the shell: one that claims them, and the login
// page, where the shell's shortcuts are off as well.
TEST_F(RoutingTest, PageKeysFollowTheCapturingPageAndTheLoginPage) {
    // A page with a focused field keeps F1..F5 for itself.
    registerScreenMaker(ScreenLaporan, [](App&) { return std::make_shared<RecordingPage>("report", true); });
    app().navigate(ScreenLaporan, 0);
    // Lets the page change finish, so that the key meets a settled page.
    h->run(500, 50);
    app().onKeyDown(kF2, false, false);
    EXPECT_EQ(app().currentScreenId, ScreenLaporan);
    EXPECT_STREQ(app().lastInputLayer, "page");

    // On the login page neither the page keys nor the shell's Ctrl shortcuts act.
    app().navigate(ScreenLogin, 0);
    h->run(600, 50);
    for (const Event& e : {key(vk::F1), key('L', true), key('K', true), key('I', true)}) {
        send(app(), e);
        EXPECT_STREQ(app().lastInputLayer, "page") << e.key;
    }
    // The receiver alone would not show a shortcut that acted and then let the event through, so
    // the effects of Ctrl+L, Ctrl+K and F1 are checked too.
    EXPECT_FALSE(app().lock.active);
    EXPECT_FALSE(app().palette.isOpen);
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
}

TEST_F(RoutingTest, GraphicsCompatibilitySwitchesAndIsStored) {
    // The headless app starts with CPU rendering. The two presses below depend on that: the first
    // must lead to the GPU mode and the second back.
    ASSERT_TRUE(app().renderer.softwareMode);
    app().onKeyDown('G', true, true);
    EXPECT_FALSE(app().renderer.softwareMode);
    // The setting follows the renderer: 2 goes with GPU rendering and 1, after the second press,
    // with CPU rendering.
    EXPECT_EQ(Settings::renderMode, 2);
    EXPECT_EQ(app().toasts.text, L"Mode Kompatibilitas Grafis dimatikan (render GPU).");
    app().onKeyDown('G', true, true);
    EXPECT_TRUE(app().renderer.softwareMode);
    EXPECT_EQ(Settings::renderMode, 1);
    EXPECT_EQ(app().toasts.text, L"Mode Kompatibilitas Grafis AKTIF (render CPU). Pakai ini kalau tampilan berkedip.");
}

// Presses the shell's own controls where the last frame drew them. The steps share one app and
// build on each other, so each one closes what it opened before the next begins.
TEST_F(RoutingTest, ShellControlsAndHover) {
    // Hover: the pointer over the lock button lights it; leaving the window clears it.
    const Rect lock = app().topBar.lockButton;
    // An empty rectangle would still have a centre, and the moves and presses below would silently
    // land somewhere else.
    ASSERT_FALSE(lock.isEmpty());
    app().onMouseMove(Vec2(lock.centerX(), lock.centerY()));
    EXPECT_EQ(app().topBar.lockAnim.hover.target, 1.0f);
    EXPECT_EQ(page->log.events.back(), "move") << "the page still sees moves over the shell";
    // A point far outside the window stands for the pointer having left it; nothing may stay lit
    // afterwards.
    app().onMouseMove(Vec2(-1000, -1000));
    EXPECT_EQ(app().topBar.lockAnim.hover.target, 0.0f);
    for (const ButtonAnim& a : app().sidebar.itemAnims) EXPECT_EQ(a.hover.target, 0.0f);

    // Sound button.
    const Rect mute = app().topBar.muteButton;
    app().onMouseDown(Vec2(mute.centerX(), mute.centerY()));
    EXPECT_TRUE(app().muted);
    EXPECT_EQ(app().toasts.text, L"Suara notifikasi dibisukan (Mute).");
    app().onMouseDown(Vec2(mute.centerX(), mute.centerY()));
    EXPECT_FALSE(app().muted);
    EXPECT_EQ(app().toasts.text, L"Suara notifikasi diaktifkan.");

    // Currency toggle, stored.
    const Rect currency = app().topBar.currencyButton;
    app().onMouseDown(Vec2(currency.centerX(), currency.centerY()));
    // One press must give Rupiah, so the test depends on the setting being off in a fresh app.
    EXPECT_TRUE(Settings::useIdr);
    EXPECT_EQ(app().toasts.text, L"Format mata uang diubah ke IDR (Rupiah Indonesia).");

    // The search box opens the palette and makes the TV page.
    const Rect search = app().topBar.searchBox;
    app().onMouseDown(Vec2(search.centerX(), search.centerY()));
    EXPECT_TRUE(app().palette.isOpen);
    // Unlike Ctrl+K, which opens the palette but leaves `tv.screen` empty, the search box makes
    // the TV page at once.
    EXPECT_TRUE(app().tv.screen);
    app().onKeyDown(vk::Escape, false, false);
    EXPECT_FALSE(app().palette.isOpen);

    // The lock button.
    app().onMouseDown(Vec2(lock.centerX(), lock.centerY()));
    EXPECT_TRUE(app().lock.active);
    EXPECT_EQ(app().toasts.text, L"Layar kasir dikunci. Masukkan PIN untuk membuka.");
    // The digits arrive one character at a time, as from a keyboard. The lock opens on the last
    // one, with no confirming key.
    for (wchar_t c : std::wstring(L"5826")) app().onChar(c);
    EXPECT_FALSE(app().lock.active);
    EXPECT_EQ(app().toasts.text, L"Layar kasir berhasil dibuka.");

    // The operator card opens the profile.
    const Rect card = app().sidebar.operatorCard;
    app().onMouseDown(Vec2(card.centerX(), card.centerY()));
    EXPECT_EQ(app().currentScreenId, ScreenProfil);
}

// Reaches the entries in two ways: by a press on the drawn row, then by calling `click` directly,
// which can also pass indexes that have no row.
TEST_F(RoutingTest, SidebarEntriesOpenTheirPages) {
    // The "Laporan" entry.
    int index = -1;
    // Looked up by label, so the test survives entries being added above it. The found position is
    // also the id that the hit rectangles carry.
    for (size_t i = 0; i < app().sidebar.items.size(); ++i)
        if (app().sidebar.items[i].label == L"Laporan") index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    Rect row;
    for (const HitRect& hit : app().sidebar.hits)
        if (hit.id == index) row = hit.rect;
    // Stays empty when the entry has no drawn row, for which a press would prove nothing.
    ASSERT_FALSE(row.isEmpty());
    app().onMouseDown(Vec2(row.centerX(), row.centerY()));
    EXPECT_EQ(app().currentScreenId, ScreenLaporan);
    h->run(500, 50);

    // A module entry, then the same one again (nothing), then another module.
    app().sidebar.click(app(), index + 1);  // "Pengeluaran", the module after "Laporan"
    EXPECT_EQ(app().currentScreenId, ScreenModule);
    EXPECT_EQ(app().moduleIndex, 12);
    // Holding the page keeps it alive, so a replacement could not reuse its address. Equal
    // pointers below therefore mean that the page was really left alone.
    auto shown = app().currentScreen;
    app().sidebar.click(app(), index + 1);
    EXPECT_EQ(app().currentScreen, shown);
    app().sidebar.click(app(), 0);  // a header
    EXPECT_EQ(app().currentScreen, shown);
    // Indexes on both sides of the list must be ignored rather than used to read an entry.
    app().sidebar.click(app(), -1);
    app().sidebar.click(app(), 999);
    EXPECT_EQ(app().currentScreen, shown);
}

// The bubble's kind decides what a press on it does: this one opens a module page, while a timer
// warning offers a quick button that sends a TV request.
TEST_F(RoutingTest, AssistantBubbleActsOnItsKind) {
    app().session.bannerSeenMarker = app().session.bannerMarker;  // the dashboard hides the mascot for an unseen banner
    ASSERT_TRUE(app().canShowAssistant());
    Assistant& a = h->assistant().widget;
    // Visibility and geometry are written by hand so that the points below are known. No frame is
    // run before they are used, since drawing may place them anew.
    a.visibility = 1;
    a.mascotCentre = Vec2(1200, 760);
    a.mascotRadius = 30;
    a.say(L"Booking baru menunggu.", 3, Color(1, 1, 1, 1), 7, false);
    a.bubbleRect = Rect(900, 650, 260, 80);
    a.bubbleCloseRect = Rect(1140, 655, 14, 14);

    // The bubble spans x 900 to 1160 and y 650 to 730, so (1000, 690) is inside it. It is well
    // clear of the close box, which starts at x 1140.
    app().onMouseMove(Vec2(1000, 690));
    EXPECT_STREQ(app().lastInputLayer, "assistant") << "the page does not see moves over the bubble";
    app().onMouseDown(Vec2(1000, 690));
    EXPECT_FALSE(a.bubbleShown);
    EXPECT_EQ(app().currentScreenId, ScreenModule);
    EXPECT_EQ(app().moduleIndex, 4);
    h->run(500, 50);

    // A timer warning's quick button asks the TV page for 30 more minutes.
    a.say(L"Waktu PS 2 hampir habis.", 1, Color(1, 1, 1, 1), 5, true);
    // `say` is not given these details, so they are added to the bubble afterwards. The unit's id
    // and name have to turn up again in the request.
    a.bubble.timerStage = 1;
    a.bubble.unitId = 12;
    a.bubble.unitName = L"PS 2";
    // Covers x 910 to 1010 and y 700 to 726, so the press at (950, 710) hits the button and not
    // just the bubble around it.
    a.quickButtonRects[0] = Rect(910, 700, 100, 26);
    app().onMouseDown(Vec2(950, 710));
    // The press only queues a request. It stays in `waiting` until the TV page takes it, which is
    // why the toast is not shown yet.
    ASSERT_EQ(app().tv.waiting.size(), 1u);
    EXPECT_EQ(app().tv.waiting.front().action, L"extend");
    EXPECT_EQ(app().tv.waiting.front().minutes, 30);
    EXPECT_EQ(app().tv.waiting.front().unitId, 12);
    EXPECT_NE(app().toasts.text, L"Menambah 30 menit untuk PS 2...") << "said only once the TV page did it";
    EXPECT_EQ(a.reaction, 1.0f);

    // The mascot opens the chat (where the last frame drew it).
    app().onMouseDown(a.mascotCentre);
    EXPECT_TRUE(h->assistant().chat.conversation.panelOpen);
}

// Requests, summaries and `ensureTvScreen` share one TV page, made by the first of them that needs
// it. Equal requests are queued separately, not merged.
TEST(CrossScreenTv, OnePendingActionAndOneTvPage) {
    RecordingPages pages;
    HeadlessApp h({.demo = true});
    EXPECT_TRUE(h->tvUnitSummaries().empty());
    EXPECT_EQ(pages.tvMade, 0) << "reading summaries never makes the TV page";
    // Both calls are the same on purpose: the page is made and entered once, yet two requests
    // wait.
    h->requestTvAction(0, L"PS 1", L"extend", 30, false);
    h->requestTvAction(0, L"PS 1", L"extend", 30, false);
    EXPECT_EQ(pages.tvMade, 1);
    EXPECT_EQ(pages.tv->entered, 1);
    h->ensureTvScreen();
    EXPECT_EQ(pages.tv->entered, 1);
    // The summaries are read from the page itself, so a unit added to it shows up without any
    // further call.
    pages.tv->units.push_back({});
    pages.tv->units[0].name = L"PS 1";
    EXPECT_EQ(h->tvUnitSummaries().size(), 1u);

    // Two presses are two requests, taken in the order they were made.
    PendingTvAction taken;
    ASSERT_TRUE(h->takePendingTvAction(taken));
    EXPECT_EQ(taken.minutes, 30);
    EXPECT_EQ(taken.unitName, L"PS 1");
    // Ids grow with each request. They are the only way to tell these two apart, as unit, action
    // and minutes are equal.
    const uint64_t first = taken.id;
    ASSERT_TRUE(h->takePendingTvAction(taken));
    EXPECT_GT(taken.id, first);
    // Taking removes the request, so after two takes the queue is empty and the third fails.
    EXPECT_FALSE(h->takePendingTvAction(taken));

    // The last argument asks for the TV page to be shown as well: the app navigates to it and the
    // page is entered a second time.
    h->requestTvAction(5, L"PS 5", L"stop", 0, true);
    EXPECT_EQ(h->currentScreenId, ScreenTv);
    EXPECT_EQ(pages.tv->entered, 2);

    h->assistantCheer(L"Member baru terdaftar!");
    EXPECT_TRUE(h.assistant().widget.bubbleShown);
    EXPECT_EQ(h.assistant().widget.bubble.text, L"Member baru terdaftar!");
    EXPECT_EQ(h.assistant().widget.reaction, 1.0f);
}

// Without a session the request is accepted and gets an id, but no TV page may be made for it, so
// nobody can carry it out before it expires.
TEST(CrossScreenTv, SignedOutRequestsStoreButMakeNoPage) {
    RecordingPages pages;
    HeadlessApp h;
    const uint64_t id = h->requestTvAction(0, L"PS 1", L"start", 0, false);
    EXPECT_EQ(h->tv.waiting.size(), 1u);
    EXPECT_EQ(pages.tvMade, 0);
    // Nobody takes it: it is refused, with its message, once it has waited too long.
    h.run(int(TvLink::kLifetimeSeconds * 1000) + 500, 50);
    EXPECT_TRUE(h->tv.waiting.empty());
    // The outcome can still be asked for by id after the request has left the queue, so whoever
    // made it can learn why nothing happened.
    const TvRequestOutcome o = h->tvActionOutcome(id);
    EXPECT_EQ(o.state, TvRequestState::Refused);
    EXPECT_EQ(o.message, L"Perintah mulai sewa PS 1 dibatalkan: Kontrol TV belum siap menjalankannya. Coba lagi.");
}


// One key does both directions. Going in needs a placement that could be read and a window that
// agreed; if either fails, the mode, the window and the toast all stay as they were.
TEST(Kiosk, F11TakesThePlacementAndGivesItBack) {
    HeadlessApp h({.demo = true});
    FakeShellWindow window;
    h->window = &window;
    h->onKeyDown(kF11, false, false);
    EXPECT_TRUE(h->kioskMode);
    EXPECT_TRUE(window.full);
    EXPECT_EQ(h->toasts.text, L"Mode Layar Penuh Kiosk Kasir aktif (Tekan F11 untuk keluar).");
    // Imitates what full screen does to the window's geometry. If the app gave back the current
    // values instead of the saved ones, x would be 0 and not 40.
    window.current = {0, 0, 1920, 1080, false};
    h->onKeyDown(kF11, true, false);  // any modifiers
    EXPECT_FALSE(h->kioskMode);
    EXPECT_EQ(window.restores, 1);
    EXPECT_EQ(window.current.x, 40);
    EXPECT_EQ(window.current.width, 1200);
    EXPECT_TRUE(window.current.maximized);
    EXPECT_EQ(h->toasts.text, L"Keluar dari Mode Layar Penuh (F11).");

    // When the placement cannot be read or the window stays as it is, nothing changes.
    window.failPlacement = true;
    h->toasts.text.clear();
    h->onKeyDown(kF11, false, false);
    EXPECT_FALSE(h->kioskMode);
    EXPECT_FALSE(window.full);
    EXPECT_TRUE(h->toasts.text.empty());
    // Cleared first, so that the second failure is tested alone: now the placement is readable and
    // only the window refuses.
    window.failPlacement = false;
    window.refuseFullscreen = true;
    h->onKeyDown(kF11, false, false);
    EXPECT_FALSE(h->kioskMode);
    EXPECT_FALSE(window.full);
    EXPECT_TRUE(h->toasts.text.empty());
    // Still the one exit from above: a refused entry has nothing to undo and must not move the
    // window.
    EXPECT_EQ(window.restores, 1);
    // `window` was declared after `h` and is destroyed before it, so the app must not keep the
    // pointer.
    h->window = nullptr;
}

// The shell's rectangles from the signed-in frames are remembered and pressed again after the
// sign-out, when leftovers of them must no longer react.
TEST_F(RoutingTest, SignedOutOnTheRegistrationPageOnlyThePageReacts) {
    // Every place of the shell as it was drawn while signed in.
    std::vector<Rect> places = {app().topBar.searchBox,      app().topBar.currencyButton, app().topBar.lockButton,
                                app().topBar.assistantButton, app().topBar.muteButton,     app().sidebar.logoutButton,
                                app().sidebar.operatorCard};
    for (const HitRect& hit : app().sidebar.hits) places.push_back(hit.rect);
    // Seven places are listed by hand, so more than ten means that the sidebar added at least four
    // rows of its own.
    ASSERT_GT(places.size(), 10u);
    for (const Rect& r : places) ASSERT_FALSE(r.isEmpty());

    app().logout();
    app().navigate(ScreenRegister, -1);
    h->run(4000, 50);  // the slide and the sign-out toast are over
    ASSERT_EQ(app().currentScreenId, ScreenRegister);
    // The registration page is a new page with an empty log of its own, so the count below starts
    // from zero.
    std::shared_ptr<RecordingPage> registration = pages.last[ScreenRegister];
    ASSERT_TRUE(registration);
    // Remembered before the presses, because one of them lands where the currency button was.
    const bool idr = Settings::useIdr;

    for (const Rect& r : places) {
        const Vec2 p(r.centerX(), r.centerY());
        app().onMouseMove(p);
        EXPECT_STREQ(app().lastInputLayer, "page");
        app().onMouseDown(p);
        EXPECT_STREQ(app().lastInputLayer, "page");
    }
    for (const Event& e : {key('K', true), key('L', true), key('I', true), key(vk::F1), key(kF2)}) {
        send(app(), e);
        EXPECT_STREQ(app().lastInputLayer, "page") << e.key;
    }
    // A move and a press for each place, plus the five keys: with 20 places that makes 45 events.
    // An exact count also catches an event delivered twice.
    EXPECT_EQ(registration->log.events.size(), 2 * places.size() + 5) << "the page saw every event";
    EXPECT_EQ(app().currentScreenId, ScreenRegister);
    EXPECT_EQ(app().currentScreen, registration);
    EXPECT_FALSE(app().palette.isOpen);
    EXPECT_FALSE(app().lock.active);
    EXPECT_FALSE(h->assistant().chat.conversation.panelOpen);
    EXPECT_FALSE(app().tv.screen) << "no TV page without a session";
    EXPECT_FALSE(app().muted);
    EXPECT_EQ(Settings::useIdr, idr) << "the currency toggle was not hit";
    EXPECT_TRUE(app().toasts.text.empty());

    // Nothing of the shell is drawn around the page: the frame is the page's own (blank).
    h->frameAfter(50);
    // Zero means that all pixels are the same, so not even a part of the sidebar or top bar was
    // drawn.
    EXPECT_EQ(h->nonUniformFraction(), 0.0);
}

TEST(AssistantWithoutDrawing, NoInvisibleLayerTakesInput) {
    // A build that draws no assistant: Ctrl+I, the "Asisten AI" button and the mascot open
    // nothing, and the page keys and shortcuts keep working.
    RecordingPages pages;
    HeadlessApp h({.demo = true});
    // Takes the drawing services away for this test only. `saved` is initialised before the
    // constructor's body runs, so it holds the former services, and the destructor puts them back
    // even when an assertion leaves the test early.
    struct NoDrawing {
        AssistantServices saved = assistantServices();
        NoDrawing() { installAssistantServices({}); }
        ~NoDrawing() { installAssistantServices(saved); }
    } noDrawing;
    h.run(700, 50);
    App& app = h.app();
    app.session.bannerSeenMarker = app.session.bannerMarker;
    AssistantFeature& a = h.assistant();
    // The mascot is made visible and placed by hand, so the press at its centre would open the
    // chat if the missing drawing were not taken into account.
    a.widget.visibility = 1;
    a.widget.mascotCentre = Vec2(1200, 760);
    a.widget.mascotRadius = 30;

    app.onKeyDown('I', true, false);
    const Rect button = app.topBar.assistantButton;
    app.onMouseDown(Vec2(button.centerX(), button.centerY()));
    app.onMouseDown(Vec2(1200, 760));
    EXPECT_FALSE(a.chat.conversation.panelOpen);
    a.summary.open(app);
    EXPECT_FALSE(a.summary.isOpen);

    // Even a chat or panel marked open by other code is no layer while it cannot be drawn.
    a.chat.conversation.panelOpen = true;
    a.chat.conversation.inputFocused = true;
    a.summary.isOpen = true;
    a.tour.step = 0;
    app.onKeyDown(kF2, false, false);
    EXPECT_EQ(app.currentScreenId, ScreenTv);
    app.onKeyDown('K', true, false);
    EXPECT_TRUE(app.palette.isOpen);
    // Closes the palette again, so that Ctrl+L is tried with nothing else of the shell open.
    app.onKeyDown('K', true, false);
    app.onKeyDown('L', true, false);
    EXPECT_TRUE(app.lock.active);
}

// While the page's modal dialog is open the top bar's buttons and the mascot (and its
// bubble) are dimmed under it and react to nothing; the press goes to the page, which hands
// it to its dialog.
TEST_F(RoutingTest, AModalDialogTakesPressesOnTheTopBarAndTheMascot) {
    app().session.bannerSeenMarker = app().session.bannerMarker;  // the dashboard hides the mascot for an unseen banner
    ASSERT_TRUE(app().canShowAssistant());
    // Taken while no dialog is open, as the places where the buttons react normally.
    const Rect lock = app().topBar.lockButton;
    const Rect search = app().topBar.searchBox;
    ASSERT_FALSE(lock.isEmpty());
    ASSERT_FALSE(search.isEmpty());
    Assistant& a = h->assistant().widget;
    a.visibility = 1;
    a.mascotCentre = Vec2(1200, 760);
    a.mascotRadius = 30;
    // A timer warning with its "+30 menit" quick button.
    a.say(L"Waktu PS 2 hampir habis.", 1, Color(1, 1, 1, 1), 5, true);
    a.bubble.timerStage = 1;
    a.bubble.unitId = 12;
    a.bubble.unitName = L"PS 2";
    a.bubbleRect = Rect(900, 650, 260, 80);
    a.quickButtonRects[0] = Rect(910, 700, 100, 26);

    page->modal = true;
    for (Vec2 p : {Vec2(lock.centerX(), lock.centerY()), Vec2(search.centerX(), search.centerY()), Vec2(950, 710),
                   a.mascotCentre}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        // Counted anew for each point, so every one of them has to bring the page at least one
        // more event.
        const size_t before = page->log.events.size();
        app().onMouseMove(p);
        app().onMouseDown(p);
        EXPECT_STREQ(app().lastInputLayer, "page");
        EXPECT_GT(page->log.events.size(), before);
        // The queue must stay empty at all four points, though only (950, 710) is on the quick
        // button.
        EXPECT_FALSE(!app().tv.waiting.empty()) << "the bubble's +30 menit under the dialog";
        EXPECT_FALSE(app().lock.active);
        EXPECT_FALSE(app().palette.isOpen);
        EXPECT_FALSE(h->assistant().chat.conversation.panelOpen);
        EXPECT_EQ(app().currentScreenId, ScreenDashboard);
    }
    // Closed, the same press on the bubble's button acts again.
    page->modal = false;
    // No frame has run since the bubble was placed, so the button is still at the same spot. The
    // request now made shows that the dialog alone held it back, and not a wrong position.
    app().onMouseDown(Vec2(950, 710));
    EXPECT_TRUE(!app().tv.waiting.empty());
}
