// tv_media.php's upload and save on the fake cloud. The upload is read by the HTTP library's
// own multipart parser, so what arrives here is what any server would make of our bytes.
#include <cstdio>

#include "support/fake_cloud.h"

namespace {

using nlohmann::json;

// Gives two lowercase digits per byte, so bytes 0x0a 0xff become "0aff". The loop variable is
// unsigned because a negative char would be sign-extended and print as more than two digits.
std::string hex(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

// Returns the last extension with its dot, lowercased: "Clip.MP4" gives ".mp4", and a name without
// a dot gives an empty string.
std::string lowerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The public view of a stored upload: what the service answers and puts in the document.
json publicView(const json& upload) {
    return {{"id", upload["id"]}, {"kind", upload["kind"]}, {"name", upload["name"]}, {"url", upload["url"]},
            {"size", upload["size"]}};
}

FakeReply upload(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    // rfind at position 0 is a prefix test, so the boundary parameter after the media type is
    // accepted.
    if (r.header("Content-Type").rfind("multipart/form-data", 0) != 0)
        return errorReply(400, "Harus multipart/form-data", "BAD_REQUEST");
    const FakeCloudFile* file = nullptr;
    // There is no break, so if several parts are named "media" the last one wins.
    for (const FakeCloudFile& f : r.files)
        if (f.name == "media") file = &f;
    if (!file || file->content.empty()) return errorReply(400, "File media tidak ditemukan", "BAD_REQUEST");
    const std::string ext = lowerExtension(file->filename);
    // The kind follows the file name alone, not the part's content type: anything but .mp4 counts
    // as an image.
    const std::string kind = ext == ".mp4" ? "video" : "image";
    // The id is taken only after the checks above, so a refused upload uses none up.
    const int64_t id = s.nextId++;
    json stored = {{"id", id},
                   {"kind", kind},
                   {"name", file->filename},
                   {"url", s.baseUrl + "/uploads/" + std::to_string(id) + ext},
                   {"size", file->content.size()},
                   {"content_type", file->contentType}};
    // Small files are kept whole so tests can compare them; big ones by size only.
    if (file->content.size() <= 65536) stored["content_hex"] = hex(file->content);
    json& uploads = s.tables[fake_media::kUploadsTable];
    if (!uploads.is_array()) uploads = json::array();
    uploads.push_back(stored);
    return okReply(publicView(stored), "Upload berhasil");
}

// Gives null for a missing or non-integer id and for one that was never uploaded; save() relies on
// that to spot an absent file.
json uploadById(FakeCloudState& s, const json& id) {
    const json& uploads = s.tables[fake_media::kUploadsTable];
    if (!id.is_number_integer() || !uploads.is_array()) return nullptr;
    for (const json& u : uploads)
        if (u["id"] == id) return publicView(u);
    return nullptr;
}

FakeReply save(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    const json body = r.json();
    if (!body.is_object()) return errorReply(400, "Body tidak valid", "BAD_REQUEST");
    const std::string mode = body.value("mode", std::string("none"));
    if (mode != "none" && mode != "image" && mode != "video") return errorReply(422, "Mode tidak dikenal", "INVALID");
    json document = {{"mode", mode},
                     {"image", uploadById(s, body.value("image_id", json()))},
                     {"video", uploadById(s, body.value("video_id", json()))}};
    // The mode names double as document keys. "none" has no key, and testing it first keeps
    // operator[] from adding a null "none" entry. With mode "video" only the video must exist;
    // image may stay null.
    if (mode != "none" && document[mode].is_null()) return errorReply(422, "File media belum diupload", "INVALID");
    // Replaces the whole document, and only after the checks, so a refused save leaves the earlier
    // settings in place.
    s.tables[fake_media::kMediaTable] = document;
    return okReply(document, "Pengaturan media tersimpan");
}

} // namespace

void installMediaUploadEndpoints(FakeCloud& cloud) {
    cloud.on("tv_media", "upload", upload);
    cloud.on("tv_media", "save", save);
}
