// "Pindah Unit": which units a session may move to, the panel's size, and the dialog in a
// demo session driven through the page's dialog hooks: a row press moves the session, any
// other press and Esc close it.
#include <gtest/gtest.h>

#include "tv/bill_dialog_layout.h"
#include "unit_dialog_fixture.h"

namespace {

// Fields other than these three keep TvUnit's defaults, since moveTargets is tested here on id and
// status alone.
TvUnit unitWith(int64_t id, const wchar_t* status) {
    TvUnit u;
    u.tvId = id;
    u.name = L"PS " + std::to_wstring(id);
    u.status = status;
    return u;
}

} // namespace

TEST(MoveRules, EveryOtherUnitNotRunningOrPausedIsATarget) {
    // Status is compared exactly: "Active" with a capital and an empty status both leave the unit
    // a target, as does "maintenance".
    const std::vector<TvUnit> units = {unitWith(1, L"active"), unitWith(2, L"available"), unitWith(3, L"paused"),
                                       unitWith(4, L"maintenance"), unitWith(5, L""), unitWith(6, L"Active"),
                                       unitWith(7, L"available")};
    struct Case {
        int64_t source;
        std::vector<int64_t> targets;
    };
    // Source 99 is in no unit, so nothing drops out as the source and only status filters: 1
    // (active) and 3 (paused) go, the other five stay.
    const Case cases[] = {
        {1, {2, 4, 5, 6, 7}},
        {2, {4, 5, 6, 7}},  // the unit being moved is never offered
        {99, {2, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        std::vector<int64_t> ids;
        for (const TvUnit* u : moveTargets(units, c.source)) ids.push_back(u->tvId);
        EXPECT_EQ(ids, c.targets) << c.source;
    }
}

TEST(MoveRules, ThePanelGrowsWithTheFreeUnits) {
    struct Case {
        size_t free;
        float screenW;
        float w, h;
    };
    // Height is 52 per row plus a fixed 96, with room for at least one row: 0 and 1 free units
    // both give 148, 3 give 252. A screen 500 wide narrows the panel from 440 to 420.
    const Case cases[] = {{0, 1360, 440, 52 + 96}, {1, 1360, 440, 52 + 96}, {3, 1360, 440, 3 * 52 + 96},
                          {2, 500, 420, 2 * 52 + 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        const MoveDialogLayout l = moveDialogLayout(c.free, c.screenW, 860, 1);
        EXPECT_FLOAT_EQ(l.panel.w, c.w);
        EXPECT_FLOAT_EQ(l.panel.h, c.h);
        // With no free unit there is no last row, and free - 1 would wrap round to a huge size_t.
        if (c.free > 0) {
            EXPECT_LE(l.row(c.free - 1).bottom(), l.panel.bottom());
        }
    }
}

namespace {

// In the demo PS 1 runs for Budi Santoso; PS 4 and PS 5 are free.
class MoveDialog : public UnitDialogs {
protected:
    // Uses the fixture's own screen size, so the points pressed match the rows on the page. The
    // count must equal the number of rows offered.
    MoveDialogLayout layout(size_t free) { return moveDialogLayout(free, sw(), sh(), 1); }
};

} // namespace

TEST_F(MoveDialog, ARowPressMovesTheSessionThere) {
    open(UnitDialogKind::MoveUnit, 1);
    ASSERT_EQ(kind(), UnitDialogKind::MoveUnit);
    // Row order follows this list, so row 0 below stands for PS 4.
    EXPECT_EQ(tv().dialogRowIds, (std::vector<int64_t>{4, 5}));
    const MoveDialogLayout l = layout(2);
    move(Vec2(l.row(0).centerX(), l.row(0).centerY()));
    EXPECT_EQ(tv().hoverRow, 0);
    picture("tv_dialog_move.png");

    press(l.row(0));
    EXPECT_EQ(kind(), UnitDialogKind::None);
    EXPECT_EQ(toast(), L"Sesi berhasil dipindah dari PS 1 ke PS 4.");
    EXPECT_EQ(unit(4).status, L"active");
    EXPECT_EQ(unit(4).customer, L"Budi Santoso");
    EXPECT_EQ(unit(1).status, L"available");
}

TEST_F(MoveDialog, AnyOtherPressOrEscClosesWithoutAMove) {
    const MoveDialogLayout l = layout(2);
    struct Case {
        const char* where;
        Vec2 p;
    };
    const Case cases[] = {
        {"title", Vec2(l.title.centerX(), l.title.centerY())},
        {"between rows", Vec2(l.row(0).centerX(), l.row(0).bottom() + 3)},
        {"outside", Vec2(l.panel.right() + 10, l.panel.centerY())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Each press closes the dialog, so every case opens it again, and clearing the toast first
        // ties any message to that press.
        open(UnitDialogKind::MoveUnit, 1);
        clearToast();
        EXPECT_TRUE(press(c.p));
        EXPECT_EQ(kind(), UnitDialogKind::None);
        EXPECT_EQ(unit(1).status, L"active");
        EXPECT_TRUE(toast().empty());
    }
    open(UnitDialogKind::MoveUnit, 1);
    // A typed character must leave the dialog open, so the close that follows comes from Esc
    // (0x1B).
    type(L"4");
    EXPECT_EQ(kind(), UnitDialogKind::MoveUnit);
    key(0x1B);
    EXPECT_EQ(kind(), UnitDialogKind::None);
    EXPECT_EQ(unit(1).status, L"active");
}

TEST_F(MoveDialog, WithoutAFreeUnitItCanOnlyBeClosed) {
    // The statuses must change before the dialog opens, as its rows are checked straight
    // afterwards.
    for (TvUnit& u : tv().units)
        if (u.tvId != 1) u.status = L"paused";
    open(UnitDialogKind::MoveUnit, 1);
    EXPECT_TRUE(tv().dialogRowRects.empty());
    picture("tv_dialog_move_none_free.png");
    const MoveDialogLayout l = layout(0);
    press(l.emptyNote);
    EXPECT_EQ(kind(), UnitDialogKind::None);
    EXPECT_EQ(unit(1).status, L"active");
}
