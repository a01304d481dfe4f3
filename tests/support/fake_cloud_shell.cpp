// The shell's endpoints of the fake cloud: badge_counts.php, banner.php, backup.php
// (action "auto") and media.php, which serves the operator photos the accounts point at.
//
// State (under FakeCloudState::tables):
//   "badge_counts"  the object badge_counts.php answers with (setBadgeCounts changes it)
//   "banner"        the object banner.php answers with (setBanner)
#include "support/fake_cloud.h"

namespace {

using nlohmann::json;

// A 2 x 2 green PNG: the photo of every account that has one.
const unsigned char kPhoto[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x50, 0x3a, 0x1a, 0x07, 0x44, 0x0c, 0x10, 0x0a, 0x00, 0x22, 0xaa, 0x05, 0x15,
    0x9c, 0x13, 0x53, 0xb5, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

json zeroCounts() {
    return {{"tv_aktif", 0},    {"booking_pending", 0}, {"fnb_baru", 0},  {"fnb_diproses", 0},
            {"chat_unread", 0}, {"chat_tv_unread", 0},  {"stok_tipis", 0}};
}

FakeReply badgeCounts(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    auto it = s.tables.find("badge_counts");
    return okReply(it != s.tables.end() ? it->second : zeroCounts());
}

FakeReply banner(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    auto it = s.tables.find("banner");
    return okReply(it != s.tables.end() ? it->second : json{{"active", false}});
}

FakeReply backup(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    return okReply({{"saved", true}}, "Backup otomatis tersimpan");
}

FakeReply media(FakeCloudState&, const FakeCloudRequest& r) {
    if (r.param("file").empty()) return errorReply(404, "File tidak ditemukan", "NOT_FOUND");
    FakeReply reply;
    reply.contentType = "image/png";
    reply.body.assign(reinterpret_cast<const char*>(kPhoto), sizeof kPhoto);
    return reply;
}

} // namespace

void installShellEndpoints(FakeCloud& cloud) {
    cloud.withState([](FakeCloudState& s) {
        s.tables["badge_counts"] = zeroCounts();
        s.tables["banner"] = json{{"active", false}};
    });
    cloud.on("badge_counts", "", badgeCounts);
    cloud.on("banner", "", banner);
    cloud.on("backup", "auto", backup);
    cloud.on("media", "", media);
}

void giveAccountsPhotos(FakeCloud& cloud) {
    // Photos live on the service itself, so a run never leaves loopback.
    const std::string base = cloud.baseUrl();
    cloud.withState([&](FakeCloudState& s) {
        for (FakeAccount& a : s.accounts) a.photoUrl = base + "/media.php?file=" + a.username + ".png";
    });
}

void setBadgeCounts(FakeCloud& cloud, const nlohmann::json& counts) {
    cloud.withState([&](FakeCloudState& s) {
        json merged = zeroCounts();
        for (auto it = counts.begin(); it != counts.end(); ++it) merged[it.key()] = it.value();
        s.tables["badge_counts"] = merged;
    });
}

void setBanner(FakeCloud& cloud, const nlohmann::json& banner) {
    cloud.withState([&](FakeCloudState& s) { s.tables["banner"] = banner; });
}

size_t photoBytesSize() { return sizeof kPhoto; }
