// tuya.php of the fake cloud, as the LAN plug layer uses it: the shop's plug list (action
// lan_list, and the older list call without any action) and the switching reports
// (lan_report). Plugs live in the table "tuya_plugs" as the service sends them; every
// report body is appended to "tuya_reports" and its states are applied to the plugs.
#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"

namespace {

using nlohmann::json;

FakeReply plugList(FakeCloudState& state, const FakeCloudRequest& r) {
    if (!state.accountFor(r)) return unauthorizedReply();
    return okReply(arrayTable(state, fake_tuya::kPlugsTable));
}

FakeReply report(FakeCloudState& state, const FakeCloudRequest& r) {
    if (!state.accountFor(r)) return unauthorizedReply();
    const json body = r.json();
    if (!body.is_object() || !body.contains("items") || !body["items"].is_array())
        return errorReply(400, "Data laporan tidak valid", "INVALID");
    arrayTable(state, fake_tuya::kReportsTable).push_back(body);
    for (const json& item : body["items"]) {
        if (!item.is_object()) continue;
        for (json& plug : arrayTable(state, fake_tuya::kPlugsTable)) {
            if (!plug.is_object() || plug.value("id", json()) != item.value("id", json())) continue;
            if (item.contains("state")) plug["last_state"] = item["state"];
            if (item.contains("version")) plug["version"] = item["version"];
        }
    }
    return okReply(nullptr, "Laporan colokan tersimpan");
}

} // namespace

void installTuyaEndpoints(FakeCloud& cloud) {
    cloud.on("tuya", "lan_list", plugList);
    cloud.on("tuya", "lan_report", report);
    cloud.on("tuya", "", [](FakeCloudState& state, const FakeCloudRequest& r) {
        if (!r.action.empty()) return errorReply(404, "Aksi tidak dikenal", "NOT_FOUND");
        return plugList(state, r);
    });
}
