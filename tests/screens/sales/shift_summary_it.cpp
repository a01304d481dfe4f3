// Closing a shift brings up the daily summary, through the same link the program installs:
// the shift page closed by its own buttons against the loopback cloud (and in demo mode),
// then the summary panel open and filled with today's figures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/screen_registry.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "screens/sales/sales_app_state.h"
#include "screens/sales/sales_registration.h"
#include "screens/sales/shift_screen.h"
#include "subsystem_links.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/poll_until.h"

namespace {

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

struct Links {
    Links() {
        registerSalesSubsystem();
        linkSubsystems();
    }
    ~Links() {
        setShiftClosedHook(nullptr);
        clearScreenMakers();
    }
};

// Signs in (online against `cloud`, or the demo), opens the shift page, closes the shift
// through its buttons with counted cash, and hands back the page.
ShiftScreen* closeShift(HeadlessApp& h, std::shared_ptr<Screen>& keep, const std::wstring& counted) {
    App& app = h.app();
    app.navigate(ScreenShift, 0);
    keep = app.currentScreen;
    auto* page = dynamic_cast<ShiftScreen*>(keep.get());
    if (!page) return nullptr;
    const bool loaded = pollUntil(
        [&] { return !page->loading && !page->currentRequest && !page->riwayatRequest && !page->jagaRequest; },
        [&] { h.frameAfter(16); });
    EXPECT_TRUE(loaded);
    h.run(600, 16);  // past the page transition
    app.onMouseDown(centre(page->closeRect));
    app.onMouseDown(centre(page->closeRect));
    EXPECT_TRUE(page->dialogOpen);
    h.frameAfter(16);
    page->kasFisikInput.text = counted;
    h.frameAfter(16);
    app.onMouseDown(centre(page->submitRect));
    EXPECT_FALSE(page->dialogOpen);
    return page;
}

TEST(ShiftClosedSummary, AnOnlineCloseOpensTheSummaryWithTodaysFigures) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    HeadlessOptions o;
    o.apiBase = cloud.baseUrl();
    HeadlessApp h(std::move(o));
    setCurrencyLabelIdr(false);
    Links links;
    const std::string token =
        cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kAdminUser); });
    const FakeAccount account =
        cloud.withState([](FakeCloudState& s) { return *s.findAccount(fake_accounts::kAdminUser); });
    Operator op;
    op.username = toWide(account.username);
    op.displayName = toWide(account.displayName);
    op.rentalName = toWide(account.rentalName);
    op.role = toWide(account.role);
    for (const auto& [key, allowed] : account.permissions.items()) op.permissions[key] = allowed.get<bool>();
    h.app().setSession(toWide(token), op);

    std::shared_ptr<Screen> keep;
    ShiftScreen* page = closeShift(h, keep, L"350.000");
    ASSERT_NE(page, nullptr);
    DailySummary& summary = h.assistant().summary;
    ASSERT_TRUE(pollUntil([&] { return !page->actionRequest; }, [&] { h.frameAfter(16); }));
    h.frameAfter(16);
    EXPECT_EQ(cloud.requestsTo("shift", "close").size(), 1u);
    EXPECT_TRUE(summary.isOpen) << "the close opened the summary";
    ASSERT_TRUE(pollUntil([&] { return !summary.loading; }, [&] { h.frameAfter(16); }));
    EXPECT_EQ(cloud.requestsTo("dashboard", "").size(), 1u);
    EXPECT_EQ(summary.text.rfind(L"*Ringkasan " + toWide(fake_accounts::kRentalName) + L"*\n", 0), 0u)
        << toUtf8(summary.text);
    h.run(1500, 50);
    EXPECT_TRUE(h.saveFrame("shift_closed_summary.png"));
    // The summary is over the shift page and takes the keys; Esc gives the page back.
    h.app().onKeyDown(0x1B, false, false);
    EXPECT_FALSE(summary.isOpen);
    EXPECT_EQ(h.app().currentScreenId, ScreenShift);
}

TEST(ShiftClosedSummary, ADemoCloseOpensTheSampleSummary) {
    HeadlessApp h({.demo = true});
    Links links;
    std::shared_ptr<Screen> keep;
    ShiftScreen* page = closeShift(h, keep, L"800.000");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(toastOf(h.app()), L"Shift berhasil ditutup dan disimpan ke riwayat.");
    DailySummary& summary = h.assistant().summary;
    EXPECT_TRUE(summary.isOpen);
    EXPECT_FALSE(summary.loading);
    EXPECT_NE(summary.text.find(L"Unit aktif sekarang: 4 dari 6"), std::wstring::npos);
}

} // namespace
