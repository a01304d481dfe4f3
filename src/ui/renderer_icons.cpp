// Renderer icons and vector illustrations. The interface ships no image files: every icon
// and decoration is drawn here as vector art at the size asked for, with the renderer's
// own primitives and paths built per call (nothing is cached).
//
// Index
//   helpers ............ tints, sine terms, path shortcuts
//   drawIcon ........... the 26 icons, one small function each, dispatched by IconId
//   fillTriangle ....... the four-pointed sparkle
//   consoleSymbol ...... triangle, circle, cross, square
//   drawIllustration ... the dashboard's TV-and-controller picture on a 120 x 108 canvas
//   drawHeaderBanner ... the page banner with its icon tile and right-hand decoration
//
// Size rule shared by all icons: s = the shorter side of the rectangle, q = s / 2. Icons 0
// to 3 are placed from the rectangle's top-left corner in units of s, the others around its
// centre in units of q. Animation terms only run from s = 26 up, so lists full of small
// icons stay still (the television's play pulse runs at every size).
#include <cmath>

#include "ui/renderer.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kAnimateFrom = 26.0f;

// sin(2π·x): a term that repeats f times per second is wave(f·t).
float wave(float x) { return std::sin(kTwoPi * x); }

// 0.5 + 0.5·sin(2π·x): a pulse between 0 and 1.
float pulse01(float x) { return 0.5f + 0.5f * wave(x); }

// Scales the alpha the colour already has, so a half-faded icon keeps its proportions: tint(c,
// 0.16) with c.a = 0.5 gives 0.08. A plain Color::withAlpha would set the same alpha whatever the
// icon's own fade.
Color tint(Color c, float factor) { return Color::withAlpha(c, factor * c.a); }

// What every icon needs to know about its box.
struct IconFrame {
    float x, y, w, h;  // the rectangle
    float s, q;        // shorter side and its half
    float cx, cy;      // centre
    // light and strong are the icon colour at 0.16 and 0.28 of its alpha, worked out once in
    // drawIcon; icon functions fill with them and outline with c.
    Color c, light, strong;
    float sw;          // outline width
    bool animated;
    float t;           // the renderer's clock

    // Maps centre-based units to pixels: 1 is half the shorter side and positive uy points down.
    // In a 40 x 30 box at the origin q is 15, so at(0.68, 0) is (30.2, 15); the longer side adds
    // only margin.
    Vec2 at(float ux, float uy) const { return {cx + ux * q, cy + uy * q}; }
};

using IconFn = void (*)(Renderer&, const IconFrame&);

// Fill a closed shape with `fill`, then outline it in the icon colour.
void fillAndStroke(Renderer& r, const Path& p, Color fill, Color stroke, float width) {
    // The fill goes down first, otherwise it would tint the inner part of the outline.
    r.fillPath(p, fill);
    r.strokePath(p, stroke, width);
}

// Joins the points in order with one stroked path. The figure stays open unless `closed` is set,
// which adds the edge from the last point back to the first.
void polyline(Renderer& r, std::initializer_list<Vec2> points, Color c, float width, bool closed = false) {
    Path p;
    bool first = true;
    for (Vec2 v : points) {
        // A figure has to be opened with moveTo before any lineTo, so the first point is treated
        // apart.
        if (first)
            p.moveTo(v);
        else
            p.lineTo(v);
        first = false;
    }
    if (closed) p.close();
    r.strokePath(p, c, width);
}

// ---- The icons ----

void iconTv(Renderer& r, const IconFrame& f) {
    Rect screen{f.x + 0.06f * f.s, f.y + 0.12f * f.s, 0.88f * f.s, 0.62f * f.s};
    r.fillRoundRect(screen, 3, f.light);
    r.strokeRoundRect(screen, 3, f.c, f.sw);

    // The play triangle pulses at every size; only its growth waits for a large icon.
    float beat = wave(1.2f * f.t);
    // beat runs from -1 to 1, which makes the alpha swing between 0.75 and 1.0 of the icon's own
    // alpha.
    Color play = Color::withAlpha(f.c, (0.75f + 0.25f * (0.5f + 0.5f * beat)) * f.c.a);
    // Half-size of the triangle: with s = 40, q is 20 and k moves between 3.8 and 5.0; a small
    // icon stays at 0.22 q.
    float k = 0.22f * f.q + (f.animated ? 0.03f * beat * f.q : 0.0f);
    // The corners lie at -0.7k, -0.7k and +0.9k, so their mean is about 0.17k left of px. Moving
    // px right by 0.12k brings the triangle's weight close to the middle of the screen.
    float px = screen.centerX() + 0.12f * k, py = screen.centerY();
    Path tri;
    tri.moveTo({px - 0.7f * k, py - 0.85f * k}).lineTo({px + 0.9f * k, py}).lineTo({px - 0.7f * k, py + 0.85f * k}).close();
    r.fillPath(tri, play);

    // The feet are measured up from the bottom of the box, while the legs start at the screen's
    // lower edge, so the legs stretch in a box taller than it is wide.
    float footY = f.y + f.h - 0.08f * f.s;
    float screenBottom = screen.bottom();
    r.line({f.cx - 0.22f * f.q, screenBottom}, {f.cx - 0.34f * f.q, footY}, f.c, f.sw);
    r.line({f.cx + 0.22f * f.q, screenBottom}, {f.cx + 0.34f * f.q, footY}, f.c, f.sw);
    r.line({f.cx - 0.24f * f.s, footY}, {f.cx + 0.24f * f.s, footY}, f.c, f.sw);
}

void iconTag(Renderer& r, const IconFrame& f) {
    float x = f.x, y = f.y, s = f.s;
    Path p;
    p.moveTo({x + 0.1f * s, y + 0.14f * s})
        .lineTo({x + 0.54f * s, y + 0.14f * s})
        .lineTo({x + 0.9f * s, y + 0.5f * s})
        .lineTo({x + 0.5f * s, y + 0.9f * s})
        .lineTo({x + 0.1f * s, y + 0.54f * s})
        .close();
    fillAndStroke(r, p, f.light, f.c, f.sw);
    // The lower bound keeps the hole visible in small icons: below s of about 21.4, 0.07 s would
    // be less than 1.5 pixels.
    r.fillCircle({x + 0.28f * s, y + 0.32f * s}, std::fmax(0.07f * s, 1.5f), f.c);
    // fillTriangle draws a four-pointed sparkle, not a triangle. Its size pulses between 0.09 s
    // and 0.13 s, and it hangs from the right edge of the box, so it uses w.
    if (f.animated)
        r.fillTriangle({x + f.w - 0.16f * s, y + 0.18f * s}, (0.09f + 0.04f * pulse01(1.3f * f.t)) * s, f.c);
}

// Horizontal insets are measured from both edges using w, so a wide box gives a wide burger. The
// control points at 0.12 s lift the dome only to 0.20 s, since halfway along the curve they count
// for three quarters and the ends at 0.44 s for one quarter.
void iconBurger(Renderer& r, const IconFrame& f) {
    float x = f.x, y = f.y, s = f.s, w = f.w;
    Path bun;
    bun.moveTo({x + 0.12f * s, y + 0.44f * s})
        .cubicTo({x + 0.12f * s, y + 0.12f * s}, {x + w - 0.12f * s, y + 0.12f * s}, {x + w - 0.12f * s, y + 0.44f * s})
        .close();
    fillAndStroke(r, bun, f.strong, f.c, f.sw);
    r.line({x + 0.09f * s, y + 0.58f * s}, {x + w - 0.09f * s, y + 0.58f * s}, f.c, 1.15f * f.sw);
    Rect bottom{x + 0.12f * s, y + 0.69f * s, w - 0.24f * s, 0.17f * s};
    r.fillRoundRect(bottom, 2.5f, f.light);
    r.strokeRoundRect(bottom, 2.5f, f.c, f.sw);
}

void iconDocument(Renderer& r, const IconFrame& f) {
    Rect page{f.x + 0.18f * f.s, f.y + 0.08f * f.s, 0.64f * f.s, 0.84f * f.s};
    r.fillRoundRect(page, 2.5f, f.light);
    r.strokeRoundRect(page, 2.5f, f.c, f.sw);
    float left = page.x + 0.22f * page.w;
    float first = 0.56f * page.w;
    // The animated factor runs from 0.65 to 0.95, with the still value 0.8 at its middle, so the
    // middle line looks much the same in small and large icons.
    float second = first * (f.animated ? 0.65f + 0.3f * pulse01(f.t) : 0.8f);
    float third = 0.55f * first;
    float lengths[3] = {first, second, third};
    float rows[3] = {0.28f, 0.5f, 0.72f};
    for (int i = 0; i < 3; ++i) {
        float ly = page.y + rows[i] * page.h;
        r.line({left, ly}, {left + lengths[i], ly}, f.c, 0.9f * f.sw);
    }
}

void iconChart(Renderer& r, const IconFrame& f) {
    float s = f.s;
    float base = f.y + f.h - 0.12f * s;
    float sw = 0.9f * f.sw;
    r.line({f.x + 0.08f * s, base}, {f.x + f.w - 0.08f * s, base}, tint(f.c, 0.65f), sw);
    float bw = 0.16f * s, gap = 0.07f * s;
    // Three bars and two gaps take 3 · 0.16 + 2 · 0.07 = 0.62 of s, so starting 0.31 s left of the
    // centre centres the group. A change to the number of bars must also be made here, not only in
    // the loop.
    float left = f.cx - (3 * bw + 2 * gap) / 2;
    float heights[3];
    if (f.animated) {
        // The bars share one rhythm but are a third of a cycle apart, so they rise one after
        // another. Each swings around the height used when the icon is still.
        heights[0] = 0.38f + 0.08f * wave(1.1f * f.t);
        heights[1] = 0.62f + 0.09f * wave(1.1f * f.t + 0.33f);
        heights[2] = 0.82f + 0.07f * wave(1.1f * f.t + 0.66f);
    } else {
        heights[0] = 0.38f;
        heights[1] = 0.62f;
        heights[2] = 0.82f;
    }
    for (int i = 0; i < 3; ++i) {
        float bh = 0.74f * s * heights[i];
        // Subtracting bh from the baseline makes the bars grow upwards while their feet stay put.
        // The tallest reaches 0.74 · 0.89, about 0.66 s above it.
        Rect bar{left + i * (bw + gap), base - bh, bw, bh};
        r.fillRoundRect(bar, 2, i == 2 ? f.strong : f.light);
        r.strokeRoundRect(bar, 2, f.c, sw);
    }
}

void iconClock(Renderer& r, const IconFrame& f) {
    Vec2 centre{f.cx, f.cy};
    r.fillCircle(centre, 0.82f * f.q, f.light);
    r.strokeCircle(centre, 0.82f * f.q, f.c, f.sw);
    // This hand always points to twelve; only the shorter one below turns.
    r.line(centre, {f.cx, f.cy - 0.46f * f.q}, f.c, f.sw);
    // Screen y grows downwards, so a growing angle turns the hand clockwise.
    float angle = f.animated ? 0.8f * f.t : 0.6f;
    // Angle 0 points right. The still 0.6 radians is about 34 degrees below that, just past four
    // o'clock; the moving hand turns at 0.8 radians per second, one round in nearly 8 seconds.
    r.line(centre, {f.cx + std::cos(angle) * 0.36f * f.q, f.cy + std::sin(angle) * 0.36f * f.q}, f.c, f.sw);
    // The hub comes last to cover the point where the two hands meet.
    r.fillCircle(centre, std::fmax(0.7f * f.sw, 1.4f), f.c);
}

void iconGrid(Renderer& r, const IconFrame& f) {
    float gap = 0.08f * f.s;
    // Two tiles and the gap between them add up to 0.82 s, and the block starts 0.41 s before the
    // centre, which keeps it centred in either direction.
    float side = (0.82f * f.s - gap) / 2;
    float left = f.cx - 0.41f * f.s, top = f.cy - 0.41f * f.s;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            Rect tile{left + col * (side + gap), top + row * (side + gap), side, side};
            // Equal row and column picks the diagonal, so the top-left and bottom-right tiles get
            // the stronger fill.
            r.fillRoundRect(tile, 2, row == col ? f.strong : f.light);
            r.strokeRoundRect(tile, 2, f.c, 0.92f * f.sw);
        }
    }
}

// Heights are taken from the top of the box in units of s, widths from the centre in units of q.
// The two sides of the bell mirror each other, so a change to one curve needs the opposite sign in
// the other.
void iconBell(Renderer& r, const IconFrame& f) {
    float y = f.y, s = f.s, q = f.q, cx = f.cx;
    float top = y + 0.16f * s, rim = y + 0.72f * s;
    Path p;
    p.moveTo({cx, top})
        .cubicTo({cx + 0.56f * q, top}, {cx + 0.58f * q, rim - 0.25f * q}, {cx + 0.72f * q, rim})
        .lineTo({cx - 0.72f * q, rim})
        .cubicTo({cx - 0.58f * q, rim - 0.25f * q}, {cx - 0.56f * q, top}, {cx, top})
        .close();
    fillAndStroke(r, p, f.light, f.c, f.sw);
    r.fillCircle({cx, y + 0.11f * s}, std::fmax(0.05f * s, 1.2f), f.c);
    // Only the clapper moves, by at most 0.08 q to either side and twice a second.
    float sway = f.animated ? 0.08f * q * wave(2 * f.t) : 0.0f;
    r.fillCircle({cx + sway, y + 0.84f * s}, std::fmax(0.08f * s, 1.6f), f.c);
}

void iconSearch(Renderer& r, const IconFrame& f) {
    // The lens sits up and to the left to make room for the handle: it spans -0.64 to 0.40 and the
    // handle ends at 0.68, so the whole icon is nearly centred.
    Vec2 lens = f.at(-0.12f, -0.12f);
    float radius = 0.52f * f.q;
    r.fillCircle(lens, radius, f.light);
    r.strokeCircle(lens, radius, f.c, f.sw);
    // The handle starts on the rim, down and to the right.
    r.line({lens.x + 0.7f * radius, lens.y + 0.7f * radius}, f.at(0.68f, 0.68f), f.c, 1.15f * f.sw);
}

void iconRefresh(Renderer& r, const IconFrame& f) {
    r.strokeCircle({f.cx, f.cy}, 0.68f * f.q, f.c, f.sw);
    // This point is about 0.67 q from the centre, practically on the ring of radius 0.68 q, so the
    // two short strokes read as an arrowhead on the circle. Changing the radius means moving this
    // point too.
    Vec2 corner = f.at(0.49f, -0.46f);
    r.line(corner, {corner.x - 0.34f * f.q, corner.y}, f.c, f.sw);
    r.line(corner, {corner.x, corner.y + 0.34f * f.q}, f.c, f.sw);
}

void iconPerson(Renderer& r, const IconFrame& f) {
    Vec2 head = f.at(0, -0.26f);
    r.fillCircle(head, 0.3f * f.q, f.strong);
    r.strokeCircle(head, 0.3f * f.q, f.c, f.sw);
    Path p;
    // The curve is not closed, so the shoulders get no outline along the bottom. It peaks at 0.32
    // q, leaving a gap below the head, which ends at 0.04 q.
    p.moveTo(f.at(-0.66f, 0.74f)).cubicTo(f.at(-0.62f, 0.18f), f.at(0.62f, 0.18f), f.at(0.66f, 0.74f));
    fillAndStroke(r, p, f.light, f.c, f.sw);
}

void iconSignOut(Renderer& r, const IconFrame& f) {
    // The frame is open on its right side; the arrow's shaft starts inside it at -0.22 and leaves
    // through the opening.
    polyline(r, {f.at(-0.15f, -0.66f), f.at(-0.66f, -0.66f), f.at(-0.66f, 0.66f), f.at(-0.15f, 0.66f)}, f.c, f.sw);
    r.line(f.at(-0.22f, 0), f.at(0.68f, 0), f.c, f.sw);
    r.line(f.at(0.68f, 0), f.at(0.36f, -0.32f), f.c, f.sw);
    r.line(f.at(0.68f, 0), f.at(0.36f, 0.32f), f.c, f.sw);
}

void iconChevronRight(Renderer& r, const IconFrame& f) {
    polyline(r, {f.at(-0.24f, -0.46f), f.at(0.26f, 0), f.at(-0.24f, 0.46f)}, f.c, f.sw);
}

void iconChevronLeft(Renderer& r, const IconFrame& f) {
    polyline(r, {f.at(0.24f, -0.46f), f.at(-0.26f, 0), f.at(0.24f, 0.46f)}, f.c, f.sw);
}

// Both lids are flat where their halves meet at x = 0, because the neighbouring control points
// share that height. This keeps the joins smooth, while the corners at ±0.8 stay pointed.
void iconEye(Renderer& r, const IconFrame& f) {
    Path p;
    p.moveTo(f.at(-0.8f, 0))
        .quadTo(f.at(-0.38f, -0.64f), f.at(0, -0.64f))
        .quadTo(f.at(0.38f, -0.64f), f.at(0.8f, 0))
        .quadTo(f.at(0.38f, 0.64f), f.at(0, 0.64f))
        .quadTo(f.at(-0.38f, 0.64f), f.at(-0.8f, 0))
        .close();
    r.strokePath(p, f.c, 0.95f * f.sw);
    r.strokeCircle({f.cx, f.cy}, 0.28f * f.q, f.c, 0.85f * f.sw);
}

void iconEyeOff(Renderer& r, const IconFrame& f) {
    // The open eye is reused whole, so changes to it show here as well; the slash must follow it
    // to lie on top.
    iconEye(r, f);
    r.line(f.at(-0.7f, 0.55f), f.at(0.7f, -0.55f), f.c, 1.05f * f.sw);
}

void iconLock(Renderer& r, const IconFrame& f) {
    Rect body{f.cx - 0.62f * f.q, f.cy - 0.06f * f.q, 1.24f * f.q, 0.88f * f.q};
    r.fillRoundRect(body, 2.5f, f.light);
    r.strokeRoundRect(body, 2.5f, f.c, f.sw);
    Path shackle;
    // The shackle is an open path whose feet end at -0.06, exactly the top edge of the body.
    // Moving the body means moving both ends.
    shackle.moveTo(f.at(-0.36f, -0.06f))
        .lineTo(f.at(-0.36f, -0.42f))
        .cubicTo(f.at(-0.36f, -0.82f), f.at(0.36f, -0.82f), f.at(0.36f, -0.42f))
        .lineTo(f.at(0.36f, -0.06f));
    r.strokePath(shackle, f.c, f.sw);
    r.fillCircle({body.centerX(), body.centerY()}, std::fmax(0.12f * f.q, 1.5f), f.c);
}

void iconCheck(Renderer& r, const IconFrame& f) {
    polyline(r, {f.at(-0.56f, 0.04f), f.at(-0.14f, 0.46f), f.at(0.6f, -0.38f)}, f.c, 1.15f * f.sw);
}

void iconWarning(Renderer& r, const IconFrame& f) {
    Path p;
    p.moveTo(f.at(0, -0.74f)).lineTo(f.at(0.78f, 0.68f)).lineTo(f.at(-0.78f, 0.68f)).close();
    fillAndStroke(r, p, f.light, f.c, f.sw);
    r.line(f.at(0, -0.22f), f.at(0, 0.18f), f.c, f.sw);
    // The dot follows the stroke width rather than the icon size, so it stays a little wider than
    // the bar above it at any width; 1.4 is the least radius.
    r.fillCircle(f.at(0, 0.42f), std::fmax(0.68f * f.sw, 1.4f), f.c);
}

void iconBolt(Renderer& r, const IconFrame& f) {
    Path p;
    p.moveTo(f.at(0.12f, -0.8f))
        .lineTo(f.at(-0.54f, 0.06f))
        .lineTo(f.at(0.02f, 0.06f))
        .lineTo(f.at(-0.14f, 0.8f))
        .lineTo(f.at(0.54f, -0.06f))
        .lineTo(f.at(-0.02f, -0.06f))
        .close();
    fillAndStroke(r, p, f.strong, f.c, 0.95f * f.sw);
}

void iconMoney(Renderer& r, const IconFrame& f) {
    Rect note{f.cx - 0.78f * f.q, f.cy - 0.48f * f.q, 1.56f * f.q, 0.96f * f.q};
    r.fillRoundRect(note, 2.5f, f.light);
    r.strokeRoundRect(note, 2.5f, f.c, f.sw);
    r.strokeCircle({f.cx, f.cy}, 0.22f * f.q, f.c, 0.92f * f.sw);
    float left = note.x, right = note.right();
    r.line({left + 0.2f * f.q, f.cy}, {left + 0.34f * f.q, f.cy}, f.c, 0.9f * f.sw);
    r.line({right - 0.34f * f.q, f.cy}, {right - 0.2f * f.q, f.cy}, f.c, 0.9f * f.sw);
}

void iconBox(Renderer& r, const IconFrame& f) {
    float b = f.animated ? 0.05f * f.q * wave(f.t) : 0.0f;
    // Does the same as f.at but adds the bob to y. Every corner must go through it, or that corner
    // would stand still while the others move.
    auto pt = [&](float ux, float uy) { return Vec2{f.cx + ux * f.q, f.cy + uy * f.q + b}; };
    Vec2 top = pt(0, -0.74f), right = pt(0.68f, -0.34f), front = pt(0, 0.04f), left = pt(-0.68f, -0.34f);
    Path face;
    face.moveTo(top).lineTo(right).lineTo(front).lineTo(left).close();
    // Only the top face is filled. The edges are separate lines, so those shared by two faces are
    // stroked once and a translucent colour does not darken there.
    r.fillPath(face, f.strong);
    r.line(top, right, f.c, f.sw);
    r.line(right, front, f.c, f.sw);
    r.line(front, left, f.c, f.sw);
    r.line(left, top, f.c, f.sw);
    Vec2 leftLow = pt(-0.68f, 0.38f), rightLow = pt(0.68f, 0.38f), frontLow = pt(0, 0.76f);
    r.line(left, leftLow, f.c, f.sw);
    r.line(right, rightLow, f.c, f.sw);
    r.line(front, frontLow, f.c, f.sw);
    r.line(leftLow, frontLow, f.c, f.sw);
    r.line(rightLow, frontLow, f.c, f.sw);
}

void iconPencil(Renderer& r, const IconFrame& f) {
    polyline(r,
             {f.at(-0.56f, 0.56f), f.at(-0.44f, 0.16f), f.at(0.28f, -0.56f), f.at(0.56f, -0.28f), f.at(-0.16f, 0.44f)},
             f.c, f.sw, true);
    // Joins the second and fifth points of the outline, marking off the tip from the shaft; these
    // coordinates have to match the ones above.
    r.line(f.at(-0.44f, 0.16f), f.at(-0.16f, 0.44f), tint(f.c, 0.65f), 0.85f * f.sw);
}

void iconTrash(Renderer& r, const IconFrame& f) {
    r.line(f.at(-0.62f, -0.44f), f.at(0.62f, -0.44f), f.c, f.sw);
    polyline(r, {f.at(-0.24f, -0.44f), f.at(-0.24f, -0.64f), f.at(0.24f, -0.64f), f.at(0.24f, -0.44f)}, f.c, f.sw);
    Rect body{f.cx - 0.46f * f.q, f.cy - 0.4f * f.q, 0.92f * f.q, 1.06f * f.q};
    r.fillRoundRect(body, 2, f.light);
    r.strokeRoundRect(body, 2, f.c, f.sw);
    Color inner = tint(f.c, 0.75f);
    r.line(f.at(-0.16f, -0.16f), f.at(-0.16f, 0.42f), inner, 0.85f * f.sw);
    r.line(f.at(0.16f, -0.16f), f.at(0.16f, 0.42f), inner, 0.85f * f.sw);
}

void iconMail(Renderer& r, const IconFrame& f) {
    Rect env{f.cx - 0.68f * f.q, f.cy - 0.46f * f.q, 1.36f * f.q, 0.92f * f.q};
    r.fillRoundRect(env, 2.5f, f.light);
    r.strokeRoundRect(env, 2.5f, f.c, f.sw);
    Vec2 tip = f.at(0, 0.1f);
    // The flap starts 1.5 pixels in from each side because the corners are rounded with radius
    // 2.5: a line from the bare corner would begin outside the envelope.
    r.line({env.x + 1.5f, env.y + 1.5f}, tip, f.c, 0.9f * f.sw);
    r.line({env.right() - 1.5f, env.y + 1.5f}, tip, f.c, 0.9f * f.sw);
}

void iconChat(Renderer& r, const IconFrame& f) {
    Rect bubble{f.cx - 0.72f * f.q, f.cy - 0.58f * f.q, 1.44f * f.q, 0.96f * f.q};
    r.fillRoundRect(bubble, 0.34f * f.q, f.light);
    r.strokeRoundRect(bubble, 0.34f * f.q, f.c, f.sw);
    // The tail starts half a pixel inside the bubble so no seam shows at its base.
    float bottom = bubble.bottom();
    // The tail is left open, so stroking it draws the two slanting sides and no extra line across
    // its base.
    Path tail;
    tail.moveTo({f.cx - 0.34f * f.q, bottom - 0.5f})
        .lineTo({f.cx - 0.52f * f.q, bottom + 0.3f * f.q})
        .lineTo({f.cx + 0.02f * f.q, bottom - 0.5f});
    fillAndStroke(r, tail, f.light, f.c, f.sw);
    float dotY = bubble.centerY();
    for (float dx : {-0.3f, 0.0f, 0.3f}) r.fillCircle({f.cx + dx * f.q, dotY}, 0.09f * f.q, f.c);
}

// drawIcon uses the numeric value of IconId as the index here, so the order must follow the enum.
// An entry too many does not compile, but one too few leaves a null pointer that would be called.
constexpr IconFn kIcons[kIconCount] = {
    iconTv,    iconTag,          iconBurger,      iconDocument, iconChart, iconClock, iconGrid,
    iconBell,  iconSearch,       iconRefresh,     iconPerson,   iconSignOut, iconChevronRight,
    iconChevronLeft, iconEye,    iconEyeOff,      iconLock,     iconCheck, iconWarning, iconBolt,
    iconMoney, iconBox,          iconPencil,      iconTrash,    iconMail,  iconChat,
};

} // namespace

// ---- drawIcon ----

void Renderer::drawIcon(IconId type, const Rect& r, Color c, float strokeWidth) {
    if (!renderTarget || r.w <= 0.5f || r.h <= 0.5f || c.a <= 0) return;
    int index = static_cast<int>(type);
    // An enum can hold a value outside its named ones through a cast; such an icon is skipped
    // instead of reading past the table.
    if (index < 0 || index >= kIconCount) return;
    IconFrame f;
    f.x = r.x;
    f.y = r.y;
    f.w = r.w;
    f.h = r.h;
    // The shorter side sets the scale, so a 60 x 24 box gives s = 24 and a still icon, however
    // wide it is.
    f.s = std::fmin(r.w, r.h);
    f.q = f.s / 2;
    f.cx = r.centerX();
    f.cy = r.centerY();
    f.c = c;
    f.light = tint(c, 0.16f);
    f.strong = tint(c, 0.28f);
    f.sw = strokeWidth;
    f.animated = f.s >= kAnimateFrom;
    // The clock is read once per icon, so all the moving parts of one drawing agree on the time.
    f.t = timeSeconds();
    kIcons[index](*this, f);
}

// ---- Sparkle ----

void Renderer::fillTriangle(Vec2 centre, float size, Color c) {
    // Written as a negated comparison so that a size that is not a number is turned away along
    // with zero and negative ones.
    if (!renderTarget || !(size > 0) || c.a <= 0) return;
    // Every side bends through the centre, which pulls the sides in and leaves four points.
    Path p;
    // The centre is the control point of each side, not a point on it. With size 8 the middle of
    // the first side is at (2, -2) from the centre, where a straight side would pass (4, -4).
    p.moveTo({centre.x, centre.y - size})
        .quadTo(centre, {centre.x + size, centre.y})
        .quadTo(centre, {centre.x, centre.y + size})
        .quadTo(centre, {centre.x - size, centre.y})
        .quadTo(centre, {centre.x, centre.y - size})
        .close();
    fillPath(p, c);
}

// ---- Controller symbols ----

void Renderer::consoleSymbol(int kind, Vec2 centre, float size, Color c, float strokeWidth) {
    if (!renderTarget) return;
    // The remainder keeps the sign of `kind`: -4 is a triangle, -1 a square.
    int k = kind % 4;
    float cx = centre.x, cy = centre.y;
    // Remainders 0, 1 and 2 have their own shapes; the default takes 3 and also -1 to -3. So 6 is
    // a cross, but -6 leaves -2 and gives a square.
    switch (k) {
    case 0: {
        Vec2 a{cx, cy - size}, b{cx + 0.92f * size, cy + 0.76f * size}, d{cx - 0.92f * size, cy + 0.76f * size};
        line(a, b, c, strokeWidth);
        line(b, d, c, strokeWidth);
        line(d, a, c, strokeWidth);
        break;
    }
    case 1:
        strokeCircle(centre, 0.88f * size, c, strokeWidth);
        break;
    case 2:
        line({cx - 0.78f * size, cy - 0.78f * size}, {cx + 0.78f * size, cy + 0.78f * size}, c, strokeWidth);
        line({cx + 0.78f * size, cy - 0.78f * size}, {cx - 0.78f * size, cy + 0.78f * size}, c, strokeWidth);
        break;
    default: {
        float side = 1.64f * size;
        strokeRoundRect({cx - side / 2, cy - side / 2, side, side}, 2, c, strokeWidth);
        break;
    }
    }
}

// ---- Dashboard illustration ----

void Renderer::drawIllustration(const Rect& r, float t) {
    if (!renderTarget || r.w <= 0.5f || r.h <= 0.5f) return;
    // A 120 x 108 design canvas, scaled uniformly and centred in r.
    float u = std::fmin(r.h / 108.0f, r.w / 120.0f);
    // 60 and 54 are half the canvas. In a 240 x 108 rectangle at the origin u is 1, so ox is 60
    // and oy is 0: the spare width is split evenly.
    float ox = r.x + r.w / 2 - 60 * u, oy = r.y + r.h / 2 - 54 * u;
    // P places a point and R also scales the size. Radii, stroke widths and corner sizes passed on
    // their own still need a factor of u, or they would not shrink with the picture.
    auto P = [&](float x, float y) { return Vec2{ox + x * u, oy + y * u}; };
    auto R = [&](float x, float y, float w, float h) { return Rect{ox + x * u, oy + y * u, w * u, h * u}; };

    const Color green = Color::fromRgb(0x4ADE80), amber = Color::fromRgb(0xFCD34D), violet = Color::fromRgb(0x8A83F7),
                sky = Color::fromRgb(0x38BDF8), red = Color::fromRgb(0xF87171), navy = Color::fromRgb(0x1E1B4B),
                slate = Color::fromRgb(0x0F172A), indigo = Color::fromRgb(0x312E81), ink = Color::fromRgb(0x090D16);
    auto white = [](float a) { return Color(1, 1, 1, a); };
    auto with = [](Color c, float a) { return Color::withAlpha(c, a); };

    // 1. Glow behind the set.
    glowCircle(P(52, 42), 56 * u, with(violet, 0.26f + 0.08f * wave(0.4f * t)), 0);

    // 2. Floating controller symbols, bobbing out of phase.
    consoleSymbol(0, P(104, 18 + 2.8f * wave(0.5f * t)), 4.6f * u, with(green, 0.9f), 1.6f * u);
    consoleSymbol(1, P(110, 48 + 2.5f * wave(0.5f * t + 0.33f)), 4 * u, with(violet, 0.9f), 1.6f * u);
    consoleSymbol(3, P(108, 76 + 2.4f * wave(0.5f * t + 0.66f)), 3.8f * u, with(amber, 0.9f), 1.6f * u);
    consoleSymbol(2, P(8, 88 + 2.4f * wave(0.5f * t + 0.5f)), 4 * u, with(sky, 0.9f), 1.6f * u);

    // 3. Two twinkling sparkles.
    float s1 = wave(0.9f * t + 0.1f), s2 = wave(0.9f * t + 0.45f);
    // Size and alpha follow the same sine, so the sparkle is brightest when largest: from 2.2
    // units at 0.15 to 4.6 units at 0.95.
    fillTriangle(P(102, 7), (3.4f + 1.2f * s1) * u, white(0.55f + 0.4f * s1));
    fillTriangle(P(6, 36), (3 + s2) * u, white(0.5f + 0.4f * s2));

    // 4-5. Bezel and screen.
    Rect bezel = R(12, 10, 78, 52);
    fillRoundRectGradient(bezel, 5 * u, with(navy, 0.95f), with(slate, 0.95f), true);
    strokeRoundRect(bezel, 5 * u, white(0.45f), 1.5f * u);
    fillRoundRectGradient(R(16, 14, 70, 42), 4 * u, with(indigo, 0.85f), with(ink, 0.95f), false);

    // 6. Equaliser on the screen.
    static const float kBarHeights[7] = {10, 18, 24, 15, 28, 20, 13};
    const Color barColours[3] = {green, amber, violet};
    for (int i = 0; i < 7; ++i) {
        // The lowest bar goes down to 10 - 5 = 5, so the floor of 4 matters only if smaller
        // heights enter the table. The highest reaches 33, topping out at y = 17, below the
        // screen's upper edge at 14.
        float bh = std::fmax(4.0f, kBarHeights[i] + 5 * wave(0.17f * i + 1.4f * t));
        fillRoundRect(R(22 + 8.6f * i, 50 - bh, 5.2f, bh), 2 * u, with(barColours[i % 3], 0.82f));
    }

    // 7. Stand and power light.
    line(P(43, 62), P(38, 69), white(0.5f), 1.8f * u);
    line(P(59, 62), P(64, 69), white(0.5f), 1.8f * u);
    line(P(33, 69), P(69, 69), white(0.6f), 2 * u);
    fillCircle(P(51, 59), 1.4f * u, green);

    // 8-12. The controller, bobbing on its own rhythm.
    float b = 2.6f * wave(0.65f * t + 0.15f);
    // The bob is added in canvas units before scaling, so it keeps its proportion at any size. The
    // controller's parts have to use Q, or add b themselves, to move as one.
    auto Q = [&](float x, float y) { return P(x, y + b); };
    Path body;
    // The outline is symmetric about x = 64: each point has a partner whose x adds up with its own
    // to 128, such as 84 and 44. Edit both halves together.
    body.moveTo(Q(44, 60))
        .lineTo(Q(84, 60))
        .quadTo(Q(98, 60), Q(101, 75))
        .quadTo(Q(104, 92), Q(94, 99))
        .quadTo(Q(86, 103), Q(80, 91))
        .quadTo(Q(76, 84), Q(69, 84))
        .lineTo(Q(59, 84))
        .quadTo(Q(52, 84), Q(48, 91))
        .quadTo(Q(42, 103), Q(34, 99))
        .quadTo(Q(24, 92), Q(27, 75))
        .quadTo(Q(30, 60), Q(44, 60))
        .close();
    fillPath(body, with(navy, 0.96f));
    strokePath(body, white(0.88f), 1.7f * u);

    // R knows nothing of the bob, so b is added to the y by hand here.
    Rect panel = R(54, 62 + b, 20, 9.5f);
    fillRoundRect(panel, 2.5f * u, with(ink, 0.72f));
    strokeRoundRect(panel, 2.5f * u, with(violet, 0.65f), 1 * u);

    line(Q(42 - 4.8f, 72), Q(42 + 4.8f, 72), white(0.9f), 2.1f * u);
    line(Q(42, 72 - 4.8f), Q(42, 72 + 4.8f), white(0.9f), 2.1f * u);

    // The four buttons sit 4.5 units around (86, 72), the mirror image of the directional cross
    // centred on (42, 72).
    fillCircle(Q(86, 72 - 4.5f), 1.9f * u, green);
    fillCircle(Q(86 + 4.5f, 72), 1.9f * u, red);
    fillCircle(Q(86, 72 + 4.5f), 1.9f * u, sky);
    fillCircle(Q(86 - 4.5f, 72), 1.9f * u, amber);

    for (float sx : {54.0f, 74.0f}) {
        fillCircle(Q(sx, 78), 4.4f * u, ink);
        strokeCircle(Q(sx, 78), 4.4f * u, white(0.75f), 1.3f * u);
        fillCircle(Q(sx, 78), 1.8f * u, violet);
    }
}

// ---- Page banner ----

void Renderer::drawHeaderBanner(const Rect& r, IconId icon, Color accent, const std::wstring& kicker,
                                const std::wstring& title, const std::wstring& description, float t,
                                float rightLimit) {
    if (!renderTarget || r.w <= 0.5f || r.h <= 0.5f) return;
    auto with = [&](float a) { return Color::withAlpha(accent, a); };
    float tx = r.x + 24, ty = r.y + r.h / 2 - 30;
    // A pulse from 0 to 1 shared by the glow, the tile's border and the brackets, so they swell
    // together, about every 2.1 seconds. The sines in this function take radians directly, unlike
    // wave().
    float p = 0.5f + 0.5f * std::sin(3 * t);

    // 1. Background and bottom hairline.
    fillRoundRectGradient(r, 0, Color::fromRgb(0x0E1018, 0.98f), Color::fromRgb(0x08090D, 0.98f), true);
    fillRect({r.x, r.y + r.h - 1, r.w, 1}, Color(1, 1, 1, 0.065f));

    // 2. Top accent line with a highlight sweeping along it.
    fillRect({r.x, r.y, r.w, 1.5f}, with(0.22f));
    // The remainder runs from 0 towards 1 and then jumps back, so the highlight crosses in about
    // 3.6 seconds and restarts at the left. Its travel is shortened by its own 180 pixels: in a
    // banner 1000 wide it moves up to 820 and stays inside.
    fillRect({r.x + std::fmod(0.28f * t, 1.0f) * (r.w - 180), r.y, 180, 2}, with(0.75f));

    // 3. The icon tile with its glow and corner brackets.
    Rect tile{tx, ty, 60, 60};
    glowCircle({tile.centerX(), tile.centerY()}, 48, with(0.22f + 0.1f * p), 0);
    fillRoundRectGradient(tile, 6, with(0.18f), Color::fromRgb(0x0A0C12, 0.95f), true);
    strokeRoundRect(tile, 6, with(0.42f + 0.2f * p), 1.3f);
    float A = 3 + 1.5f * p;
    Color bracket = with(0.75f);
    const float corners[4][2] = {{tile.x, tile.y}, {tile.right(), tile.y}, {tile.x, tile.bottom()},
                                 {tile.right(), tile.bottom()}};
    for (const auto& corner : corners) {
        // The exact float comparison works because the corner values were copied from the same
        // tile fields. The signs point away from the tile.
        float sx = corner[0] == tile.x ? -1.0f : 1.0f;
        float sy = corner[1] == tile.y ? -1.0f : 1.0f;
        Vec2 point{corner[0] + sx * A, corner[1] + sy * A};
        // Each bracket arm runs 7 pixels back towards the tile's middle. For the top-left corner
        // with A = 3, the point is 3 left of and above the corner, and this arm ends 4 pixels
        // right of it.
        line(point, {point.x - sx * 7, point.y}, bracket, 1.5f);
        line(point, {point.x, point.y - sy * 7}, bracket, 1.5f);
    }
    // An offset of 13 centres the 34-pixel icon in the 60-pixel tile. At that size the icon's own
    // animation runs on top of the bob added here.
    drawIcon(icon, {tx + 13, ty + 13 + 1.6f * std::sin(2.6f * t), 34, 34}, accent, 2.2f);

    // 4. Kicker pill, title and description.
    float N = tx + 80;
    TextStyle kickerStyle(9, 800);
    // Measured in the very style it is drawn with, since the pill's width follows from it: 8
    // pixels before the text and 10 after.
    float k = measureText(kicker, kickerStyle, 10000).x;
    Rect pill{N, ty - 1, k + 18, 18};
    fillRoundRect(pill, 3, with(0.16f));
    strokeRoundRect(pill, 3, with(0.38f), 1);
    fillRect({N, ty - 1, 2.5f, 18}, accent);
    drawText(kicker, {N + 8, ty - 1, k + 8, 18}, kickerStyle, with(0.98f));
    TextStyle titleStyle(21, 800);
    TextStyle descriptionStyle(10.5f, 500);
    drawText(title, {N, ty + 19, 520, 26}, titleStyle, Palette::text());
    drawText(description, {N, ty + 45, 620, 16}, descriptionStyle, Color::fromRgb(0x8B8D94, 0.92f));

    // 5. The right-hand decoration, only where the texts leave room for it.
    float L = rightLimit > 0 ? rightLimit : r.x + r.w - 460;
    // The wide limit of 10000 measures each text as a single line; the longer one decides how much
    // room the decoration must leave.
    float T = std::fmax(measureText(title, titleStyle, 10000).x, measureText(description, descriptionStyle, 10000).x) + 12;
    // With r.x = 0, N is 104; if T is 312, L must exceed 512. Without a positive rightLimit, L is
    // the banner's right edge less 460, so that banner has to be wider than 972. The negated test
    // also returns when a width is not a number.
    if (!(L > std::fmax(T, 220.0f) + N + 96)) return;
    float my = r.y + r.h / 2;
    for (int i = 0; i < 8; ++i) {
        // Each bar is 0.58 radians ahead of the one to its left, so the crest travels leftwards.
        // Height, opacity and the dot above the bar all follow e.
        float e = 0.5f + 0.5f * std::sin(0.58f * i + 3.1f * t);
        float bh = 24 * e + 9;
        Rect bar{L - 124 + 6.4f * i, my - bh / 2, 3, bh};
        fillRoundRect(bar, 1.5f, with(0.11f + 0.18f * e));
        fillCircle({bar.x + 1.5f, bar.y - 2.2f}, 1.2f, with(0.25f + 0.35f * e));
    }
    float z = std::fmod(0.55f * t, 1.0f);
    // The ring grows from radius 17 to 31 while its alpha falls to zero, so the jump back to the
    // start happens when it can no longer be seen.
    strokeCircle({L - 42, my}, 17 + 14 * z, with(0.26f * (1 - z)), 1.3f);
    strokeCircle({L - 42, my}, 23, with(0.12f), 1);
    // The 44-pixel box starting at L - 64 is centred on L - 42, the centre of both rings. The low
    // alpha passes through tint, so the icon's fills become fainter still.
    drawIcon(icon, {L - 64, my - 22 + 1.8f * std::cos(2.2f * t), 44, 44}, with(0.24f), 2.0f);
    fillTriangle({L - 22, my - 17}, 2.6f + 1.2f * (0.5f + 0.5f * std::sin(3.5f * t)), with(0.55f));
}
