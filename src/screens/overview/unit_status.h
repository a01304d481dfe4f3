// How every overview of the rental units — floor plan, focus mode, the assistant's widget —
// reads one unit: its status class, the class's colour and label, the time its card shows,
// the pulse of urgent cards, and the two small elements the unit cards are built from (the
// round action button and the legend pill). One implementation, so the screens never
// disagree on what "almost up" means.
//
// Free functions without state; the drawing ones draw through the Renderer and leave hit
// testing to the caller. UI thread only (the pure ones may run anywhere).
#pragma once
#include <cstdint>
#include <string>

#include "app/tv_access.h"
#include "ui/renderer.h"
#include "ui/ui_kit.h"

// The five classes a unit can be in; everything that counts, colours, sorts or offers
// buttons keys on them.
enum UnitStatusClass : int {
    UnitReady = 0,       // no session running
    UnitPlaying = 1,     // open billing, or more than kAlmostUpSeconds left
    UnitPaused = 2,      // session paused
    UnitAlmostUp = 3,    // fixed session with 1..kAlmostUpSeconds left
    UnitTimeUp = 4,      // fixed session with nothing left
};

// A fixed session with this many seconds left or fewer (and more than 0) is almost up.
inline constexpr int64_t kAlmostUpSeconds = 300;

// "paused" -> paused; any other text than "active" (letter case counts) -> ready; then open
// billing -> playing; then by the seconds left.
int unitStatusClass(const TvUnitSummary& unit);
// Almost up or time up: pulsed, glowing and sorted first.
bool isUrgentStatus(int statusClass);
// Opaque colour of the class; anything outside 1..4 gets the ready grey.
Color statusColor(int statusClass);
// "Siap disewa", "Bermain", "Jeda", "Hampir habis", "Waktu habis"; outside 1..4 the first.
std::wstring statusLabel(int statusClass);

// 0..1: 0.5 + 0.5 sin(speed t + phase), faster (7 rad/s) for the urgent classes than for
// the others (2 rad/s). `t` is the caller's own clock in seconds.
float statusPulse(int statusClass, float t, float phase);

// "MM:SS" below an hour (negative counts as 0), "H:MM:SS" from an hour (hours unpadded).
std::wstring formatDuration(int64_t seconds);
// While a session runs or is paused: the elapsed time of open billing, else the time left;
// "--:--" for a free unit.
std::wstring unitTimeText(const TvUnitSummary& unit);

// One action button of a unit card, corner radius 10. Primary: shadow, vertical gradient
// of `colour` (lighter at the top when hovered), white label. Secondary: translucent fill
// and outline in `colour`, label in `colour`. Label centred, weight 800.
void drawRoundButton(Renderer& r, const Rect& rect, const std::wstring& label, Color colour, bool primary,
                     bool hovered, float fontSize);

// A legend pill (dot and text, 28 high) with its left edge at x and top at y; x moves past
// it and the 8 px gap to the next one.
void drawLegendPill(Renderer& r, float& x, float y, Color colour, const std::wstring& text);
// Width of the pill drawLegendPill would draw for this text (without the gap).
float legendPillWidth(Renderer& r, const std::wstring& text);
