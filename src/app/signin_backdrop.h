// The animated backdrop shared by the login and registration pages, and the glass card both
// pages draw their forms on.
//
// Index
//   SignInLink, signInLinks ....... the six link buttons (label, colour, picture, address)
//   headline helpers .............. the typewriter of the headline's second line
//   curves and geometry ........... entranceCurve, staggerCurve, roundRectPoint
//   AuthBackdrop .................. the one backdrop: pointer, clicks, frame
//   drawAuthCard, drawCometBorder . the card and the comet running round its border
//
// There is one backdrop per process so that sliding between the two pages does not restart
// its animation; `lastDrawTime` tells a page whether the backdrop was on screen a moment ago
// (then the entrance is not replayed). Its clock is the application's uptime. UI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/renderer.h"
#include "ui/ui_kit.h"

class App;

// ---- Link buttons -----------------------------------------------------------------------

struct SignInLink {
    const wchar_t* label;
    uint32_t colour;       // tints the hover glow and the ring drawn when the picture is missing
    int resource;          // the built-in picture's resource number
    const char* imageKey;  // the renderer's image-cache key of that picture
};

inline constexpr int kSignInLinkCount = 6;
const std::array<SignInLink, kSignInLinkCount>& signInLinks();
// The address button `index` opens, from the settings (their defaults are built in); empty
// for an index outside 0..5.
std::string signInLinkAddress(int index);

// ---- Headline ---------------------------------------------------------------------------

// What the headline's second line shows at entrance time `e`: the text, and whether it is
// being typed or erased just now (the caret then stays lit instead of blinking).
struct TypedTagline {
    std::wstring text;
    bool typing = false;
};
TypedTagline headlineTagline(double e);
// Length of one full round of the three taglines (held, erased, the next one typed).
double headlineCycleSeconds();

// ---- Curves and geometry ----------------------------------------------------------------

// Staggered entrance of item k of a sign-in card; t = uptime − the backdrop's introStart.
float entranceCurve(float t, int k);
float staggerCurve(float t, int k, float delay, float step, float duration);
// The point `phase` laps along the border of a rounded rectangle, clockwise from the start
// of its top edge.
Vec2 roundRectPoint(const Rect& rect, float radius, float phase);
// The symbols' pseudo-random numbers: an unsigned 32-bit value to 0..1.
float backdropHash(uint32_t v);
// Alpha of the dot grid's brightness step `step` of `steps` (0 = far from the pointer).
float dotAlpha(int step, int steps);

// ---- The backdrop -----------------------------------------------------------------------

class AuthBackdrop {
public:
    // The one backdrop of the process, made on first use.
    static AuthBackdrop& instance();
    // Reads the six link pictures; tests make their own backdrops.
    AuthBackdrop();

    float introStart = 1.1f;      // uptime at which the entrance started
    float lastDrawTime = -100.0f; // uptime of the last frame drawn
    float width = 0;
    float height = 0;
    Vec2 pointer{-1000.0f, -1000.0f};  // (−1000, −1000): no pointer
    Spring parallaxX;
    Spring parallaxY;
    std::vector<Rect> linkRects;  // link buttons of the last frame; empty without the panel
    int32_t hoveredLink = -1;
    std::array<ButtonAnim, kSignInLinkCount> linkAnim;
    std::array<std::vector<uint8_t>, kSignInLinkCount> linkImages;

    // The entrance rule of both pages, run when one becomes current: replay the entrance
    // unless the backdrop was drawn within the last 0.5 s.
    void enterPage(float uptime);

    void onPointerMove(Vec2 p);
    // True when `p` hit a link button (its address is handed to the desktop, whatever
    // becomes of that).
    bool onClick(Vec2 p);

    void draw(App& app, Renderer& r, float dt);
    // The frame itself, with the application's uptime and logo passed in.
    void drawFrame(Renderer& r, float uptime, const std::vector<uint8_t>& logo, float dt);

private:
    void drawBackground(Renderer& r, float T);
    void drawBrandPanel(Renderer& r, float P, float H, float T, float E, const std::vector<uint8_t>& logo);
    void drawHeadline(Renderer& r, float x, float y, float wt, float T, float E);
    void drawPreviewCard(Renderer& r, const Rect& card, float T, float E);
    void drawLinkButtons(Renderer& r, float L, float H, float e0);
};

// ---- Card -------------------------------------------------------------------------------

// The glass card of the sign-in pages; the comet laps it every 11.8 s, every 1.8 s while busy.
void drawAuthCard(Renderer& r, const Rect& rect, float radius, float time, bool busy);
void drawCometBorder(Renderer& r, const Rect& rect, float radius, float phase, const Color& head, const Color& tail,
                     float strength);
