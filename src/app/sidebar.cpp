// The sidebar: the entry list, the badge rule, what a click on an entry opens, the wheel and
// the drawing.
#include "app/sidebar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "app/app.h"
#include "app/module_catalog.h"
#include "platform/clock.h"
#include "foundation/utf.h"

namespace {

bool titleIn(const std::wstring& title, std::initializer_list<const wchar_t*> titles) {
    for (const wchar_t* t : titles)
        if (title == t) return true;
    return false;
}

} // namespace

std::wstring countLabel(int n) { return n >= 100 ? std::wstring(L"99+") : std::to_wstring(n); }

void Sidebar::addHeader(const wchar_t* label) {
    SidebarItem item;
    item.kind = SidebarRow::Header;
    item.label = label;
    items.push_back(std::move(item));
}

void Sidebar::addEntry(ScreenId screenId, IconId icon, const std::wstring& label, int moduleIndex) {
    items.push_back({SidebarRow::Entry, screenId, moduleIndex, icon, label});
}

// Starts from an empty list, so a second call replaces the rows instead of doubling them. A row's
// position in items is the index that hits, itemAnims and click share.
void Sidebar::build() {
    items.clear();
    const auto& catalog = shellModules();
    // labelFor turns a catalogue title into a row label, and an empty result leaves that module
    // out of the group. The row keeps the catalogue index, not its place in the sidebar, because
    // openModule takes that one.
    auto addModules = [&](auto&& labelFor) {
        for (size_t i = 0; i < catalog.size(); ++i) {
            std::wstring label = labelFor(catalog[i].title);
            if (!label.empty()) addEntry(ScreenModule, catalog[i].icon, label, static_cast<int>(i));
        }
    };

    addHeader(L"OPERASIONAL");
    addEntry(ScreenDashboard, IconGrid, L"Dasbor");
    addEntry(ScreenTv, IconTv, L"Kontrol TV");
    addEntry(ScreenDenah, IconGrid, L"Denah Rental");
    addEntry(ScreenFokus, IconBolt, L"Mode Fokus");
    addEntry(ScreenRiwayat, IconDocument, L"Transaksi");
    addEntry(ScreenShift, IconClock, L"Tutup Shift");
    addEntry(ScreenFnb, IconBurger, L"F&B");
    addEntry(ScreenLaporan, IconChart, L"Laporan");
    addModules([](const std::wstring& t) { return t == L"Pengeluaran" ? t : std::wstring(); });

    addHeader(L"MASTER DATA");
    // This group takes what is not named here, so a module newly added to the catalogue shows up
    // here under its own title. The named ones get their row in another group, except Pelanggan,
    // which has none.
    addModules([](const std::wstring& t) {
        return titleIn(t, {L"Notifikasi", L"Chat TV", L"Chat Pelanggan", L"Operator", L"Pelanggan",
                           L"Tuya \u2014 Perangkat", L"F&B \u2014 Pesanan QR", L"Pengeluaran", L"Log Aktivitas"})
                   ? std::wstring()
                   : t;
    });

    addHeader(L"KOMUNIKASI & SISTEM");
    // Titles are matched exactly, dash included, so renaming one in the catalogue drops its row
    // here and moves it to the group above. Rows follow catalogue order, not the order of these
    // tests.
    addModules([](const std::wstring& t) -> std::wstring {
        if (t == L"Chat Pelanggan") return L"Chat Pelanggan";
        if (t == L"Chat TV") return L"Chat TV";
        if (t == L"F&B \u2014 Pesanan QR") return L"Pesanan QR";
        if (t == L"Notifikasi") return L"Notifikasi";
        if (t == L"Log Aktivitas") return L"Log Aktivitas";
        if (t == L"Operator") return L"Operator & Akses";
        if (t == L"Tuya \u2014 Perangkat") return L"Perangkat Tuya";
        return {};
    });
    addEntry(ScreenProfil, IconPerson, L"Profil & Pengaturan");

    // One animation per row, headers included, so that the same index fits both lists; a rebuild
    // also resets running hovers.
    itemAnims.assign(items.size(), ButtonAnim());
}

// TV is recognised by its page, while modules share one page id and are told apart by catalogue
// title. The index is checked before the catalogue is read, so the default -1 falls through to 0.
int Sidebar::badgeCount(const SidebarItem& item, const BadgeCounts& badges) const {
    if (item.kind == SidebarRow::Header) return 0;
    if (item.screenId == ScreenTv) return badges.tvActive;
    const auto& catalog = shellModules();
    if (item.screenId == ScreenModule && item.moduleIndex >= 0 && item.moduleIndex < static_cast<int>(catalog.size())) {
        const std::wstring& t = catalog[item.moduleIndex].title;
        if (t == L"Booking") return badges.bookingPending;
        if (t == L"F&B \u2014 Pesanan QR") return badges.newFnbOrders;
        if (t == L"Chat Pelanggan") return badges.customerChatUnread;
        if (t == L"Chat TV") return badges.tvChatUnread;
    }
    return 0;
}

void Sidebar::click(App& app, int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    const SidebarItem& item = items[index];
    if (item.kind == SidebarRow::Header) return;
    if (item.screenId == ScreenModule) {
        // Every module has the page id ScreenModule, so the index must match as well before a
        // click counts as reopening the current page.
        if (app.currentScreenId == ScreenModule && app.moduleIndex == item.moduleIndex) return;
        app.openModule(item.moduleIndex);
        return;
    }
    if (item.screenId == app.currentScreenId) return;
    app.navigate(item.screenId, 0);
}

void Sidebar::step(float dt) {
    indicator.step(dt);
    for (ButtonAnim& a : itemAnims) a.step(dt);
    logoutAnim.step(dt);
}

// Tests just the horizontal position and returns true even when the list is already at its end or
// too short to scroll. The heights come from the last draw; before the first one both are 0 and
// the target stays 0.
bool Sidebar::scrollBy(Vec2 pointer, float delta) {
    if (pointer.x >= kSidebarWidth) return false;
    const float limit = std::fmax(0.0f, contentHeight - viewHeight);
    // With content 900 and view 500 the limit is 400: from 350, a delta of 100 asks for 430 and
    // gets 400.
    scrollTarget = std::fmax(0.0f, std::fmin(scrollTarget + 0.8f * delta, limit));
    return true;
}

// Draws from top to bottom and also refreshes what input handling reads later: the hit rectangles,
// the two heights, and the card and button rectangles. Scrolling is eased after the rows are
// placed, so a change shows in the next draw.
void Sidebar::draw(App& app, Renderer& r) {
    const float H = r.height();
    const float t = app.uptime;
    const Color accent = Palette::accent();
    const Color accentLight = Palette::accentLight();
    const Color text = Palette::text();
    const Color emerald = Color::fromRgb(0x22C55E);

    // Background and brand block.
    r.fillRoundRectGradient(Rect(0, 0, kSidebarWidth, H), 0, Color::fromRgb(0x0A0B10), Palette::background(), false);
    r.glowCircle(Vec2(61.2f, 40), 170,
                 Color::withAlpha(accent, 0.07f + 0.04f * (0.5f + 0.5f * std::sin(0.9f * t))), 0);
    r.glowCircle(Vec2(122.4f, H - 90), 150, Color::withAlpha(Palette::emerald(), 0.035f), 0);
    // The streak is 24 pieces of 5, 120 long, and runs from -120 to H + 120, so it enters and
    // leaves out of sight. The sine makes it brightest in the middle and clear at the upper end.
    const float streak = std::fmod(70 * t, H + 240) - 120;
    for (int i = 0; i < 24; ++i)
        r.fillRect(Rect(203, streak + 5 * i, 1, 5),
                   Color::withAlpha(accentLight, 0.3f * std::sin(kPi * i / 24)));
    const float b = 0.5f + 0.5f * std::sin(1.6f * t);
    r.glowCircle(Vec2(36, 36), 34 + 6 * b, Color::withAlpha(accent, 0.14f + 0.08f * b), 0);
    if (!r.drawImageCover(Rect(14, 14, 44, 44), "app-logo", app.logoBytes, 1.0f)) {
        r.fillRoundRect(Rect(14, 14, 44, 44), 10, accent);
        r.drawText(L"R", Rect(14, 14, 44, 44), TextStyle(16, 800, true), Color(1, 1, 1, 1));
    }
    r.drawText(L"Rilo Billing", Rect(68, 21, 128, 18), TextStyle(12.5f, 800), text);
    const float q = std::fmod(t, 1.6f) / 1.6f;
    r.fillCircle(Vec2(71, 44), 3 + 5 * q, Color::withAlpha(emerald, 0.35f * (1 - q)));
    r.fillCircle(Vec2(71, 44), 3, emerald);
    const platform::LocalTime now = platform::localNow();
    wchar_t clock[48];
    std::swprintf(clock, 48, L"Online  \u2022  %02d:%02d:%02d", now.hour, now.minute, now.second);
    r.drawText(clock, Rect(78, 37, 118, 14), TextStyle(9, 600), Color::withAlpha(Palette::textMuted(), 0.9f));

    // Entry list.
    const float viewTop = 76;
    const float viewBottom = H - 140;
    // 216 is the 76 above the list plus the 140 kept below it; a very low window gives 0 rather
    // than a negative height.
    viewHeight = std::max(H - 216, 0.0f);
    r.pushClip(Rect(0, viewTop, kSidebarWidth, std::max(viewBottom - viewTop, 0.0f)));
    hits.clear();
    float y = viewTop - scroll;
    float content = 0;
    float activeCentre = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        const SidebarItem& item = items[i];
        if (item.kind == SidebarRow::Header) {
            // Nothing has been placed before the first heading, so it gets no gap; later ones
            // stand 14 lower.
            const float gap = content > 0 ? 14.0f : 0.0f;
            r.drawText(item.label, Rect(18, y + gap, 174, 14), TextStyle(8.5f, 700),
                       Color::withAlpha(Palette::textDim(), 0.95f));
            y += gap + 22;
            content += gap + 22;
            continue;
        }
        const Rect row(10, y, 184, 40);
        const float visTop = std::max(row.y, viewTop);
        const float visBottom = std::min(row.bottom(), viewBottom);
        // Just the visible slice can be clicked, so a row hidden behind the brand block or the
        // operator card takes no clicks there: a row at y 60 is recorded from 76 to 100.
        if (visBottom - visTop > 0) hits.push_back({Rect(row.x, visTop, row.w, visBottom - visTop), int(i)});
        const bool active = item.screenId == app.currentScreenId &&
                            (item.screenId != ScreenModule || item.moduleIndex == app.moduleIndex);
        const float h = i < itemAnims.size() ? itemAnims[i].hover.value : 0.0f;
        if (active) {
            activeCentre = y + 20;
            r.fillRoundRectGradient(row, 8, Color::withAlpha(accent, 0.24f), Color::withAlpha(accent, 0.06f), true);
            r.strokeRoundRect(row, 8, Color::withAlpha(accent, 0.34f), 1);
            // The shimmer runs while s is below 1 and rests for the last third of a round of about
            // 4.3 s. Its bar is 40 wide and cut to 14..190 to stay inside the row; s = 0.5 puts it
            // at 82..122.
            const float s = std::fmod(0.35f * t, 1.5f);
            if (s < 1) {
                const float x0 = std::max(224 * s - 30, 14.0f);
                const float x1 = std::min(224 * s + 10, 190.0f);
                if (x1 - x0 > 0.5f)
                    r.fillRect(Rect(x0, y + 1, x1 - x0, 38), Color(1, 1, 1, 0.05f * std::sin(kPi * s)));
            }
        } else if (h > 0.01f) {
            r.fillRoundRect(row, 8, Color(1, 1, 1, 0.055f * h));
        }
        const float e = active ? 0.06f : 0.0f;
        const float size = 18 * (1 + 0.08f * h + e);
        if (active)
            r.glowCircle(Vec2(31, y + 20), 14, Color::withAlpha(accent, 0.22f), 0);
        else if (h > 0.15f)
            r.glowCircle(Vec2(31, y + 20), 14, Color::withAlpha(accent, 0.12f * h), 0);
        r.drawIcon(item.icon, Rect(31 - size / 2, y + 20 - size / 2, size, size),
                   active ? accentLight : Color::withAlpha(text, 0.58f + 0.36f * h), 1.65f);
        const int badge = badgeCount(item, app.session.badges);
        // The badge starts at 166 and the label at 48, so 112 ends the label at 160, or 162 with
        // the hover shift.
        const float labelW = badge > 0 ? 112.0f : 140.0f;
        const TextStyle labelStyle(11, active ? 700 : 500);
        r.drawText(r.fitText(item.label, labelStyle, labelW), Rect(48 + 2 * h, y, labelW, 40), labelStyle,
                   Color::withAlpha(text, active ? 0.98f : 0.68f + 0.28f * h));
        if (badge > 0) {
            const Rect pill(166, y + 11.5f, 20, 17);
            r.fillRoundRect(pill, 5, Color::withAlpha(item.screenId == ScreenTv ? emerald : accent, 0.92f));
            r.drawText(countLabel(badge), pill, TextStyle(8.5f, 800, true), Color(1, 1, 1, 1));
        }
        y += 44;
        content += 44;
    }
    contentHeight = content;
    // The limit can shrink between wheel events, for example when the window grows, so the target
    // is clamped again with the new heights.
    scrollTarget = std::clamp(scrollTarget, 0.0f, std::max(content - viewHeight, 0.0f));
    // Covers a share of the remaining way per frame, about 27 % at 60 frames a second. The clamp
    // to 1 keeps a frame longer than 1/16 s from overshooting.
    scroll += (scrollTarget - scroll) * std::clamp(16 * app.dt, 0.0f, 1.0f);
    // No active row leaves -1 here. At a centre of 52 the row ends at 72, already above the list's
    // top at 76, so the marker would be clipped away anyway.
    if (activeCentre > 52) {
        indicator.target = activeCentre;
        indicator.step(app.dt);
        const float v = indicator.value;
        r.glowCircle(Vec2(9, v), 18, Color::withAlpha(accentLight, 0.55f), 0);
        r.fillRoundRect(Rect(8, v - 10, 2.5f, 20), 1.2f, accentLight);
    }
    r.popClip();

    if (content > viewHeight + 1) {
        const float view = viewHeight;
        // The test above guarantees a divisor greater than 1.
        const float f = std::clamp(scroll / (content - view), 0.0f, 1.0f);
        r.fillRoundRect(Rect(198, 80, 3, view - 8), 1.5f, Color(1, 1, 1, 0.045f));
        // The thumb has the share of the view that the view has of the content: 500 of 1000 gives
        // 250. The minimum of 40 keeps it visible in long lists.
        const float k = std::max(view / content * view, 40.0f);
        r.fillRoundRect(Rect(198, 80 + (view - k) * f, 3, k), 1.5f, Color(1, 1, 1, 0.16f));
    }

    // Operator card and sign-out.
    operatorCard = Rect(10, H - 130, 184, 56);
    r.fillRoundRect(operatorCard, 10, Color(1, 1, 1, 0.035f));
    r.strokeRoundRect(operatorCard, 10, Color(1, 1, 1, 0.06f), 1);
    const Rect avatar(20, H - 119, 34, 34);
    const Session& session = app.session;
    const std::wstring& name = session.operatorInfo.displayName;
    // Without photo bytes the image call is skipped; both that and a failed draw end in the
    // initial, or a question mark for an empty name.
    if (session.photoBytes.empty() || !r.drawImageRounded(avatar, 8, session.photoUrlUtf8, session.photoBytes)) {
        r.fillRoundRect(avatar, 8, Color::withAlpha(accent, 0.18f));
        r.drawText(name.empty() ? std::wstring(L"?") : firstChar(name), avatar, TextStyle(13, 800, true),
                   Color::withAlpha(text, 0.95f));
    }
    r.strokeRoundRect(avatar, 8, Color(1, 1, 1, 0.12f), 1);
    const TextStyle nameStyle(10.5f, 700);
    r.drawText(r.fitText(name.empty() ? std::wstring(L"Operator") : name, nameStyle, 126), Rect(64, H - 118, 126, 16),
               nameStyle, Color::withAlpha(text, 0.95f));
    r.drawText(session.operatorInfo.role == L"admin" ? L"Administrator" : L"Operator", Rect(64, H - 100, 126, 14),
               TextStyle(8.5f, 500), Color::withAlpha(Palette::textMuted(), 0.85f));

    logoutButton = Rect(10, H - 62, 184, 42);
    const float lh = logoutAnim.hover.value;
    const Color red = Palette::red();
    r.fillRoundRect(logoutButton, 8, Color::withAlpha(red, 0.06f + 0.08f * lh));
    r.strokeRoundRect(logoutButton, 8, Color::withAlpha(red, 0.16f + 0.2f * lh), 1);
    r.drawIcon(IconSignOut, Rect(22, H - 49, 16, 16), Color::withAlpha(red, 0.9f), 1.6f);
    r.drawText(L"Keluar", Rect(46, H - 62, 140, 42), TextStyle(10.5f, 600), Color::withAlpha(red, 0.9f));
}
