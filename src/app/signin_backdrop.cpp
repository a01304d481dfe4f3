// The sign-in backdrop: background (glows, dot grid, pointer glow, floating symbols,
// vignette), the brand panel (logo, version chip, typed headline, description, feature
// chips, preview carousel, link buttons, footer) and the glass card with its comet.
//
// Index
//   1. Tables and small helpers
//   2. Headline typewriter, curves, border walk
//   3. AuthBackdrop: construction, entrance, pointer
//   4. Frame and background
//   5. Brand panel and headline
//   6. Preview cards
//   7. Glass card and comet
#include "app/signin_backdrop.h"

#include "app/updater.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "app/program_resources.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "platform/open_url.h"
#include "foundation/utf.h"

// ---- 1. Tables and small helpers --------------------------------------------------------

namespace {

constexpr wchar_t kProductName[] = L"Rilo Billing";
// The running program's version, as the update check compares it.
constexpr wchar_t kFooterText[] = L"\u00A9 Rilo Billing  \u2022  Billing rental PlayStation & F&B";

constexpr uint32_t kEmerald = 0x10B981;

// The order is a contract: the same index selects the address in signInLinkAddress, the image, the
// hover animation and the hit rectangle.
const std::array<SignInLink, kSignInLinkCount> kLinks = {{
    {L"Website", 0x8B7CFF, 10, "social-website"},
    {L"Instagram", 0xE85D9E, 11, "social-instagram"},
    {L"Facebook", 0x4A8DFF, 12, "social-facebook"},
    {L"TikTok", 0x69C9D0, 13, "social-tiktok"},
    {L"YouTube", 0xFF4D4D, 14, "social-youtube"},
    {L"WhatsApp", 0x35D07F, 15, "social-whatsapp"},
}};

// x and y are fractions of the window, radius and parallax are pixels, and phase is in radians so
// that the glows do not move in step.
struct Glow {
    float x, y, radius, speed, phase;
    int colour;  // 0 accent base, 1 accent light, 2 emerald
    float alpha, parallax;
};
constexpr Glow kGlows[3] = {
    {0.22f, 0.28f, 620, 0.05f, 0.0f, 0, 0.16f, 34},
    {0.8f, 0.7f, 560, 0.042f, 2.1f, 1, 0.09f, 52},
    {0.55f, 0.95f, 520, 0.036f, 4.2f, 2, 0.07f, 24},
};

constexpr uint32_t kSymbolColours[4] = {0x38E0A8, 0xFF5FA2, 0x5B8CFF, 0xFFD23F};

// drawHeadline sizes its font by the third line, so that one has to stay the widest.
const wchar_t* const kTaglines[3] = {L"dalam satu layar.", L"tanpa buku catatan.", L"makin ramai, tetap santai."};

Color accentBase(float a = 1.0f) { return rgb(currentAccent().base, a); }
Color accentLight(float a = 1.0f) { return rgb(currentAccent().light, a); }

bool visible(float opacity) { return opacity > 0.001f; }

// A circle as four cubic arcs, appended to `path`.
void addCircle(Path& path, Vec2 c, float radius) {
    // The length of the control arms that makes a cubic curve follow a quarter circle closely.
    const float k = 0.5522847f * radius;
    path.moveTo({c.x + radius, c.y})
        .cubicTo({c.x + radius, c.y + k}, {c.x + k, c.y + radius}, {c.x, c.y + radius})
        .cubicTo({c.x - k, c.y + radius}, {c.x - radius, c.y + k}, {c.x - radius, c.y})
        .cubicTo({c.x - radius, c.y - k}, {c.x - k, c.y - radius}, {c.x, c.y - radius})
        .cubicTo({c.x + k, c.y - radius}, {c.x + radius, c.y - k}, {c.x + radius, c.y})
        .close();
}

} // namespace

// The alpha of brightness step `step` of `steps`: 0.035 far from the pointer, up to 0.295
// right under it (0.035 + 0.26·(1 − d/240)², d the dot's distance from the pointer).
float dotAlpha(int step, int steps) { return 0.035f + 0.26f * static_cast<float>(step) / static_cast<float>(steps); }

namespace {

// A pill with centred text in its colour: width = text width + 18, height 20.
float drawBadge(Renderer& r, float x, float y, const std::wstring& text, Color c) {
    TextStyle s(9.0f, 700, true);
    float w = r.textWidth(text, s) + 18.0f;
    Rect pill(x, y, w, 20);
    r.fillRoundRect(pill, 10, withAlpha(c, 0.16f));
    r.drawText(text, pill, s, c);
    return w;
}

// Must use the same style and padding as drawBadge, because callers subtract this width to place a
// badge against a right edge.
float badgeWidth(Renderer& r, const std::wstring& text) { return r.textWidth(text, TextStyle(9.0f, 700, true)) + 18.0f; }

} // namespace

const std::array<SignInLink, kSignInLinkCount>& signInLinks() { return kLinks; }

// The cases follow the order of kLinks; an index outside 0..5 gives an empty address.
std::string signInLinkAddress(int index) {
    const SignInLinks& l = Settings::signInLinks;
    switch (index) {
    case 0: return l.website;
    case 1: return l.instagram;
    case 2: return l.facebook;
    case 3: return l.tiktok;
    case 4: return l.youtube;
    case 5: return l.whatsapp;
    default: return {};
    }
}

// ---- 2. Headline typewriter, curves, border walk ----------------------------------------

namespace {
constexpr double kHold = 2.9;
constexpr double kErasePerChar = 0.026;
constexpr double kTypePerChar = 0.055;
constexpr double kTypewriterStart = 1.9;

double taglineLength(int i) { return static_cast<double>(std::wcslen(kTaglines[i])); }
} // namespace

// A round holds, erases and retypes each of the three lines once. They have 17, 19 and 26
// characters, so it lasts 8.7 + 62 * 0.026 + 62 * 0.055, about 13.7 s.
double headlineCycleSeconds() {
    double c = 0;
    for (int i = 0; i < 3; ++i) c += taglineLength(i) * kErasePerChar + kHold + taglineLength((i + 1) % 3) * kTypePerChar;
    return c;
}

// Works without stored state: the time within the round is used up phase by phase, hold, erase,
// then type the next line, until the current phase is found. At e = 4.9, 3.0 s have run; less the
// hold, 0.1 s of erasing has removed 3.8 of 17 characters, so 13 are shown.
TypedTagline headlineTagline(double e) {
    if (e <= kTypewriterStart) return {kTaglines[0], false};
    double t = std::fmod(e - kTypewriterStart, headlineCycleSeconds());
    for (int i = 0; i < 3; ++i) {
        const std::wstring line = kTaglines[i];
        const int next = (i + 1) % 3;
        const std::wstring nextLine = kTaglines[next];
        const double n = taglineLength(i), nn = taglineLength(next);
        if (t < kHold) return {line, false};
        t -= kHold;
        if (t < n * kErasePerChar) {
            auto shown = static_cast<size_t>(std::max(0.0, std::trunc(n - t / kErasePerChar)));
            return {firstUnits(line, shown), true};
        }
        t -= n * kErasePerChar;
        if (t < nn * kTypePerChar) {
            // The added 1 shows the first character as soon as typing starts, so the line is not
            // empty for one character's time.
            auto shown = static_cast<size_t>(std::trunc(t / kTypePerChar)) + 1;
            return {firstUnits(nextLine, shown), true};
        }
        t -= nn * kTypePerChar;
    }
    // Only a rounding remainder at the very end of a round lands here.
    return {kTaglines[0], false};
}

// Item k starts 0.055 s after the one before it and takes 0.55 s: k = 3 runs from 0.385 to 0.935.
// Outside that span the clamp holds the value at its start or end.
float entranceCurve(float t, int k) { return easeOutCubic(clamp01((t - 0.22f - 0.055f * k) / 0.55f)); }

float staggerCurve(float t, int k, float delay, float step, float duration) {
    return easeOutCubic(clamp01((t - delay - k * step) / duration));
}

// Walks the outline clockwise from the left end of the top edge, taking off the length of each
// edge and corner until the distance falls inside one. For 100 x 60 with radius 10 the edges are
// 80 and 40, an arc is 15.7 and the whole is 302.8, so phase 0.25 lies 75.7 along the top edge.
Vec2 roundRectPoint(const Rect& rect, float radius, float phase) {
    // A radius above half the shorter side would make the straight edges negative, so it is cut to
    // that, and a negative one becomes 0.
    const float r = std::max(0.0f, std::min(radius, 0.5f * std::min(rect.w, rect.h)));
    const float a = std::max(0.0f, rect.w - 2 * r), b = std::max(0.0f, rect.h - 2 * r);
    const float arc = 0.5f * kPi * r;
    const float perimeter = 2 * a + 2 * b + 4 * arc;
    if (perimeter <= 0) return {rect.x, rect.y};
    // Taking the floor off wraps negative phases too, -0.1 to 0.9, which the comet's tail needs
    // when the head has just passed the start.
    float d = (phase - std::floor(phase)) * perimeter;
    auto corner = [&](float cx, float cy, float fromDeg, float along) {
        // With y pointing down, growing angles run clockwise. A radius of 0 has arcs of length 0,
        // so the division is skipped.
        float ang = (fromDeg + 90.0f * (r > 0 ? along / arc : 0)) * kPi / 180.0f;
        return Vec2(cx + r * std::cos(ang), cy + r * std::sin(ang));
    };
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.w, y1 = rect.y + rect.h;
    if (d <= a) return {x0 + r + d, y0};
    d -= a;
    if (d <= arc) return corner(x1 - r, y0 + r, -90, d);
    d -= arc;
    if (d <= b) return {x1, y0 + r + d};
    d -= b;
    if (d <= arc) return corner(x1 - r, y1 - r, 0, d);
    d -= arc;
    if (d <= a) return {x1 - r - d, y1};
    d -= a;
    if (d <= arc) return corner(x0 + r, y1 - r, 90, d);
    d -= arc;
    if (d <= b) return {x0, y1 - r - d};
    d -= b;
    // Rounding can leave slightly more than one arc here; the minimum keeps the point from running
    // past the start.
    return corner(x0 + r, y0 + r, 180, std::min(d, arc));
}

// Gives the same value in 0..1 for the same input, so scattered items need no stored positions.
// The unsigned products wrap by design, and the low 24 bits are kept because a float holds them
// exactly.
float backdropHash(uint32_t v) {
    uint32_t a = v ^ 2654435769u;
    a ^= a >> 15;
    a *= 2246822507u;
    a ^= a >> 13;
    return static_cast<float>(a & 16777215u) / 16777215.0f;
}

// ---- 3. AuthBackdrop: construction, entrance, pointer -----------------------------------

AuthBackdrop& AuthBackdrop::instance() {
    static AuthBackdrop backdrop;
    return backdrop;
}

AuthBackdrop::AuthBackdrop() {
    // The images are fetched once, when instance() first builds the object, and kept for later
    // frames.
    for (int i = 0; i < kSignInLinkCount; ++i) linkImages[i] = programResource(kLinks[i].resource);
}

void AuthBackdrop::enterPage(float uptime) {
    // The entrance replays just when the backdrop has not been drawn for over half a second, so
    // moving between pages that both show it does not restart it. Early in the run the start is
    // held back to 1.1 s; until then the elapsed time is negative and the curves stay at 0.
    if (uptime - lastDrawTime > 0.5f) introStart = std::max(1.1f, uptime);
}

void AuthBackdrop::onPointerMove(Vec2 p) {
    pointer = p;
    // Both sizes come from drawFrame, and before the first frame this avoids dividing by zero. The
    // window's centre maps to 0 and its edges to -1 and 1.
    if (width > 0 && height > 0) {
        parallaxX.target = std::clamp(2 * p.x / width - 1, -1.0f, 1.0f);
        parallaxY.target = std::clamp(2 * p.y / height - 1, -1.0f, 1.0f);
    }
    // Compares with the rectangles of the last frame; clearing the index first ends the hover when
    // the pointer is over none.
    hoveredLink = -1;
    for (size_t i = 0; i < linkRects.size(); ++i) {
        if (linkRects[i].contains(p)) {
            hoveredLink = static_cast<int32_t>(i);
            break;
        }
    }
}

bool AuthBackdrop::onClick(Vec2 p) {
    // The list is empty before the first frame and in windows too narrow for the brand panel, so
    // its size bounds the loop as well.
    for (int i = 0; i < kSignInLinkCount && i < static_cast<int>(linkRects.size()); ++i) {
        if (linkRects[i].contains(p)) {
            // The desktop's answer is not examined: the click was meant for the link either way.
            platform::openUrl(signInLinkAddress(i));
            return true;
        }
    }
    return false;
}

// ---- 4. Frame and background ------------------------------------------------------------

void AuthBackdrop::drawFrame(Renderer& r, float uptime, const std::vector<uint8_t>& logo, float dt) {
    // The sizes must be stored before the background is drawn, because it reads them. The draw
    // time lets enterPage tell a fresh entry from a running page.
    width = r.width();
    height = r.height();
    lastDrawTime = uptime;
    parallaxX.step(dt);
    parallaxY.step(dt);
    for (ButtonAnim& a : linkAnim) a.step(dt);
    // Cleared here and filled again by drawLinkButtons, so a frame without the brand panel leaves
    // nothing to click.
    linkRects.clear();

    drawBackground(r, uptime);
    // Below a width of 1000 the panel is left out; otherwise it gets the left 52 %. Its entrance
    // runs on time since introStart, its endless motions on uptime.
    if (width >= 1000.0f) drawBrandPanel(r, 0.52f * width, height, uptime, uptime - introStart, logo);
}

void AuthBackdrop::drawBackground(Renderer& r, float T) {
    const float W = width, H = height;
    const float px = parallaxX.value, py = parallaxY.value;
    r.fillRect(Rect(0, 0, W, H), rgb(0x05060A));

    for (const Glow& g : kGlows) {
        const float s = T * g.speed;
        // Each centre drifts by up to 7 % of the width and 6 % of the height around its place and
        // shifts against the pointer. Speed 0.05 makes one horizontal swing take about 20 s.
        Vec2 c(W * g.x + 0.07f * W * std::sin(6.2831f * s + g.phase) - px * g.parallax,
               H * g.y + 0.06f * H * std::cos(4.7f * s + g.phase) - py * g.parallax);
        Color colour = g.colour == 0 ? accentBase(g.alpha) : g.colour == 1 ? accentLight(g.alpha) : rgb(kEmerald, g.alpha);
        r.glowCircle(c, g.radius, colour, 0);
    }

    // The dot grid: one circle per 30 x 30 cell, brighter near the pointer. A thousand
    // separate fills cost more than the rest of the background, so the dots are gathered
    // into one path per brightness step (33 steps between 0.035 and 0.295, finer than the
    // eye can tell apart on a dot this small) and each path is filled once.
    const bool hasPointer = pointer.x > -500.0f;
    constexpr int kSteps = 32;
    std::array<Path, kSteps + 1> dots;
    for (float x = std::fmod(-8 * px, 30.0f); x < W; x += 30.0f) {
        for (float y = std::fmod(-8 * py, 30.0f); y < H; y += 30.0f) {
            int step = 0;
            if (hasPointer) {
                const float dx = x - pointer.x, dy = y - pointer.y, d2 = dx * dx + dy * dy;
                // 57600 is 240 squared, so dots out of reach are sorted out without a square root.
                // At distance 120, k is 0.5 and the step 8 of 32, which dotAlpha turns into 0.1.
                if (d2 < 57600.0f) {
                    const float k = 1 - std::sqrt(d2) / 240.0f;
                    step = static_cast<int>(std::lround(k * k * kSteps));
                }
            }
            addCircle(dots[static_cast<size_t>(step)], Vec2(x, y), 0.9f);
        }
    }
    for (int i = 0; i <= kSteps; ++i)
        if (!dots[static_cast<size_t>(i)].empty()) r.fillPath(dots[static_cast<size_t>(i)], white(dotAlpha(i, kSteps)));

    if (hasPointer) r.glowCircle(pointer, 300, accentBase(0.07f), 0);

    // The symbols have no stored state: hashes of values derived from i fix the speed, offset,
    // column and size, and time does the rest. The unsigned seeds wrap around, which is well
    // defined.
    for (uint32_t i = 0; i < 12; ++i) {
        const uint32_t s = 1013904226u - i * 626627309u;
        const uint32_t u = i * 1401181143u;
        const float speed = 9 + 14 * backdropHash(s + 1640531535u);
        const float offset = backdropHash(s) * (H + 120);
        // Rises from H + 60 to -60 and starts again below, so the jump happens outside the window.
        const float y = (H + 120) - std::fmod(speed * T + offset, H + 120) - 60;
        const float x = 18 * std::sin(static_cast<float>(i) + 0.35f * T) + backdropHash(s - 1013904226u) * W -
                        (static_cast<float>(i) + 10) * px;
        const float size = 7 + 9 * backdropHash(u);
        // Fades over the last 160 at both ends of the path: at y = 20 in a tall window the factor
        // is 80 / 160, so 0.0325.
        const float alpha = 0.065f * clamp01(std::min(H + 60 - y, y + 60) / 160.0f);
        r.consoleSymbol(static_cast<int>(i % 4), Vec2(x, y), size, rgb(kSymbolColours[i % 4], alpha), 1.4f);
    }

    // Darkens what has been drawn so far, so it has to follow the glows, dots and symbols and come
    // before the panel.
    r.glowRect(Rect(0, 0, W, H), Color(0, 0, 0, 0.55f), 0);
}

// ---- 5. Brand panel and headline --------------------------------------------------------

void AuthBackdrop::drawBrandPanel(Renderer& r, float P, float H, float T, float E, const std::vector<uint8_t>& logo) {
    const float px = parallaxX.value, py = parallaxY.value;
    const float ox = -6 * px, oy = -4 * py;
    // The left margin is 11 % of the panel but at least 56. A window 1000 wide gives a panel of
    // 520, a margin of 57.2 and 412.8 for text.
    const float L = std::max(0.11f * P, 56.0f);
    const float Wt = P - L - 50;
    const float e0 = E - 0.08f;

    // Logo block.
    const float a1 = easeOutCubic(clamp01(e0 / 0.6f));
    if (visible(a1)) {
        ScopedOpacity f(r, a1);
        Rect box(L - 6 + 0.5f * ox, 40 - 10 * (1 - a1), 54, 54);
        const float q = 0.5f + 0.5f * std::sin(1.6f * T);
        r.glowCircle(Vec2(box.centerX(), box.centerY()), 52 + 8 * q, accentBase(0.12f + 0.06f * q), 0);
        // If the logo cannot be drawn, the first letter of the product name takes its place.
        if (!r.drawImageCover(box, "app-logo", logo, 1.0f))
            r.drawText(std::wstring(1, kProductName[0]), box, TextStyle(24, 800, true), accentLight());
        r.drawText(kProductName, Rect(box.x + 60, box.y + 8, 260, 22), TextStyle(18, 800), Palette::text());
        r.drawText(L"BILLING & RENTAL SYSTEM", Rect(box.x + 60, box.y + 30, 260, 14), TextStyle(9, 700),
                   withAlpha(Palette::textMuted(), 0.85f));
    }

    // Everything below hangs from one vertical anchor, so tall windows centre the block.
    const float a = H - 232;
    // With H = 800, a is 568 and the anchor 0.45 * 164 + 120 = 193.8; with H = 600 it is 30 % of
    // the height, 180. The parallax comes on top.
    const float J = (a >= 404 ? std::max(0.45f * (a - 404), 0.0f) + 120 : std::max(0.3f * H, 120.0f)) + oy;

    // Version chip with its live dot.
    const float a2 = staggerCurve(E, 1, 0.08f, 0.065f, 0.6f);
    if (visible(a2)) {
        ScopedOpacity f(r, a2);
        // The system this build runs on.
#ifdef _WIN32
        const std::wstring text = std::wstring(L"Windows Desktop  \u2022  v") + kRunningVersion;
#else
        const std::wstring text = std::wstring(L"Linux Desktop  \u2022  v") + kRunningVersion;
#endif
        const TextStyle s(10.5f, 600);
        const float tw = r.textWidth(text, s);
        Rect chip(L + ox, J - 8 * (1 - a2), tw + 38, 28);
        r.fillRoundRect(chip, 14, white(0.04f));
        r.strokeRoundRect(chip, 14, white(0.09f), 1);
        const float u = std::fmod(T, 1.8f) / 1.8f;
        const Vec2 dot(chip.x + 15, chip.y + 14);
        r.fillCircle(dot, 3 + 6 * u, rgb(kEmerald, 0.35f * (1 - u)));
        r.fillCircle(dot, 3, rgb(kEmerald));
        r.drawText(text, Rect(chip.x + 26, chip.y, tw + 8, 28), s, withAlpha(Palette::text(), 0.85f));
    }

    drawHeadline(r, L + 1.3f * ox, J + 50, Wt, T, E);

    const float a3 = easeOutCubic(clamp01((e0 - 0.26f) / 0.6f));
    if (visible(a3)) {
        ScopedOpacity f(r, a3);
        r.drawText(L"Timer TV, F&B, kasir, dan laporan dalam satu aplikasi yang ringan dan cepat.",
                   Rect(L + ox, J + 180 + 12 * (1 - a3), std::min(Wt, 540.0f), 44), TextStyle(14, 500, false, false, true),
                   withAlpha(Palette::textMuted(), 0.95f));
    }

    // Feature chips; one that would cross the panel's edge hides itself and those after it.
    struct Feature {
        const wchar_t* label;
        IconId icon;
        Color colour;
    };
    const Feature features[4] = {
        {L"Kontrol TV", IconTv, accentLight()},
        {L"F&B", IconBurger, rgb(kEmerald)},
        {L"Kasir", IconDocument, rgb(0xFFD23F)},
        {L"Laporan", IconChart, rgb(0xFF5FA2)},
    };
    const float y0 = J + 246;
    float x = L + ox;
    const TextStyle chipStyle(11, 600);
    for (int i = 0; i < 4; ++i) {
        // Chip i starts 0.06 s after its neighbour, the first at e0 = 0.3, and the factor 2 makes
        // each fade last 0.5 s.
        const float ai = easeOutCubic(clamp01((e0 - 0.06f * (i + 5)) * 2));
        const float lw = r.textWidth(features[i].label, chipStyle);
        if (x + lw + 42 > P - 30) break;
        if (visible(ai)) {
            ScopedOpacity f(r, ai);
            Rect chip(x, y0 + 10 * (1 - ai), lw + 42, 32);
            r.fillRoundRect(chip, 9, white(0.035f));
            r.strokeRoundRect(chip, 9, white(0.08f), 1);
            r.drawIcon(features[i].icon, Rect(x + 11, chip.y + 8, 16, 16), features[i].colour, 1.6f);
            r.drawText(features[i].label, Rect(x + 32, chip.y, lw + 8, 32), chipStyle, withAlpha(Palette::text(), 0.88f));
        }
        // Advances even for a chip that is still invisible, so the row keeps its layout while it
        // fades in. 52 is the 42 of padding and icon plus a gap of 10.
        x += lw + 52;
    }

    // The preview carousel needs a window at least 636 high.
    if (a >= 404) {
        const float a4 = easeOutCubic(clamp01((e0 - 0.54f) / 0.6f));
        if (visible(a4)) {
            ScopedOpacity f(r, a4);
            drawPreviewCard(r, Rect(L + 1.6f * ox, J + 308 + 18 * (1 - a4) + 0.5f * oy, std::min(Wt, 440.0f), 76), T, E);
        }
    }

    drawLinkButtons(r, L, H, e0);
}

// Refreshes the hover targets and hit rectangles first and draws afterwards, so the early return
// for an invisible row leaves the links clickable.
void AuthBackdrop::drawLinkButtons(Renderer& r, float L, float H, float e0) {
    const float a5 = easeOutCubic(clamp01((e0 - 0.65f) / 0.6f));
    // The rectangles exist as soon as the panel does, even while the row is still fading in.
    for (int j = 0; j < kSignInLinkCount; ++j) {
        linkAnim[j].hover.target = j == hoveredLink ? 1.0f : 0.0f;
        // The hit area stays put while the drawn button lifts by 4, so a pointer on its lower edge
        // does not lose the hover by causing it.
        linkRects.emplace_back(L + 42 * j, H - 92, 30, 30);
    }
    if (!visible(a5)) return;
    ScopedOpacity f(r, a5);
    for (int j = 0; j < kSignInLinkCount; ++j) {
        const SignInLink& link = kLinks[j];
        const float v = linkAnim[j].hover.value;
        const float x = L + 42 * j, y = H - 92;
        Rect button(x, y - 4 * v, 30, 30);
        const Vec2 c(button.centerX(), button.centerY());
        if (v > 0.02f) r.glowCircle(c, 30, rgb(link.colour, 0.25f * v), 0);
        // An empty or undrawable image is replaced by a ring in the link's colour.
        bool drawn = !linkImages[j].empty() && r.drawImageCover(button, link.imageKey, linkImages[j], 0.88f + 0.12f * v);
        if (!drawn) r.strokeCircle(c, 10, rgb(link.colour), 1.5f);
        if (v > 0.02f)
            r.drawText(link.label, Rect(x - 25, y + 34, 80, 14), TextStyle(9.5f, 600, true), withAlpha(Palette::text(), 0.85f * v));
    }
    r.drawText(kFooterText, Rect(L, H - 38, 420, 16), TextStyle(9.5f, 500), withAlpha(Palette::textDim(), 0.95f));
}

void AuthBackdrop::drawHeadline(Renderer& r, float x, float y, float wt, float T, float E) {
    const float e0 = E - 0.08f;
    // The size is fitted to the widest full line, not to the text typed so far, so it does not
    // change while typing. Width 500 in a space of 412.8 gives floor(39.6) = 39; below 30 it does
    // not shrink further.
    float size = 48;
    const float widest = r.textWidth(kTaglines[2], TextStyle(48, 800));
    if (widest > wt && widest > 0) size = std::max(30.0f, std::floor(48 * wt / widest));
    const TextStyle style(size, 800);
    const float R = 1.22f * size;

    const float b1 = easeOutCubic(clamp01((e0 - 0.18f) / 0.75f));
    if (visible(b1)) {
        ScopedOpacity f(r, b1);
        r.drawText(L"Operasional rental,", Rect(x, y + 26 * (1 - b1), wt, R), style, Palette::text());
    }

    const float b2 = easeOutCubic(clamp01((e0 - 0.27f) / 0.75f));
    if (!visible(b2)) return;
    ScopedOpacity f(r, b2);
    const TypedTagline line = headlineTagline(E);
    const float top = y + R + 26 * (1 - b2);
    r.drawText(line.text, Rect(x, top, wt, R), style, accentLight());
    const float w = r.textWidth(line.text, style);
    // The caret is solid during typing and erasing; in the pause it is lit for 0.55 s of each
    // second. It sits behind the measured width of the text shown now.
    if (line.typing || std::fmod(T, 1.0f) < 0.55f)
        r.fillRoundRect(Rect(x + w + 6, top + (R - 0.92f * size) / 2 + 2, 3, 0.92f * size), 1.5f, accentLight(0.9f));
    // The shine runs from -0.3 to 1.3 in about 7.3 s and is drawn between 0 and 1, which leaves a
    // pause between two passes.
    const float m = std::fmod(0.22f * T, 1.6f) - 0.3f;
    if (m > 0 && m < 1 && w > 0) r.glowCircle(Vec2(x + m * w, top + R / 2), 70, white(0.07f), 0);
}

// ---- 6. Preview cards -------------------------------------------------------------------

void AuthBackdrop::drawPreviewCard(Renderer& r, const Rect& card, float T, float E) {
    const float x = card.x, y = card.y, w = card.w, h = card.h;
    // Two paler plates, narrower and lower, are drawn first so that the card covers them and looks
    // like the top of a stack.
    r.fillRoundRect(Rect(x + 20, y + 14, w - 40, h), 16, white(0.018f));
    r.fillRoundRect(Rect(x + 10, y + 7, w - 20, h), 16, white(0.028f));
    r.softShadow(card, 16, 0.55f, 22, 10);
    r.fillRoundRectGradient(card, 16, rgb(0x171822, 0.94f), rgb(0x0F1017, 0.96f), true);
    r.strokeRoundRect(card, 16, white(0.09f), 1);

    // Three cards take turns, 3.8 s each, rising in and fading out.
    const float s = std::max(E - 0.62f, 0.0f);
    const int k = static_cast<int>(std::fmod(std::floor(s / 3.8f), 3.0f));
    const float c = std::fmod(s, 3.8f);
    const float in = easeOutCubic(clamp01(c / 0.45f));
    // The fade starts at 3.45 and takes 0.35, so the card is gone exactly when k changes and the
    // swap cannot be seen.
    const float out = easeInOutCubic(clamp01((c - 3.45f) / 0.35f));

    // Page dots stay put while the content changes.
    for (int i = 0, dx = 0; i < 3; ++i) {
        // One wide dot and two small ones add up to the same total whichever card is current, so
        // the row keeps its length.
        const float pw = i == k ? 22.0f : 6.0f;
        r.fillRoundRect(Rect(x + 2 + dx, y + h + 20, pw, 6), 3, i == k ? accentLight(0.95f) : white(0.16f));
        dx += static_cast<int>(pw) + 6;
    }

    const float opacity = (1 - out) * in;
    if (!visible(opacity)) return;
    ScopedOpacity f(r, opacity);
    // Content comes up from 14 below its place and leaves to 14 above it.
    const float shift = 14 * (1 - in) - 14 * out;

    const Color tileColour = k == 0 ? accentLight() : k == 1 ? rgb(kEmerald) : rgb(0xFFD23F);
    const IconId icon = k == 0 ? IconTv : k == 1 ? IconCheck : IconChart;
    const Rect tile(x + 16, y + (h - 44) / 2 + shift, 44, 44);
    r.fillRoundRect(tile, 12, withAlpha(tileColour, 0.14f));
    r.strokeRoundRect(tile, 12, withAlpha(tileColour, 0.3f), 1);
    r.drawIcon(icon, tile.inset(12), tileColour, 1.7f);

    const TextStyle titleStyle(12.5f, 700), subStyle(10.5f, 500);
    // 240 is the 74 left of the text plus the 150 column and its margin of 16, so titles end where
    // the right column begins.
    const Rect titleBox(x + 74, tile.y + 2, w - 240, 18), subBox(x + 74, tile.y + 22, w - 240, 16);
    // The right-hand column: 150 wide, ending 16 inside the card.
    const float colRight = x + w - 16, colX = colRight - 150;

    if (k == 0) {
        r.drawText(L"PS5  \u2022  Unit 03", titleBox, titleStyle, Palette::text());
        r.drawText(L"Andi  \u2022  Paket 2 Jam", subBox, subStyle, withAlpha(Palette::textMuted(), 0.95f));
        const TextStyle statusStyle(9, 700, false, true);
        const Rect statusBox(colX, tile.y, 150, 12);
        r.drawText(L"BERMAIN", statusBox, statusStyle, rgb(kEmerald));
        const float ww = r.textWidth(L"BERMAIN", statusStyle);
        r.fillCircle(Vec2(colRight - ww - 9, statusBox.centerY()), 3, rgb(kEmerald, 0.75f + 0.25f * std::sin(4 * T)));
        // Counts down from 5077 to 2078 seconds, 01:24:37 to 00:34:38, and starts over after 3000
        // s, so the sample clock does not reach zero.
        const int rem = 5077 - static_cast<int>(static_cast<int64_t>(std::floor(T)) % 3000);
        wchar_t clock[16];
        std::swprintf(clock, 16, L"%02d:%02d:%02d", rem / 3600, rem / 60 % 60, rem % 60);
        r.drawText(clock, Rect(colX, tile.y + 12, 150, 24), TextStyle(19, 800, false, true), Palette::text());
        const Rect track(colRight - 120, tile.y + 38, 120, 4);
        r.fillRoundRect(track, 2, white(0.08f));
        // The bar is measured against 7200 s, the two hours named in the line beside it: 5077
        // fills 84.6 of 120.
        r.fillRoundRect(Rect(track.x, track.y, 120 * clamp01(rem / 7200.0f), 4), 2, rgb(kEmerald));
    } else if (k == 1) {
        // A ring spreads 8 outwards during the first 0.9 s of the turn while fading; its corner
        // radius grows along to keep the shape.
        if (c < 0.9f) {
            const float p = c / 0.9f;
            r.strokeRoundRect(Rect(tile.x - 8 * p, tile.y - 8 * p, tile.w + 16 * p, tile.h + 16 * p), 12 + 8 * p,
                              rgb(kEmerald, 0.45f * (1 - p)), 1.5f);
        }
        r.drawText(L"Booking baru masuk", titleBox, titleStyle, Palette::text());
        r.drawText(L"Dewi  \u2022  PS5 Unit 02  \u2022  19.00", subBox, subStyle, withAlpha(Palette::textMuted(), 0.95f));
        const float bw = badgeWidth(r, L"BARU");
        drawBadge(r, colRight - bw, tile.y + 2, L"BARU", rgb(0xFF5FA2));
        r.drawText(L"dari RILO Rental", Rect(colX, tile.y + 26, 150, 14), TextStyle(9.5f, 400, false, true),
                   Palette::textDim());
    } else {
        r.drawText(L"Omzet hari ini", titleBox, titleStyle, Palette::text());
        const auto amount = static_cast<int64_t>(1275000.0 * easeOutCubic(clamp01(c / 1.1f)));
        r.drawText(L"Rp " + formatInt(amount), Rect(x + 74, tile.y + 20, w - 240, 22), TextStyle(15, 800),
                   Palette::text());
        static constexpr float kBars[7] = {0.35f, 0.52f, 0.44f, 0.66f, 0.58f, 0.82f, 1.0f};
        const float base = y + h - 16;
        for (int i = 0; i < 7; ++i) {
            // Each bar starts 0.06 s after the one to its left and grows for 0.5 s. The easing
            // overshoots, so a bar briefly stands higher than its final height.
            const float bh = 40 * kBars[i] * easeOutBack(clamp01((c - 0.1f - 0.06f * i) * 2));
            // Before its start a bar has no height and is skipped.
            if (bh <= 0) continue;
            r.fillRoundRect(Rect(x + w - 114 + 14 * i, base - bh, 9, bh), 3,
                            i < 6 ? rgb(0xFFD23F, 0.35f) : tileColour);
        }
        const float bw = badgeWidth(r, L"+18%");
        drawBadge(r, x + w - 114 - 12 - bw, y + (h - 20) / 2, L"+18%", rgb(kEmerald));
    }
}

// ---- 7. Glass card and comet ------------------------------------------------------------

void drawAuthCard(Renderer& r, const Rect& rect, float radius, float time, bool busy) {
    r.glowCircle(Vec2(rect.centerX(), rect.centerY()), 1.05f * rect.w, accentBase(0.1f), 0);
    r.softShadow(rect, radius, 0.95f, 40, 22);
    r.fillRoundRectGradient(rect, radius, rgb(0x13141B, 0.92f), rgb(0x0B0C11, 0.96f), true);
    r.strokeRoundRect(rect, radius, white(0.08f), 1);
    // The highlight is shortened by the radius at both ends to keep off the rounded corners.
    r.fillRect(Rect(rect.x + radius, rect.y + 1, rect.w - 2 * radius, 1), white(0.07f));
    // One lap takes about 11.8 s at rest and 1.8 s when busy.
    const float phase = time * (busy ? 0.55f : 0.085f);
    drawCometBorder(r, rect, radius, phase, accentLight(), rgb(kEmerald), busy ? 1.0f : 0.75f);
    // The second comet runs half the outline behind with the colours swapped, so the two stay
    // opposite each other.
    if (busy) drawCometBorder(r, rect, radius, phase + 0.5f, rgb(kEmerald), accentLight(), 0.8f);
}

// Draws 46 discs backwards from the head over 16 % of the outline, shrinking, changing colour and
// fading with the square of the remaining length. Disc 23 lies 0.08 behind the head with radius
// 1.05 and a quarter of the strength.
void drawCometBorder(Renderer& r, const Rect& rect, float radius, float phase, const Color& head, const Color& tail,
                     float strength) {
    for (int i = 0; i < 46; ++i) {
        const float t = i / 46.0f;
        const Vec2 p = roundRectPoint(rect, radius, phase - 0.16f * t);
        const Color c = lerpColor(head, tail, t);
        r.fillCircle(p, 1.5f * (1 - 0.6f * t), withAlpha(c, strength * (1 - t) * (1 - t)));
    }
    // The glow sits at the unshifted phase, on the first disc, and comes last so that it lights
    // the head.
    r.glowCircle(roundRectPoint(rect, radius, phase), 46, withAlpha(head, 0.3f * strength), 0);
}

// ---- The application's frame ------------------------------------------------------------

void AuthBackdrop::draw(App& app, Renderer& r, float dt) { drawFrame(r, app.uptime, app.logoBytes, dt); }
