// CommandPalette (Ctrl+K): a modal search over the sidebar's entries and the TV units (by
// unit name or current customer). While open (outside the login page) it takes every
// pointer event, key, character and wheel turn the layers above it leave; the shortcuts
// above it still act. A chosen entry opens like a sidebar click; a unit opens the floor plan
// with that unit in focus. This header also holds the search and the row rules the tests use
// without an application object.
//
// Result codes: a code >= 0 is an index into the sidebar's items; a code < 0 is the bitwise
// not of an index into the matched units.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/shell_feature.h"
#include "app/sidebar.h"
#include "app/tv_access.h"
#include "ui/text_input.h"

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

class CommandPalette : public ShellFeature {
public:
    CommandPalette();

    // Opens with an empty, focused query and the first row selected.
    void open();
    // The query stays as it was until the next opening empties it.
    void close();
    // Acts on a result code (see above).
    void openResult(App& app, int code);
    // The results and the kept selection for the current query (drawing does it each frame).
    void refresh(App& app);

    const char* name() const override { return "palette"; }
    int rank() const override { return RankPalette; }
    void onSignOut(App& app) override;
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;
    bool onKey(App& app, const KeyPress& k) override;
    bool onChar(App& app, wchar_t c) override;
    bool onWheel(App& app, float delta) override;

    bool isOpen = false;
    TextInput query;
    Spring anim;
    int selection = 0;
    std::vector<int> results;
    std::vector<TvUnitSummary> units;
    std::vector<HitRect> hits;
    Rect panel;  // as last drawn; presses inside it (480 high) keep the palette open

private:
    bool showing(const App& app) const;
};
