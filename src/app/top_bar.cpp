// The top bar's drawing: the page descriptor of every page code, the identity column, the
// header banner and the five buttons.
#include "app/top_bar.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/module_catalog.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "foundation/utf.h"

namespace {

// Turns the current screen and the session into the strip drawn above each page. One switch first
// maps the screen code to a title, subtitle, icon, colour and section, and the drawing then works
// inwards from the right window edge. The measured width of the operator's name and shop sets an
// anchor from which the avatar and buttons are placed. The banner is painted before all of these,
// so it has to know beforehand where the button row will end. Drawing also records the button
// rectangles and the page area, while the hover springs advance in a separate step and are only
// read here.
struct PageDescriptor {
    std::wstring title;
    std::wstring subtitle;
    IconId icon = IconGrid;
    Color colour;
    std::wstring section = L"OPERASIONAL";
};

// Starts from the accent colour and the default section, and each case overrides only what
// differs. ScreenPaket, for example, takes its texts and icon from its navigation row but keeps
// both defaults.
PageDescriptor describe(int screenId, int moduleIndex) {
    PageDescriptor d;
    d.colour = Palette::accent();
    const int row = navRowOf(screenId);
    switch (screenId) {
    case ScreenDashboard:
    case ScreenTv:
    case ScreenRiwayat:
    case ScreenPaket:
    case ScreenFnb:
    case ScreenLaporan:
    case ScreenDenah:
    case ScreenFokus:
        d.title = navEntries()[row].title;
        d.subtitle = navEntries()[row].subtitle;
        d.icon = navEntries()[row].icon;
        if (screenId == ScreenRiwayat) d.colour = Color::fromRgb(0x22C55E);
        if (screenId == ScreenFnb || screenId == ScreenLaporan) d.colour = Color::fromRgb(0x10B981);
        break;
    case ScreenProfil:
        d.title = L"Profil & Pengaturan";
        d.subtitle = L"Akun & toko, hak akses operator, dan pengaturan layanan";
        d.icon = IconPerson;
        d.section = L"SISTEM & AKUN";
        break;
    case ScreenShift:
        d.title = L"Tutup Shift";
        d.subtitle = L"Rekap kas, jaga shift & riwayat penutupan shift";
        d.icon = IconClock;
        d.colour = Color::fromRgb(0xF59E0B);
        break;
    case ScreenModule: {
        // An empty catalog must leave before the clamp below: its upper bound would be -1, under
        // the lower bound 0, which std::clamp does not allow.
        const auto& catalog = shellModules();
        if (catalog.empty()) {
            d.title = L"Modul";
            d.icon = IconBolt;
            break;
        }
        // An index outside the catalog shows the nearest module instead of reading past the list:
        // with 5 modules, 9 becomes 4 and -1 becomes 0.
        const int i = std::clamp(moduleIndex, 0, static_cast<int>(catalog.size()) - 1);
        const ShellModule& m = catalog[i];
        d.title = m.title;
        d.subtitle = m.subtitle;
        d.icon = m.icon;
        d.colour = m.accent;
        const std::wstring& t = m.title;
        // The section is chosen by comparing the module's title text, so renaming a module in the
        // catalog can move it to MASTER DATA. Pengeluaran matches neither branch and keeps the
        // default OPERASIONAL.
        if (t == L"Chat Pelanggan" || t == L"Chat TV" || t == L"Notifikasi" || t == L"Log Aktivitas" ||
            t == L"Operator" || t == L"Tuya \u2014 Perangkat")
            d.section = L"KOMUNIKASI & SISTEM";
        else if (t != L"Pengeluaran")
            d.section = L"MASTER DATA";
        break;
    }
    case ScreenPlaceholder:
        d.title = L"Rilo Billing";
        d.subtitle = L"Modul tambahan";
        break;
    default:
        d.title = L"Rilo Billing";
        break;
    }
    return d;
}

} // namespace

// Advances all five springs, including those of buttons that are currently too far left to be
// shown.
void TopBar::step(float dt) {
    for (ButtonAnim* a : {&searchAnim, &currencyAnim, &lockAnim, &assistantAnim, &muteAnim}) a->step(dt);
}

void TopBar::draw(App& app, Renderer& r) {
    const float W = r.width();
    const float H = r.height();
    const Color text = Palette::text();
    const Color dim = Palette::textMuted();
    const PageDescriptor page = describe(app.currentScreenId, app.moduleIndex);
    const Session& session = app.session;
    const Operator& operatorInfo = session.operatorInfo;

    // Identity column, measured first: the header's decoration and the buttons end left of it.
    const std::wstring name = operatorInfo.displayName.empty() ? std::wstring(L"Operator") : operatorInfo.displayName;
    const std::wstring shop = operatorInfo.rentalName.empty() ? std::wstring(L"Rilo Billing") : operatorInfo.rentalName;
    const TextStyle nameStyle(12, 700);
    const TextStyle shopStyle(9.5f, 500);
    // The wider of the two lines sets the column, so a long name or shop pushes the avatar and all
    // buttons left, but the cap of 220 limits that shift. A widest line of 94 gives c = 100, and
    // in a 1280 px window x0 = 1150.
    const float widest = std::max(r.measureText(shop, shopStyle, 4096).x, r.measureText(name, nameStyle, 4096).x);
    const float c = std::min(widest + 6, 220.0f);
    const float x0 = W - 30 - c;

    // The header's decoration ends 20 px before the leftmost button shown (W - 460 without
    // buttons). Measured from the assistant button, as a fixed x0 - 526, it would run under
    // the sound button and, in narrower windows, under the lock and currency buttons.
    const float buttonX[5] = {x0 - 250, x0 - 334, x0 - 410, x0 - 526, x0 - 610};
    const float buttonMin[5] = {584, 514, 514, 504, 464};
    float rowLeft = -1;
    // Stops at the first button that does not fit. With W = 1000 and c = 100, x0 is 870: search at
    // 620 and currency at 536 pass, lock at 460 fails against 514, so rowLeft is 536 and the limit
    // 516.
    for (int i = 0; i < 5 && buttonX[i] > buttonMin[i]; ++i) rowLeft = buttonX[i];
    const float rightLimit = rowLeft > 0 ? rowLeft - 20 : W - 460;
    r.drawHeaderBanner(Rect(204, 0, W - 204, 104), page.icon, page.colour,
                       page.section + L"  \u2022  " + formatTodayLong(), page.title, page.subtitle, r.timeSeconds(),
                       rightLimit);

    r.pushClip(Rect(x0, 32, c, 18));
    r.drawText(r.fitText(name, nameStyle, c), Rect(x0, 32, c, 18), nameStyle, text);
    r.popClip();
    r.drawText(r.fitText(shop, shopStyle, c), Rect(x0, 50, c, 14), shopStyle, Color::withAlpha(dim, 0.9f));
    r.fillRect(Rect(x0 - 18, 36, 1, 28), Color(1, 1, 1, 0.07f));

    const Rect avatar(x0 - 60, 35, 32, 32);
    // The image call is reached only with photo bytes present, and its false result leads to the
    // same drawn initial as having no photo.
    if (session.photoBytes.empty() || !r.drawImageRounded(avatar, 6, session.photoUrlUtf8, session.photoBytes)) {
        r.fillRoundRect(avatar, 6, Color::withAlpha(page.colour, 0.14f));
        // Tests displayName rather than the substituted name, so an operator without one gets a
        // question mark and not the O of the fallback text.
        r.drawText(operatorInfo.displayName.empty() ? std::wstring(L"?") : firstChar(operatorInfo.displayName),
                   avatar, TextStyle(11.5f, 800, true), Color::withAlpha(text, 0.92f));
    }
    r.strokeRoundRect(avatar, 6, Color::withAlpha(page.colour, 0.35f), 1);

    // Shell buttons, right to left; a button left of its threshold is not drawn, and neither
    // is any button left of it.
    Settings::load();
    // Each rectangle is placed from the one to its right, with 8 px between neighbours: currency
    // starts 84 px left of search and is 76 wide. Search itself ends 12 px before the avatar.
    const Rect search(x0 - 250, 34, 178, 34);
    const Rect currency(search.x - 84, 34, 76, 34);
    const Rect lock(currency.x - 76, 34, 68, 34);
    const Rect assistantRect(lock.x - 116, 34, 108, 34);
    const Rect mute(assistantRect.x - 84, 34, 76, 34);
    // Clearing first matters when the window narrows: a button that drops out would otherwise keep
    // its rectangle from the last wider frame.
    searchBox = currencyButton = lockButton = assistantButton = muteButton = Rect();
    const bool showSearch = search.x > 584;
    const bool showCurrency = showSearch && currency.x > 514;
    const bool showLock = showCurrency && lock.x > 514;
    const bool showAssistant = showLock && assistantRect.x > 504;
    const bool showMute = showAssistant && mute.x > 464;

    if (showSearch) {
        searchBox = search;
        const float h = searchAnim.hover.value;
        r.fillRoundRect(search, 5, Color(1, 1, 1, 0.04f + 0.04f * h));
        r.strokeRoundRect(search, 5, Color(1, 1, 1, 0.08f + 0.12f * h), 1);
        r.drawIcon(IconSearch, Rect(search.x + 11, search.y + 9.5f, 15, 15),
                   Color::withAlpha(Palette::accentLight(), 0.85f + 0.15f * h), 1.6f);
        r.drawText(L"Cari Menu\u2026", Rect(search.x + 32, search.y, 92, 34), TextStyle(10.5f, 600),
                   Color::withAlpha(dim, 0.9f + 0.1f * h));
        const Rect cap(search.x + 128, search.y + 7, 42, 20);
        r.fillRoundRect(cap, 4, Color(1, 1, 1, 0.06f));
        r.strokeRoundRect(cap, 4, Color(1, 1, 1, 0.1f), 1);
        r.drawText(L"Ctrl+K", cap, TextStyle(8.5f, 700, true), Color::withAlpha(dim, 0.9f));
    }
    if (showCurrency) {
        currencyButton = currency;
        const float h = currencyAnim.hover.value;
        // The colour and the order of the two currency names both follow the same setting, read
        // afresh on each draw.
        const Color col = Settings::useIdr ? Palette::emerald() : Palette::accentLight();
        r.fillRoundRect(currency, 5, Color::withAlpha(col, 0.1f + 0.08f * h));
        r.strokeRoundRect(currency, 5, Color::withAlpha(col, 0.3f + 0.2f * h), 1);
        r.drawIcon(IconMoney, Rect(currency.x + 8, currency.y + 10, 14, 14), Color::withAlpha(col, 0.95f), 1.6f);
        r.drawText(Settings::useIdr ? L"IDR \u2022 Rp" : L"Rp \u2022 IDR", Rect(currency.x + 22, currency.y, 52, 34),
                   TextStyle(9.2f, 800, true), Color::withAlpha(text, 0.95f));
    }
    if (showLock) {
        lockButton = lock;
        const float h = lockAnim.hover.value;
        const Color amber = Palette::amber();
        r.fillRoundRect(lock, 5, Color::withAlpha(amber, 0.09f + 0.08f * h));
        r.strokeRoundRect(lock, 5, Color::withAlpha(amber, 0.28f + 0.2f * h), 1);
        r.drawIcon(IconLock, Rect(lock.x + 9, lock.y + 10, 14, 14), Color::withAlpha(amber, 0.95f), 1.6f);
        r.drawText(L"Kunci", Rect(lock.x + 23, lock.y, 43, 34), TextStyle(9.2f, 700, true),
                   Color::withAlpha(text, 0.92f));
    }
    if (showAssistant) {
        assistantButton = assistantRect;
        const float h = assistantAnim.hover.value;
        const BadgeCounts& badges = session.badges;
        const int n = badges.bookingPending + badges.newFnbOrders + badges.customerChatUnread + badges.tvChatUnread +
                      badges.lowStockItems;
        Color col, badge;
        float fillAlpha, lineAlpha;
        // With nothing pending the button is a steady green that reacts only to hover; one or more
        // pending items switch it to the pulse.
        if (n < 1) {
            col = Palette::emerald();
            badge = col;
            fillAlpha = 0.12f + 0.08f * h;
            lineAlpha = 0.36f + 0.22f * h;
        } else {
            // m swings between 0 and 1 about once a second (2π / 6.5 is roughly 0.97 s).
            const float m = 0.5f + 0.5f * std::sin(6.5f * r.timeSeconds());
            col = lerpColor(Palette::amber(), Palette::red(), m);
            // The colours are given in reverse order, so the count badge is red while the button
            // is amber and the other way round, which keeps it distinct at both ends of the pulse.
            badge = lerpColor(Palette::red(), Palette::amber(), m);
            fillAlpha = 0.08f * h + 0.14f * (1 + m);
            // At full hover and the peak of the pulse this reaches 0.22 + 0.9 = 1.12, which is why
            // the alphas are capped at 1 when drawn.
            lineAlpha = 0.22f * h + 0.45f * (1 + m);
        }
        const Rect b = assistantRect;
        r.fillRoundRect(b, 5, Color::withAlpha(col, std::min(fillAlpha, 1.0f)));
        r.strokeRoundRect(b, 5, Color::withAlpha(col, std::min(lineAlpha, 1.0f)), 1);
        r.drawIcon(IconBolt, Rect(b.x + 9, b.y + 10, 14, 14), col, 1.7f);
        r.drawText(L"Asisten AI", Rect(b.x + 26, b.y, 64, 34), TextStyle(9.2f, 800), Color::withAlpha(text, 0.96f));
        const Rect count(b.x + 86, b.y + 9, 16, 16);
        r.fillRoundRect(count, 4, badge);
        r.drawText(countLabel(std::max(n, 0)), count, TextStyle(8, 800, true), Palette::background());
    }
    if (showMute) {
        muteButton = mute;
        const float h = muteAnim.hover.value;
        const Color col = app.muted ? Palette::red() : Color::fromRgb(0x22C55E);
        r.fillRoundRect(mute, 5, Color::withAlpha(col, 0.12f + 0.08f * h));
        r.strokeRoundRect(mute, 5, Color::withAlpha(col, 0.36f + 0.24f * h), 1);
        r.drawText(app.muted ? L"Mute" : L"Suara", mute, TextStyle(9.2f, 800, true), col);
    }

    // Leaves 26 px beside the sidebar and at the right edge, and 14 px under the 104 px banner. It
    // is set at the end of the draw, so code running earlier in a frame sees the previous frame's
    // rectangle.
    content = Rect(230, 118, W - 256, H - 118);
}
