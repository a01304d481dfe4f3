// One bubble of the assistant chat and the quick-action chips under a reply.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum AiChatRole : uint8_t {
    AiChatAssistant = 0,
    AiChatOperator = 1,
};

// What a chip does when clicked.
enum AiChatChipKind : int32_t {
    ChipOpenTv = 1,
    ChipOpenFnb = 2,
    ChipOpenBooking = 3,
    ChipAskHelp = 10,  // sends "bantuan"
};

struct AiChatChip {
    std::wstring label;
    int32_t kind = 0;

    bool operator==(const AiChatChip&) const = default;
};

// The intent of a reply, as logged: "jawaban", "bantuan", "tidak_dikenali", "navigasi".
namespace ai_chat_intent {
inline constexpr const char* kAnswer = "jawaban";
inline constexpr const char* kHelp = "bantuan";
inline constexpr const char* kUnknown = "tidak_dikenali";
inline constexpr const char* kNavigation = "navigasi";
} // namespace ai_chat_intent

struct AiChatMessage {
    uint8_t role = AiChatAssistant;
    uint8_t isWelcome = 0;  // the welcome message gets no rating buttons
    std::wstring text;      // may hold line breaks
    std::wstring time;      // local "HH.MM" of creation
    std::wstring question;  // on a reply: the operator's text it answers
    std::vector<AiChatChip> chips;
    std::string replyId;    // on a reply: 20 lowercase hexadecimal digits
    std::string intent;     // on a reply
    int32_t rating = 0;     // 0 none, +1 helpful, -1 not accurate
};
