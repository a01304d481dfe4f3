// rilo_ai.php of the fake cloud, action "anomali": the owner's security notes. The notes are
// whatever a test put into the state table "owner_alerts" (a JSON array of objects
// {tipe, level, judul, pesan, waktu}, sent as they are, odd members included); an absent
// table answers an empty list.
#include "support/fake_cloud.h"

namespace {

using nlohmann::json;

FakeReply anomali(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    auto table = s.tables.find("owner_alerts");
    json items = table != s.tables.end() ? table->second : json::array();
    return okReply({{"items", items}});
}

} // namespace

void installAlertEndpoints(FakeCloud& cloud) {
    cloud.on("rilo_ai", "anomali", anomali);
}
