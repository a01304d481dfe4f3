// The assistant's command interpreter: one typed Indonesian text (a question such as
// "siapa yang sedang main?" or a command such as "tambah 30 menit TV 1") becomes exactly one
// outcome: an answer, a page, a module, the daily summary, the guided tour, or a stop or
// extend request that the TV control page carries out. It never changes a rental and sends
// nothing to the cloud service.
//
// A stop or extend request is made only when the text names exactly one unit (the shop's
// one name rule, app/unit_names.h) and, for an extension, exactly one duration ("30 menit",
// "2 jam", "1 jam 30 menit"); anything else is answered with what was unclear, and nothing
// changes. An extension above kConfirmAboveMinutes is only proposed: the chat carries it out
// when the operator answers "ya".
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
    // An extension that waits for the operator's "ya" (the answer asks for it).
    std::optional<AssistantTvRequest> confirmRequest;
    std::wstring toast;  // information toast, empty for none
};

inline constexpr int32_t kConfirmAboveMinutes = 12 * 60;
inline constexpr int32_t kMaxExtendMinutes = 24 * 60;

AssistantCommandResult runAssistantCommand(const std::wstring& text, const AssistantCommandInputs& inputs);

// The request first, then the summary, tour or module, then the page, then the toast. The
// request's id (0 when there was none or it was refused at once).
uint64_t applyAssistantCommand(const AssistantCommandResult& result, AssistantHost& host);

// The outcome of a confirmed extension (the operator answered "ya" to its question).
AssistantCommandResult confirmedTvRequest(const AssistantTvRequest& request);
// A text that confirms the question before it ("ya", "iya", "ok", "oke", "lanjut").
bool isConfirmation(const std::wstring& text);

// Reads the host's units, badges and security summary for runAssistantCommand.
AssistantCommandInputs assistantCommandInputs(AssistantHost& host);
