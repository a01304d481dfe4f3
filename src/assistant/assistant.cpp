// The mascot widget: its per-frame step, its bubble, and what a press on it does.
#include "assistant/assistant.h"

#include <cmath>

#include "app/app.h"
#include "assistant/assistant_feature.h"
#include "assistant/assistant_services.h"

void Assistant::say(std::wstring text, int kind, const Color& colour, int icon, bool urgent) {
    if (text.empty()) return;
    AssistantHint hint;
    hint.text = std::move(text);
    hint.actionKind = kind;
    hint.colour = colour;
    hint.icon = icon;
    hint.urgent = urgent;
    showHint(hint);
    // A message spoken before the greeting takes its place.
    greeted = true;
}

void Assistant::onSignOut(App& app) {
    // The next operator is greeted again and sees the mascot grow in again.
    warnStages.clear();
    bubbleShown = false;
    greeted = false;
    greetDelay = 1.4f;
    idleTime = 0;
    lastBadgeSum = -1;
    visibility = 0;
    rotation = 0;
    bubbleTimer = 0;
    reaction = 0;
    if (assistantServices().resetSession) assistantServices().resetSession(app);
}

void Assistant::update(App& app, float dt) {
    bubbleLift = (owner_.chat.conversation.panelOpen && owner_.chat.conversation.minimised) ? 66.0f : 0.0f;
    if (!app.canShowAssistant()) return;
    if (assistantServices().widgetUpdate) assistantServices().widgetUpdate(app, dt);
}

void Assistant::drawOverlay(App& app, Renderer& r) {
    if (!app.canShowAssistant() || !app.transition.done) return;
    if (assistantServices().widgetDraw) assistantServices().widgetDraw(app, r);
}

bool Assistant::overMascot(Vec2 p) const {
    const float dx = p.x - mascotCentre.x;
    const float dy = p.y - mascotCentre.y;
    return std::sqrt(dx * dx + dy * dy) <= mascotRadius + 8;
}

void Assistant::hideBubble() {
    bubbleShown = false;
    idleTime = 0;
}

bool Assistant::onPointerMove(App& app, Vec2 p) {
    // Nothing is hit on a mascot this build does not draw.
    if (!app.canShowAssistant() || !assistantServices().widgetDraw) return false;
    pointer = p;
    mascotHovered = overMascot(p);
    hover.target = mascotHovered ? 1.0f : 0.0f;
    // A plain tip (nothing to press in it) yields to the page: the pointer coming onto it
    // means the cashier is after what lies beneath, so it goes and the move reaches the page.
    if (!mascotHovered && bubbleShown && bubbleRect.contains(p) && bubble.timerStage == 0 && bubble.actionKind == 0) {
        hideBubble();
        return false;
    }
    // A bubble with buttons stays, but away from its buttons it fades and lets the page
    // have the pointer, so a row button beneath it can still be pressed.
    bubbleYielding = !mascotHovered && bubbleShown && bubble.timerStage != 0 && bubbleRect.contains(p) &&
                     !quickButtonRects[0].contains(p) && !quickButtonRects[1].contains(p) && !bubbleCloseRect.contains(p);
    if (bubbleYielding) return false;
    if (mascotHovered || (bubbleShown && bubbleRect.contains(p))) {
        setHandCursor(true);
        return true;
    }
    mascotHovered = false;
    return false;
}

bool Assistant::onPointerDown(App& app, Vec2 p) {
    if (!app.canShowAssistant() || !assistantServices().widgetDraw || visibility < 0.5f) return false;
    if (bubbleYielding && bubbleRect.contains(p) && !quickButtonRects[0].contains(p) && !quickButtonRects[1].contains(p) &&
        !bubbleCloseRect.contains(p))
        return false;  // the press is for the page beneath the faded bubble
    if (bubbleShown && bubble.timerStage != 0) {
        const AssistantHint hint = bubble;
        if (quickButtonRects[0].contains(p)) {
            hideBubble();
            reaction = 1;
            // The TV page says "Menambah 30 menit untuk …" once it has sent or queued it.
            app.requestTvAction(hint.unitId, hint.unitName, L"extend", 30, false);
            return true;
        }
        if (quickButtonRects[1].contains(p)) {
            hideBubble();
            if (hint.timerStage == 2) app.requestTvAction(hint.unitId, hint.unitName, L"stop", 0, true);
            else app.navigate(ScreenTv, 0);
            return true;
        }
    }
    if (bubbleShown) {
        if (bubbleCloseRect.contains(p)) {
            hideBubble();
            return true;
        }
        if (bubbleRect.contains(p)) {
            hideBubble();
            switch (bubble.actionKind) {
            case 1: app.navigate(ScreenTv, 0); break;
            case 2: app.navigate(ScreenFnb, 0); break;
            case 3: app.openModuleByName(L"Booking"); break;
            case 4: app.openModuleByName(L"Chat Pelanggan"); break;
            case 5: app.openModuleByName(L"Chat TV"); break;
            case 6: owner_.chat.open(app); break;
            case 7: app.navigate(ScreenLaporan, 0); break;
            case 8: app.navigate(ScreenProfil, 0); break;
            case 9: owner_.summary.open(app); break;
            case 10: app.navigate(ScreenDenah, 0); break;
            case 11: {
                owner_.chat.open(app);
                AiChatMessage reply;
                reply.role = AiChatAssistant;
                reply.text = app.securitySummaryText();
                ChatConversation& c = owner_.chat.conversation;
                c.messages.push_back(std::move(reply));
                c.assistantReply = c.messages.back().text;
                break;
            }
            default: break;
            }
            return true;
        }
    }
    if (overMascot(p)) {
        reaction = 0.6f;
        owner_.chat.open(app);
        return true;
    }
    return false;
}
