// ChatScreen: the page on which the shop answers chats, in one of two modes fixed when the
// page is made: customer chat (chat.php, threads keyed by the customer id) or TV-screen chat
// (scan_tv.php, messages customers send by scanning the QR code on a TV, keyed by thread).
// Threads on the left, the open conversation on the right with four quick replies, a
// message line and "Kirim". Outside demo mode the page reloads itself every 4 seconds.
//
// Index (and where each part lives)
//   records, mode table, quick replies ............. this header
//   loading, sending, deleting, update, demo ........ chat_screen.cpp
//   drawing and input ................................ chat_screen_draw.cpp
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "ui/text_input.h"

class App;

enum ChatMode : int {
    ChatCustomer = 0,
    ChatTvScreen = 1,
};

struct ChatThread {
    int64_t id = 0;  // the key sent back to the service
    std::wstring name;
    std::wstring lastMessage;
    int32_t unread = 0;
};

struct ChatMessage {
    bool own = false;  // sent by the shop
    std::wstring text;
    std::wstring time;  // already formatted for display
};

struct ChatQuickReply {
    const wchar_t* label;
    const wchar_t* message;
};

// The four chips of a mode, in chip order.
const ChatQuickReply* chatQuickReplies(int mode);
// One thread of a thread-list reply, named the way the mode names it.
ChatThread parseChatThread(int mode, const JsonValue& item);
// One message of a messages reply.
ChatMessage parseChatMessage(const JsonValue& item);

class ChatScreen : public Screen {
public:
    explicit ChatScreen(int mode);
    ~ChatScreen() override = default;

    // ---- loading and writes (chat_screen.cpp) ----------------------------------------------
    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    void muatPercakapan(App& app);
    void muatPesan(App& app, int64_t id, bool clear);
    void kirimPesan(App& app);
    void hapusPercakapan(App& app);
    // "Hapus Chat": the first press arms for 4 s, a second press within that deletes.
    void tekanHapus(App& app);
    bool isDemo(const App& app) const;

    const char* endpoint() const;
    const char* idKey() const;
    // The name of the open thread, "" when none is open.
    std::wstring openThreadName() const;
    bool deleteArmed() const { return deleteArmTimer > 0 && deleteArmedId == selectedId && selectedId > 0; }

    // ---- drawing and input (chat_screen_draw.cpp) -----------------------------------------
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t c) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override { return true; }
    // How far the thread list can scroll for a panel of this height.
    float maxThreadScroll(float panelHeight) const;

    // ---- state -----------------------------------------------------------------------------
    int mode = ChatCustomer;
    std::vector<ChatThread> threads;
    std::vector<ChatMessage> messages;
    int64_t selectedId = 0;
    bool threadsLoading = false;
    bool messagesLoading = false;
    std::shared_ptr<HttpRequest> threadsRequest, messagesRequest, sendRequest, deleteRequest;
    TextInput input;
    float messageScroll = 0;  // 0..800, moves the bubbles down from their bottom anchor
    float threadScroll = 0;   // moves the thread rows up; 0..maxThreadScroll
    float refreshTimer = 0;
    float animClock = 0;
    int hoverRow = -1;
    // The delete arming: which thread and for how long.
    int64_t deleteArmedId = 0;
    float deleteArmTimer = 0;
    Vec2 pointer{-1, -1};
    float lastPanelHeight = 0;

    std::vector<Rect> threadRowRects;
    Rect quickReplyRects[4];
    Rect sendRect, refreshRect, deleteRect, threadListRect;
    ButtonAnim sendAnim, refreshAnim, deleteAnim, quickAnims[4];

private:
    void takeThreads(App& app);
    void takeMessages();
    void takeSend(App& app);
    void takeDelete(App& app);
    void demoThreads();
    void demoMessages(int64_t id, bool opening);
    void resetInput();
};
