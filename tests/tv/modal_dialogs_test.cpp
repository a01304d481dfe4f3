// Every dialog of the TV page owns the window while it is open: presses on the dimmed
// sidebar, the top bar and the mascot's bubble, and the shell's shortcut keys, reach none of
// them. At most the dialog closes, as Esc would; the page stays and nothing is asked of a
// unit. Also "Pindah Unit" with more free units than the window holds: capped and scrolled.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "assistant/assistant_feature.h"
#include "tv/bill_dialog_layout.h"
#include "tv/server_clock.h"
#include "unit_dialog_fixture.h"

namespace {

constexpr int kF2 = 0x71, kKeyK = 0x4B;

class ModalDialogs : public UnitDialogs {
protected:
    // The mascot's bubble for a unit whose time is nearly up, with its "+30 menit" button.
    Rect showTimerBubble() {
        // PS 1 really is in its last five minutes: a warning that no longer holds is taken down.
        TvUnit& ps1 = unit(1);
        ps1.status = L"active";
        ps1.open = false;
        ps1.secondsLeft = 290;
        ps1.syncTick = tickSeconds();
        Assistant& w = h->assistant().widget;
        w.bubble = AssistantHint{L"Waktu PS 1 hampir habis.", 1, Palette::amber(), 5, true, 1, 1, L"PS 1"};
        w.bubbleShown = true;
        w.bubbleTimer = 0;
        h->frameAfter(16);
        return w.quickButtonRects[0];
    }
    Rect sidebarEntry(const std::wstring& label) {
        for (const HitRect& hit : app().sidebar.hits)
            if (hit.id >= 0 && static_cast<size_t>(hit.id) < app().sidebar.items.size() &&
                app().sidebar.items[static_cast<size_t>(hit.id)].label == label)
                return hit.rect;
        return {};
    }
    void pressWindow(Vec2 p) {
        app().onMouseMove(p);
        app().onMouseDown(p);
        app().onMouseUp(p);
    }
};

} // namespace

TEST_F(ModalDialogs, TheShellReachesNothingWhileADialogIsOpen) {
    struct Modal {
        const char* name;
        std::function<void()> open;
    };
    const Modal modals[] = {
        {"start", [&] { open(UnitDialogKind::StartPackage, 4); }},
        {"extend", [&] { open(UnitDialogKind::ExtendPackage, 1); }},
        {"pay", [&] { open(UnitDialogKind::FinishPay, 1); }},
        {"fnb", [&] { open(UnitDialogKind::AddFnb, 1); }},
        {"move", [&] { open(UnitDialogKind::MoveUnit, 1); }},
        {"editor", [&] {
             tv().openUnitEditor(tv(), app(), 1);
             settle();
         }},
        {"overlay", [&] {
             tv().openOverlaySettings(app());
             settle();
         }},
    };

    // Without a dialog the bubble's button does extend: the presses below do reach it.
    h->run(3000);  // the mascot shows after the window's first seconds
    const Rect extend = showTimerBubble();
    ASSERT_FALSE(extend.isEmpty());
    pressWindow(Vec2(extend.centerX(), extend.centerY()));
    ASSERT_TRUE(!app().tv.waiting.empty());
    app().tv.waiting.clear();

    const Rect transaksi = sidebarEntry(L"Transaksi");
    ASSERT_FALSE(transaksi.isEmpty());
    for (const Modal& m : modals) {
        SCOPED_TRACE(m.name);
        struct Press {
            const char* where;
            std::function<void()> act;
        };
        const Press presses[] = {
            {"sidebar Transaksi", [&] { pressWindow(Vec2(transaksi.centerX(), transaksi.centerY())); }},
            {"top bar search", [&] { pressWindow(Vec2(app().topBar.searchBox.centerX(), app().topBar.searchBox.centerY())); }},
            {"top bar lock", [&] { pressWindow(Vec2(app().topBar.lockButton.centerX(), app().topBar.lockButton.centerY())); }},
            {"bubble +30 menit", [&] {
                 const Rect b = showTimerBubble();
                 pressWindow(Vec2(b.centerX(), b.centerY()));
             }},
            {"F2", [&] { app().onKeyDown(kF2, false, false); }},
            {"Ctrl+K", [&] { app().onKeyDown(kKeyK, true, false); }},
        };
        for (const Press& p : presses) {
            SCOPED_TRACE(p.where);
            // A press outside the dialog may close it, as Esc does: then it opens again.
            if (!tv().modalOpen()) m.open();
            ASSERT_TRUE(tv().modalOpen());
            clearToast();
            p.act();
            EXPECT_FALSE(!app().tv.waiting.empty()) << "nothing asked of a unit";
            h->run(100);
            EXPECT_EQ(app().currentScreenId, ScreenTv);
            EXPECT_FALSE(app().palette.isOpen);
            EXPECT_FALSE(app().lock.active);
            EXPECT_EQ(toast().find(L"Menambah 30 menit"), std::wstring::npos);
            app().tv.waiting.clear();
        }
        // Closed before the next one, as the cashier would.
        if (tv().modalOpen()) app().onKeyDown(0x1B, false, false);
        if (tv().unitEditorOpen()) tv().closeUnitEditor();
        if (tv().overlayDialogOpen) tv().closeOverlaySettings();
        h->run(50);
        ASSERT_FALSE(tv().modalOpen());
    }
    EXPECT_EQ(unit(1).status, L"active") << "the session under the dialogs ran on untouched";
}

TEST_F(ModalDialogs, MoveDialogIsCappedToTheWindowAndItsListScrolls) {
    // Eighteen free units: far more than 860 px hold at 50 px a row.
    for (int i = 0; i < 16; ++i) {
        TvUnit u = unit(4);
        u.tvId = 100 + i;
        u.name = L"PS " + std::to_wstring(100 + i);
        tv().units.push_back(u);
    }
    const size_t free = moveTargets(tv().units, 1).size();
    ASSERT_GE(free, 15u);
    open(UnitDialogKind::MoveUnit, 1);
    MoveDialogLayout l = moveDialogLayout(free, sw(), sh(), 1, tv().moveScroll);
    EXPECT_GE(l.panel.y, 0);
    EXPECT_LE(l.panel.bottom(), sh());
    EXPECT_GT(l.maxOffset, 0) << "the list scrolls";
    EXPECT_FALSE(l.track.isEmpty());
    picture("tv_dialog_move_many.png");

    // A row below the list's bottom edge is not pressable there.
    const Rect hiddenRow = l.row(free - 1);
    ASSERT_GT(hiddenRow.y, l.list.bottom());
    EXPECT_TRUE(l.rowArea(free - 1).isEmpty());

    // Wheel, keys and the scrollbar bring the last row into view.
    tv().hooks.dialogWheel(tv(), app(), 10000);
    EXPECT_FLOAT_EQ(tv().moveScroll, l.maxOffset);
    key(0x24);  // Home
    EXPECT_FLOAT_EQ(tv().moveScroll, 0);
    key(0x28);  // Down
    EXPECT_FLOAT_EQ(tv().moveScroll, kMoveRowPitch);
    key(0x23);  // End
    EXPECT_FLOAT_EQ(tv().moveScroll, l.maxOffset);
    key(0x24);
    press(Vec2(l.track.centerX(), l.track.bottom() - 2));  // the bottom of the scrollbar's track
    EXPECT_NEAR(tv().moveScroll, l.maxOffset, 1.0f);
    tv().onMouseUp(app(), Vec2());
    settle();
    l = moveDialogLayout(free, sw(), sh(), 1, tv().moveScroll);
    const Rect last = l.rowArea(free - 1);
    ASSERT_FALSE(last.isEmpty());
    picture("tv_dialog_move_many_scrolled.png");
    const int64_t target = moveTargets(tv().units, 1).back()->tvId;
    press(last);
    EXPECT_EQ(kind(), UnitDialogKind::None);
    EXPECT_EQ(unit(target).status, L"active") << "the session moved to the last row's unit";
}
