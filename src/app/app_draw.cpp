// The order in which one frame is drawn: shell chrome, page (with the slide-and-fade
// transition, or the split slide between the sign-in and registration forms), then every
// layer's overlay from the bottom of the ranked list up (the toast last); and the start-up
// splash drawn over everything during the first 1.45 s.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "platform/file_dialog.h"
#include "foundation/settings.h"

namespace {

float cube(float x) { return x * x * x; }

// Gives null for an empty pointer as well as for a page of another class, so callers need one test
// for both.
AuthPage* authPageOf(const std::shared_ptr<Screen>& s) { return dynamic_cast<AuthPage*>(s.get()); }

void drawAuthPage(App& app, Renderer& r, const std::shared_ptr<Screen>& page, AuthDrawMode mode, float offset,
                  float dt) {
    AuthPage* auth = authPageOf(page);
    if (!page || !auth) return;
    // The mode is set for this one draw and put back to Whole below; otherwise a later ordinary
    // draw of the page would show just a part of it.
    auth->setAuthDrawMode(mode, offset);
    page->draw(app, r, dt);
    auth->setAuthDrawMode(AuthDrawMode::Whole, 0);
}

} // namespace

void App::draw(Renderer& r, float frameDt) {
    if (!currentScreen) return;
    const float W = r.width();
    const float H = r.height();
    const float p = clamp01(transition.progress);
    // Progress of the slide, fast at first and slowing: p = 0.5 gives 1 - 0.125 = 0.875. It is
    // exactly 1 once the transition is done.
    const float a = transition.done ? 1.0f : 1 - cube(1 - p);
    // The share of the entry offset still left. It shrinks faster than a grows: at p = 0.5 it is
    // about 0.03, so an 18 px shift is down to roughly half a pixel.
    const float f = transition.done ? 0.0f : std::pow(1 - p, 5.0f);

    // Both pages must really be AuthPage objects, because a registered maker may supply another
    // class for these ids. In that case the ordinary transition below is used.
    const bool splitSlide = !transition.done && previousScreen &&
                            ((currentScreenId == ScreenRegister && previousScreenId == ScreenLogin) ||
                             (currentScreenId == ScreenLogin && previousScreenId == ScreenRegister)) &&
                            authPageOf(currentScreen) && authPageOf(previousScreen);

    if (!splitSlide) {
        if (AuthPage* auth = authPageOf(currentScreen)) auth->setAuthDrawMode(AuthDrawMode::Whole, 0);
        float dx = 0, dy = 0;
        bool clipped = false;
        if (!onSignInPage()) {
            sidebar.draw(*this, r);
            topBar.draw(*this, r);
            dx = transitionDirection * 18 * f;
            dy = 12 * f;
            if (!transition.done) {
                // Keeps the shifted page and the fading old one off the sidebar, which is already
                // drawn. The flag records that a matching popClip is due.
                r.pushClip(Rect(204, 0, W - 204, H));
                clipped = true;
            }
        } else {
            dy = 5 * f;
        }
        r.translate(dx, dy);
        currentScreen->draw(*this, r, frameDt);
        // The offset is reset before the old page is drawn, so that page fades in place while the
        // new one slides.
        r.translate(0, 0);
        if (!transition.done && previousScreen) {
            // The old page lies over the new one and fades out early: opacity reaches 0 at a =
            // 0.625, which is p of about 0.28. After that it is no longer drawn.
            const float g = std::min(1.0f, 1 - 1.6f * a);
            if (g > 0.01f) {
                r.pushOpacity(g);
                previousScreen->draw(*this, r, frameDt);
                r.popOpacity();
            }
        }
        if (clipped) r.popClip();
    } else {
        const bool toRegister = currentScreenId == ScreenRegister;
        // The two pages are named by role, not by direction, so the layout below serves both ways.
        const std::shared_ptr<Screen>& login = toRegister ? previousScreen : currentScreen;
        const std::shared_ptr<Screen>& reg = toRegister ? currentScreen : previousScreen;
        const float fw = std::min(W - 48, 520.0f);
        float o, tl, tr, lw;
        // From 1000 px on, the panels move in the right half. With W = 1200, o is 600, the login
        // panel rests at 690 and the registration panel at 640. Narrower windows centre both
        // across the full width.
        if (W >= 1000) {
            o = W / 2;
            lw = 420;
            tl = o + (W - o - 420) / 2;
            tr = o + (W - o - fw) / 2;
        } else {
            o = 0;
            lw = std::clamp(W - 48, 320.0f, 420.0f);
            tl = (W - lw) / 2;
            tr = (W - fw) / 2;
        }
        drawAuthPage(*this, r, login, AuthDrawMode::BackdropOnly, 0, frameDt);
        r.pushClip(Rect(o, 0, W - o, H));
        // Going to registration, the login panel leaves by the full width. Coming back, it starts
        // at minus its resting distance plus its width: for W = 1200 that is -510, which puts its
        // right edge exactly on the clip's left edge, just out of sight.
        drawAuthPage(*this, r, login, AuthDrawMode::PanelOnly, toRegister ? -W * a : -(tl - o + lw) * (1 - a),
                     frameDt);
        drawAuthPage(*this, r, reg, AuthDrawMode::PanelOnly, toRegister ? -(tr - o + fw) * (1 - a) : -(tr - o + fw) * a,
                     frameDt);
        // A shadow of 14 one-pixel columns, fading from 0.22 at the edge to 0.11 at the eighth.
        // Drawn after the panels, it makes them seem to slide out from under the left half.
        if (W >= 1000)
            for (int i = 0; i < 14; ++i)
                r.fillRect(Rect(o + i, 0, 1, H), Color(0, 0, 0, 0.22f * (1 - i / 14.0f)));
        r.popClip();
    }

    // Input walks this same list from the front, so the layer drawn on top is also the one asked
    // first.
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) (*it)->drawOverlay(*this, r);

    // While a file dialog is open the window keeps running but takes no input: say why.
    if (platform::fileDialogOpen()) {
        const std::wstring note = L"Dialog file sedang terbuka \u2022 selesaikan atau batalkan dialog itu dulu";
        const TextStyle style(10.5f, 700);
        // The text is measured with practically unlimited width to keep it on one line; 36 leaves
        // 18 px at each end of the pill.
        const float w = r.measureText(note, style, 10000).x + 36;
        const Rect pill((W - w) / 2, 12, w, 32);
        r.fillRoundRect(pill, 16, Color::fromRgb(0x121215, 0.97f));
        r.strokeRoundRect(pill, 16, withAlpha(Palette::amber(), 0.55f), 1);
        r.drawText(note, pill, TextStyle(10.5f, 700, true), Palette::amber());
    }
}

void App::drawSplash(Renderer& r) {
    const float t = splashSeconds();
    const float W = r.width();
    const float H = r.height();
    const float cx = W / 2;
    const float cy = 0.46f * H;

    // Solid until 1.02 s, then faded out by 1.44 s; from there on the function returns without
    // drawing.
    const float opacity = 1 - easeInOutCubic(clamp01((t - 1.02f) / 0.42f));
    if (opacity <= 0) return;
    r.pushOpacity(opacity);

    r.fillRect(Rect(0, 0, W, H), Color::fromRgb(0x05060A));
    // An accent number above 4 falls back to theme 0.
    const AccentTheme& theme = accentTheme(Settings::accent > 4 ? 0 : Settings::accent);
    const Color accent = Color::fromRgb(theme.base);
    const float m = easeOutCubic(clamp01(t / 0.7f));
    r.glowCircle(Vec2(cx, cy), 260 + 120 * m, withAlpha(accent, 0.22f * m), 0);
    r.glowCircle(Vec2(cx, cy + 40), 220, Color::fromRgb(0x10B981, 0.06f * m), 0);

    const float s = clamp01((t - 0.05f) / 0.55f);
    const float k = s - 1;
    // An ease that overshoots: 0 at s = 0, about 1.1 near s = 0.58 and 1 at the end. The logo
    // therefore grows from about 103 px to nearly 135 and settles at 132.
    const float back = 1 + 2.70158f * k * k * k + 1.70158f * k * k;
    const float B = (0.78f + 0.22f * back) * 132;
    const Rect logo(cx - B / 2, cy - B / 2, B, B);
    r.pushOpacity(clamp01(t / 0.3f));
    // If the image cannot be drawn, a letter takes its place in the same rectangle.
    if (!r.drawImageCover(logo, "app-logo", logoBytes, 1.0f))
        r.drawText(L"R", logo, TextStyle(48, 800, true), accent);
    r.popOpacity();

    const float e = (t - 0.35f) / 0.55f;
    // The light sweep exists strictly between 0.35 s and 0.90 s. It crosses from a tenth of the
    // logo's width before its left edge to a tenth past its right, and the sine brings it up from
    // and back to nothing.
    if (e > 0 && e < 1)
        r.glowCircle(Vec2(logo.x + (1.2f * easeInOutCubic(e) - 0.1f) * B, cy), 48,
                     Color(1, 1, 1, 0.22f * std::sin(kPi * e)), 0);

    const float h = easeOutCubic(clamp01((t - 0.28f) / 0.4f));
    // Taken from the logo's current size, so the text and bar below move with it while it grows.
    const float bottom = logo.bottom();
    const float drop = 10 * (1 - h);
    r.pushOpacity(h);
    r.drawText(L"Rilo Billing", Rect(0, bottom + 10 + drop, W, 28), TextStyle(20, 800, true),
               Color::fromRgb(0xF3F4F6));
    r.drawText(L"BILLING & RENTAL SYSTEM", Rect(0, bottom + 40 + drop, W, 14), TextStyle(9.5f, 700, true),
               Color::fromRgb(0x8B8D94, 0.9f));
    r.popOpacity();

    const Rect bar(cx - 75, bottom + 76, 150, 3);
    r.fillRoundRect(bar, 1.5f, Color(1, 1, 1, 0.08f * h));
    // The bar is full at 1 s, just before the fade begins.
    const float fill = 150 * easeInOutCubic(clamp01(t));
    r.fillRoundRect(Rect(bar.x, bar.y, fill, 3), 1.5f, withAlpha(accent, 0.95f * h));
    r.glowCircle(Vec2(bar.x + fill, bar.centerY()), 16, withAlpha(accent, 0.5f * h), 0);

    r.popOpacity();
}
