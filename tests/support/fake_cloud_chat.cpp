// chat.php and scan_tv.php of the fake cloud: the shop's chats with customers (threads keyed
// by public_customer_id) and the messages customers send by scanning a TV's QR code (threads
// keyed by thread id). Both answer threads, messages, send and delete_thread for a signed-in
// token; reading a thread's messages marks it read. fake_chat::customerWrites lets a test
// play the customer while the page polls.
//
// State (under FakeCloudState::tables), one thread per element:
//   "chat_threads"     {public_customer_id, nama_lengkap, whatsapp, unread, messages}
//   "scan_tv_threads"  {id, tv_nama, sender_name, status, unread, messages}
//   messages: array of {sender_type ("customer" or "tenant"), message, created_at}
#include <cstdlib>
#include <string>

#include "support/fake_cloud.h"
#include "support/fake_cloud_shop.h"
#include "support/fake_cloud_values.h"

namespace {

using nlohmann::json;

// Lets one set of handlers serve both endpoints. The two id names are separate because storage and
// requests may differ: a chat request with customer_id 11 finds the thread whose
// public_customer_id is 11.
struct Kind {
    const char* table;
    const char* idMember;  // in the stored thread
    const char* idKey;     // in queries and bodies
};

const Kind kCustomer{fake_chat::kCustomerThreads, "public_customer_id", "customer_id"};
const Kind kTv{fake_chat::kTvThreads, "id", "thread_id"};

// The time comes from the caller, so seeded messages can carry fixed times while those written
// during a test carry the current one.
json message(const char* sender, const std::string& text, const std::string& at) {
    return {{"sender_type", sender}, {"message", text}, {"created_at", at}};
}

// Points at the stored thread itself, so callers change the state through it. The pointer must not
// be kept across an insertion into or removal from the table, which can move the elements. Null
// means no thread has this id; a thread without the id member counts as id 0.
json* threadWith(FakeCloudState& s, const Kind& k, int64_t id) {
    for (json& t : arrayTable(s, k.table))
        if (t.value(k.idMember, int64_t(0)) == id) return &t;
    return nullptr;
}

// The thread must have a "messages" array, since a const json cannot be indexed by an absent key.
// An empty array gives an empty text.
std::string lastText(const json& thread) {
    const json& m = thread["messages"];
    return m.empty() ? std::string() : m.back().value("message", std::string());
}

// Threads come in table order, and listing them leaves their unread counts alone; only messages()
// resets those.
FakeReply threads(FakeCloudState& s, const FakeCloudRequest& r, const Kind& k) {
    if (!s.accountFor(r)) return unauthorizedReply();
    json out = json::array();
    for (const json& t : arrayTable(s, k.table)) {
        // A copy, so dropping the message history from the row does not drop it from the stored
        // thread.
        json row = t;
        row.erase("messages");
        row["last_message"] = lastText(t);
        out.push_back(row);
    }
    return okReply(out);
}

FakeReply messages(FakeCloudState& s, const FakeCloudRequest& r, const Kind& k) {
    if (!s.accountFor(r)) return unauthorizedReply();
    // atoll turns a missing or non-numeric id into 0, which ends in the 404 below unless a thread
    // with id 0 exists.
    json* t = threadWith(s, k, std::atoll(r.param(k.idKey).c_str()));
    if (!t) return errorReply(404, "Percakapan tidak ditemukan");
    (*t)["unread"] = 0;
    return okReply((*t)["messages"]);
}

// The refusals come in a fixed order: token, id, blank text, unknown thread. A reply from the shop
// does not touch unread, which counts what customers wrote.
FakeReply send(FakeCloudState& s, const FakeCloudRequest& r, const Kind& k) {
    if (!s.accountFor(r)) return unauthorizedReply();
    const json body = r.json();
    int64_t id = 0;
    if (!numberIn(body, k.idKey, id)) return errorReply(400, "Percakapan belum dipilih");
    const std::string text = textIn(body, "message");
    // Text made only of blanks, tabs and line breaks is refused, but accepted text is stored as
    // sent, without trimming.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return errorReply(400, "Pesan kosong");
    json* t = threadWith(s, k, id);
    if (!t) return errorReply(404, "Percakapan tidak ditemukan");
    (*t)["messages"].push_back(message("tenant", text, fake_shop::now()));
    return okReply(nullptr, "Pesan terkirim");
}

FakeReply deleteThread(FakeCloudState& s, const FakeCloudRequest& r, const Kind& k) {
    if (!s.accountFor(r)) return unauthorizedReply();
    int64_t id = 0;
    if (!numberIn(r.json(), k.idKey, id)) return errorReply(400, "Percakapan belum dipilih");
    json& table = arrayTable(s, k.table);
    // Walks the table itself instead of calling threadWith, because erase needs an iterator.
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->value(k.idMember, int64_t(0)) == id) {
            // Erasing invalidates the iterator, so the handler returns at once and at most one
            // thread goes per request.
            table.erase(it);
            return okReply(nullptr, "Percakapan dihapus");
        }
    }
    return errorReply(404, "Percakapan tidak ditemukan");
}

// Each lambda captures its own copy of the Kind, so the registered handlers do not depend on the
// reference passed in here.
void installFor(FakeCloud& cloud, const char* endpoint, const Kind& k) {
    cloud.on(endpoint, "threads", [k](FakeCloudState& s, const FakeCloudRequest& r) { return threads(s, r, k); });
    cloud.on(endpoint, "messages", [k](FakeCloudState& s, const FakeCloudRequest& r) { return messages(s, r, k); });
    cloud.on(endpoint, "send", [k](FakeCloudState& s, const FakeCloudRequest& r) { return send(s, r, k); });
    cloud.on(endpoint, "delete_thread",
             [k](FakeCloudState& s, const FakeCloudRequest& r) { return deleteThread(s, r, k); });
}

} // namespace

namespace fake_chat {

// The customer's side of send: it raises unread by one, a missing count being taken as 0. An
// unknown id is ignored without a sign, so a test that gives a wrong id sees no new message rather
// than an error.
void customerWrites(FakeCloudState& s, bool tvScreen, int64_t id, const std::string& text) {
    const Kind& k = tvScreen ? kTv : kCustomer;
    json* t = threadWith(s, k, id);
    if (!t) return;
    (*t)["messages"].push_back(message("customer", text, fake_shop::now()));
    (*t)["unread"] = t->value("unread", 0) + 1;
}

} // namespace fake_chat

void installChatEndpoints(FakeCloud& cloud) {
    cloud.withState([](FakeCloudState& s) {
        // Thread 11 starts with two unread messages and ends on a customer's message; thread 12
        // starts fully read. Assigning the whole array replaces whatever the table held.
        s.tables[fake_chat::kCustomerThreads] = json::array({
            {{"public_customer_id", 11},
             {"nama_lengkap", "Rizky Pratama"},
             {"whatsapp", "081234500011"},
             {"unread", 2},
             {"messages", json::array({message("customer", "Kak, PS 3 masih kosong?", "2026-12-17 16:02:00"),
                                       message("tenant", "Masih kosong kak.", "2026-12-17 16:05:00"),
                                       message("customer", "Oke saya ke sana", "2026-12-17 16:07:00")})}},
            {{"public_customer_id", 12},
             {"nama_lengkap", "Dewi Lestari"},
             {"whatsapp", "081234500012"},
             {"unread", 0},
             {"messages",
              json::array({message("customer", "Besok booking jam 7 ya", "2026-12-16 14:20:00")})}},
        });
        // One thread has a named sender and an unread message, the other an empty sender_name and
        // nothing unread, so a page meets both cases.
        s.tables[fake_chat::kTvThreads] = json::array({
            {{"id", 5},
             {"tv_nama", "TV 01 (PS5)"},
             {"sender_name", "Bima"},
             {"status", "open"},
             {"unread", 1},
             {"messages", json::array({message("customer", "Kak minta es teh 2", "2026-12-17 16:02:00")})}},
            {{"id", 6},
             {"tv_nama", "TV 04 (PS4)"},
             {"sender_name", ""},
             {"status", "open"},
             {"unread", 0},
             {"messages", json::array({message("customer", "Stik kurang responsif", "2026-12-17 15:48:00")})}},
        });
    });
    installFor(cloud, "chat", kCustomer);
    installFor(cloud, "scan_tv", kTv);
}
