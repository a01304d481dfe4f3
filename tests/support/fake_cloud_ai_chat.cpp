// ai_chat.php of the fake cloud: the assistant's exchange log. Actions "log" (one entry),
// "log_batch" ({"items": [entries]}) and "feedback" ({"client_id", "nilai"}), each for a
// signed-in token only. A batch holding an entry without a text "client_id" or with a
// "pesan" that is not text is refused whole (400). Every entry received is kept with the account that sent it and the
// action that brought it, duplicates included, so a test sees exactly what arrived.
//
// State (under FakeCloudState::tables):
//   "ai_chat_entries"   array of {"account", "action", "entry"} in arrival order
//   "ai_chat_feedback"  array of {"account", "client_id", "nilai"}
#include "support/fake_cloud.h"

namespace {

using nlohmann::json;

void keep(FakeCloudState& s, const FakeAccount& who, const char* action, const json& entry) {
    s.tables[fake_ai_chat::kEntriesTable].push_back({{"account", who.username}, {"action", action}, {"entry", entry}});
}

FakeReply logOne(FakeCloudState& s, const FakeCloudRequest& r) {
    const FakeAccount* who = s.accountFor(r);
    if (!who) return unauthorizedReply();
    json body = r.json();
    if (!body.is_object() || !body.contains("client_id")) return errorReply(400, "Data percakapan tidak lengkap");
    body.erase("client_uid");
    keep(s, *who, "log", body);
    return okReply({{"diterima", 1}});
}

FakeReply logBatch(FakeCloudState& s, const FakeCloudRequest& r) {
    const FakeAccount* who = s.accountFor(r);
    if (!who) return unauthorizedReply();
    const json body = r.json();
    if (!body.is_object() || !body.contains("items") || !body["items"].is_array())
        return errorReply(400, "Daftar percakapan tidak ada");
    // Like a real service the batch is taken whole or not at all: one entry without its
    // id or with a message that is not text refuses every entry of it.
    for (const json& item : body["items"]) {
        if (!item.is_object() || !item.contains("client_id") || !item["client_id"].is_string() ||
            (item.contains("pesan") && !item["pesan"].is_string()))
            return errorReply(400, "Entri percakapan tidak valid");
    }
    for (const json& item : body["items"]) keep(s, *who, "log_batch", item);
    return okReply({{"diterima", body["items"].size()}});
}

FakeReply feedback(FakeCloudState& s, const FakeCloudRequest& r) {
    const FakeAccount* who = s.accountFor(r);
    if (!who) return unauthorizedReply();
    const json body = r.json();
    if (!body.is_object() || !body.contains("client_id") || !body.contains("nilai"))
        return errorReply(400, "Penilaian tidak lengkap");
    s.tables[fake_ai_chat::kFeedbackTable].push_back(
        {{"account", who->username}, {"client_id", body["client_id"]}, {"nilai", body["nilai"]}});
    return okReply();
}

} // namespace

void installAiChatEndpoints(FakeCloud& cloud) {
    cloud.withState([](FakeCloudState& s) {
        s.tables[fake_ai_chat::kEntriesTable] = json::array();
        s.tables[fake_ai_chat::kFeedbackTable] = json::array();
    });
    cloud.on("ai_chat", "log", logOne);
    cloud.on("ai_chat", "log_batch", logBatch);
    cloud.on("ai_chat", "feedback", feedback);
}
