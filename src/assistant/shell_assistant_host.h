// ShellAssistantHost: the AssistantHost the running program gives the chat: every question
// the conversation and the command interpreter ask goes to the application object and the
// assistant's own feature (daily summary, tour). Cheap to make; made per call with the App
// the shell hands in, so it never outlives it.
#pragma once
#include "assistant/assistant_host.h"

class App;
class AssistantFeature;

class ShellAssistantHost : public AssistantHost {
public:
    ShellAssistantHost(App& app, AssistantFeature& feature) : app_(app), feature_(feature) {}

    std::vector<AssistantUnit> tvUnits() override;
    AssistantBadges badges() const override;
    std::wstring securitySummaryText() const override;

    void navigate(int screenId) override;
    void toast(const std::wstring& text) override;
    void openModuleByName(const std::wstring& title) override;
    void openDailySummary() override;
    void startTour() override;
    uint64_t requestTvAction(const AssistantTvRequest& request) override;
    AssistantTvOutcome tvActionOutcome(uint64_t id) const override;

    int currentScreenId() const override;
    bool dailySummaryOpen() const override;
    int tourStep() const override;
    std::wstring shownToast() const override;
    std::wstring sessionToken() const override;
    std::wstring operatorUserName() const override;
    std::wstring operatorDisplayName() const override;

private:
    App& app_;
    AssistantFeature& feature_;
};
