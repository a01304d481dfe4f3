// Index
//   1. The hints, the greeting and the name it uses
//   2. One step of the widget
//   3. Showing and choosing hints
//   4. Timer warnings
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/sounds.h"
#include "app/unit_status.h"
#include "assistant/assistant.h"
#include "platform/clock.h"

// ---- 1. The hints, the greeting and the name it uses ------------------------------------

namespace {

AssistantHint hint(std::wstring text, int kind, Color colour, int icon, bool urgent) {
    return AssistantHint{std::move(text), kind, colour, icon, urgent, 0, 0, L""};
}

std::wstring number(int32_t n) { return std::to_wstring(n); }

} // namespace

int assistantBadgeSum(const BadgeCounts& b) {
    return b.bookingPending + b.newFnbOrders + b.customerChatUnread + b.tvChatUnread + b.lowStockItems;
}

std::vector<AssistantHint> buildHints(const BadgeCounts& b) {
    std::vector<AssistantHint> list;
    if (b.bookingPending > 0)
        list.push_back(hint(L"Ada " + number(b.bookingPending) + L" booking menunggu konfirmasi. Klik untuk melihatnya.", 3,
                            Palette::amber(), IconClock, true));
    if (b.newFnbOrders > 0)
        list.push_back(hint(number(b.newFnbOrders) + L" pesanan F&B baru masuk dari QR Menu. Yuk diproses!", 2,
                            Palette::emerald(), IconBurger, true));
    if (b.customerChatUnread > 0)
        list.push_back(hint(number(b.customerChatUnread) + L" chat pelanggan belum dibaca. Klik untuk membalas.", 4,
                            Palette::accentLight(), IconChat, true));
    if (b.tvChatUnread > 0)
        list.push_back(hint(number(b.tvChatUnread) + L" pesan dari layar TV pelanggan. Ada yang butuh bantuan.", 5,
                            Palette::accentLight(), IconTv, true));
    if (b.lowStockItems > 0)
        list.push_back(hint(number(b.lowStockItems) + L" menu F&B stoknya menipis. Jangan lupa restok, ya.", 2,
                            Palette::red(), IconBox, true));
    if (b.tvActive > 0)
        list.push_back(hint(number(b.tvActive) + L" TV sedang dipakai. Semua timer saya pantau, tenang saja.", 1,
                            Palette::emerald(), IconTv, false));
    else
        list.push_back(hint(L"Belum ada TV yang jalan. Mulai sewa baru dari menu Kontrol TV.", 1, Palette::accentLight(),
                            IconTv, false));
    list.push_back(hint(L"Butuh cepat? Klik saya lalu ketik perintah, misalnya \"tambah 30 menit TV 1\".", 6,
                        Palette::accentLight(), IconBolt, false));
    list.push_back(hint(L"Tekan Ctrl+K untuk mencari menu apa saja dalam sekejap.", 0, Palette::accentLight(), IconSearch,
                        false));
    list.push_back(hint(L"Mau ke toilet? Tekan Ctrl+L untuk mengunci layar kasir dengan PIN.", 0, Palette::amber(),
                        IconLock, false));
    list.push_back(hint(L"Lihat omzet, jam ramai, dan member teratas di halaman Laporan.", 7, Palette::emerald(),
                        IconChart, false));
    list.push_back(hint(L"Bosan dengan warnanya? Ganti warna aksen di Profil > Tampilan Aplikasi.", 8,
                        Palette::accentLight(), IconPencil, false));
    list.push_back(hint(L"Mau lihat semua unit sekaligus? Buka Denah Rental untuk peta ruangan yang hidup.", 10,
                        Palette::emerald(), IconGrid, false));
    list.push_back(hint(L"Saya bisa buatkan ringkasan hari ini dan kirim ke WhatsApp owner. Klik di sini.", 9,
                        Palette::green(), IconDocument, false));
    return list;
}

std::wstring firstName(const std::wstring& name) {
    if (name.empty()) return L"Kak";
    return name.substr(0, name.find_first_of(L" ("));
}

std::wstring assistantGreeting(int hour, const std::wstring& displayName) {
    const wchar_t* greeting = hour < 4    ? L"Selamat malam"
                              : hour < 11 ? L"Selamat pagi"
                              : hour < 15 ? L"Selamat siang"
                              : hour < 18 ? L"Selamat sore"
                                          : L"Selamat malam";
    return std::wstring(greeting) + L", " + firstName(displayName) +
           L"! Saya Rilo, asisten AI Anda. Saya pantau rental Anda, ya.";
}

// ---- 2. One step of the widget ------------------------------------------------------------

void Assistant::step(App& app, float dt) {
    // Animations follow the clamped frame step; lifetimes and delays count real time, so
    // slowed idle frames keep them at their stated length.
    const float seconds = app.clockDt;
    visibility = std::min(1.0f, visibility + dt / 0.7f);
    hover.step(dt);
    pupilX.step(dt);
    pupilY.step(dt);
    bubbleShow.target = bubbleShown ? 1.0f : 0.0f;
    bubbleShow.step(dt);

    reaction = std::max(0.0f, reaction - dt / 1.4f);
    pop = std::max(0.0f, pop - dt / 0.8f);

    if (blinkPhase > 0) {
        blinkPhase += dt / 0.16f;
        if (blinkPhase >= 1) blinkPhase = 0;
    } else {
        blinkTimer -= dt;
        if (blinkTimer <= 0) {
            blinkPhase = 0.001f;
            const float f = std::fmod(app.uptime * 7.31f, 1.0f);
            blinkTimer = f < 0.15f ? 0.25f : 2.5f + 2.5f * f;
        }
    }

    // A counter that rose brings its urgent hint at once, whatever the bubble shows; the
    // counters already waiting at sign-in do not.
    const int sum = assistantBadgeSum(app.session.badges);
    if (lastBadgeSum >= 0 && sum > lastBadgeSum && greeted) nextHint(app, true);
    lastBadgeSum = sum;

    app.ensureTvScreen();
    // A timer warning whose unit has left that stage since (extended, stopped, paused, gone,
    // or from its last minutes to its end) no longer says what is true, and its "+30 menit"
    // would extend the unit a second time: it goes, and the unit's next warning may come.
    if (bubbleShown && bubble.timerStage != 0 && timerWarningIsStale(app)) {
        bubbleShown = false;
        idleTime = 0;
    }
    // While a timer warning shows no other one is issued.
    if (greeted && (!bubbleShown || bubble.timerStage == 0)) watchTimers(app);

    if (bubbleShown) {
        // The bubble waits while the operator reads it.
        if (!bubbleRect.contains(pointer)) bubbleTimer += seconds;
        if (bubbleTimer > bubbleLifetime()) {
            bubbleShown = false;
            idleTime = 0;
        }
        return;
    }
    idleTime += seconds;
    if (greeted) {
        if (idleTime > (sum > 0 ? 16.0f : 26.0f)) nextHint(app, false);
        return;
    }
    greetDelay -= seconds;
    if (greetDelay <= 0) greet(app);
}

float Assistant::bubbleLifetime() const {
    if (bubble.timerStage != 0) return 30;
    return std::clamp(0.05f * float(bubble.text.size()) + 2.4f, 5.0f, 10.0f);
}

void Assistant::greet(App& app) {
    greeted = true;
    AssistantHint h = hint(assistantGreeting(platform::localNow().hour, app.session.operatorInfo.displayName), 6,
                           Palette::accentLight(), IconBolt, false);
    showHint(h);
}

// ---- 3. Showing and choosing hints --------------------------------------------------------

void Assistant::showHint(const AssistantHint& h) {
    bubble = h;
    bubbleShown = true;
    bubbleTimer = 0;
    pop = 1;
}

void Assistant::nextHint(App& app, bool urgentFirst) {
    const std::vector<AssistantHint> list = buildHints(app.session.badges);
    if (list.empty()) return;
    if (urgentFirst && list.front().urgent) {
        showHint(list.front());
        return;
    }
    showHint(list[size_t(rotation) % list.size()]);
    rotation = (rotation + 1) % 1000;
}

// ---- 4. Timer warnings --------------------------------------------------------------------

bool Assistant::timerWarningIsStale(App& app) const {
    for (const TvUnitSummary& u : app.tvUnitSummaries()) {
        if (u.unitId != bubble.unitId) continue;
        return unitStatusClass(u) != (bubble.timerStage == 2 ? UnitTimeUp : UnitAlmostUp);
    }
    return true;
}

void Assistant::watchTimers(App& app) {
    const std::vector<TvUnitSummary> units = app.tvUnitSummaries();
    // A unit that left the last five minutes (extended, stopped, paused, gone) is armed again.
    std::erase_if(warnStages, [&](const auto& entry) {
        return std::none_of(units.begin(), units.end(), [&](const TvUnitSummary& u) {
            return u.unitId == entry.first && isUrgentStatus(unitStatusClass(u));
        });
    });
    for (const TvUnitSummary& u : units) {
        const int status = unitStatusClass(u);
        if (!isUrgentStatus(status)) continue;
        int& stage = warnStages[u.unitId];
        const std::wstring label = u.customer.empty() ? u.name : u.name + L" (" + u.customer + L")";
        AssistantHint warning;
        warning.actionKind = 1;
        warning.icon = IconClock;
        warning.urgent = true;
        warning.unitId = u.unitId;
        warning.unitName = u.name;
        if (status == UnitTimeUp && stage < 2) {
            stage = 2;
            warning.text = L"Waktu " + label + L" sudah habis. Tambah waktu atau selesaikan pembayaran?";
            warning.colour = Palette::red();
            warning.timerStage = 2;
        } else if (status == UnitAlmostUp && stage < 1) {
            stage = 1;
            const int64_t minutes = std::max<int64_t>(1, (u.secondsLeft + 59) / 60);
            warning.text = label + L" habis dalam " + std::to_wstring(minutes) + L" menit. Tawarkan tambah waktu?";
            warning.colour = Palette::amber();
            warning.timerStage = 1;
        } else {
            // Entries of units outside the window go again at the next prune.
            continue;
        }
        playSound(SoundRentalWarning, app.muted);
        showHint(warning);
        return;
    }
}
