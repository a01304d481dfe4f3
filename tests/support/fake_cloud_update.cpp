// update.php of the fake cloud and the program file it points at. A test publishes a release
// with publishFakeRelease; until then the service answers with a description that names no
// version, which the client reads as "nothing newer".
#include "support/fake_cloud.h"

#include "foundation/storage.h"

namespace {

using nlohmann::json;

const char* const kReleaseTable = "update";
const char* const kProgramTable = "update_file";

FakeReply currentRelease(FakeCloudState& s, const FakeCloudRequest&) {
    auto it = s.tables.find(kReleaseTable);
    return okReply(it == s.tables.end() ? json::object() : it->second);
}

FakeReply programFile(FakeCloudState& s, const FakeCloudRequest&) {
    auto it = s.tables.find(kProgramTable);
    if (it == s.tables.end() || !it->second.is_binary())
        return errorReply(404, "File tidak ditemukan", "NOT_FOUND");
    const auto& bytes = it->second.get_binary();
    FakeReply reply;
    reply.contentType = "application/octet-stream";
    reply.body.assign(bytes.begin(), bytes.end());
    return reply;
}

} // namespace

void installUpdateEndpoints(FakeCloud& cloud) {
    cloud.on("update", "", currentRelease);
    cloud.on("update_file", "", programFile);
}

std::string fakeReleaseFileUrl(const FakeCloud& cloud) { return cloud.baseUrl() + "/update_file.php"; }

void publishFakeRelease(FakeCloud& cloud, nlohmann::json manifest, const std::string& program) {
    if (!manifest.contains("url")) manifest["url"] = fakeReleaseFileUrl(cloud);
    if (!manifest.contains("sha256")) manifest["sha256"] = sha256Hex(program);
    cloud.withState([&](FakeCloudState& s) {
        s.tables[kReleaseTable] = std::move(manifest);
        s.tables[kProgramTable] = json::binary(std::vector<std::uint8_t>(program.begin(), program.end()));
    });
}
