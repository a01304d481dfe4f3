// ChatScreen: entering, loading threads and messages, sending, deleting, the 4-second
// background reload and the demo conversations.
#include "screens/admin/chat_screen.h"

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
#include "foundation/utf.h"

namespace {

constexpr float kRefreshSeconds = 4.0f;
constexpr float kDeleteArmSeconds = 4.0f;

const ChatQuickReply kTvReplies[4] = {
    {L"\u26A1 Siap, segera diantar!", L"Siap kak, pesanan segera kami antar ke unit TV!"},
    {L"\u26A1 Petugas ke unit TV", L"Petugas segera menuju unit TV kakak."},
    {L"\u26A1 Waktu sudah ditambah", L"Waktu sewa sudah berhasil kami tambahkan ya kak."},
    {L"\u26A1 Ditunggu sebentar ya", L"Baik kak, ditunggu sebentar ya."},
};
const ChatQuickReply kCustomerReplies[4] = {
    {L"\u26A1 Unit PS masih tersedia", L"Halo kak! Unit PS masih tersedia, silakan datang atau booking."},
    {L"\u26A1 DP diterima & jadwal dikunci", L"Pembayaran DP sudah kami terima dan jadwal sudah dikunci."},
    {L"\u26A1 Terima kasih sudah main!", L"Terima kasih kak sudah bermain di rental kami!"},
    {L"\u26A1 Info paket & booking", L"Untuk daftar harga paket & booking bisa langsung di menu ya kak."},
};

ChatMessage msg(bool own, const wchar_t* text, const wchar_t* time) { return ChatMessage{own, text, time}; }

} // namespace

// A mode other than ChatTvScreen gets the customer set. Both arrays hold four entries, the count
// that the draw and click loops run to without a check of their own.
const ChatQuickReply* chatQuickReplies(int mode) { return mode == ChatTvScreen ? kTvReplies : kCustomerReplies; }

// An absent id becomes 0, the same value selectedId uses for no open conversation.
ChatThread parseChatThread(int mode, const JsonValue& item) {
    ChatThread t;
    if (mode == ChatTvScreen) {
        t.id = item.get("id").asInt64(0);
        t.name = item.get("tv_nama").asWString();
        // The writer is appended when the reply names one: tv_nama "TV 01" with sender_name "Budi"
        // gives "TV 01 • Budi", while an empty sender_name leaves the TV name alone.
        const std::wstring sender = item.get("sender_name").asWString();
        if (!sender.empty()) t.name += L" \u2022 " + sender;
    } else {
        t.id = item.get("public_customer_id").asInt64(0);
        t.name = item.get("nama_lengkap").asWString();
    }
    t.lastMessage = item.get("last_message").asWString();
    t.unread = static_cast<int32_t>(item.get("unread").asInt64(0));
    return t;
}

ChatMessage parseChatMessage(const JsonValue& item) {
    ChatMessage m;
    // The service marks the shop's own messages with sender_type "tenant"; another value puts the
    // bubble on the customer's side.
    m.own = item.get("sender_type").asWString() == L"tenant";
    m.text = item.get("message").asWString();
    m.time = formatServerDateTime(item.get("created_at").asWString());
    return m;
}

// Folds an unknown number to ChatCustomer, so later tests for ChatTvScreen have just two cases to
// tell apart.
ChatScreen::ChatScreen(int mode_) : mode(mode_ == ChatTvScreen ? ChatTvScreen : ChatCustomer) {}

// Demo mode is recognised by the session token's text. In it the page builds threads and messages
// locally and starts no request.
bool ChatScreen::isDemo(const App& app) const { return app.session.token == L"demo"; }

const char* ChatScreen::endpoint() const { return mode == ChatTvScreen ? "scan_tv.php" : "chat.php"; }

// Must agree with endpoint(): both switch on the mode, and the id read by parseChatThread goes
// back under this key. A customer's public_customer_id, for instance, returns as customer_id.
const char* ChatScreen::idKey() const { return mode == ChatTvScreen ? "thread_id" : "customer_id"; }

// Searches the current list, so the result is also empty when a reload no longer holds the open
// thread; the header then shows its prompt to pick one.
std::wstring ChatScreen::openThreadName() const {
    if (selectedId <= 0) return L"";
    for (const ChatThread& t : threads)
        if (t.id == selectedId) return t.name;
    return L"";
}

// A new TextInput drops the text and its editing state together. Focus is set again here because
// the page's click handler does not give it back.
void ChatScreen::resetInput() {
    input = TextInput();
    input.focused = true;
}

void ChatScreen::onEnter(App& app) {
    // Restarting the timer keeps the first background reload a full 4 seconds away from the load
    // started below.
    refreshTimer = 0;
    resetInput();
    muatPercakapan(app);
}

void ChatScreen::demoThreads() {
    threads.clear();
    if (mode == ChatTvScreen) {
        threads.push_back({1, L"TV 01 (PS5)", L"Kak minta es teh manis 2 ya", 1});
        threads.push_back({2, L"TV 04 (PS4)", L"Stiknya kurang responsif kak", 0});
    } else {
        threads.push_back({1, L"Rizky Pratama", L"Kak, PS 3 masih kosong?", 2});
        threads.push_back({2, L"Dewi Lestari", L"Oke besok saya booking jam 7 ya", 0});
        threads.push_back({3, L"Andi Saputra", L"Sudah transfer ya kak", 1});
    }
}

// With opening set, the short exchange for a freshly built list is used whatever the id. Otherwise
// the id picks the script, and an id without its own branch takes the last one; the ids are those
// handed out by demoThreads.
void ChatScreen::demoMessages(int64_t id, bool opening) {
    messages.clear();
    if (opening) {
        if (mode == ChatTvScreen) {
            messages = {msg(false, L"Kak minta es teh manis 2 ya", L"16:02"),
                        msg(true, L"Siap kak, segera diantar ke TV 01!", L"16:05")};
        } else {
            messages = {msg(false, L"Kak, PS 3 masih kosong?", L"16:02"),
                        msg(true, L"Masih kosong kak, mau jam berapa?", L"16:05")};
        }
        return;
    }
    if (mode == ChatTvScreen) {
        if (id == 1)
            messages = {msg(false, L"Kak minta es teh manis 2 ya ke TV 01", L"16:02"),
                        msg(true, L"Siap kak, segera diantar ke TV 01!", L"16:04")};
        else
            messages = {msg(false, L"Stiknya kurang responsif kak di TV 04", L"15:48"),
                        msg(true, L"Sebentar kak, petugas sedang menuju unit TV 04 untuk ganti stik.", L"15:50")};
        return;
    }
    if (id == 1)
        messages = {msg(false, L"Kak, PS 3 masih kosong malam ini?", L"16:02"),
                    msg(true, L"Masih kosong kak, mau booking jam berapa?", L"16:05")};
    else if (id == 2)
        messages = {msg(false, L"Oke besok saya booking jam 7 malam ya kak", L"14:20"),
                    msg(true, L"Siap kak Dewi, slot besok jam 7 malam sudah kami kunci ya.", L"14:22")};
    else
        messages = {msg(false, L"Sudah transfer DP Rp 50.000 ya kak", L"13:15"),
                    msg(true, L"Terima kasih kak Andi, DP-nya sudah kami terima.", L"13:17")};
}

// threadsLoading admits one list request at a time, and takeThreads lowers it. In demo mode a
// refresh rebuilds the sample list, so deleted threads come back and the first is opened again.
void ChatScreen::muatPercakapan(App& app) {
    if (threadsLoading) return;
    if (isDemo(app)) {
        demoThreads();
        selectedId = 1;
        // Filled directly and not through muatPesan, so the first thread keeps its unread badge
        // until muatPesan opens it.
        demoMessages(1, true);
        return;
    }
    threadsLoading = true;
    threadsRequest = apiGet(endpoint(), {{"action", "threads"}}, app.session.token);
}

// Opens a conversation, or reloads it when it is already open. With clear, the old bubbles go and
// the view returns to the newest message; the timed reload passes false, which keeps the scroll
// position and the stored messages until the reply arrives.
void ChatScreen::muatPesan(App& app, int64_t id, bool clear) {
    // An arming belongs to one thread: moving to another ends it, and coming back later needs a
    // new first press.
    if (id != selectedId) deleteArmTimer = 0;
    selectedId = id;
    if (clear) {
        messages.clear();
        messageScroll = 0;
    }
    // The badge goes at once, before the reply; the next thread list brings the service's own
    // count.
    for (ChatThread& t : threads)
        if (t.id == id) t.unread = 0;
    if (isDemo(app)) {
        demoMessages(id, false);
        return;
    }
    messagesLoading = true;
    // A request still running is dropped: its reply is for the conversation left behind.
    messagesRequest = apiGet(endpoint(), {{"action", "messages"}, {idKey(), std::to_string(id)}}, app.session.token);
}

void ChatScreen::kirimPesan(App& app) {
    // One send at a time, and none without an open thread. Quick replies pass through the same
    // test.
    if (sendRequest || selectedId <= 0 || input.text.empty()) return;
    const std::wstring text = input.text;
    if (isDemo(app)) {
        messages.push_back({true, text, formatClockHHMM()});
        for (ChatThread& t : threads)
            if (t.id == selectedId) t.lastMessage = text;
        resetInput();
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set(idKey(), JsonValue(static_cast<long long>(selectedId)));
    body.set("message", JsonValue(text));
    sendRequest = apiPost(endpoint(), {{"action", "send"}}, body, app.session.token);
    resetInput();
}

void ChatScreen::hapusPercakapan(App& app) {
    if (deleteRequest || selectedId <= 0) return;
    // Disarmed before the request starts, so a new attempt after a failure takes two presses
    // again.
    deleteArmTimer = 0;
    deleteArmedId = 0;
    if (isDemo(app)) {
        for (size_t i = 0; i < threads.size(); ++i) {
            if (threads[i].id == selectedId) {
                threads.erase(threads.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        // Opens the first remaining thread, or none when the list is empty: deleting 1 out of 1,
        // 2, 3 opens 2.
        selectedId = threads.empty() ? 0 : threads.front().id;
        messages.clear();
        if (selectedId > 0) muatPesan(app, selectedId, true);
        app.toast(L"Percakapan dihapus.", false);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set(idKey(), JsonValue(static_cast<long long>(selectedId)));
    deleteRequest = apiPost(endpoint(), {{"action", "delete_thread"}}, body, app.session.token);
}

void ChatScreen::tekanHapus(App& app) {
    if (selectedId <= 0 || deleteRequest) return;
    if (deleteArmed()) {
        hapusPercakapan(app);
        return;
    }
    deleteArmedId = selectedId;
    deleteArmTimer = kDeleteArmSeconds;
    app.toast(L"Klik Hapus Chat sekali lagi untuk menghapus percakapan ini.", false);
}

void ChatScreen::update(App& app, float dt) {
    advanceClock(animClock, dt);
    for (ButtonAnim* a : {&sendAnim, &refreshAnim, &deleteAnim}) a->step(dt);
    for (ButtonAnim& a : quickAnims) a.step(dt);
    input.focusAnim.step(dt);
    if (deleteArmTimer > 0) {
        deleteArmTimer -= dt;
        if (deleteArmTimer <= 0) deleteArmedId = 0;
    }

    if (!isDemo(app)) {
        refreshTimer += dt;
        // Time beyond the 4 seconds is discarded, so one long frame causes a single reload and not
        // several in a row.
        if (refreshTimer >= kRefreshSeconds) {
            refreshTimer = 0;
            if (!threadsLoading) muatPercakapan(app);
            // A reload during a send would show the conversation without the message just sent.
            if (selectedId > 0 && !messagesLoading && !sendRequest) muatPesan(app, selectedId, false);
        }
    }

    // Replies are picked up by polling: result() is read after done is set, and the request is
    // then released by its take method.
    if (threadsRequest && threadsRequest->done.load()) takeThreads(app);
    if (messagesRequest && messagesRequest->done.load()) takeMessages();
    if (sendRequest && sendRequest->done.load()) takeSend(app);
    if (deleteRequest && deleteRequest->done.load()) takeDelete(app);
}

void ChatScreen::takeThreads(App& app) {
    const ApiResponse reply = parseApiResponse(threadsRequest->result());
    threadsRequest.reset();
    threadsLoading = false;
    if (!reply.ok) {
        // A 401 means the session is no longer accepted, so the operator is logged out. On other
        // failures the old list stays and the timed reload tries again.
        if (reply.httpStatus == 401) app.logout();
        return;
    }
    threads.clear();
    if (reply.data.isArray())
        for (const JsonValue& item : reply.data.items) threads.push_back(parseChatThread(mode, item));
    // A shorter list may no longer reach the old scroll position. The panel height is the one
    // remembered by the last draw.
    threadScroll = std::min(threadScroll, maxThreadScroll(lastPanelHeight));
    // The first thread opens by itself just when nothing is open, as after the first load or a
    // delete; a timed reload leaves the user's choice alone.
    if (selectedId == 0 && !threads.empty()) muatPesan(app, threads.front().id, true);
}

void ChatScreen::takeMessages() {
    const ApiResponse reply = parseApiResponse(messagesRequest->result());
    messagesRequest.reset();
    messagesLoading = false;
    // A failed or oddly shaped reply keeps the messages already held, since clearing starts after
    // this test.
    if (!reply.ok || !reply.data.isArray()) return;
    messages.clear();
    for (const JsonValue& item : reply.data.items) messages.push_back(parseChatMessage(item));
}

void ChatScreen::takeSend(App& app) {
    const ApiResponse reply = parseApiResponse(sendRequest->result());
    sendRequest.reset();
    // The reply reader always names a cause; the action's own failure leads the line.
    if (!reply.ok) app.toast(reply.message.empty() ? L"Gagal mengirim." : L"Gagal mengirim. " + reply.message, true);
    // Reloaded after a failure too, so the page shows what the service has stored; clear also
    // returns the view to the newest message.
    if (selectedId > 0) muatPesan(app, selectedId, true);
}

void ChatScreen::takeDelete(App& app) {
    const ApiResponse reply = parseApiResponse(deleteRequest->result());
    deleteRequest.reset();
    if (!reply.ok) {
        app.toast(reply.message.empty() ? L"Gagal menghapus." : L"Gagal menghapus. " + reply.message, true);
        return;
    }
    app.toast(L"Percakapan dihapus.", false);
    // Zero lets takeThreads open the first thread of the fresh list.
    selectedId = 0;
    messages.clear();
    muatPercakapan(app);
}
