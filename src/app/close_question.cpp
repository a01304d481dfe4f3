// The question before closing or signing out while rentals run: counting, asking, drawing.
#include "app/close_question.h"

#include "app/app.h"
#include "platform/input.h"
#include "ui/widgets.h"

namespace {

constexpr float kCardWidth = 440;
constexpr float kCardHeight = 196;

Rect cardRect(float W, float H) { return {(W - kCardWidth) / 2, (H - kCardHeight) / 2, kCardWidth, kCardHeight}; }

} // namespace

// Without a TV page the summaries are empty, so the count is 0 and closing or signing out goes
// ahead without a question.
int runningRentalCount(const App& app) {
    int n = 0;
    for (const TvUnitSummary& u : app.tvUnitSummaries())
        if (u.status == L"active") ++n;
    return n;
}

std::wstring closeQuestionText(int running, CloseIntent intent) {
    const std::wstring what = intent == CloseIntent::SignOut ? L"keluar dari akun" : L"menutup aplikasi";
    return L"Masih ada " + std::to_wstring(running) + L" sesi sewa berjalan. Timer-nya tetap berjalan di server "
           L"walau Anda " + what + L"; TV tetap menyala sampai waktunya habis.";
}

// True means the window may close now; false means the question has been put up instead. After
// go() has confirmed, later requests pass at once without counting again.
bool CloseQuestion::requestClose(App& app) {
    if (closeConfirmed_) return true;
    if (intent == CloseIntent::CloseWindow) return true;  // closed again while asked: that is the answer
    const int n = runningRentalCount(app);
    if (n <= 0) return true;
    // This also replaces a sign-out question that is still showing, so its buttons then answer for
    // closing.
    intent = CloseIntent::CloseWindow;
    running = n;
    return false;
}

void CloseQuestion::requestSignOut(App& app) {
    const int n = runningRentalCount(app);
    if (n <= 0) {
        app.logout();
        return;
    }
    intent = CloseIntent::SignOut;
    // The count is kept as it was when asked; the text doesn't change if a rental ends while the
    // question shows.
    running = n;
}

void CloseQuestion::go(App& app) {
    // Copied first because dismiss() resets the intent to None, and neither branch would then run.
    // Closing is only marked as confirmed here, for the next requestClose to let through, while
    // signing out happens at once.
    const CloseIntent was = intent;
    dismiss();
    if (was == CloseIntent::CloseWindow) closeConfirmed_ = true;
    else if (was == CloseIntent::SignOut) app.logout();
}

void CloseQuestion::dismiss() {
    intent = CloseIntent::None;
    // Drops the last drawn positions, so a later question has no old hit areas before drawOverlay
    // sets new ones.
    goButton = stayButton = Rect();
}

bool CloseQuestion::onPointerMove(App&, Vec2 p) {
    if (!showing()) return false;
    // Only the targets are set here; drawOverlay moves the shown values towards them frame by
    // frame.
    goAnim.hover.target = goButton.contains(p) ? 1.0f : 0.0f;
    stayAnim.hover.target = stayButton.contains(p) ? 1.0f : 0.0f;
    return true;
}

bool CloseQuestion::onPointerDown(App& app, Vec2 p) {
    if (!showing()) return false;
    if (goButton.contains(p)) go(app);
    else if (stayButton.contains(p)) dismiss();
    // A press outside both buttons is taken as well and leaves the question open.
    return true;
}

bool CloseQuestion::onKey(App& app, const KeyPress& k) {
    if (!showing()) return false;
    if (k.vk == platform::vk::Escape) dismiss();
    else if (k.vk == platform::vk::Return) go(app);
    return true;
}

void CloseQuestion::drawOverlay(App& app, Renderer& r) {
    if (!showing()) return;
    const float W = r.width();
    const float H = r.height();
    r.fillRect({0, 0, W, H}, Color::fromRgb(0x040508, 0.72f));
    const Rect card = cardRect(W, H);
    const Color amber = Palette::amber();
    r.fillRoundRect(card, 10, Color::fromRgb(0x0E1016, 0.99f));
    r.strokeRoundRect(card, 10, Color::withAlpha(amber, 0.4f), 1.2f);
    r.fillRect({card.x, card.y, card.w, 2.5f}, amber);

    const bool signOut = intent == CloseIntent::SignOut;
    r.drawText(signOut ? L"Keluar dari akun?" : L"Tutup aplikasi?", {card.x + 24, card.y + 20, card.w - 48, 24},
               TextStyle(15.5f, 800), Palette::text());
    TextStyle body(10.5f, 500);
    body.wrap = true;
    r.drawText(closeQuestionText(running, intent), {card.x + 24, card.y + 52, card.w - 48, 70}, body,
               Palette::textMuted());

    // Both buttons start 138 below the card's top. They span 24 to 154 and 236 to 416 of its 440
    // width, and the pointer handlers test these stored rectangles.
    const float by = card.y + card.h - 58;
    stayButton = Rect(card.x + 24, by, 130, 38);
    goButton = Rect(card.x + card.w - 24 - 180, by, 180, 38);
    const float dt = app.dt;
    stayAnim.step(dt);
    goAnim.step(dt);
    r.fillRoundRect(stayButton, 8, white(0.05f + 0.06f * stayAnim.hover.value));
    r.strokeRoundRect(stayButton, 8, white(0.16f), 1);
    r.drawText(L"Batal", stayButton, TextStyle(10.5f, 700, true), Palette::text());
    const Color red = Palette::red();
    r.fillRoundRect(goButton, 8, Color::withAlpha(red, 0.18f + 0.12f * goAnim.hover.value));
    r.strokeRoundRect(goButton, 8, Color::withAlpha(red, 0.55f), 1);
    r.drawText(signOut ? L"Ya, Keluar" : L"Ya, Tutup Aplikasi", goButton, TextStyle(10.5f, 800, true), red);
}
