// The assistant's command interpreter: one typed Indonesian text (a question such as
// "siapa yang sedang main?" or a command such as "tambah 30 menit TV 1") becomes exactly one
// outcome: an answer, a page, a module, the daily summary, the guided tour, or a stop or
// extend request that the TV control page carries out. It never changes a rental and sends
// nothing to the cloud service.
//
// runAssistantCommand decides without touching anything (the unit list is asked for only
// when the unit questions are tried, since asking makes the TV page); applyAssistantCommand
// then carries the outcome out through the host. The rules are tried in a fixed order and
// the first that applies wins, so a text that matches several ("buka denah tambah 30 menit
// tv 1") does what the earlier rule says.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assistant/assistant_host.h"

struct AssistantCommandInputs {
    // Called at most once, and only when the unit questions are tried.
    std::function<std::vector<AssistantUnit>()> units;
    AssistantBadges badges;
    // Called only for the security question.
    std::function<std::wstring()> securitySummary;
};

struct AssistantCommandResult {
    // The answer; empty when the command acted instead of answering.
    std::wstring answer;
    // The command took the operator elsewhere (page, module, summary, tour, TV request): the
    // chat panel reports the action rather than the answer.
    bool acted = false;
    int navigateTo = -1;  // page code, -1 for none
    std::wstring module;  // module title to open, empty for none
    bool openDailySummary = false;
    bool startTour = false;
    std::optional<AssistantTvRequest> tvRequest;
    std::wstring toast;  // information toast, empty for none
};

AssistantCommandResult runAssistantCommand(const std::wstring& text, const AssistantCommandInputs& inputs);

// The request first, then the summary, tour or module, then the page, then the toast.
void applyAssistantCommand(const AssistantCommandResult& result, AssistantHost& host);

// Reads the host's units, badges and security summary for runAssistantCommand.
AssistantCommandInputs assistantCommandInputs(AssistantHost& host);

// The digits of `text` read left to right into one number, every other character skipped;
// nullopt when the number does not fit in 32 signed bits.
std::optional<int32_t> digitsAsNumber(const std::wstring& text);
