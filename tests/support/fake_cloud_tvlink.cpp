// The unit edits of tv.php in the fake cloud: "save" (add or change a unit), "delete" and
// "raw_cmd" (a remote key for a unit without RA Rerada). Every body is logged, as the raw
// text that arrived, in kUnitEditsTable ({action, body}) in arrival order, so a test can
// check the key order as well as the values; the changes land in the rental pack's units.
#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"

namespace {

using nlohmann::json;

// The pointer leads into the units array itself, so edits through it land in the table. Adding or
// erasing units can invalidate it.
json* unitWithId(FakeCloudState& s, int64_t id) {
    for (json& u : arrayTable(s, fake_tv::kUnitsTable))
        if (u.is_object() && u.value("id", int64_t(0)) == id) return &u;
    return nullptr;
}

// Reads a missing key or a non-integer value as 0, so the text "5" also gives 0. The contains()
// check must come first, as operator[] on a const object requires the key to exist.
int64_t number(const json& o, const char* key) {
    return o.contains(key) && o[key].is_number_integer() ? o[key].get<int64_t>() : 0;
}

// Parses without exceptions and fills the caller's body. The raw text is recorded before the
// check, so malformed bodies appear in the log too. Callers test body.is_object() to decide
// whether the returned reply is an error to pass on.
FakeReply logged(FakeCloudState& s, const FakeCloudRequest& r, json& body) {
    body = json::parse(r.body, nullptr, false);
    arrayTable(s, fake_tvlink::kUnitEditsTable).push_back({{"action", r.action}, {"body", r.body}});
    if (!body.is_object()) return errorReply(400, "Data tidak valid.", "BAD_REQUEST");
    return okReply();
}

FakeReply save(FakeCloudState& s, const FakeCloudRequest& r) {
    // The account check precedes logging, so unauthorized requests leave no entry.
    if (!s.accountFor(r)) return unauthorizedReply();
    json body;
    if (FakeReply bad = logged(s, r, body); !body.is_object()) return bad;
    if (!body.contains("nama_tv") || !body["nama_tv"].is_string() || body["nama_tv"].get<std::string>().empty())
        return errorReply(400, "Nama unit wajib diisi.", "INVALID");
    json* unit = nullptr;
    if (body.contains("id")) {
        unit = unitWithId(s, number(body, "id"));
        if (!unit) return errorReply(404, "Unit tidak ditemukan.", "NOT_FOUND");
    } else {
        // A new unit gets the highest id plus one: units 3 and 7 lead to 8, an empty table to 1.
        int64_t top = 0;
        for (const json& u : arrayTable(s, fake_tv::kUnitsTable)) top = std::max(top, u.value("id", int64_t(0)));
        arrayTable(s, fake_tv::kUnitsTable)
            .push_back({{"id", top + 1}, {"kategori_id", 0}, {"has_plug", false}, {"foto_url", ""}, {"session", nullptr}});
        // Taken after the push, since growing the array may move its elements.
        unit = &arrayTable(s, fake_tv::kUnitsTable).back();
    }
    // These four are overwritten on each save: a key left out of the body becomes empty text
    // rather than keeping its old value.
    for (const char* key : {"nama_tv", "ip_address", "tv_brand", "pairing_token"})
        (*unit)[key] = body.value(key, std::string());
    if (body.contains("kategori_id")) (*unit)["kategori_id"] = number(body, "kategori_id");
    // A new photo takes precedence over remove_photo. The image data is not kept; unit 7 just gets
    // "/media/unit_7.jpg".
    if (body.contains("photo_base64")) (*unit)["foto_url"] = "/media/unit_" + std::to_string((*unit)["id"].get<int64_t>()) + ".jpg";
    else if (body.value("remove_photo", false)) (*unit)["foto_url"] = "";
    // Runs after the name is set, so the plug row receives the unit's new name along with its id.
    if (body.contains("tuya_device_id")) {
        const int64_t plugId = number(body, "tuya_device_id");
        for (json& plug : arrayTable(s, fake_tuya::kPlugsTable))
            if (plug.is_object() && plug.value("id", int64_t(0)) == plugId) {
                plug["tv_id"] = (*unit)["id"];
                plug["tv_nama"] = (*unit)["nama_tv"];
            }
        (*unit)["has_plug"] = true;
    }
    return okReply(nullptr, body.contains("id") ? "Unit TV diperbarui." : "Unit TV ditambahkan.");
}

FakeReply removeUnit(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    json body;
    if (FakeReply bad = logged(s, r, body); !body.is_object()) return bad;
    json& units = arrayTable(s, fake_tv::kUnitsTable);
    const int64_t id = number(body, "id");
    // Returning right after the erase means the shifted indexes are never used, and one request
    // removes at most one unit.
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].value("id", int64_t(0)) == id) {
            units.erase(i);
            return okReply(nullptr, "Unit TV dihapus.");
        }
    return errorReply(404, "Unit tidak ditemukan.", "NOT_FOUND");
}

// Has no effect on the units: the log entry is the only trace of the key press, and the unit is
// not looked up.
FakeReply rawCommand(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    json body;
    if (FakeReply bad = logged(s, r, body); !body.is_object()) return bad;
    return okReply(nullptr, "Perintah dikirim.");
}

} // namespace

void installTvLinkEndpoints(FakeCloud& cloud) {
    cloud.on("tv", "save", save);
    cloud.on("tv", "delete", removeUnit);
    cloud.on("tv", "raw_cmd", rawCommand);
}
