// Switching a unit's plugs (ToggleTv) or one plug (TogglePlug) on, off or over to the
// opposite state, as background jobs that answer like a cloud-service reply:
// status 200 or 404 and a body {"success", "message", "data"} for parseApiResponse.
//
// A run holds the process-wide LAN lock from start to end (status queries and the report
// to the service included), so two jobs never talk to the plugs, let alone the same plug,
// at the same time. Lock order: LanMutex, then PlugCache::mutex.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "plugs/plug_cache.h"
#include "plugs/tuya_session.h"

namespace TuyaLocal {

constexpr int kReportWaitMs = 5000;

std::mutex& LanMutex();

// action: 1 on, 0 off, negative = toggle (the run decides from the plugs' states).
// Called on the UI thread; the job runs on its own worker thread.
std::shared_ptr<HttpRequest> ToggleTv(int64_t tvId, int action, const std::wstring& token);
std::shared_ptr<HttpRequest> TogglePlug(int64_t plugId, int action, const std::wstring& token);

HttpResult ToggleTvJob(int64_t tvId, int action, const std::wstring& token);
HttpResult TogglePlugJob(int64_t plugId, int action, const std::wstring& token);
HttpResult ControlPlugsLan(std::vector<PlugInfo> plugs, int action, const std::wstring& token,
                           const std::string& label, const std::string& note);

// The operator's hint for a plug that cannot be reached yet; empty when it can.
std::string ValidatePlug(const PlugInfo& plug);
LanTarget LanTargetOf(const PlugInfo& plug);
HttpResult MakeResult(int status, bool success, const std::string& message, const JsonValue& data);

} // namespace TuyaLocal
