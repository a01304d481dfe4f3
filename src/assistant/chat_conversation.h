// ChatConversation: the conversation of the assistant chat panel ("Rilo AI") without its
// drawing: opening with a welcome that sums up the shop's counters, sending a typed text to
// the command interpreter, the reply delivered after a short typing delay with its chips,
// the unread count while minimised, the history limit, rating replies and the chips' actions.
// Every delivered reply is logged (ExchangeLog). The panel's look, scrolling and input field
// belong to whoever draws it; this type keeps the flags they read.
//
// Where the chat's state is named on the application object: App::aiChatOpen is `panelOpen`,
// App::aiChatMinimised `minimised`, App::aiChatOpenAnim `openAnim`, App::aiChatMessages
// `messages`, App::aiChatPendingReply `pendingReply`, App::aiChatReplyPending
// `replyPending`, App::aiChatReplyDelay `replyDelay`, App::aiChatSessionId `sessionId`,
// App::aiChatUnread `unread`, App::aiChatStickToBottom `stickToBottom`, the message field's
// focus `inputFocused`, App::assistantReply `assistantReply`; the log members are `log.*`.
//
// UI thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assistant/ai_chat_message.h"
#include "assistant/assistant_host.h"
#include "assistant/exchange_log.h"

// A suggestion above the message field: the label shown and the text it sends.
struct AiChatSuggestion {
    const wchar_t* label;
    const wchar_t* text;
};
extern const AiChatSuggestion aiChatSuggestions[6];

class ChatConversation {
public:
    static constexpr size_t kMaxTextLength = 500;
    static constexpr size_t kHistoryLimit = 200;
    static constexpr size_t kHistoryTrim = 40;

    // `dataFolder` for the exchange log; empty = the program's data folder.
    explicit ChatConversation(std::string dataFolder = {});

    // Ctrl+I, the top bar's button, the bubble, the mascot: opens or restores the panel.
    void open(AssistantHost& host);
    void minimise();
    // "×": closes; the conversation stays for the next opening.
    void close();
    // "Baru": a new conversation with a new id, starting from the welcome again.
    void startNew(AssistantHost& host);
    // Sign-out: closed, history and id forgotten, a waiting reply dropped (the log stays).
    void signOut();

    void appendWelcome(AssistantHost& host);
    // One operator text. False when it was not taken (empty, or a reply is still on its
    // way): the message field then keeps its text; true: the caller empties the field.
    bool send(AssistantHost& host, const std::wstring& text);
    // Every frame, open or not: opening progress, delivery, history limit, then the log.
    void pump(AssistantHost& host, float dt);
    // +1 or -1 on the reply at `index`; the same value again takes the rating back to 0.
    void rate(AssistantHost& host, size_t index, int32_t value);
    void runChip(AssistantHost& host, int32_t kind);

    // What the log stamps on an exchange now.
    ExchangeContext exchangeContext(const AssistantHost& host) const;

    bool panelOpen = false;  // expanded or minimised
    bool minimised = false;
    bool inputFocused = false;
    float openAnim = 0;
    std::vector<AiChatMessage> messages;
    AiChatMessage pendingReply;
    bool replyPending = false;
    float replyDelay = 0;
    std::string sessionId;
    int32_t unread = 0;
    bool stickToBottom = true;
    std::wstring assistantReply;
    // The TV request of the reply being prepared: the reply says what the TV page did with
    // it, so it waits for the page's answer (at most the request's lifetime). 0 for none.
    uint64_t tvRequestId = 0;
    // An extension the last answer asked the operator to confirm with "ya".
    std::optional<AssistantTvRequest> confirmWaiting;
    // The running program's version, stamped on logged exchanges.
    std::string appVersion;
    ExchangeLog log;

private:
    void deliver(AssistantHost& host);
    // Writes the reply of a TV request once the page has answered; false while it waits.
    bool settleTvReply(AssistantHost& host);
};
