// tuya.php of the fake cloud: the shop's plug list (action lan_list, and the module list
// call without any action), the switching reports (lan_report), the plug form's writes
// (save, delete), and the shop's Tuya Cloud side: its credentials (cloud_settings,
// cloud_settings_save, cloud_test), the devices registered in that cloud (cloud_devices,
// from the table "tuya_cloud_devices" a test fills) and their import into the plug list.
// Plugs live in the table "tuya_plugs" as the service sends them; every report body is
// appended to "tuya_reports" and its states are applied to the plugs. Credentials, imports
// and plug writes are refused to anyone but the administrator.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"

namespace {

using nlohmann::json;

// Any signed-in account may read the plugs; the administrator's right is asked only by the
// handlers that use TUYA_GUARD.
FakeReply plugList(FakeCloudState& state, const FakeCloudRequest& r) {
    if (!state.accountFor(r)) return unauthorizedReply();
    return okReply(arrayTable(state, fake_tuya::kPlugsTable));
}

FakeReply report(FakeCloudState& state, const FakeCloudRequest& r) {
    if (!state.accountFor(r)) return unauthorizedReply();
    const json body = r.json();
    if (!body.is_object() || !body.contains("items") || !body["items"].is_array())
        return errorReply(400, "Data laporan tidak valid", "INVALID");
    // The body is kept whole before its items are applied, so a test can read reports whose items
    // match no plug.
    arrayTable(state, fake_tuya::kReportsTable).push_back(body);
    for (const json& item : body["items"]) {
        if (!item.is_object()) continue;
        for (json& plug : arrayTable(state, fake_tuya::kPlugsTable)) {
            // Ids are compared as JSON values, so the number 3 does not match the string "3".
            if (!plug.is_object() || plug.value("id", json()) != item.value("id", json())) continue;
            // Only members the item carries are taken over: a report with a state but no version
            // leaves the plug's version alone.
            if (item.contains("state")) plug["last_state"] = item["state"];
            if (item.contains("version")) plug["version"] = item["version"];
        }
    }
    return okReply(nullptr, "Laporan colokan tersimpan");
}

bool isAdmin(FakeCloudState& state, const FakeCloudRequest& r) {
    const FakeAccount* a = state.accountFor(r);
    return a && a->role == "admin";
}

// Anything but an object is replaced by one with three empty strings, so a first load already
// shows every field.
json& cloudSettings(FakeCloudState& state) {
    json& s = state.tables[fake_tuya::kCloudSettingsTable];
    if (!s.is_object()) s = {{"access_id", ""}, {"access_secret", ""}, {"region", ""}};
    return s;
}

// The region is not needed for this; only the id and the secret must be filled.
bool hasCredentials(FakeCloudState& state) {
    const json& s = cloudSettings(state);
    return !s.value("access_id", std::string()).empty() && !s.value("access_secret", std::string()).empty();
}

// Returns from the handler that uses it and expects the names `state` and `r` there. It expands to
// two statements, so it belongs at the top of a body and not under an if without braces. The last
// semicolon comes from the place of use.
#define TUYA_GUARD(needAdmin)                                                              \
    if (!state.accountFor(r)) return unauthorizedReply();                                  \
    if ((needAdmin) && !isAdmin(state, r)) return errorReply(403, "Hanya admin.", "FORBIDDEN")

FakeReply settingsLoad(FakeCloudState& state, const FakeCloudRequest& r) {
    TUYA_GUARD(true);
    return okReply(cloudSettings(state));
}

FakeReply settingsSave(FakeCloudState& state, const FakeCloudRequest& r) {
    TUYA_GUARD(true);
    const json body = r.json();
    if (!body.is_object()) return errorReply(400, "Data tidak valid.", "BAD_REQUEST");
    json& s = cloudSettings(state);
    // Only these three keys are stored, and only as strings. A key left out keeps its old value,
    // while an empty string clears it, after which hasCredentials can turn false.
    for (const char* key : {"access_id", "access_secret", "region"})
        if (body.contains(key) && body[key].is_string()) s[key] = body[key];
    return okReply(nullptr, "Pengaturan Tuya Cloud disimpan.");
}

// Nothing is contacted: the test succeeds as soon as both credentials are stored.
FakeReply connectionTest(FakeCloudState& state, const FakeCloudRequest& r) {
    TUYA_GUARD(true);
    if (!hasCredentials(state)) return errorReply(400, "Access ID / Secret Tuya belum diisi.", "NO_CREDENTIALS");
    std::string region = cloudSettings(state).value("region", std::string());
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char. A region of "eu" is shown as "EU".
    for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return okReply(nullptr, "Koneksi Tuya Cloud terhubung (Region: " + region + ").");
}

FakeReply cloudDevices(FakeCloudState& state, const FakeCloudRequest& r) {
    TUYA_GUARD(true);
    if (!hasCredentials(state)) return errorReply(400, "Access ID / Secret Tuya belum diisi.", "NO_CREDENTIALS");
    return okReply(arrayTable(state, fake_tuya::kCloudDevicesTable));
}

// Ids 1 and 4 give 5, and an empty list gives 1; gaps are not filled.
int64_t nextPlugId(const json& plugs) {
    int64_t next = 1;
    for (const json& p : plugs)
        if (p.is_object() && p.contains("id") && p["id"].is_number_integer())
            next = std::max<int64_t>(next, p["id"].get<int64_t>() + 1);
    return next;
}

// Adds or updates plugs by device_id. Three devices of which one is known report 2 added and 1
// updated. Entries without a device_id count as neither, and a device sent twice is added first
// and then updated.
FakeReply importDevices(FakeCloudState& state, const FakeCloudRequest& r) {
    TUYA_GUARD(true);
    const json body = r.json();
    if (!body.is_object() || !body.contains("devices") || !body["devices"].is_array() || body["devices"].empty())
        return errorReply(400, "Tidak ada perangkat untuk diimport.", "INVALID");
    json& plugs = arrayTable(state, fake_tuya::kPlugsTable);
    int added = 0, updated = 0;
    for (const json& d : body["devices"]) {
        if (!d.is_object()) continue;
        const std::string id = d.value("device_id", std::string());
        if (id.empty()) continue;
        json* plug = nullptr;
        // The search does not stop at a match, so the last plug with this device_id is the one
        // updated.
        for (json& p : plugs)
            if (p.is_object() && p.value("device_id", std::string()) == id) plug = &p;
        if (!plug) {
            // Only a new plug gets an id, tv_id 0 and a null state; a known one keeps its own,
            // since just the four fields below are rewritten. The pointer is taken after the push
            // because that can move the rows.
            plugs.push_back({{"id", nextPlugId(plugs)}, {"tv_id", 0}, {"device_id", id}, {"last_state", nullptr}});
            plug = &plugs.back();
            ++added;
        } else {
            ++updated;
        }
        (*plug)["nama"] = d.value("name", std::string());
        (*plug)["local_key"] = d.value("local_key", std::string());
        (*plug)["ip_address"] = d.value("ip", std::string());
        (*plug)["version"] = d.value("version", std::string("3.4"));
    }
    return okReply({{"added", added}, {"updated", updated}},
                   std::to_string(added) + " perangkat baru, " + std::to_string(updated) + " diperbarui.");
}

// The plug form: save (create without an id, update with one) and delete (id in the body).
FakeReply plugWrite(FakeCloudState& state, const FakeCloudRequest& r) {
    TUYA_GUARD(true);
    const json body = r.json();
    if (!body.is_object()) return errorReply(400, "Data tidak valid.", "BAD_REQUEST");
    json& plugs = arrayTable(state, fake_tuya::kPlugsTable);
    int64_t id = 0;
    if (body.contains("id") && body["id"].is_number_integer()) id = body["id"].get<int64_t>();
    // An id in the request's parameters wins over the one in the body. Text that is no number
    // becomes 0, which a save treats as a new plug.
    if (!r.param("id").empty()) id = std::strtoll(r.param("id").c_str(), nullptr, 10);
    if (r.action == "delete") {
        // The loop returns right after the erase, because the iterator is no longer valid then.
        for (auto it = plugs.begin(); it != plugs.end(); ++it)
            if (it->is_object() && it->value("id", int64_t(0)) == id) {
                plugs.erase(it);
                return okReply(nullptr, "Colokan dihapus.");
            }
        return errorReply(404, "Colokan tidak ditemukan.", "NOT_FOUND");
    }
    json* plug = nullptr;
    // An id of zero or below picks no row even if one carries it, so such a save goes on to create
    // a plug.
    for (json& p : plugs)
        if (p.is_object() && p.value("id", int64_t(0)) == id && id > 0) plug = &p;
    // A positive id that matches nothing is refused instead of creating a plug under that number.
    if (id > 0 && !plug) return errorReply(404, "Colokan tidak ditemukan.", "NOT_FOUND");
    if (!plug) {
        plugs.push_back({{"id", nextPlugId(plugs)}, {"last_state", nullptr}});
        plug = &plugs.back();
    }
    // Every other member of the body is stored as sent, and members it leaves out stay as they
    // are. Copying "id" would overwrite the row's own, and "client_uid" belongs to the request,
    // not to the plug.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != "id" && it.key() != "client_uid") (*plug)[it.key()] = it.value();
    return okReply({{"id", (*plug)["id"]}}, "Colokan disimpan.");
}

} // namespace

// save and delete share plugWrite, which tells them apart by r.action, so renaming "delete" here
// means changing it there too.
void installTuyaEndpoints(FakeCloud& cloud) {
    cloud.on("tuya", "lan_list", plugList);
    cloud.on("tuya", "lan_report", report);
    cloud.on("tuya", "cloud_settings", settingsLoad);
    cloud.on("tuya", "cloud_settings_save", settingsSave);
    cloud.on("tuya", "cloud_test", connectionTest);
    cloud.on("tuya", "cloud_devices", cloudDevices);
    cloud.on("tuya", "import", importDevices);
    cloud.on("tuya", "save", plugWrite);
    cloud.on("tuya", "delete", plugWrite);
    // The handler under the empty action also answers actions without a handler of their own, so
    // it has to refuse any named one before it lists the plugs.
    cloud.on("tuya", "", [](FakeCloudState& state, const FakeCloudRequest& r) {
        if (!r.action.empty()) return errorReply(404, "Aksi tidak dikenal", "NOT_FOUND");
        if (!state.accountFor(r)) return unauthorizedReply();
        // The module page's list names each plug "nama_device", as the service does.
        json rows = arrayTable(state, fake_tuya::kPlugsTable);
        // `rows` is a copy, so the added names go out in the reply but are not stored in the
        // table. A plug that already has a "nama_device" keeps it.
        for (json& row : rows)
            if (row.is_object() && !row.contains("nama_device") && row.contains("nama")) row["nama_device"] = row["nama"];
        return okReply(rows);
    });
}
