// The command palette, through the application object's real input and frames: what a
// query finds (pages, modules and TV units from a stand-in TV page), the selection keys,
// the no-match case, and what choosing a result opens.
#include <functional>

#include <gtest/gtest.h>

#include "app/command_palette.h"
#include "foundation/settings.h"
#include "platform/input.h"
#include "support/headless_app.h"
#include "test_pages.h"

namespace {

namespace vk = platform::vk;

// Fields not passed here keep their defaults; tests that need a clock set secondsLeft or the open
// billing fields afterwards.
TvUnitSummary unit(int64_t id, const std::wstring& name, const std::wstring& status, const std::wstring& customer = L"") {
    TvUnitSummary u;
    u.unitId = id;
    u.name = name;
    u.status = status;
    u.customer = customer;
    return u;
}

// A demo session on the dashboard with a TV page holding four units.
struct PaletteShop {
    PaletteShop() : h(options()) {
        Settings::load();
        Settings::tourDone = true;
        // Demo mode does not make the TV page at start-up, so it is requested here before pages.tv
        // is used.
        h->ensureTvScreen();
        // The customer "Tvirna" contains "tv" while the name "PS 4" does not, which gives the
        // queries a unit that matches by customer alone.
        pages.tv->units = {unit(11, L"PS 1", L"active", L"Budi"), unit(12, L"TV Lobi", L"paused"),
                           unit(13, L"PS 3", L"available"), unit(14, L"PS 4", L"active", L"Tvirna")};
        pages.tv->units[0].secondsLeft = 3725;
        pages.tv->units[3].openBilling = true;
        pages.tv->units[3].openBillingElapsed = 59;
        h.run(1600, 50);
    }
    static HeadlessOptions options() {
        HeadlessOptions o;
        o.demo = true;
        return o;
    }
    void open() {
        // An open palette is left as it is, so a second search without closing adds its text to
        // the query already there.
        if (!h->palette.isOpen) h->onKeyDown('K', true, false);
    }
    void search(const std::wstring& text) {
        open();
        for (wchar_t c : text) h->onChar(c);
        // The frame lets the palette lay out its rows; rows() and the pointer tests read the
        // resulting hits.
        h.frameAfter(16);
    }
    // The labels of the shown rows: units as "unit:<name>", menu entries by their label.
    std::vector<std::wstring> rows() {
        std::vector<std::wstring> out;
        // A hit's id carries two kinds of index: zero and above is a sidebar item, below zero is
        // the complement of a position in palette.units. Unit 0 is stored as ~0 = -1, so it cannot
        // be confused with item 0.
        for (const HitRect& hit : h->palette.hits) {
            if (hit.id < 0) out.push_back(L"unit:" + h->palette.units.at(static_cast<size_t>(~hit.id)).name);
            else out.push_back(h->sidebar.items.at(static_cast<size_t>(hit.id)).label);
        }
        return out;
    }
    void key(int code) { h->onKeyDown(code, false, false); }

    // Members are built in declaration order, so the recording pages are in place before the app
    // starts and outlive it on destruction. Swapping the two would break that.
    RecordingPages pages;
    HeadlessApp h;
};

} // namespace

TEST(Palette, EmptyQueryListsTheEightMainPages) {
    PaletteShop s;
    s.search(L"");
    EXPECT_EQ(s.rows(), (std::vector<std::wstring>{L"Dasbor", L"Kontrol TV", L"Denah Rental", L"Mode Fokus",
                                                   L"Transaksi", L"Tutup Shift", L"F&B", L"Laporan"}));
    size_t entries = 0;
    // Adds one for each Entry row, leaving the other sidebar rows out. results holds the full set
    // of matches, while hits holds just the rows on show.
    for (const SidebarItem& item : s.h->sidebar.items) entries += item.kind == SidebarRow::Entry;
    EXPECT_EQ(s.h->palette.results.size(), entries) << "every entry matches; eight show";
    EXPECT_TRUE(s.h->palette.units.empty()) << "no unit without a query";
    ASSERT_TRUE(s.h.saveFrame("palette_empty_query.png"));
}

TEST(Palette, QueriesFindUnitsFirstThenMenuEntriesCaseInsensitively) {
    struct Case {
        std::wstring query;
        std::vector<std::wstring> rows;
    };
    const Case cases[] = {
        // "TV Lobi" by name and "PS 4" by its customer, in the TV page's order.
        {L"tv", {L"unit:TV Lobi", L"unit:PS 4", L"Kontrol TV", L"Chat TV"}},
        {L"PAKET", {L"Paket & Harga"}},
        {L"bUdI", {L"unit:PS 1"}},
        {L"chat", {L"Chat Pelanggan", L"Chat TV"}},
        {L"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.query));
        // A fresh shop per case starts with an empty query; reusing one would run the search texts
        // together.
        PaletteShop s;
        s.search(c.query);
        EXPECT_EQ(s.rows(), c.rows);
        if (c.query == L"tv") ASSERT_TRUE(s.h.saveFrame("palette_tv_units.png"));
    }
}

TEST(Palette, UpAndDownWrapAmongTheShownRows) {
    PaletteShop s;
    s.search(L"");  // 26 matches, eight shown
    EXPECT_EQ(s.h->palette.selection, 0);
    s.key(vk::Up);
    EXPECT_EQ(s.h->palette.selection, 7) << "up from the first row wraps to the last shown";
    s.key(vk::Down);
    EXPECT_EQ(s.h->palette.selection, 0) << "down from the last shown row wraps to the first";
    // With eight rows the selection moves modulo 8, so ten steps from row 0 end at 10 - 8 = 2.
    for (int i = 0; i < 10; ++i) s.key(vk::Down);
    EXPECT_EQ(s.h->palette.selection, 2) << "the ninth match and later are never selected";

    s.h->onChar(L't');  // typing starts again at the first row
    EXPECT_EQ(s.h->palette.selection, 0);
    s.h.frameAfter(16);
    // Moves off the first row, so that the return to 0 after the deletion can be seen.
    s.key(vk::Down);
    s.key(vk::Back);  // editing too
    EXPECT_EQ(s.h->palette.selection, 0);

    // The deletion emptied the query, so these letters make up the whole of it. Its four rows put
    // the last one at index 3.
    s.search(L"tv");  // four rows
    s.key(vk::Up);
    EXPECT_EQ(s.h->palette.selection, 3);
}

TEST(Palette, NoMatchShowsTheTextAndEnterDoesNothing) {
    PaletteShop s;
    s.search(L"xyzzy");
    EXPECT_TRUE(s.h->palette.results.empty());
    EXPECT_TRUE(s.h->palette.hits.empty());
    ASSERT_TRUE(s.h.saveFrame("palette_no_match.png"));
    // With no rows to step through, Down must not produce an index that Return would then try to
    // open.
    s.key(vk::Down);
    s.key(vk::Return);
    EXPECT_TRUE(s.h->palette.isOpen);
    EXPECT_EQ(s.h->currentScreenId, ScreenDashboard);
}

TEST(Palette, EnterOpensTheSelectedEntryAndClosesThePalette) {
    PaletteShop s;
    s.search(L"lapor");
    s.key(vk::Return);
    EXPECT_FALSE(s.h->palette.isOpen);
    EXPECT_EQ(s.h->currentScreenId, ScreenLaporan);
    EXPECT_EQ(s.h->palette.query.text, L"lapor") << "closing keeps the query until the next opening";
    s.h.run(600, 50);
    s.open();
    EXPECT_TRUE(s.h->palette.query.text.empty());
    EXPECT_TRUE(s.h->palette.query.focused);

    // Keys that come faster than frames act on the query as typed.
    for (wchar_t c : std::wstring(L"paket")) s.h->onChar(c);
    s.key(vk::Return);
    EXPECT_EQ(s.h->currentScreenId, ScreenModule);
    // The first match for "paket" is Paket & Harga, the module at index 0.
    EXPECT_EQ(s.h->moduleIndex, 0);
}

TEST(Palette, ChoosingAUnitOpensTheFloorPlanFocusedOnIt) {
    PaletteShop s;
    s.search(L"PS 3");
    s.key(vk::Return);
    EXPECT_EQ(s.h->currentScreenId, ScreenDenah);
    // The focus is the unit's own id, 13, not its position in the palette or on the TV page.
    EXPECT_EQ(s.h->denahFocusUnitId, 13);
    EXPECT_FALSE(s.h->transition.done) << "from another page the floor plan slides in";
    s.h.run(600, 50);

    // Already on the floor plan: a fresh page takes the focus at once, without a slide.
    auto before = s.h->currentScreen;
    s.search(L"lobi");
    s.key(vk::Return);
    EXPECT_EQ(s.h->currentScreenId, ScreenDenah);
    // Navigating to the current page normally does nothing, so choosing a unit here has to replace
    // the floor plan object for the new focus to be taken up.
    EXPECT_NE(s.h->currentScreen, before);
    EXPECT_TRUE(s.h->transition.done);
    EXPECT_EQ(s.pages.last[ScreenDenah]->log.entered, 1);
    EXPECT_EQ(s.h->denahFocusUnitId, 12);

    // A code beyond the matched units opens nothing.
    s.h->palette.openResult(s.h.app(), ~99);
    EXPECT_EQ(s.h->currentScreen, s.pages.last[ScreenDenah]);
}

TEST(Palette, PointerSelectsClicksOpenAndOutsideCloses) {
    PaletteShop s;
    s.search(L"");
    // The rectangle is copied, as it is used again after the palette has closed and reopened. The
    // same empty query puts Denah Rental back in that third place.
    const Rect third = s.h->palette.hits.at(2).rect;
    s.h->onMouseMove({third.centerX(), third.centerY()});
    EXPECT_EQ(s.h->palette.selection, 2);

    // Inside the panel's 480-pixel area but below the rows: stays open.
    const Rect panel = s.h->palette.panel;
    s.h->onMouseDown({panel.centerX(), panel.y + 470});
    EXPECT_TRUE(s.h->palette.isOpen);
    s.h->onMouseDown({panel.x - 5, panel.y + 10});
    EXPECT_FALSE(s.h->palette.isOpen);

    s.search(L"");
    s.h->onMouseDown({third.centerX(), third.centerY()});
    EXPECT_FALSE(s.h->palette.isOpen);
    EXPECT_EQ(s.h->currentScreenId, ScreenDenah);
}

// The status text depends on status and billing kind: a fixed session shows the time left, 3725 s
// as 1 h 2 min 5 s, and open billing shows the time elapsed.
TEST(Palette, UnitRowsShowClockPauseOrReady) {
    struct Case {
        TvUnitSummary unit;
        std::wstring text;
    };
    TvUnitSummary countdown = unit(1, L"A", L"active");
    countdown.secondsLeft = 3725;
    TvUnitSummary open = unit(2, L"B", L"active");
    open.openBilling = true;
    // 360059 seconds: hours are neither wrapped at 24 nor cut to two digits. The secondsLeft of 5
    // must be ignored, since open billing counts up.
    open.openBillingElapsed = 100 * 3600 + 59;
    open.secondsLeft = 5;
    const Case cases[] = {
        {countdown, L"01:02:05   Denah \u2192"},
        {open, L"100:00:59   Denah \u2192"},
        {unit(3, L"C", L"paused"), L"Jeda   Denah \u2192"},
        {unit(4, L"D", L"available"), L"Siap   Denah \u2192"},
        {unit(5, L"E", L""), L"Siap   Denah \u2192"},
    };
    for (const Case& c : cases) EXPECT_EQ(paletteUnitStatusText(c.unit), c.text) << toUtf8(c.unit.name);
}

// Both helpers work on the smaller of the match count and eight. Clamping 5 among 3 gives 2 and 9
// among 20 gives 7; with no matches the result is 0, not -1.
TEST(Palette, SelectionHelpersKeepToTheShownRows) {
    EXPECT_EQ(clampPaletteSelection(5, 3), 2);
    EXPECT_EQ(clampPaletteSelection(9, 20), 7);
    EXPECT_EQ(clampPaletteSelection(3, 0), 0);
    EXPECT_EQ(stepPaletteSelection(0, 0, true), 0);
    EXPECT_EQ(stepPaletteSelection(7, 30, true), 0);
    EXPECT_EQ(stepPaletteSelection(0, 2, false), 1);
    const Rect narrow = palettePanelRect(300, 200, 0);
    // A window 300 wide leaves 20 pixels on either side, so the panel shrinks to 260.
    EXPECT_FLOAT_EQ(narrow.w, 260);
    EXPECT_FLOAT_EQ(narrow.y, 60);
    EXPECT_FLOAT_EQ(narrow.h, 44 + 118) << "room for the no-match line";
}

// Each case puts one kind of state into the session, signs out, and checks that it is gone. The
// shared checks after it make sure that no case leaves a panel of another kind open.
TEST(SignOut, TheNextOperatorFindsNothingOfThePreviousOne) {
    struct Case {
        const char* name;
        std::function<void(PaletteShop&)> before;
        std::function<bool(App&)> clean;
    };
    const Case cases[] = {
        {"the unsent chat draft",
         [](PaletteShop& s) {
             s.h->onKeyDown('I', true, false);
             for (wchar_t c : std::wstring(L"stok habis?")) s.h->onChar(c);
         },
         [](App& a) {
             const AssistantChat& chat = assistantOf(a).chat;
             // The caret has to go back to 0 along with the text, or it would point past the end
             // of an empty draft.
             return !chat.conversation.panelOpen && chat.input.text.empty() && chat.input.caret == 0;
         }},
        {"the palette's unit rows (customer names)", [](PaletteShop& s) { s.search(L"budi"); },
         [](App& a) {
             // hits and results are emptied together with units, because their codes refer to
             // positions in that list.
             return !a.palette.isOpen && a.palette.units.empty() && a.palette.query.text.empty() &&
                    a.palette.hits.empty() && a.palette.results.empty();
         }},
        {"the floor plan focus",
         [](PaletteShop& s) {
             s.search(L"PS 3");
             s.key(vk::Return);
         },
         [](App& a) { return a.denahFocusUnitId == 0; }},
        {"the daily summary", [](PaletteShop& s) { assistantOf(s.h.app()).summary.open(s.h.app()); },
         [](App& a) { return !assistantOf(a).summary.isOpen; }},
        {"the tour", [](PaletteShop& s) { assistantOf(s.h.app()).tour.step = 2; },
         [](App& a) { return assistantOf(a).tour.step == -1; }},
        {"the owner alerts", [](PaletteShop& s) { s.h.run(200, 50); },
         [](App& a) { return a.alerts.notes.empty() && !a.alerts.loaded; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the shop, so it is in force while the app is built and until after the
        // app is destroyed.
        ScopedAssistantDrawing drawing;
        PaletteShop s;
        c.before(s);
        // Lets the prepared state pass through a few frames, as it would in use, before the
        // sign-out.
        s.h.run(100, 50);
        s.h->logout();
        // Checked with no frame in between, so the clearing has to happen inside logout itself and
        // not at the next update.
        EXPECT_TRUE(c.clean(s.h.app()));
        // Every panel is closed, whatever was open.
        const AssistantFeature& a = assistantOf(s.h.app());
        EXPECT_FALSE(s.h->palette.isOpen);
        EXPECT_FALSE(a.chat.conversation.panelOpen);
        EXPECT_FALSE(a.summary.isOpen);
        EXPECT_EQ(a.tour.step, -1);
        EXPECT_EQ(s.h->currentScreenId, ScreenLogin);
    }
}
