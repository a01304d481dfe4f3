// Sidebar: the entry list built once from the fixed pages and the module table, its badge
// rule, what a click on an entry opens, and its drawing (brand block, scrolling grouped list
// with badges and the active marker, operator card, sign-out button). The command palette
// searches the same entries.
#pragma once
#include <string>
#include <vector>

#include "app/screen.h"
#include "ui/renderer.h"
#include "ui/ui_kit.h"

class App;
struct BadgeCounts;

inline constexpr float kSidebarWidth = 204;

enum class SidebarRow : int {
    Header = 0,  // a group heading, not clickable
    Entry = 1,
};

// One row of the sidebar, also searched by the command palette.
struct SidebarItem {
    SidebarRow kind = SidebarRow::Entry;
    ScreenId screenId = ScreenDashboard;  // the page it opens; ScreenModule for a module entry
    int moduleIndex = -1;                 // catalogue index of a module entry
    IconId icon = IconBox;
    std::wstring label;
};

// A clickable rectangle recorded while drawing, with the id a click acts on.
struct HitRect {
    Rect rect;
    int id = 0;
};

class Sidebar {
public:
    // The entries, from the fixed pages and the module catalogue.
    void build();
    // The badge of an entry: TV units, bookings, QR orders, customer and TV chats; 0 else.
    int badgeCount(const SidebarItem& item, const BadgeCounts& badges) const;
    // Opens the entry's page or module; nothing for a header, an index outside the list or
    // the page already shown.
    void click(App& app, int index);
    // The hover and press springs.
    void step(float dt);
    // The wheel over the sidebar: true when it scrolled (the pointer is over it).
    bool scrollBy(Vec2 pointer, float delta);
    void draw(App& app, Renderer& r);

    std::vector<SidebarItem> items;
    std::vector<ButtonAnim> itemAnims;
    std::vector<HitRect> hits;  // entries as last drawn; id = index into items
    float scroll = 0;
    float scrollTarget = 0;
    float contentHeight = 0;
    float viewHeight = 0;
    Spring indicator;
    Rect logoutButton, operatorCard;
    ButtonAnim logoutAnim;

private:
    void addHeader(const wchar_t* label);
    void addEntry(ScreenId screenId, IconId icon, const std::wstring& label, int moduleIndex = -1);
};

// A count as the sidebar and top-bar badges show it: the number, or "99+" from 100 up.
std::wstring countLabel(int n);
