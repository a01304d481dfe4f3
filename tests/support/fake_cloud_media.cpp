// tv_media.php of the fake cloud: the shop's expiry media document. A load (no action)
// answers the state table "tv_media" as it stands, or a document with no active medium when
// the table is absent; a signed-in token is required (401 otherwise).
#include "support/fake_cloud.h"

namespace {

using nlohmann::json;

FakeReply load(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    if (!r.action.empty()) return errorReply(404, "Aksi tidak dikenal", "NOT_FOUND");
    auto table = s.tables.find(fake_media::kMediaTable);
    if (table != s.tables.end()) return okReply(table->second);
    return okReply({{"mode", "none"}, {"image", nullptr}, {"video", nullptr}});
}

} // namespace

void installMediaEndpoints(FakeCloud& cloud) {
    cloud.on("tv_media", "", load);
}
