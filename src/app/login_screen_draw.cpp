// LoginScreen drawing: the backdrop, the sign-in card with its staggered rows, the success
// morph of the button and the modal recovery panel.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/login_screen.h"
#include "app/signin_backdrop.h"
#include "foundation/api_client.h"
#include "platform/clock.h"
#include "platform/keyboard_state.h"

namespace {

constexpr float kCardRadius = 20;
// The 46 is the one-line banner's 34 plus a 12 gap. The banner takes the button's usual place at T
// + 310, so the button has to move by the banner's height and that gap.
constexpr float kBannerGrowth = 46;  // the card and every row under the banner move down by it

} // namespace

// The slide picks the layers: a form-only pass leaves out the backdrop, a backdrop-only pass ends
// before the card. The recovery panel comes last because it dims and covers the card.
void LoginScreen::draw(App& app, Renderer& r, float dt) {
    if (!slide.formOnly()) AuthBackdrop::instance().draw(app, r, dt);
    if (slide.backdropOnly()) return;
    drawCard(app, r, dt);
    if (recoveryMode != 0) drawRecoveryPanel(r, dt);
}

// Lays the card out from its top edge and stores each clickable rectangle in its member as it
// draws, so those members describe the last drawn frame. Row k fades in with e(k), 0 being the
// card itself and 8 the footer.
void LoginScreen::drawCard(App& app, Renderer& r, float dt) {
    const AuthBackdrop& backdrop = AuthBackdrop::instance();
    const float W = r.width(), H = r.height();
    const float uptime = app.uptime;
    // A form-only pass uses a fixed 100 s, so its rows do not depend on when the backdrop's intro
    // began.
    const float entrance = slide.formOnly() ? 100.0f : uptime - backdrop.introStart;
    auto e = [&](int k) { return entranceCurve(entrance, k); };

    const bool split = W >= 1000;
    const float P = split ? 0.52f * W : 0;
    const float cw = split ? 404.0f : std::clamp(W - 40, 320.0f, 404.0f);
    const bool banner = !errorText.empty();
    // A long message wraps: the banner grows by whole lines and everything under it with it.
    float bannerHeight = 34;
    if (banner) {
        // Has to stay equal to the width the banner text is drawn with further down (box.w - 46,
        // where box.w is cw - 72), or the measured height would not fit the wrapped lines. For a
        // 404 card it is 286.
        const float textWidth = cw - 72 - 46;  // the banner's text box inside the card
        const float textHeight = r.measureText(errorText, TextStyle(12, 500, false, false, true), textWidth).y;
        bannerHeight = std::max(34.0f, textHeight + 16);
    }
    // Only the height beyond 34 is added to the base step: a text 40 high gives a banner of 56, a
    // growth of 68 and a card of 538.
    const float growth = banner ? kBannerGrowth + (bannerHeight - 34) : 0;
    const float ch = 470 + growth;
    // Centres the card in the part right of the brand panel, then pulls it 20 to the left. With W
    // = 1200, P is 624, the free margin 86 and x 690 before the slide offset.
    float x = (split ? (W - P - cw) / 2 + P - 20 : (W - cw) / 2) + slide.panelX();
    float y = (H - ch) / 2;
    // The brand block starts 88 above the card, so a minimum of 104 keeps 16 free above the logo.
    if (!split) y = std::max(y, 104.0f);
    // Stays 0 for the first half second of the success animation and reaches 1 at 0.85 s. It lifts
    // the card by 10 and fades it out together with the brand block.
    const float s = successAnim ? easeInOutCubic(clampf((successTime - 0.5f) / 0.35f, 0, 1)) : 0.0f;
    if (!slide.formOnly()) {
        float shake = 0;
        // At shakeTime 0.55 the sine is 0, so the shake starts without a jump; as the time falls
        // to 0 the last factor shrinks the swing to nothing.
        if (shakeAmplitude > 0.01f)
            shake = shakeAmplitude * std::sin((0.55f - shakeTime) * 52) * clampf(shakeTime / 0.55f, 0, 1);
        x += shake + 5 * backdrop.parallaxX.value;
        y += 34 * (1 - e(0)) - 10 * s + 4 * backdrop.parallaxY.value;
    }
    const Rect card(x, y, cw, ch);

    // Narrow windows have no brand panel: a small brand block sits above the card.
    if (!split && !slide.formOnly()) {
        const float o = e(0) * (1 - s);
        if (o > 0.001f) {
            ScopedOpacity f(r, o);
            r.glowCircle(Vec2(W / 2, y - 60), 56, withAlpha(Palette::accent(), 0.14f), 0);
            const Rect logo(W / 2 - 28, y - 88, 56, 56);
            if (!r.drawImageCover(logo, "app-logo", app.logoBytes, 1.0f))
                r.drawText(L"R", logo, TextStyle(28, 800, true), Palette::accentLight());
            r.drawText(L"Rilo Billing", Rect(0, y - 30, W, 18), TextStyle(12, 700, true), rgb(0xF3F4F6));
        }
    }

    // The factor 1.4 makes the card fully opaque once e(0) reaches about 0.71, before it has
    // finished rising.
    const float cardOpacity = clampf(1.4f * e(0), 0, 1) * (1 - s);
    // Leaving here also skips the hover springs and the rectangle updates, so they keep the values
    // of the last visible frame.
    if (cardOpacity <= 0.001f) return;
    ScopedOpacity cardLayer(r, cardOpacity);
    drawAuthCard(r, card, kCardRadius, uptime, loginBusy);
    if (successAnim) {
        const float k = clampf(4 * successTime, 0, 1);
        r.strokeRoundRect(card, kCardRadius, rgb(0x22C55E, 0.55f * k), 1.5f);
        drawCometBorder(r, card, kCardRadius, 0.9f * uptime, rgb(0x22C55E), rgb(0x10B981), k);
    }

    // T already contains the shake, parallax and lift, so rows placed from it move with the card.
    const float x0 = x + 36, w = cw - 72, T = y;
    const float below = growth;
    auto rise = [&](int k) { return 12 * (1 - e(k)); };

    // Greeting and subtitle.
    {
        ScopedOpacity f(r, e(1));
        r.drawText(greetingForHour(platform::localNow().hour), Rect(x0, T + 36 + rise(1), w, 32), TextStyle(25, 800),
                   rgb(0xF3F4F6));
    }
    {
        ScopedOpacity f(r, e(2));
        const std::wstring line = rememberedName.empty() ? std::wstring(L"Masuk untuk mengelola rental Anda.")
                                                         : L"Senang melihat Anda lagi, " + rememberedName + L".";
        r.drawText(line, Rect(x0, T + 74 + rise(2), w, 20), TextStyle(12.5f, 500), rgb(0x8B8D94, 0.95f));
    }

    // The two fields.
    {
        ScopedOpacity f(r, e(3));
        usernameRect = Rect(x0, T + 124 + rise(3), w, 54);
        drawTextField(r, usernameRect, usernameInput, IconPerson, L"Username", dt);
    }
    {
        ScopedOpacity f(r, e(4));
        passwordRect = Rect(x0, T + 192 + rise(4), w, 54);
        eyeRect = drawTextField(r, passwordRect, passwordInput, IconLock, L"Password", dt);
        // The badge shows only while the password field has the focus. It is 20 high and starts 10
        // above the field, so it straddles the top border.
        if (passwordInput.focused && platform::capsLockOn()) {
            const TextStyle bs(9, 700);
            const float tw = r.textWidth(L"CAPS LOCK AKTIF", bs), bw = tw + 30;
            const Rect badge(passwordRect.right() - bw - 12, passwordRect.y - 10, bw, 20);
            const Color amber = rgb(0xF59E0B);
            r.fillRoundRect(badge, 10, rgb(0x2A1F08));
            r.strokeRoundRect(badge, 10, withAlpha(amber, 0.65f), 1);
            r.drawIcon(IconWarning, Rect(badge.x + 7, badge.y + 4, 12, 12), amber, 1.4f);
            r.drawText(L"CAPS LOCK AKTIF", Rect(badge.x + 23, badge.y, bw - 24, 20), bs, amber);
        }
    }

    // "Ingat saya" and "Lupa password?".
    forgotHover.step(dt);
    registerHover.step(dt);
    {
        ScopedOpacity f(r, e(5));
        // This row fades in but does not rise, unlike the fields above, so its two rectangles keep
        // their place within the card during the entrance.
        const float oy = T + 264;
        rememberRect = Rect(x0, oy, 150, 22);
        drawCheckbox(r, rememberRect, remember, L"Ingat saya", dt);
        forgotRect = Rect(x0 + w - 120, oy, 120, 22);
        const TextStyle fs(11.5f, 600, false, true);
        const float fh = forgotHover.value;
        r.drawText(L"Lupa password?", forgotRect, fs, withAlpha(Palette::accentLight(), 0.72f + 0.28f * fh));
        if (fh > 0.02f) {
            // The underline grows leftwards from the right edge: at a hover of 0.5 it spans half
            // the text width.
            const float uw = r.textWidth(L"Lupa password?", fs) * fh;
            r.fillRect(Rect(forgotRect.right() - uw, forgotRect.bottom() - 2, uw, 1), withAlpha(Palette::accentLight(), 0.85f));
        }
    }

    if (banner) {
        const Rect box(x0, T + 310, w, bannerHeight);
        const Color red = Color::fromRgb(0xEF4444);
        r.fillRoundRect(box, 6, withAlpha(red, 0.12f));
        r.strokeRoundRect(box, 6, withAlpha(red, 0.32f), 1);
        r.drawIcon(IconWarning, {box.x + 10, box.y + 9, 16, 16}, red, 1.7f);
        r.drawText(errorText, {box.x + 34, box.y + 8, box.w - 46, box.h - 16}, TextStyle(12, 500, false, false, true),
                   withAlpha(red, 0.95f));
    }

    // The button, its shine, and in its place the success morph.
    {
        ScopedOpacity f(r, e(6));
        loginButtonRect = Rect(x0, T + 310 + below + rise(6), w, 50);
        if (successAnim) {
            drawSuccessMorph(r, loginButtonRect);
        } else {
            drawPrimaryButton(r, loginButtonRect, L"Masuk", loginButtonAnim, loginBusy, !loginBusy, dt);
            // A shine crosses the button in the first 0.9 s of every 4.2 s. At an uptime of 4.65 s
            // p is 0.5, the middle of a pass; from 1 upwards nothing is drawn until the next
            // cycle.
            const float p = std::fmod(uptime, 4.2f) / 0.9f;
            if (!loginBusy && p < 1) {
                const Rect inner(loginButtonRect.x + 6, loginButtonRect.y + 2, loginButtonRect.w - 12, loginButtonRect.h - 4);
                // The 50 wide band starts just left of the inner area and ends just right of it.
                // The clip hides it at both ends, and the sine brings its opacity to 0 there too.
                const float bandX = easeInOutCubic(p) * (inner.w + 50) + inner.x - 50;
                r.pushClip(inner);
                r.fillRect(Rect(bandX, inner.y, 50, inner.h), white(0.1f * std::sin(kPi * p)));
                r.popClip();
            }
        }
    }

    // "Belum punya akun?  Daftar rental baru".
    {
        ScopedOpacity f(r, e(7));
        const float ly = T + 382 + below;
        const TextStyle as(11, 500), bs(11, 700);
        const std::wstring first = L"Belum punya akun?", second = L"Daftar rental baru";
        const float a = r.textWidth(first, as), b = r.textWidth(second, bs);
        const float rh = registerHover.value;
        // Centres both texts and the gap of 6 as one line. The hover shift is left out, so only
        // the link moves and the line does not recentre.
        const float sx = x0 + (w - (a + 6 + b)) / 2;
        r.drawText(first, Rect(sx, ly, a + 2, 20), as, rgb(0x8B8D94, 0.92f));
        r.drawText(second, Rect(sx + a + 6 + 2 * rh, ly, b + 2, 20), bs, withAlpha(Palette::accentLight(), 0.78f + 0.22f * rh));
        // The clickable area covers the question as well as the link, with a margin of 8 at the
        // sides.
        registerLinkRect = Rect(sx - 8, ly - 4, a + 6 + b + 16, 26);
    }

    // Footer: the encryption note only when the service is really reached over https.
    {
        ScopedOpacity f(r, e(8));
        const float fy = T + 430 + below;
        r.fillRect(Rect(x0, fy - 12, w, 1), white(0.06f));
        const std::wstring note = encryptedConnectionNote(apiBaseUrl());
        if (!note.empty()) {
            const TextStyle ns(9.5f, 500);
            const float tw = r.textWidth(note, ns);
            const float ix = x0 + (w - tw - 18) / 2;
            r.drawIcon(IconLock, Rect(ix, fy + 1, 12, 12), rgb(0x10B981, 0.85f), 1.4f);
            r.drawText(note, Rect(ix + 18, fy, tw + 4, 14), ns, rgb(0x52545B));
        }
    }
}

// Runs on successTime alone: the colour turns green by 0.3 s, the check mark grows from 0.08 to
// 0.43 s and the text fades in from 0.12 to 0.37 s. All of it is done before the card starts to
// fade at 0.5 s.
void LoginScreen::drawSuccessMorph(Renderer& r, const Rect& button) {
    const float m = easeOutCubic(clampf(successTime / 0.3f, 0, 1));
    r.softShadow(button, 6, 0.6f, 20, 8);
    r.fillRoundRectGradient(button, 6, lerpColor(Palette::accent(), rgb(0x22C55E), m),
                            lerpColor(Palette::accentDark(), rgb(0x15803D), m), false);
    r.glowCircle(Vec2(button.centerX(), button.centerY()), 0.6f * button.w, rgb(0x22C55E, 0.25f * m), 0);
    const TextStyle ts(14, 700);
    const std::wstring text = L"Berhasil masuk";
    const float tw = r.textWidth(text, ts);
    const float bx = button.centerX() - (tw + 32) / 2;
    // easeOutBack overshoots, so the mark briefly exceeds 22 before it settles. It is drawn around
    // a fixed centre and therefore does not push the text.
    const float z = 22 * easeOutBack(clampf((successTime - 0.08f) / 0.35f, 0, 1));
    if (z > 0.5f) r.drawIcon(IconCheck, Rect(bx + 11 - z / 2, button.centerY() - z / 2, z, z), white(1), 2.4f);
    r.drawText(text, Rect(bx + 32, button.y, tw + 4, button.h), ts, white(clampf(4 * (successTime - 0.12f), 0, 1)));
}

void LoginScreen::drawRecoveryPanel(Renderer& r, float dt) {
    const float W = r.width(), H = r.height();
    const float a = easeOutCubic(clampf(recoveryTime / 0.28f, 0, 1));
    r.fillRect(Rect(0, 0, W, H), Color(0, 0, 0, 0.72f * a));
    const bool withCode = recoveryMode == 2;
    const bool message = !recoveryMessage.empty();
    const float pw = std::min(W - 60, 440.0f);
    // A message adds 38: its banner of 30 and a gap of 8. The code step with a message is thus 418
    // high.
    const float ph = (withCode ? 380.0f : 260.0f) + (message ? 38.0f : 0.0f);
    const float px = (W - pw) / 2, py = (H - ph) / 2 + 20 * (1 - a);
    // Nothing below runs while the panel is still invisible, so its rectangles are first set once
    // it starts to show.
    if (a <= 0.001f) return;
    ScopedOpacity f(r, a);
    const Rect panel(px, py, pw, ph);
    r.softShadow(panel, 18, 0.9f, 36, 18);
    r.fillRoundRectGradient(panel, 18, rgb(0x13141B), rgb(0x0B0C11), true);
    r.strokeRoundRect(panel, 18, white(0.1f), 1);
    r.drawText(withCode ? L"Reset password dengan OTP" : L"Lupa password", Rect(px + 24, py + 20, pw - 48, 22),
               TextStyle(16, 800), rgb(0xF3F4F6));
    r.drawText(withCode ? L"Masukkan kode OTP 6 digit dari email beserta password baru."
                        : L"Masukkan username Anda untuk mengirim kode OTP ke email rental.",
               Rect(px + 24, py + 44, pw - 48, 18), TextStyle(10.5f, 500), rgb(0x8B8D94, 0.9f));

    recoveryUsernameRect = Rect(px + 24, py + 72, pw - 48, 52);
    drawTextField(r, recoveryUsernameRect, recoveryUsername, IconPerson, L"Username", dt);
    if (withCode) {
        otpRect = Rect(px + 24, py + 134, pw - 48, 52);
        newPasswordRect = Rect(px + 24, py + 196, pw - 48, 52);
        drawTextField(r, otpRect, otpInput, IconBolt, L"Kode OTP (6 digit)", dt);
        drawTextField(r, newPasswordRect, newPasswordInput, IconLock, L"Password baru (min. 6 karakter)", dt);
    } else {
        // Cleared in the first step so that no rectangle of a code or password field drawn earlier
        // stays behind.
        otpRect = newPasswordRect = Rect();
    }
    // Sits 10 below the last field, which ends at 124 in the first step and at 248 in the second.
    if (message) drawErrorBanner(r, Rect(px + 24, py + (withCode ? 258 : 134), pw - 48, 30), recoveryMessage);

    // The buttons hang from the bottom edge, so a message or the second step moves them down
    // without further sums.
    const float by = py + ph - 58;
    // Drawing only reads the two buttons' hover values; dt goes to the text fields alone.
    const float h = recoveryCancelAnim.hover.value;
    recoveryCancelRect = Rect(px + pw - 244, by, 92, 40);
    r.fillRoundRect(recoveryCancelRect, 10, white(0.04f + 0.04f * h));
    r.strokeRoundRect(recoveryCancelRect, 10, white(0.1f + 0.08f * h), 1);
    r.drawText(L"Batal", recoveryCancelRect, TextStyle(11, 600, true), rgb(0xF3F4F6, 0.9f));
    recoverySubmitRect = Rect(px + pw - 144, by, 120, 40);
    r.fillRoundRect(recoverySubmitRect, 10,
                    lerpColor(Palette::accent(), Palette::accentLight(), recoverySubmitAnim.hover.value));
    r.drawText(withCode ? L"Simpan" : L"Kirim OTP", recoverySubmitRect, TextStyle(11, 700, true), white(1));
}
