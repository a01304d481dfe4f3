// RegisterScreen: field checks, the register request and its reply, input and drawing.
//
// Index
//   1. Field checks
//   2. Entering and the frame step
//   3. Submission
//   4. Pointer and keys
//   5. Drawing
#include "app/register_screen.h"

#include <algorithm>

#include "app/app.h"
#include "app/signin_backdrop.h"
#include "foundation/api_client.h"
#include "foundation/json_value.h"
#include "foundation/safe_text.h"
#include "platform/input.h"
#include "ui/widgets.h"

namespace {

constexpr const char* kDeviceInfo = "Rilo Billing Windows";
constexpr const wchar_t* kExampleEmail = L"nama@toko.id";
constexpr const wchar_t* kExampleWhatsApp = L"081234567890";


} // namespace

// ---- 1. Field checks --------------------------------------------------------------------

bool isValidRegistrationEmail(const std::wstring& text) {
    const size_t at = text.find(L'@');
    if (at == std::wstring::npos || at == 0) return false;
    const size_t dot = text.find(L'.', at + 1);
    if (dot == std::wstring::npos || dot + 1 == text.size()) return false;
    return text.find(L' ') == std::wstring::npos;
}

bool normalizeWhatsApp(const std::wstring& text) {
    // Separators and a plus sign drop out first, then a leading 62 becomes 0. "+62 812-3456-7890"
    // gives 6281234567890, then 081234567890: 12 digits starting with 08, which passes. The digits
    // only decide the answer; submit sends the text as typed.
    std::wstring digits;
    for (wchar_t c : text)
        if (c >= L'0' && c <= L'9') digits += c;
    if (digits.size() >= 2 && digits[0] == L'6' && digits[1] == L'2') digits = L"0" + digits.substr(2);
    return digits.size() >= 10 && digits.size() <= 15 && digits[0] == L'0' && digits[1] == L'8';
}

// ---- 2. Entering and the frame step -----------------------------------------------------

RegisterScreen::RegisterScreen() { passwordInput.password = true; }

// A request in flight finishes into its own record; its reply is never shown.
RegisterScreen::~RegisterScreen() = default;

// This order is shared by the look table and the rectangles in draw, where index 3 is again the
// password, so a change here must be made there too. An index outside 0 to 4 yields the WhatsApp
// field.
TextInput& RegisterScreen::field(int index) {
    switch (index) {
    case 0: return nameInput;
    case 1: return usernameInput;
    case 2: return emailInput;
    case 3: return passwordInput;
    default: return whatsappInput;
    }
}

void RegisterScreen::setFocus(int index) {
    focus = index;
    for (int i = 0; i < kRegisterFieldCount; ++i) field(i).focused = i == focus;
}

void RegisterScreen::onEnter(App& app) {
    AuthBackdrop::instance().enterPage(app.uptime);
    intro = Tween();
    intro.duration = 0.6f;
    intro.delay = 0.02f;
    // Fresh inputs drop whatever was typed on an earlier visit. The password flag goes with them,
    // so it has to be set again or that field would no longer be marked as a password.
    for (int i = 0; i < kRegisterFieldCount; ++i) field(i) = TextInput();
    passwordInput.password = true;
    setFocus(0);
    errorText.clear();
    slide = AuthSlide();
}

void RegisterScreen::update(App& app, float dt) {
    intro.step(dt);
    submitAnim.step(dt);
    backAnim.step(dt);
    loginLinkAnim.step(dt);
    for (int i = 0; i < kRegisterFieldCount; ++i) field(i).focusAnim.step(dt);

    // The reply is collected here, on the frame step, once the request reports done. The request
    // and the busy flag are cleared before the outcome is looked at, so after a refusal the form
    // keeps its contents and can be sent again.
    if (request && request->done) {
        const ApiResponse reply = parseApiResponse(request->result());
        request.reset();
        busy = false;
        if (reply.ok) {
            app.toast(reply.message.empty() ? L"Rental berhasil didaftarkan." : reply.message, false);
            app.navigate(ScreenLogin, 1);
        } else {
            errorText = reply.message.empty() ? L"Registrasi gagal." : safeShownText(reply.message);
        }
    }
}

// ---- 3. Submission ----------------------------------------------------------------------

void RegisterScreen::submit() {
    // Both the button release and the Return key lead here, so this stops a second request while
    // one is out. The checks below run in order and the first that fails sets the banner text,
    // leaving the form unsent.
    if (busy) return;
    for (int i = 0; i < kRegisterFieldCount; ++i) {
        // A field of blanks counts as filled: the server has the last word on it.
        if (field(i).text.empty()) {
            errorText = L"Lengkapi semua data terlebih dahulu.";
            return;
        }
    }
    if (!isValidRegistrationEmail(emailInput.text)) {
        errorText = std::wstring(L"Format email tidak valid. Gunakan email aktif, contoh: ") + kExampleEmail + L".";
        return;
    }
    if (!normalizeWhatsApp(whatsappInput.text)) {
        errorText = std::wstring(L"Nomor WhatsApp tidak valid. Contoh: ") + kExampleWhatsApp + L".";
        return;
    }
    if (!apiServiceConfigured()) {
        errorText = kNoCloudServiceText;
        return;
    }
    errorText.clear();
    // Stays set until update has taken the reply; meanwhile the card and the button are drawn in
    // their busy look.
    busy = true;
    JsonValue body = JsonValue::makeObject();
    body.set("nama_rental", JsonValue(nameInput.text));
    body.set("username", JsonValue(usernameInput.text));
    body.set("email", JsonValue(emailInput.text));
    body.set("password", JsonValue(passwordInput.text));
    body.set("whatsapp", JsonValue(whatsappInput.text));
    body.set("device_info", JsonValue(kDeviceInfo));
    request = apiPost("auth", {paramAction("register")}, body, L"");
}

// ---- 4. Pointer and keys ----------------------------------------------------------------

void RegisterScreen::onMouseMove(App&, Vec2 p) {
    AuthBackdrop& backdrop = AuthBackdrop::instance();
    backdrop.onPointerMove(p);
    const bool s = submitRect.contains(p), b = backRect.contains(p), l = loginLinkRect.contains(p);
    // The eye rectangle is empty until the first draw, and an empty one must not count as hovered.
    const bool eye = !eyeRect.isEmpty() && eyeRect.contains(p);
    submitAnim.hover.target = s ? 1.0f : 0.0f;
    backAnim.hover.target = b ? 1.0f : 0.0f;
    loginLinkAnim.hover.target = l ? 1.0f : 0.0f;
    passwordInput.revealHover.target = eye ? 1.0f : 0.0f;
    // One cursor serves the form and the backdrop, so the backdrop's hovered link is read after it
    // has been given this pointer position.
    setHandCursor(s || b || l || eye || backdrop.hoveredLink >= 0);
}

bool RegisterScreen::onMouseDown(App& app, Vec2 p) {
    if (AuthBackdrop::instance().onClick(p)) return true;
    if (backRect.contains(p) || loginLinkRect.contains(p)) {
        app.navigate(ScreenLogin, 1);
        return true;
    }
    // Tested before the field rectangles, because the eye belongs to the password field and a
    // press on it should toggle the text rather than move the focus.
    if (eyeRect.w > 0.5f && eyeRect.h > 0.5f && eyeRect.contains(p)) {
        passwordInput.reveal = !passwordInput.reveal;
        return true;
    }
    if (submitRect.contains(p)) return true;  // the release submits
    for (size_t i = 0; i < fieldRects.size(); ++i) {
        if (fieldRects[i].contains(p)) {
            setFocus(static_cast<int>(i));  // the caret stays where it was
            return true;
        }
    }
    return false;
}

void RegisterScreen::onMouseUp(App&, Vec2 p) {
    // The button reacts on release, so letting go outside it sends nothing.
    if (submitRect.contains(p)) submit();
}

void RegisterScreen::onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) {
    if (virtualKey == platform::vk::Escape) {
        app.navigate(ScreenLogin, 1);
    } else if (virtualKey == platform::vk::Return) {
        submit();
    } else if (virtualKey == platform::vk::Tab) {
        // Adding 4 modulo 5 steps back without going negative: Shift+Tab from field 0 lands on 4,
        // and Tab from 4 returns to 0.
        setFocus((focus + (shift ? kRegisterFieldCount - 1 : 1)) % kRegisterFieldCount);
    } else {
        field(focus).onKey(virtualKey, ctrl);
    }
}

void RegisterScreen::onChar(App&, wchar_t c) { field(focus).insertChar(c); }

// ---- 5. Drawing -------------------------------------------------------------------------

void RegisterScreen::draw(App& app, Renderer& r, float dt) {
    // The slide can ask for the backdrop alone or the form alone. With the form alone, the
    // entrance effects below are skipped and everything is drawn in its final state.
    if (!slide.formOnly()) AuthBackdrop::instance().draw(app, r, dt);
    if (slide.backdropOnly()) return;

    const float W = r.width(), H = r.height();
    const float c = slide.formOnly() ? 1.0f : easeOutCubic(clamp01(intro.progress));
    const float cw = std::min(W - 48, 520.0f);
    const bool banner = !errorText.empty();
    // The banner adds 44 to the height. As the card is centred, it then grows by 22 both upwards
    // and downwards.
    const float ch = 542 + (banner ? 44.0f : 0.0f);
    // From 1000 pixels up, the left 52 percent is kept clear and the card is centred in the rest,
    // shifted 20 left. At 1200 wide that is 624 kept clear and a card from 632 to 1152. Narrower
    // windows centre it.
    const float P = W >= 1000 ? 0.52f * W : 0;
    float x = (W >= 1000 ? (W - P - cw) / 2 + P - 20 : (W - cw) / 2) + slide.panelX();
    float y = (H - ch) / 2;
    if (!slide.formOnly()) y += 18 * (1 - c);

    // The fade runs ahead of the movement and is complete once c reaches about 0.77, after which
    // no layer is needed. The same flag guards the pop at the end, so an early return in between
    // would leave the layer pushed.
    const bool layered = !slide.formOnly() && clampf(1.3f * c, 0, 1) < 0.999f && r.target();
    if (layered) r.pushOpacity(clampf(1.3f * c, 0, 1));

    drawAuthCard(r, Rect(x, y, cw, ch), 20, app.uptime, busy);
    backRect = Rect(x + cw - 116, y + 24, 84, 30);
    drawSecondaryButton(r, backRect, L"Kembali", IconChevronLeft, backAnim, true);

    const float m = x + 32, e = cw - 64;
    const Color light = Palette::accentLight();
    r.fillCircle(Vec2(m + 3, y + 35), 2.5f, light);
    r.drawText(L"REGISTRASI TENANT BARU", Rect(m + 12, y + 28, e - 100, 14), TextStyle(9.5f, 700),
               Color::withAlpha(light, 0.95f));
    r.drawText(L"Daftar Rental Baru", Rect(m, y + 50, e, 32), TextStyle(26, 800), rgb(0xF3F4F6));
    r.drawText(L"Lengkapi data rental, email aktif, dan WhatsApp untuk verifikasi.", Rect(m, y + 88, e, 36),
               TextStyle(12, 500, false, false, true), rgb(0x8B8D94, 0.9f));

    struct FieldLook {
        IconId icon;
        const wchar_t* label;
    };
    static const FieldLook looks[kRegisterFieldCount] = {
        {IconGrid, L"Nama rental"},  {IconPerson, L"Username admin"}, {IconMail, L"Email aktif"},
        {IconLock, L"Password"},     {IconChat, L"Nomor WhatsApp"},
    };
    // Rebuilt on each draw for the pointer handlers, in field order, since a press uses the
    // position in this list as the field index.
    fieldRects.clear();
    eyeRect = Rect();
    for (int i = 0; i < kRegisterFieldCount; ++i) {
        const Rect rect(m, y + 124 + 60.0f * i, e, 50);
        fieldRects.push_back(rect);
        // The fields settle one after another: field 0 moves from progress 0.1 to 0.65, field 4
        // from 0.28 to 0.83. Only the drawn rectangle is shifted; the one kept for clicks is
        // already at its final place.
        const float drop = slide.formOnly() ? 0.0f : 9 * (1 - easeOutCubic(clampf((intro.progress - 0.1f - 0.045f * i) / 0.55f, 0, 1)));
        const Rect drawn(rect.x, rect.y + drop, rect.w, rect.h);
        const Rect eye = drawTextField(r, drawn, field(i), looks[i].icon, looks[i].label, dt);
        if (i == 3) eyeRect = eye;
    }

    float b = y + 432;
    if (banner) {
        drawErrorBanner(r, Rect(m, b, e, 34), errorText);
        // The banner's 34 plus a gap of 10, matching the 44 added to the card's height above.
        b += 44;
    }
    submitRect = Rect(m, b, e, 48);
    drawPrimaryButton(r, submitRect, L"Daftar sekarang", submitAnim, busy, !busy, dt);

    const float f = b + 64;
    const TextStyle as(10.5f, 500), bs(10.5f, 700);
    const std::wstring first = L"Sudah punya akun? ", second = L"Masuk";
    // Both parts are measured so that the pair, with 6 pixels between, can be centred as one line.
    const float a = r.measureText(first, as, 10000).x, b2 = r.measureText(second, bs, 10000).x;
    const float h = loginLinkAnim.hover.value;
    const float u = m + (e - (a + 6 + b2)) / 2;
    r.drawText(first, Rect(u, f, a + 2, 18), as, rgb(0x8B8D94, 0.9f));
    r.drawText(second, Rect(u + a + 6, f, b2 + 2, 18), bs, Color::withAlpha(light, 0.75f + 0.25f * h));
    // The clickable area covers the question as well as the link word, with 8 pixels to spare on
    // either side.
    loginLinkRect = Rect(u - 8, f - 4, a + 6 + b2 + 16, 24);
    if (h > 0.05f) r.fillRect(Rect(u + a + 6, f + 16, b2, 1), Color::withAlpha(light, 0.7f * h));

    if (layered) r.popOpacity();
}
