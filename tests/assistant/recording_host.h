// An AssistantHost that keeps the shell's side in plain fields and records what the
// assistant asked it to do, in order.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assistant/assistant_host.h"

class RecordingHost : public AssistantHost {
public:
    std::vector<AssistantUnit> units;
    AssistantBadges counts;
    std::wstring security = L"Tidak ada catatan keamanan.";
    int screen = assistant_screen::kDashboard;
    bool summaryOpen = false;
    int tour = -1;
    std::wstring toastText;  // the toast on screen
    std::wstring token = L"demo";
    std::wstring userName = L"kasir";
    std::wstring displayName = L"Kasir Demo";

    std::optional<AssistantTvRequest> pending;  // the last request
    std::vector<AssistantTvRequest> requests;   // every request, in order; id = index + 1
    // What the TV page did with each request, by id; a request not in here is carried out
    // at once (Sent, naming its unit and minutes). Set `answerLater` to keep new ones waiting.
    std::map<uint64_t, AssistantTvOutcome> outcomes;
    bool answerLater = false;
    bool refuseRequests = false;  // the line is full: every request is refused at once
    std::vector<std::wstring> calls;  // "navigate 13", "toast …", "module Booking", …
    int unitReads = 0;

    std::vector<AssistantUnit> tvUnits() override {
        ++unitReads;
        calls.push_back(L"units");
        return units;
    }
    AssistantBadges badges() const override { return counts; }
    std::wstring securitySummaryText() const override { return security; }

    void navigate(int screenId) override {
        calls.push_back(L"navigate " + std::to_wstring(screenId));
        screen = screenId;
    }
    void toast(const std::wstring& text) override {
        calls.push_back(L"toast " + text);
        toastText = text;
    }
    void openModuleByName(const std::wstring& title) override {
        calls.push_back(L"module " + title);
        screen = 10;
    }
    void openDailySummary() override {
        calls.push_back(L"summary");
        summaryOpen = true;
    }
    void startTour() override {
        calls.push_back(L"tour");
        tour = 0;
    }
    uint64_t requestTvAction(const AssistantTvRequest& request) override {
        calls.push_back(L"pending " + request.action + L" " + request.unitName);
        if (refuseRequests) return 0;
        pending = request;
        requests.push_back(request);
        const uint64_t id = requests.size();
        AssistantTvOutcome o;
        o.unitName = request.unitName;
        o.minutes = request.minutes;
        if (answerLater) {
            o.state = AssistantTvOutcome::Waiting;
        } else {
            o.state = AssistantTvOutcome::Sent;
            o.message = request.action == L"extend"
                            ? L"Menambah " + std::to_wstring(request.minutes) + L" menit untuk " + request.unitName + L"."
                            : L"Membuka pembayaran " + request.unitName + L".";
        }
        outcomes[id] = o;
        return id;
    }
    AssistantTvOutcome tvActionOutcome(uint64_t id) const override {
        auto it = outcomes.find(id);
        return it == outcomes.end() ? AssistantTvOutcome() : it->second;
    }

    int currentScreenId() const override { return screen; }
    bool dailySummaryOpen() const override { return summaryOpen; }
    int tourStep() const override { return tour; }
    std::wstring shownToast() const override { return toastText; }
    std::wstring sessionToken() const override { return token; }
    std::wstring operatorUserName() const override { return userName; }
    std::wstring operatorDisplayName() const override { return displayName; }
};

inline AssistantUnit unit(const wchar_t* name, const wchar_t* status, int64_t secondsLeft = 3600,
                          const wchar_t* customer = L"", bool openBilling = false, int64_t bill = 0) {
    AssistantUnit u;
    u.name = name;
    u.status = status;
    u.secondsLeft = secondsLeft;
    u.customer = customer;
    u.openBilling = openBilling;
    u.runningBill = bill;
    return u;
}
