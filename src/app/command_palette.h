// The command palette (Ctrl+K): a modal search over the sidebar's entries and the TV units
// (by unit name or current customer). This header holds the search and the row rules that
// need no application object; the App operations (opening, keys, drawing, opening a result)
// live in command_palette.cpp.
//
// Result codes: a code >= 0 is an index into App::sidebarItems; a code < 0 is the bitwise
// not of an index into the matched units.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/app.h"

inline constexpr int kPaletteMaxRows = 8;
inline constexpr const wchar_t* kPaletteNoMatch = L"Tidak ada menu yang cocok dengan pencarian.";

// Units whose name or customer contains the query (case-insensitive), in list order, then
// the sidebar entries (headers skipped) whose label contains it; an empty query lists every
// entry and no unit.
void searchPalette(const std::wstring& query, const std::vector<TvUnitSummary>& units,
                   const std::vector<SidebarItem>& items, std::vector<int>& results,
                   std::vector<TvUnitSummary>& matchedUnits);

// Rows shown for a result count: at most eight.
int paletteShownRows(size_t resultCount);
// A selection kept on a shown row (0 when there is none).
int clampPaletteSelection(int selection, size_t resultCount);
// Down (or Up) with wrap-around among the shown rows; unchanged when nothing shows.
int stepPaletteSelection(int selection, size_t resultCount, bool down);

// The right-hand text of a unit row: its clock ("HH:MM:SS" of the open-billing time or the
// time left) while active, "Jeda" while paused, else "Siap"; then "   Denah →".
std::wstring paletteUnitStatusText(const TvUnitSummary& unit);

// The panel in a W x H window for `shownRows` rows.
Rect palettePanelRect(float width, float height, int shownRows);
