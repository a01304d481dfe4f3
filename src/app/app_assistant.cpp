// The assistant as far as the shell goes: the widget's own state rules, the chat panel's
// opening and closing flags, the guided tour's buttons and the confetti. Drawing, the chat
// and its replies, the daily summary's figures and the widget's hints belong to the
// assistant subsystem, which installs them as AssistantServices.
#include <cmath>
#include <random>

#include "app/app.h"
#include "app/sounds.h"
#include "foundation/settings.h"
#include "platform/crypto.h"

namespace {

// A function-local static is built on first use, so the set can be installed or read during static
// initialisation, whatever order the source files start up in.
AssistantServices& services() {
    static AssistantServices s;
    return s;
}

// 16 hexadecimal digits for a new chat conversation.
std::string newConversationId() {
    // Seeded once, on the first call; later calls continue the same sequence.
    static std::mt19937_64 gen{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    uint64_t v = gen();
    std::string id(16, '0');
    // Writes from the last digit back, taking the low four bits each time. A value of 0x1F gives
    // fourteen zeros followed by "1f", so small values keep their leading zeros and the id always
    // has 16 digits.
    for (int i = 15; i >= 0; --i, v >>= 4) id[i] = hex[v & 15];
    return id;
}

} // namespace

// Replaces the whole set rather than merging: an entry left empty in the new set is empty
// afterwards, even if an earlier set had filled it.
void installAssistantServices(AssistantServices s) { services() = std::move(s); }
const AssistantServices& assistantServices() { return services(); }

// ---- Assistant widget -------------------------------------------------------------------

void Assistant::say(std::wstring text, int kind, const Color& colour, int icon, bool urgent) {
    // Empty text is ignored and leaves a bubble already on display as it is.
    if (text.empty()) return;
    AssistantHint hint;
    hint.text = std::move(text);
    hint.actionKind = kind;
    hint.colour = colour;
    hint.icon = icon;
    hint.urgent = urgent;
    // The hint is replaced whole, so no colour, icon or urgency of the previous one carries over.
    // The timer restarts with it even when a bubble was already showing.
    bubble = std::move(hint);
    bubbleShown = true;
    bubbleTimer = 0;
}

void Assistant::update(App& app, float dt) {
    // Falls in a straight line from 1 to 0 in 1.4 s; a frame of 0.07 s takes off 0.05. The lower
    // bound stops it at 0.
    reaction = std::fmax(0.0f, reaction - dt / 1.4f);
    if (bubbleShown) bubbleTimer += dt;
    if (services().widgetUpdate) services().widgetUpdate(app, dt);
}

void Assistant::draw(App& app, Renderer& r) {
    if (services().widgetDraw) services().widgetDraw(app, r);
}

// ---- Chat panel, daily summary, tour, confetti ------------------------------------------

void App::pumpAiChat(float step) {
    if (services().pumpAiChat) services().pumpAiChat(*this, step);
}

void App::pollDailySummary(float step) {
    if (services().pollDailySummary) services().pollDailySummary(*this, step);
}

void App::drawAiChat(Renderer& r) {
    if (services().drawAiChat) services().drawAiChat(*this, r);
}

void App::drawDailySummary(Renderer& r) {
    if (services().drawDailySummary) services().drawDailySummary(*this, r);
}

void App::drawTour(Renderer& r) {
    if (services().drawTour) services().drawTour(*this, r);
}

void App::drawConfetti(Renderer& r) {
    // An installed drawer replaces the fallback below completely. The fallback draws plain upright
    // rectangles and uses neither rotation nor shape.
    if (services().drawConfetti) {
        services().drawConfetti(*this, r);
        return;
    }
    for (const ConfettiParticle& p : confetti) {
        // Life doubles as opacity: a life of 2.3 draws solid, 0.4 draws at 40 %, and anything
        // below 0 is invisible.
        const Color c = Color::fromRgb(p.colour, std::fmin(1.0f, std::fmax(0.0f, p.life)));
        // Centred on the particle and half as high as wide: size 8 gives 8 by 4, starting 4 left
        // of and 2 above its position.
        r.fillRect(Rect(p.x - p.size / 2, p.y - p.size / 4, p.size, p.size / 2), c);
    }
}

void App::openAiChat() {
    // The opening animation restarts only from the closed state; bringing back a minimised panel
    // leaves it where it was.
    if (!aiChatOpen) aiChatOpenAnim = 0;
    aiChatOpen = true;
    aiChatMinimised = false;
    aiChatInputFocused = true;
    aiChatStickToBottom = true;
    // The id survives closing and reopening, so the conversation continues; logout clears it. It
    // is set before the chatOpened hook runs, which can therefore rely on having one.
    if (aiChatSessionId.empty()) aiChatSessionId = newConversationId();
    if (services().chatOpened) services().chatOpened(*this);
}

void App::sendAiChat() {
    if (services().sendAiChat) services().sendAiChat(*this);
}

bool App::onAiChatHover(Vec2 p) { return services().onAiChatHover ? services().onAiChatHover(*this, p) : false; }

bool App::onAiChatClick(Vec2 p) {
    if (services().onAiChatClick) return services().onAiChatClick(*this, p);
    // Without the panel's own layout nothing inside it can be hit; a press elsewhere
    // takes the focus from its input.
    aiChatInputFocused = false;
    return false;
}

void App::openDailySummary() {
    summaryPanelOpen = true;
    if (services().dailySummaryOpened) services().dailySummaryOpened(*this);
}

bool App::onSummaryPointer(Vec2 p, bool click) {
    // While the panel is open the result is true even if no handler is installed, so the pointer
    // counts as taken wherever it is.
    if (!summaryPanelOpen) return false;
    if (services().onSummaryPointer) services().onSummaryPointer(*this, p, click);
    return true;
}

bool App::onTourPointer(Vec2 p, bool click) {
    if (tourStep < 0) return false;
    const bool overButton = tourNextButton.contains(p) || tourSkipButton.contains(p);
    if (!click) {
        setHandCursor(overButton);
        return true;
    }
    // Skip is tested first and wins if both buttons contain the point. A press elsewhere changes
    // nothing but still counts as taken.
    if (tourSkipButton.contains(p)) {
        tourStep = -1;
        Settings::load();
        Settings::tourDone = true;
        Settings::save();
    } else if (tourNextButton.contains(p)) {
        tourStepTime = 0;
        tourStep += 1;
        // Steps run from 0 to 7: Next on step 7 makes 8, which ends the tour. Both endings here
        // store tourDone, while logout merely sets tourStep to -1 and stores nothing.
        if (tourStep >= 8) {
            tourStep = -1;
            Settings::load();
            Settings::tourDone = true;
            Settings::save();
            burstConfetti(-1, -1);
            toast(L"Tur selesai! Selamat menjalankan rental.", false);
        }
    }
    return true;
}

void App::burstConfetti(float x, float y) {
    // A negative coordinate asks for the default, halfway across and 35 % down; each axis is
    // decided separately.
    if (x < 0) x = renderer.width() / 2;
    if (y < 0) y = renderer.height() * 0.35f;
    static std::mt19937 gen{std::random_device{}()};
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    static constexpr uint32_t kColours[] = {0x6C63F2, 0x22C55E, 0xF59E0B, 0xEF4444, 0x38BDF8, 0xF472B6};
    for (int i = 0; i < 140; ++i) {
        ConfettiParticle p;
        const float angle = unit(gen) * 6.2831853f;
        const float speed = 260 + 520 * unit(gen);
        p.x = x;
        p.y = y;
        p.vx = std::cos(angle) * speed;
        // Screen y grows downwards, so subtracting 380 throws the burst upwards. With speeds from
        // 260 to 780, a particle aimed straight down starts between -120 and 400.
        p.vy = std::sin(angle) * speed - 380;
        p.rotation = unit(gen) * 6.2831853f;
        p.spin = (unit(gen) - 0.5f) * 14;
        p.size = 6 + 6 * unit(gen);
        p.life = 1.6f + 1.4f * unit(gen);
        p.colour = kColours[i % 6];
        p.shape = i % 3;
        // Appended to what is still in the list, so a second burst adds its 140 particles to the
        // first.
        confetti.push_back(p);
    }
    playSound(SoundCelebration, muted);
}

void App::resetAssistantSession() {
    summaryPanelOpen = false;
    assistantReply.clear();
    assistant.bubbleShown = false;
    assistant.bubbleTimer = 0;
    assistant.reaction = 0;
    confetti.clear();
    // Runs last, so the hook finds the shell's own assistant state already cleared.
    if (services().resetSession) services().resetSession(*this);
}
