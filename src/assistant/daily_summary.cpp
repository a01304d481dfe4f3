// Index
//   1. Figures and the composed text
//   2. Opening, polling and sign-out
//   3. Pointer and keys: copy, share, close
#include "assistant/daily_summary.h"

#include <cmath>

#include "app/app.h"
#include "assistant/assistant_services.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
#include "foundation/share_link.h"
#include "foundation/utf.h"
#include "platform/clipboard.h"
#include "platform/input.h"
#include "platform/open_url.h"
#include "platform/program_file.h"

namespace {

// The one writer lives inside the function and is handed out by reference, so the test setter and
// writeClipboard work on the same object, and it exists before whichever of them runs first.
std::function<bool(const std::string&)>& clipboardWriter() {
    static std::function<bool(const std::string&)> writer;
    return writer;
}

bool writeClipboard(const std::string& utf8) {
    return clipboardWriter() ? clipboardWriter()(utf8) : platform::setClipboardText(utf8);
}

// Clamps instead of casting: 3000000000 becomes 2147483647, where a plain cast would give a
// negative count.
int32_t narrow(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

void setSummaryClipboardWriterForTests(std::function<bool(const std::string&)> writer) {
    clipboardWriter() = std::move(writer);
}

// ---- 1. Figures and the composed text ---------------------------------------------------

DailySummaryFigures demoDailySummaryFigures() { return {1275000, 845000, 210000, 220000, 4, 6, 32}; }

// Each number falls back to 0 on its own, so a partial reply still gives a summary. The
// transaction figure is the length of the list in the reply, not a total the service states; when
// the field is not an array it is 0, and composeDailySummary then leaves its line out.
DailySummaryFigures dailySummaryFiguresFromJson(const JsonValue& data) {
    DailySummaryFigures f;
    f.omzet = data.get("total_omset_hari_ini").asInt64(0);
    f.billing = data.get("total_billing_hari_ini").asInt64(0);
    f.fnb = data.get("total_fnb_hari_ini").asInt64(0);
    f.booking = data.get("total_booking_hari_ini").asInt64(0);
    f.unitsActive = narrow(data.get("unit_billing_aktif").asInt64(0));
    f.unitsTotal = narrow(data.get("unit_billing_total").asInt64(0));
    const JsonValue& recent = data.get("transaksi_terbaru");
    f.transactions = recent.isArray() ? narrow(static_cast<int64_t>(recent.items.size())) : 0;
    return f;
}

int unitsAlmostUp(const std::vector<TvUnitSummary>& units) {
    int n = 0;
    for (const TvUnitSummary& u : units)
        if (u.status == L"active" && !u.openBilling && u.secondsLeft >= 1 && u.secondsLeft <= 600) ++n;
    return n;
}

std::wstring composeDailySummary(const DailySummaryFigures& f, const DailySummaryContext& c) {
    std::vector<std::wstring> lines;
    lines.push_back(L"*Ringkasan " + (c.shopName.empty() ? std::wstring(L"Rental") : c.shopName) + L"*");
    lines.push_back(c.dateText);
    // An empty entry turns into a blank line when the lines are joined below.
    lines.emplace_back();
    lines.push_back(L"Omzet hari ini: *" + formatRupiah(f.omzet) + L"*");
    lines.push_back(L"  - Billing TV: " + formatRupiah(f.billing));
    lines.push_back(L"  - F&B: " + formatRupiah(f.fnb));
    lines.push_back(L"  - Booking/GameKoper: " + formatRupiah(f.booking));
    lines.emplace_back();
    lines.push_back(L"Unit aktif sekarang: " + std::to_wstring(f.unitsActive) + L" dari " +
                    std::to_wstring(f.unitsTotal));
    if (f.transactions > 0) lines.push_back(L"Transaksi terbaru: " + std::to_wstring(f.transactions));
    lines.push_back(L"Booking menunggu: " + std::to_wstring(c.badges.bookingPending) +
                    L"  |  Pesanan F&B baru: " + std::to_wstring(c.badges.newFnbOrders));
    if (c.badges.lowStockItems > 0)
        lines.push_back(L"Stok F&B menipis: " + std::to_wstring(c.badges.lowStockItems) + L" menu");
    if (const int n = unitsAlmostUp(c.units); n > 0)
        lines.push_back(L"Unit hampir habis (<10 menit): " + std::to_wstring(n));
    lines.emplace_back();
    lines.push_back(L"Operator: " + (c.operatorName.empty() ? std::wstring(L"-") : c.operatorName));
    // Names the system the program runs on (the same text from the Linux and the Windows
    // build would otherwise tell the owner the wrong one).
    lines.push_back(L"_Dibuat otomatis oleh Rilo AI - Rilo Billing " + toWide(platform::systemName()) + L"_");
    std::wstring out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += L'\n';
        out += lines[i];
    }
    return out;
}

// Goes through UTF-8 because the escapes stand for bytes, not characters: "é" becomes %C3%A9.
std::wstring urlEncodeUtf8(const std::wstring& text) { return toWide(urlEncode(toUtf8(text))); }

// At 260 characters a second, 0.5 s gives 130, or 100 for a text of length 100. The comparison is
// made in double before the cast, since converting a value too large for size_t is undefined. The
// negated test also sends NaN to 0.
size_t typewriterCount(size_t length, float seconds, float perSecond) {
    const double typed = std::floor(static_cast<double>(seconds) * static_cast<double>(perSecond));
    if (!(typed > 0)) return 0;
    return typed < static_cast<double>(length) ? static_cast<size_t>(typed) : length;
}

// Drops these characters wherever they stand, also inside a name: "TV_1" is shown as "TV1". Only
// the display goes through here; copy and share use the marked text.
std::wstring withoutWhatsAppMarks(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t ch : text)
        if (ch != L'*' && ch != L'_') out += ch;
    return out;
}

// ---- 2. Opening, polling and sign-out ---------------------------------------------------

void DailySummary::open(App& app) {
    // The panel takes every key and click while open, so it opens only where it is drawn.
    if (!assistantServices().drawDailySummary) return;
    // The state is reset before the figures are asked for, because demo mode calls build at once,
    // and build must have the last word on text and loading. Otherwise the panel stays in its
    // loading state until poll takes the reply.
    isOpen = true;
    time = 0;
    text.clear();
    loading = true;
    if (app.session.isDemo()) {
        build(app, demoDailySummaryFigures());
        return;
    }
    // A reply still on its way for an earlier opening is dropped with its handle.
    request = apiGet(kDailySummaryEndpoint, {}, app.session.token);
}

// Shop, operator, date, badges and units are read now, not when the panel opened. For a real
// request that is the moment the reply is taken, so live counters and fetched figures are from
// about the same time. The text is not rebuilt afterwards: counters that change while the panel is
// open show up at the next opening.
void DailySummary::build(App& app, const DailySummaryFigures& figures) {
    DailySummaryContext c;
    c.shopName = app.session.operatorInfo.rentalName;
    c.operatorName = app.session.operatorInfo.displayName;
    c.dateText = formatTodayLong();
    c.badges = app.session.badges;
    c.units = app.tvUnitSummaries();
    text = composeDailySummary(figures, c);
    loading = false;
}

void DailySummary::poll(App& app, float dt) {
    if (!isOpen) return;
    // Runs during loading too, since the entrance, the spinner and the typewriter share this
    // clock.
    time += dt;
    copyHover.step(dt);
    shareHover.step(dt);
    closeHover.step(dt);
    if (!request || !request->done.load()) return;
    const ApiResponse reply = parseApiResponse(request->result());
    // The handle is released before the reply is used, on success and failure alike, so the next
    // frame does not take the same reply again.
    request.reset();
    // A 401 here leaves the session alone: the panel says what went wrong and no more.
    if (reply.ok) {
        build(app, dailySummaryFiguresFromJson(reply.data));
        return;
    }
    loading = false;
    // The error takes the place of the summary in the same field, so the panel shows it with no
    // state of its own.
    text = L"Gagal mengambil data ringkasan: " + (reply.message.empty() ? L"server tidak merespons." : reply.message);
}

void DailySummary::onSignOut(App&) {
    isOpen = false;
    loading = false;
    // Without this, a reply asked for by the operator who left could still be taken after the next
    // one opens the panel.
    request.reset();
}

void DailySummary::update(App& app, float dt) { poll(app, dt); }

void DailySummary::drawOverlay(App& app, Renderer& r) {
    if (!isOpen || app.onSignInPage()) return;
    if (assistantServices().drawDailySummary) assistantServices().drawDailySummary(app, r);
}

// The pointer and key handlers all ask this first, so input passes on to the rest of the window
// whenever the panel is not on screen, even if isOpen is still set.
bool DailySummary::showing(const App& app) const {
    return isOpen && !app.onSignInPage() && assistantServices().drawDailySummary;
}

// ---- 3. Pointer and keys: copy, share, close --------------------------------------------

bool DailySummary::pointer(App& app, Vec2 p, bool press) {
    if (!isOpen) return false;
    // The rectangles are the ones the last draw stored. Only the spring targets are set here; poll
    // moves the values towards them.
    copyHover.target = copyRect.contains(p) ? 1.0f : 0.0f;
    shareHover.target = shareRect.contains(p) ? 1.0f : 0.0f;
    closeHover.target = closeRect.contains(p) ? 1.0f : 0.0f;
    if (!press) {
        setHandCursor(copyRect.contains(p) || shareRect.contains(p) || closeRect.contains(p));
        return true;
    }
    // Tested before the panel because the cross lies inside panelRect; the other way round, the
    // panel branch would swallow the press.
    if (closeRect.contains(p)) {
        isOpen = false;
    } else if (panelRect.contains(p)) {
        // The buttons are drawn during loading as well, but there is no summary to hand out yet,
        // so the press is taken and does nothing.
        if (loading || text.empty()) return true;
        if (copyRect.contains(p))
            copy(app);
        else if (shareRect.contains(p))
            share(app);
    } else {
        // A press on the dimmed area closes the panel and is still reported as taken, so it does
        // not also act on what lies beneath.
        isOpen = false;
    }
    return true;
}

void DailySummary::copy(App& app) {
    // The marks stay: the text is meant to be pasted into WhatsApp, which reads them.
    if (!writeClipboard(toUtf8(text))) {
        app.toast(L"Gagal menyalin ke clipboard.", true);
        return;
    }
    app.toast(L"Ringkasan disalin. Tinggal tempel di WhatsApp/grup.", false);
    app.assistant().react(1);
}

void DailySummary::share(App& app) {
    // Whether the page really opens is not awaited; a desktop that could not even start
    // the opener says so.
    if (!platform::openUrl(whatsAppShareUrl(text))) {
        app.toast(L"WhatsApp tidak dapat dibuka di komputer ini. Salin ringkasan lalu tempel manual.", true);
        return;
    }
    app.toast(L"Membuka WhatsApp. Pilih kontak owner lalu tekan Kirim.", false);
    app.assistant().react(1);
}

bool DailySummary::onPointerMove(App& app, Vec2 p) {
    if (!showing(app)) return false;
    pointer(app, p, false);
    return true;
}

bool DailySummary::onPointerDown(App& app, Vec2 p) {
    if (!showing(app)) return false;
    pointer(app, p, true);
    return true;
}

bool DailySummary::onKey(App& app, const KeyPress& k) {
    if (!showing(app)) return false;
    if (k.vk == platform::vk::Escape) isOpen = false;
    return true;
}
