// The package page: loading paket.php (or the samples), the per-frame update that takes the
// reply, the card grid with its entrance, and the reload button and wheel.
//
// Index
//   paketItemFromJson, paketDemoItems, paketGrid, paketContentHeight
//   onEnter, muatPaket, update
//   draw
//   onMouseMove, onMouseDown, onWheel
#include "screens/sales/paket_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
#include "screens/sales/sales_shell.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

// Shows the packages as a grid of cards drawn from items, which a successful load replaces as a
// whole. muatPaket fills in the samples at once or sends a request, and update polls that request
// and turns an array reply into items. draw derives the columns from the width and places cards by
// their index. It also stores the reload rectangle that the pointer handlers test and limits the
// scroll target to the height of the content. A failed load leaves the earlier cards in place
// under the error banner.
constexpr float kGap = 14;
constexpr float kCardHeight = 118;
// Card height plus gap, 118 + 14: the three must change together, or rows overlap or drift apart.
constexpr float kRowStep = 132;

} // namespace

PaketItem paketItemFromJson(const JsonValue& v) {
    PaketItem p;
    p.id = v.get("id").asInt64(0);
    p.nama_paket = v.get("nama_paket").asWString();
    p.kategori_nama = v.get("kategori_nama").asWString();
    p.harga = v.get("harga").asInt64(0);
    // Stored as 32 bits; a value beyond that range is clamped rather than wrapped.
    p.durasi_menit = int32_t(std::clamp<int64_t>(v.get("durasi_menit").asInt64(0), INT32_MIN, INT32_MAX));
    return p;
}

std::vector<PaketItem> paketDemoItems() {
    return {{1, L"Paket 30 Menit", L"PlayStation", 15000, 30},  {2, L"Paket 1 Jam", L"PlayStation", 25000, 60},
            {3, L"Paket 2 Jam", L"PlayStation", 45000, 120},    {4, L"Paket 3 Jam", L"PlayStation", 60000, 180},
            {5, L"Paket 5 Jam", L"PlayStation", 90000, 300},    {6, L"Paket Racing 1 Jam", L"Simulator", 35000, 60}};
}

PaketGrid paketGrid(float width) {
    PaketGrid g;
    // A column takes 260 including its gap: a width of 1000 gives 1014 / 260, so 3 columns of
    // (1000 - 28) / 3 = 324. The lower bound of 1 keeps the division below from dividing by zero.
    g.columns = std::clamp(int(std::floor((width + kGap) / 260.0f)), 1, 4);
    g.cardWidth = (width - float(g.columns - 1) * kGap) / float(g.columns);
    return g;
}

float paketContentHeight(size_t count, int columns) {
    const size_t cols = size_t(std::max(columns, 1));
    // Rounds up, and counts an empty list as one row: 7 cards in 3 columns make 3 rows, 396 high.
    const size_t rows = std::max<size_t>(1, (count + cols - 1) / cols);
    return kRowStep * float(rows);
}

// ---- Lifecycle ----------------------------------------------------------------------------

void PaketScreen::onEnter(App& app) {
    appear = Tween{0, 0.7f, 0.02f, false};
    scrollTarget = 0;
    muatPaket(app);
}

void PaketScreen::muatPaket(App& app) {
    // One request at a time: a click on reload while a reply is pending is ignored.
    if (loading) return;
    if (salesDemoMode(app)) {
        items = paketDemoItems();
        return;
    }
    loading = true;
    error.clear();
    request = apiGet(kPaketEndpoint, {}, salesSessionToken(app));
}

void PaketScreen::update(App& app, float dt) {
    appear.step(dt);
    advanceClock(clock, dt);
    reloadAnim.step(dt);
    scroll += (scrollTarget - scroll) * std::clamp(dt * 13.0f, 0.0f, 1.0f);

    if (!request || !request->done.load()) return;
    const HttpResult result = request->result();
    request.reset();
    // Cleared before the outcome is known, because muatPaket would refuse every later load if a
    // failure left it set.
    loading = false;
    const ApiResponse reply = parseApiResponse(result);
    if (!reply.ok) {
        error = reply.message.empty() ? L"Gagal memuat paket." : reply.message;
        if (reply.httpStatus == 401) app.logout();
        return;
    }
    // Reached only on success, so a failure keeps the cards, while a good reply that is not an
    // array leaves the list empty.
    items.clear();
    if (reply.data.isArray())
        for (const JsonValue& v : reply.data.items) items.push_back(paketItemFromJson(v));
}

// ---- Drawing ------------------------------------------------------------------------------

void PaketScreen::draw(App& app, Renderer& r, float) {
    Rect c = app.contentRect();
    if (c.w <= 0 || c.h <= 0) c = Rect(0, 0, r.width(), r.height());
    const float x = c.x, y = c.y, w = c.w, H = r.height();

    r.fillRect(c, rgb(0x060608));
    reloadRect = Rect(x + w - 38, y + 2, 34, 34);
    drawRefreshButton(r, reloadRect, reloadAnim, rgb(0xF3F4F6));
    r.drawText(std::to_wstring(items.size()) + L" paket aktif", Rect(x, y + 8, 300, 16), TextStyle(11, 600),
               rgb(0x8B8D94, 0.9f));

    float top = y + 46;
    if (!error.empty()) {
        drawErrorBanner(r, Rect(x, top, w, 38), error);
        top += 48;
    }

    r.pushClip(Rect(x - 8, top, w + 16, std::max(0.0f, H - top)));
    const PaketGrid g = paketGrid(w);
    const float cw = g.cardWidth;
    auto cell = [&](size_t i) {
        // Index 4 in 3 columns lands in column 1 of row 1, both counted from 0.
        const float col = float(i % size_t(g.columns)), row = float(i / size_t(g.columns));
        return Rect(x + (cw + kGap) * col, top - scroll + kRowStep * row, cw, kCardHeight);
    };

    if (items.empty()) {
        // Placeholders appear only when there are no cards to show, since a reload keeps the
        // present cards until its reply.
        if (loading) {
            for (size_t i = 0; i < 6; ++i) drawSkeleton(r, cell(i), 18, clock);
        } else {
            drawEmptyState(r, Rect(x, top - scroll, w, 220), IconTag, L"Belum ada paket",
                           L"Buat paket lewat aplikasi mobile (Paket > Tambah), lalu muat ulang.");
        }
    }

    const float p = std::clamp(appear.progress, 0.0f, 1.0f);
    // Cubic ease-out: at half the progress it has already reached 0.875.
    const float eased = 1.0f - (1.0f - p) * (1.0f - p) * (1.0f - p);
    const AccentTheme& theme = currentAccent();
    for (size_t i = 0; i < items.size(); ++i) {
        const Rect k = cell(i);
        if (k.bottom() < top - 40 || k.y > H + 40) continue;
        const PaketItem& it = items[i];
        // Later cards trail by 0.04 each: at eased 0.5, card 0 has 0.65 and card 5 has 0.45. The
        // value scales only the shadow, and the card itself is drawn in full from the first frame.
        const float e = std::clamp(eased * 1.3f - float(i) * 0.04f, 0.0f, 1.0f);
        if (e > 0) r.softShadow(k, 18, 0.55f * e, 14, 7);
        r.fillRoundRect(k, 18, Color(0.0722f, 0.0722f, 0.0910f, 1.0f));
        r.strokeRoundRect(k, 18, white(0.07f), 1);
        r.fillRoundRect(Rect(k.x + 14, k.y + 14, 30, 30), 9, rgb(theme.base, 0.16f));
        r.drawIcon(IconTag, Rect(k.x + 21, k.y + 21, 16, 16), rgb(theme.light, 0.95f), 1.7f);
        const TextStyle nameStyle(13, 800), categoryStyle(9.5f, 500);
        r.drawText(r.fitText(it.nama_paket, nameStyle, cw - 70), Rect(k.x + 54, k.y + 16, cw - 70, 20), nameStyle,
                   rgb(0xF3F4F6));
        r.drawText(r.fitText(it.kategori_nama.empty() ? std::wstring(L"Semua kategori") : it.kategori_nama, categoryStyle,
                             cw - 70),
                   Rect(k.x + 54, k.y + 35, cw - 70, 14), categoryStyle, rgb(0x8B8D94, 0.85f));
        r.drawText(formatRupiah(it.harga), Rect(k.x + 14, k.y + 66, cw - 28, 24), TextStyle(17, 800),
                   rgb(0xF3F4F6));
        r.drawText(std::to_wstring(it.durasi_menit) + L" menit  \u2022  paket tetap",
                   Rect(k.x + 14, k.y + 92, cw - 28, 14), TextStyle(10, 500), rgb(0x8B8D94, 0.8f));
    }

    contentHeight = paketContentHeight(items.size(), g.columns);
    const float visible = H - top - 14;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires: content
    // of 396 in 300 visible allows a scroll of 96, and content that fits allows none.
    scrollTarget = std::clamp(scrollTarget, 0.0f, std::max(0.0f, contentHeight - visible));
    r.popClip();
}

// ---- Input --------------------------------------------------------------------------------

void PaketScreen::onMouseMove(App&, Vec2 p) {
    const bool over = !reloadRect.isEmpty() && reloadRect.contains(p);
    reloadAnim.hover.target = over ? 1.0f : 0.0f;
    setHandCursor(over);
}

bool PaketScreen::onMouseDown(App& app, Vec2 p) {
    if (reloadRect.isEmpty() || !reloadRect.contains(p)) return false;
    muatPaket(app);
    return true;
}

// Not limited here, because the range depends on the layout: the next draw brings the target back
// into it.
void PaketScreen::onWheel(App&, float delta) { scrollTarget += delta; }
