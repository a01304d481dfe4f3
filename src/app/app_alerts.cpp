// Owner security alerts and the assistant's gate. canShowAssistant and the daily-target
// celebration are complete here; the anomaly poll (rilo_ai.php) and the summary text are
// built on top of this file and until then report nothing.
#include "app/app.h"
#include "foundation/format.h"

bool App::canShowAssistant() const {
    if (currentScreenId == ScreenDashboard && hasUnseenBanner()) return false;
    if (summaryPanelOpen || tourStep >= 0) return false;
    if (sessionToken.empty() || operatorInfo.username.empty()) return false;
    if (currentScreenId == ScreenLogin || currentScreenId == ScreenRegister) return false;
    if (aiChatOpen && !aiChatMinimised) return false;
    if (paletteOpen || lockActive) return false;
    if (updateDialogShown()) return false;
    return true;
}

void App::celebrateDailyTarget() {
    const std::wstring today = formatTodayLong();
    if (targetCelebratedDate == today) return;
    targetCelebratedDate = today;
    burstConfetti(-1, -1);
    assistant.reaction = 1;
    toast(L"Target omzet harian tercapai! Mantap!", false);
}

void App::resetOwnerAlerts() {
    ownerAlerts.clear();
    seenAlertKeys.clear();
    alertRequest.reset();
    alertPollTimer = 20;
    alertsLoaded = false;
}

void App::pollOwnerAlerts(float) {}

std::wstring App::securitySummaryText() const {
    if (operatorInfo.role != L"admin") return L"Pantauan keamanan hanya bisa dilihat akun admin/owner.";
    return L"Rilo masih memeriksa data keamanan. Coba lagi sebentar lagi.";
}
