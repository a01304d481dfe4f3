/*
 * Turns a unit's status text, billing kind and remaining seconds into one class number, from which
 * colour, label and pulse follow. The time text is taken from the unit itself. The button and pill
 * helpers keep no state and return no hit area.
 */
#include "screens/overview/unit_status.h"

#include <cmath>
#include <cstdio>

namespace {

// Both tables are indexed by UnitStatusClass, so their order must follow the enum's values.
constexpr uint32_t kStatusColours[5] = {0x6B7280, 0x22C55E, 0xF59E0B, 0xFF8A3D, 0xEF4444};
const wchar_t* const kStatusLabels[5] = {L"Siap disewa", L"Bermain", L"Jeda", L"Hampir habis", L"Waktu habis"};

int knownClass(int statusClass) { return statusClass >= 1 && statusClass <= 4 ? statusClass : UnitReady; }

bool sessionShown(const TvUnitSummary& u) { return u.status == L"active" || u.status == L"paused"; }

const TextStyle kLegendStyle(10.0f, 700);

} // namespace

// The order of the tests matters. A paused unit stays paused even with no time left, and open
// billing is settled before secondsLeft is looked at. For a fixed active session 301 seconds is
// playing, 300 almost up and 0 time up.
int unitStatusClass(const TvUnitSummary& unit) {
    if (unit.status == L"paused") return UnitPaused;
    if (unit.status != L"active") return UnitReady;
    if (unit.openBilling) return UnitPlaying;
    if (unit.secondsLeft <= 0) return UnitTimeUp;
    if (unit.secondsLeft <= kAlmostUpSeconds) return UnitAlmostUp;
    return UnitPlaying;
}

bool isUrgentStatus(int statusClass) { return statusClass == UnitAlmostUp || statusClass == UnitTimeUp; }

Color statusColor(int statusClass) { return rgb(kStatusColours[knownClass(statusClass)]); }

std::wstring statusLabel(int statusClass) { return kStatusLabels[knownClass(statusClass)]; }

float statusPulse(int statusClass, float t, float phase) {
    const float speed = isUrgentStatus(statusClass) ? 7.0f : 2.0f;
    return 0.5f + 0.5f * std::sin(speed * t + phase);
}

std::wstring formatDuration(int64_t seconds) {
    if (seconds < 1) seconds = 0;
    wchar_t buf[40];
    // 3599 seconds become 59:59, and 3725 become 1:02:05.
    if (seconds < 3600) {
        std::swprintf(buf, 40, L"%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    } else {
        std::swprintf(buf, 40, L"%lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                      static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    }
    return buf;
}

std::wstring unitTimeText(const TvUnitSummary& unit) {
    if (!sessionShown(unit)) return L"--:--";
    return formatDuration(unit.openBilling ? unit.openBillingElapsed : unit.secondsLeft);
}

void drawRoundButton(Renderer& r, const Rect& rect, const std::wstring& label, Color colour, bool primary,
                     bool hovered, float fontSize) {
    constexpr float kRadius = 10.0f;
    if (primary) {
        r.softShadow(rect, kRadius, hovered ? 0.6f : 0.35f, 14.0f, 6.0f);
        const Color top = hovered ? lerpColor(colour, Color(1, 1, 1, 1), 0.18f) : colour;
        // The lower colour has 70% of the brightness and goes 30% of the way to full opacity: an
        // alpha of 0.5 becomes 0.65.
        const Color bottom(colour.r * 0.7f, colour.g * 0.7f, colour.b * 0.7f, colour.a + (1.0f - colour.a) * 0.3f);
        r.fillRoundRectGradient(rect, kRadius, top, bottom, false);
        r.strokeRoundRect(rect, kRadius, white(hovered ? 0.3f : 0.16f), 1.0f);
    } else {
        r.fillRoundRect(rect, kRadius, withAlpha(colour, hovered ? 0.22f : 0.12f));
        r.strokeRoundRect(rect, kRadius, withAlpha(colour, hovered ? 0.75f : 0.45f), 1.0f);
    }
    const Color text = primary ? Color(1, 1, 1, 1) : colour;
    r.drawText(label, rect, TextStyle(fontSize, 800, true), text);
}

float legendPillWidth(Renderer& r, const std::wstring& text) {
    // The 10000 px limit keeps the label from wrapping. The 30 px of padding and the style must
    // match drawLegendPill, or widths planned with this function will be off.
    return r.measureText(text, kLegendStyle, 10000.0f).x + 30.0f;
}

void drawLegendPill(Renderer& r, float& x, float y, Color colour, const std::wstring& text) {
    const float w = r.measureText(text, kLegendStyle, 10000.0f).x;
    const Rect pill(x, y, w + 30.0f, 28.0f);
    r.fillRoundRect(pill, 14.0f, withAlpha(colour, 0.1f));
    r.strokeRoundRect(pill, 14.0f, withAlpha(colour, 0.35f), 1.0f);
    r.fillCircle(Vec2(x + 14.0f, y + 14.0f), 4.0f, colour);
    r.drawText(text, Rect(x + 23.0f, y, w + 6.0f, 28.0f), kLegendStyle, rgb(0xF3F4F6, 0.92f));
    // A 60 px text moves x by 98, so successive calls with the same x line up in a row.
    x += w + 30.0f + 8.0f;
}
