// Small readers every endpoint pack of the fake cloud shares: the state tables as JSON
// arrays or objects, and request-body values read the lenient way a PHP service reads them.
#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "support/fake_cloud.h"

// The table `name`, made an empty array (object) first when it is anything else.
nlohmann::json& arrayTable(FakeCloudState& state, const char* name);
nlohmann::json& objectTable(FakeCloudState& state, const char* name);

// A number: JSON integers, JSON fractions (truncated) and wholly numeric strings.
bool numberIn(const nlohmann::json& body, const char* key, int64_t& out);
// A JSON string member; "" for anything else.
std::string textIn(const nlohmann::json& body, const char* key);
