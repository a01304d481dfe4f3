// Index
//   1. Opening, closing, a new conversation
//   2. The welcome
//   3. Sending and the reply
//   4. Each frame: delivery and the history limit
//   5. Rating and chips
#include "assistant/chat_conversation.h"

#include <algorithm>

#include "assistant/assistant_text.h"
#include "assistant/command_interpreter.h"
#include "foundation/json_value.h"
#include "foundation/utf.h"

// An entry's position serves as its id: the drawing code uses the index both as the hit id and to
// look the label up again. The label may differ from the text beside it, as in the first two rows.
// Changing the number of rows also means changing the size declared in the header.
const AiChatSuggestion aiChatSuggestions[6] = {
    {L"Unit hampir habis", L"unit mana yang hampir habis?"},
    {L"Siapa yang main?", L"siapa yang sedang main?"},
    {L"Tagihan berjalan", L"tagihan berjalan"},
    {L"Status unit", L"status unit"},
    {L"Ringkasan hari ini", L"ringkasan hari ini"},
    {L"Bantuan", L"bantuan"},
};

namespace {

std::wstring number(int64_t n) { return std::to_wstring(n); }

bool contains(const std::wstring& text, const wchar_t* word) { return text.find(word) != std::wstring::npos; }

// The small hours belong to the night, not to the morning.
const wchar_t* greetingOfHour(int hour) {
    // The first matching limit wins, so the limits must stay in ascending order: hour 10 gives
    // "pagi", 11 gives "siang", 18 gives "sore", and 19 falls through to the last return.
    if (hour < 4) return L"Selamat malam";
    if (hour < 11) return L"Selamat pagi";
    if (hour < 15) return L"Selamat siang";
    if (hour < 19) return L"Selamat sore";
    return L"Selamat malam";
}

// Falls back to the user name when there is no display name. The result can still be empty, and
// the welcome then leaves out the comma and the name.
std::wstring operatorName(const AssistantHost& host) {
    std::wstring name = host.operatorDisplayName();
    return name.empty() ? host.operatorUserName() : name;
}

} // namespace

ChatConversation::ChatConversation(std::string dataFolder) : log(std::move(dataFolder)) {}

// Built afresh for each call, so a logged reply carries the operator and screen at the moment of
// delivery, not those at the moment the question was typed. After a command that changed page,
// that is the new page.
ExchangeContext ChatConversation::exchangeContext(const AssistantHost& host) const {
    ExchangeContext c;
    c.sessionToken = host.sessionToken();
    c.userName = host.operatorUserName();
    c.displayName = host.operatorDisplayName();
    c.screenId = host.currentScreenId();
    c.appVersion = appVersion;
    return c;
}

// ---- 1. Opening, closing, a new conversation --------------------------------------------

void ChatConversation::open(AssistantHost& host) {
    // Restoring a minimised panel carries on its opening animation.
    if (!panelOpen) openAnim = 0;
    // An id that already exists is kept, so closing and reopening continues the same conversation.
    // A new one is made on first use and after signOut, which clears it.
    if (sessionId.empty()) sessionId = randomHex(8);
    panelOpen = true;
    minimised = false;
    unread = 0;
    inputFocused = true;
    stickToBottom = true;
    if (messages.empty()) appendWelcome(host);
}

// Leaves panelOpen true. deliver relies on that pair of flags, open and minimised, to decide
// whether a reply counts as unread.
void ChatConversation::minimise() {
    minimised = true;
    inputFocused = false;
}

// A pending reply is left in place, and pump still delivers it into messages while the panel is
// closed. It does not raise the unread count then, because panelOpen is false.
void ChatConversation::close() {
    panelOpen = false;
    minimised = false;
    inputFocused = false;
}

void ChatConversation::startNew(AssistantHost& host) {
    messages.clear();
    pendingReply = AiChatMessage();
    replyPending = false;
    // Must be cleared together with the pending reply. A leftover id would make the next reply
    // wait for the old request and then have its text replaced by that outcome.
    tvRequestId = 0;
    confirmWaiting.reset();
    replyDelay = 0;
    sessionId = randomHex(8);
    stickToBottom = true;
    appendWelcome(host);
}

void ChatConversation::signOut() {
    close();
    messages.clear();
    pendingReply = AiChatMessage();
    replyPending = false;
    tvRequestId = 0;
    // Without this, a "ya" typed after the next sign-in would carry out the extension proposed in
    // the previous session.
    confirmWaiting.reset();
    replyDelay = 0;
    sessionId.clear();
    unread = 0;
    assistantReply.clear();
}

// ---- 2. The welcome ---------------------------------------------------------------------

void ChatConversation::appendWelcome(AssistantHost& host) {
    const platform::LocalTime now = platform::localNow();
    const AssistantBadges b = host.badges();

    std::wstring text = greetingOfHour(now.hour);
    const std::wstring name = operatorName(host);
    if (!name.empty()) text += L", " + name;
    text += L"! Saya Rilo AI, asisten kasir Anda. Tanya apa saja soal unit, tagihan, atau minta saya "
            L"menjalankan perintah seperti \"tambah 30 menit TV 1\".";
    text += L"\n\nKondisi saat ini:";
    if (b.newFnbOrders > 0) text += L"\n\u2022 " + number(b.newFnbOrders) + L" pesanan F&B menunggu diproses";
    if (b.bookingPending > 0) text += L"\n\u2022 " + number(b.bookingPending) + L" booking menunggu konfirmasi";
    if (b.lowStockItems > 0) text += L"\n\u2022 " + number(b.lowStockItems) + L" menu F&B stoknya menipis";
    // The sum is formed in 64 bits, so adding the two counters cannot overflow.
    const int64_t unreadChats = int64_t(b.customerChatUnread) + b.tvChatUnread;
    if (unreadChats > 0) text += L"\n\u2022 " + number(unreadChats) + L" pesan pelanggan belum dibaca";
    if (b.tvActive < 1) text += L"\n\u2022 Semua unit TV siap disewa";
    else text += L"\n\u2022 " + number(b.tvActive) + L" unit TV sedang bermain";

    AiChatMessage m;
    m.role = AiChatAssistant;
    m.isWelcome = 1;
    m.text = std::move(text);
    m.time = formatClockDot(now);
    // Only orders and bookings add a chip of their own, under the same condition as their lines
    // above. The TV chip is unconditional, so the welcome has between one and three chips.
    if (b.newFnbOrders > 0) m.chips.push_back({L"Buka F&B", ChipOpenFnb});
    if (b.bookingPending > 0) m.chips.push_back({L"Buka Booking", ChipOpenBooking});
    m.chips.push_back({L"Kontrol TV", ChipOpenTv});
    messages.push_back(std::move(m));
}

// ---- 3. Sending and the reply -----------------------------------------------------------

bool ChatConversation::send(AssistantHost& host, const std::wstring& typed) {
    std::wstring text = trimWString(typed);
    // Refusing a text while a reply is pending keeps one reply in flight at a time. It also means
    // tvRequestId is 0 from here on until this command sets it, because settleTvReply clears it
    // before delivery. The tests of tvRequestId further down depend on that.
    if (text.empty() || replyPending) return false;
    if (text.size() > kMaxTextLength) text.resize(wholeCharCut(text, kMaxTextLength));

    AiChatMessage question;
    question.role = AiChatOperator;
    question.text = text;
    question.time = formatClockDot();
    messages.push_back(std::move(question));
    stickToBottom = true;

    // Taken before the command runs, because the reply for an action is chosen by comparing these
    // values with the host's state afterwards.
    const int screenBefore = host.currentScreenId();
    const bool summaryBefore = host.dailySummaryOpen();
    const int tourBefore = host.tourStep();
    assistantReply.clear();
    // "ya" carries out the extension the last answer proposed; any other text drops it.
    const AssistantCommandResult result = confirmWaiting && isConfirmation(text)
                                              ? confirmedTvRequest(*confirmWaiting)
                                              : runAssistantCommand(text, assistantCommandInputs(host));
    // Replaced after each command, even with nothing, so a proposal can be confirmed only by the
    // very next text.
    confirmWaiting = result.confirmRequest;
    const uint64_t requestId = applyAssistantCommand(result, host);
    assistantReply = result.answer;

    AiChatMessage reply;
    reply.role = AiChatAssistant;
    reply.replyId = randomHex(10);
    reply.intent = ai_chat_intent::kAnswer;
    reply.rating = 0;

    if (!result.acted) {
        reply.text = assistantReply;
        // A search from position 0 that must match at 0 is a "starts with" test. The intent
        // therefore depends on the exact opening words of the interpreter's answer, and rewording
        // those there changes the result here.
        if (reply.text.rfind(L"Perintah belum dikenali", 0) == 0) {
            reply.intent = ai_chat_intent::kUnknown;
            reply.text = L"Maaf, saya belum paham maksudnya. Pertanyaan ini saya catat supaya saya bisa belajar.\n\n"
                         L"Coba misalnya: \"unit mana yang hampir habis?\", \"tagihan berjalan\", atau "
                         L"\"tambah 30 menit TV 1\".";
            reply.chips.push_back({L"Lihat contoh perintah", ChipAskHelp});
        } else {
            if (reply.text.rfind(L"Contoh:", 0) == 0) reply.intent = ai_chat_intent::kHelp;
            // The chips follow from words in the answer, matched as substrings in lower case. An
            // answer holding both "TV" and "pesanan" gets two chips; the booking chip also needs a
            // booking that is still pending.
            const std::wstring lower = toLowerW(reply.text);
            if (contains(lower, L"unit") || contains(lower, L"tv")) reply.chips.push_back({L"Buka Kontrol TV", ChipOpenTv});
            if (contains(lower, L"booking") && host.badges().bookingPending >= 1)
                reply.chips.push_back({L"Buka Booking", ChipOpenBooking});
            if (contains(lower, L"stok") || contains(lower, L"pesanan"))
                reply.chips.push_back({L"Buka F&B", ChipOpenFnb});
        }
    } else {
        reply.intent = ai_chat_intent::kNavigation;
        if (host.dailySummaryOpen() && !summaryBefore) {
            reply.text = L"Siap! Ringkasan hari ini sudah saya buka.";
        } else if (host.tourStep() >= 0 && tourBefore < 0) {
            reply.text = L"Ayo mulai tur singkatnya. Ikuti petunjuk di layar, ya.";
        } else if (result.tvRequest) {
            // The reply says what the TV page did with this command's own request, once it
            // has done it (pump); a request refused at once has its error toast.
            if (requestId != 0) tvRequestId = requestId;
            else reply.text = L"Perintah tidak dijalankan.";
        } else if (host.currentScreenId() == screenBefore) {
            reply.text = L"Siap, sudah saya jalankan.";
        } else {
            reply.text = L"Siap! Halamannya sudah saya buka.";
        }
        const std::wstring toast = host.shownToast();
        // The toast is left out while a TV request is outstanding, since settleTvReply will
        // overwrite the text anyway.
        if (!toast.empty() && tvRequestId == 0) reply.text += L"\n" + toast;
        minimise();
    }
    if (reply.text.empty() && tvRequestId == 0) reply.text = L"Siap.";
    reply.question = text;
    reply.time = formatClockDot();

    // Answers wait longer the longer they are: 100 characters give 0.45 + 0.4 = 0.85 s, and from
    // 163 characters the 1.1 s cap applies. Actions use a flat 0.25 s.
    replyDelay = result.acted ? 0.25f : std::min(1.1f, 0.45f + 0.004f * float(reply.text.size()));
    pendingReply = std::move(reply);
    replyPending = true;
    return true;
}

// ---- 4. Each frame ----------------------------------------------------------------------

void ChatConversation::deliver(AssistantHost& host) {
    messages.push_back(std::move(pendingReply));
    pendingReply = AiChatMessage();
    replyPending = false;
    const AiChatMessage& delivered = messages.back();
    // Logging comes before the trim below, because erasing from the vector invalidates the
    // reference to the delivered message.
    log.logExchange(delivered, sessionId, exchangeContext(host));
    stickToBottom = true;
    if (panelOpen && minimised && delivered.intent != ai_chat_intent::kNavigation) ++unread;
    // The welcome stays first; the oldest exchanges after it make room.
    if (messages.size() > kHistoryLimit)
        messages.erase(messages.begin() + 1, messages.begin() + 1 + long(kHistoryTrim));
}

void ChatConversation::pump(AssistantHost& host, float dt) {
    // At 4 per second the opening takes a quarter of a second, and the minimum stops it at 1.
    if (panelOpen) openAnim = std::min(1.0f, openAnim + 4.0f * dt);
    if (replyPending) {
        replyDelay -= dt;
        // The outcome is asked for only once the delay has run out. While the TV page has not
        // answered, the delay simply goes on below zero and the question is repeated on the next
        // frame.
        if (replyDelay <= 0 && settleTvReply(host)) deliver(host);
    }
    log.pump(dt, exchangeContext(host));
}

bool ChatConversation::settleTvReply(AssistantHost& host) {
    if (tvRequestId == 0) return true;
    const AssistantTvOutcome o = host.tvActionOutcome(tvRequestId);
    if (o.state == AssistantTvOutcome::Waiting) return false;
    // Cleared on any final outcome, so this reply is settled once and the next command starts
    // without a request.
    tvRequestId = 0;
    // The intent stays kNavigation on success, so deliver does not count the reply as unread. The
    // failure path below changes it.
    if (o.state == AssistantTvOutcome::Sent) {
        pendingReply.text = L"Siap! " + o.message;
        return true;
    }
    // Not carried out: an answer the operator has to read, counted while minimised.
    pendingReply.intent = ai_chat_intent::kAnswer;
    pendingReply.text = o.state == AssistantTvOutcome::Refused && !o.message.empty()
                            ? o.message
                            : std::wstring(L"Perintah tidak tercatat di Kontrol TV; tidak ada yang diubah.");
    return true;
}

// ---- 5. Rating and chips ----------------------------------------------------------------

void ChatConversation::rate(AssistantHost& host, size_t index, int32_t value) {
    if (index >= messages.size() || (value != 1 && value != -1)) return;
    AiChatMessage& m = messages[index];
    if (m.role != AiChatAssistant || m.replyId.empty()) return;
    // A second press on the same value withdraws it: 1 then 1 gives 0, while 1 then -1 gives -1.
    // The withdrawn 0 is sent to the log as well.
    m.rating = m.rating == value ? 0 : value;
    if (m.rating == -1) host.toast(L"Terima kasih! Jawaban ini ditandai untuk diperbaiki.");
    log.sendRating(m.replyId, m.rating, exchangeContext(host));
}

void ChatConversation::runChip(AssistantHost& host, int32_t kind) {
    if (kind == ChipAskHelp) {
        send(host, L"bantuan");
        return;
    }
    // Unknown kinds leave before the panel is minimised, so they have no effect at all.
    if (kind != ChipOpenTv && kind != ChipOpenFnb && kind != ChipOpenBooking) return;
    if (panelOpen) minimise();
    if (kind == ChipOpenTv) host.navigate(assistant_screen::kTv);
    else if (kind == ChipOpenFnb) host.navigate(assistant_screen::kFnb);
    else host.openModuleByName(L"Booking");
}
