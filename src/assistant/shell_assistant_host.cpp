#include "assistant/shell_assistant_host.h"

#include "app/app.h"
#include "assistant/assistant_feature.h"
#include "assistant/assistant_services.h"

// The assistant's page codes are the shell's own numbers; a change on either side breaks
// every typed navigation, so the build says so.
static_assert(assistant_screen::kLogin == ScreenLogin && assistant_screen::kDashboard == ScreenDashboard &&
              assistant_screen::kTv == ScreenTv && assistant_screen::kRiwayat == ScreenRiwayat &&
              assistant_screen::kPaket == ScreenPaket && assistant_screen::kFnb == ScreenFnb &&
              assistant_screen::kLaporan == ScreenLaporan && assistant_screen::kProfil == ScreenProfil &&
              assistant_screen::kShift == ScreenShift && assistant_screen::kRegister == ScreenRegister &&
              assistant_screen::kDenah == ScreenDenah && assistant_screen::kFokus == ScreenFokus);

std::vector<AssistantUnit> ShellAssistantHost::tvUnits() {
    // The units live on the TV page; asking about them before it was ever opened makes it.
    app_.ensureTvScreen();
    std::vector<AssistantUnit> units;
    for (const TvUnitSummary& s : app_.tvUnitSummaries()) {
        AssistantUnit u;
        u.unitId = s.unitId;
        u.name = s.name;
        u.status = s.status;
        u.customer = s.customer;
        u.secondsLeft = s.secondsLeft;
        u.openBilling = s.openBilling;
        u.runningBill = s.runningBill;
        units.push_back(std::move(u));
    }
    return units;
}

AssistantBadges ShellAssistantHost::badges() const {
    const BadgeCounts& b = app_.session.badges;
    return {b.tvActive, b.bookingPending, b.newFnbOrders, b.customerChatUnread, b.tvChatUnread, b.lowStockItems};
}

std::wstring ShellAssistantHost::securitySummaryText() const { return app_.securitySummaryText(); }

void ShellAssistantHost::navigate(int screenId) { app_.navigate(screenId, 0); }

void ShellAssistantHost::toast(const std::wstring& text) { app_.toast(text, false); }

void ShellAssistantHost::openModuleByName(const std::wstring& title) { app_.openModuleByName(title); }

void ShellAssistantHost::openDailySummary() { feature_.summary.open(app_); }

void ShellAssistantHost::startTour() {
    // A running tour takes every key and click, so like its own start after sign-in it only
    // starts in a build that can show it. Asked for by name it starts from the first step,
    // whether it was finished before or not.
    if (!assistantServices().drawTour) return;
    feature_.tour.step = 0;
    feature_.tour.stepTime = 0;
}

uint64_t ShellAssistantHost::requestTvAction(const AssistantTvRequest& request) {
    return app_.requestTvAction(request.unitId, request.unitName, request.action, request.minutes, false);
}

AssistantTvOutcome ShellAssistantHost::tvActionOutcome(uint64_t id) const {
    const TvRequestOutcome o = app_.tvActionOutcome(id);
    AssistantTvOutcome out;
    switch (o.state) {
    case TvRequestState::Unknown: out.state = AssistantTvOutcome::Unknown; break;
    case TvRequestState::Waiting: out.state = AssistantTvOutcome::Waiting; break;
    case TvRequestState::Sent: out.state = AssistantTvOutcome::Sent; break;
    case TvRequestState::Refused: out.state = AssistantTvOutcome::Refused; break;
    }
    out.unitName = o.unitName;
    out.minutes = o.minutes;
    out.message = o.message;
    return out;
}

int ShellAssistantHost::currentScreenId() const { return app_.currentScreenId; }

bool ShellAssistantHost::dailySummaryOpen() const { return feature_.summary.isOpen; }

int ShellAssistantHost::tourStep() const { return feature_.tour.step; }

std::wstring ShellAssistantHost::shownToast() const {
    return app_.toasts.timeLeft > 0 ? app_.toasts.text : std::wstring();
}

std::wstring ShellAssistantHost::sessionToken() const { return app_.session.token; }

std::wstring ShellAssistantHost::operatorUserName() const { return app_.session.operatorInfo.username; }

std::wstring ShellAssistantHost::operatorDisplayName() const { return app_.session.operatorInfo.displayName; }
