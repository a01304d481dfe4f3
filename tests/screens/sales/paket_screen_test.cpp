// The package page's grid geometry, its reading of a reply element, and the page in demo
// mode: the six samples at once, nothing sent, the title counting them, the wheel held to
// what fits.
#include <gtest/gtest.h>

#include <memory>

#include "app/screen_registry.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "screens/sales/paket_screen.h"
#include "screens/sales/sales_registration.h"
#include "support/headless_app.h"

namespace {

TEST(PaketGrid, ColumnsFollowTheWidthUpToFour) {
    const struct {
        float width;
        int columns;
    } cases[] = {{200, 1}, {505, 1}, {506, 2}, {765, 2}, {766, 3}, {1025, 3}, {1026, 4}, {2400, 4}};
    for (const auto& c : cases) {
        const PaketGrid g = paketGrid(c.width);
        EXPECT_EQ(g.columns, c.columns) << c.width;
        EXPECT_FLOAT_EQ(g.cardWidth * float(g.columns) + 14.0f * float(g.columns - 1), c.width) << c.width;
    }
}

TEST(PaketGrid, ContentHeightIsWholeRowsAndAtLeastOne) {
    EXPECT_FLOAT_EQ(paketContentHeight(5, 2), 396);
    EXPECT_FLOAT_EQ(paketContentHeight(0, 2), 132);
    EXPECT_FLOAT_EQ(paketContentHeight(4, 4), 132);
    EXPECT_FLOAT_EQ(paketContentHeight(9, 4), 396);
}

TEST(PaketItemRead, KeysWithLenientDefaults) {
    bool ok = false;
    const JsonValue v = JsonValue::parse(
        R"({"id":"7","nama_paket":"Paket Malam","kategori_nama":null,"harga":40000.9,"durasi_menit":"300"})", &ok);
    ASSERT_TRUE(ok);
    const PaketItem p = paketItemFromJson(v);
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.nama_paket, L"Paket Malam");
    EXPECT_EQ(p.kategori_nama, L"");
    EXPECT_EQ(p.harga, 40000);
    EXPECT_EQ(p.durasi_menit, 300);

    const PaketItem none = paketItemFromJson(JsonValue::parse("[1,2]"));
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.nama_paket, L"");
    EXPECT_EQ(none.harga, 0);
    // Minutes beyond 32 bits are held at the edge rather than wrapped into another number.
    EXPECT_EQ(paketItemFromJson(JsonValue::parse(R"({"durasi_menit":99999999999})")).durasi_menit, 2147483647);
}

TEST(PaketDemo, SamplesAtOnceNothingSentAndTheGridScrollsOnlyAsFarAsItReaches) {
    HeadlessOptions o;
    o.demo = true;
    o.height = 500;  // two rows of cards do not fit
    HeadlessApp h(std::move(o));
    Settings::load();
    Settings::tourDone = true;
    setCurrencyLabelIdr(false);
    registerSalesSubsystem();
    h->navigate(ScreenPaket, 0);
    auto* page = dynamic_cast<PaketScreen*>(h->currentScreen.get());
    ASSERT_NE(page, nullptr);
    h.run(800, 16);

    ASSERT_EQ(page->items.size(), 6u);
    EXPECT_EQ(page->items[5].nama_paket, L"Paket Racing 1 Jam");
    EXPECT_EQ(page->items[5].kategori_nama, L"Simulator");
    EXPECT_FALSE(page->loading);
    EXPECT_FALSE(page->request);
    EXPECT_TRUE(page->error.empty());
    EXPECT_TRUE(page->appear.done);

    const PaketGrid g = paketGrid(h->contentRect().w);
    EXPECT_FLOAT_EQ(page->contentHeight, paketContentHeight(6, g.columns));
    // The wheel far past both ends is pulled back to what the grid can show.
    page->onWheel(h.app(), 5000);
    h.run(600, 16);
    const float top = h->contentRect().y + 46;
    const float most = std::max(0.0f, page->contentHeight - (500 - top - 14));
    EXPECT_FLOAT_EQ(page->scrollTarget, most);
    EXPECT_NEAR(page->scroll, most, 1.0f);
    page->onWheel(h.app(), -9000);
    h.run(600, 16);
    EXPECT_FLOAT_EQ(page->scrollTarget, 0);

    // The reload button replaces the list at once, and still sends nothing.
    page->items.clear();
    EXPECT_TRUE(page->onMouseDown(h.app(), Vec2(page->reloadRect.centerX(), page->reloadRect.centerY())));
    EXPECT_EQ(page->items.size(), 6u);
    EXPECT_FALSE(page->onMouseDown(h.app(), Vec2(page->reloadRect.x - 30, page->reloadRect.centerY())));
    EXPECT_TRUE(h.saveFrame("paket_demo.png"));
    clearScreenMakers();
}

} // namespace
