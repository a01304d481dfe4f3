/*
 * Reads and repairs loosely typed JSON for endpoint handlers: a table of the wrong kind is
 * replaced in place, losing what it held, and a body value that cannot be read gives false or ""
 * rather than an exception.
 */
#include "support/fake_cloud_values.h"

#include <cstdlib>

using nlohmann::json;

json& arrayTable(FakeCloudState& state, const char* name) {
    json& t = state.tables[name];
    if (!t.is_array()) t = json::array();
    return t;
}

json& objectTable(FakeCloudState& state, const char* name) {
    json& t = state.tables[name];
    if (!t.is_object()) t = json::object();
    return t;
}

bool numberIn(const json& body, const char* key, int64_t& out) {
    if (!body.is_object() || !body.contains(key)) return false;
    const json& v = body[key];
    if (v.is_number_integer()) {
        out = v.get<int64_t>();
        return true;
    }
    if (v.is_number_float()) {
        out = int64_t(v.get<double>());
        return true;
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        char* end = nullptr;
        const long long n = std::strtoll(s.c_str(), &end, 10);
        // "" stops at its own start and "12a" stops at the "a", so both are refused and `out`
        // keeps its old value.
        if (end == s.c_str() || *end != '\0') return false;
        out = n;
        return true;
    }
    return false;
}

std::string textIn(const json& body, const char* key) {
    if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return {};
    return body[key].get<std::string>();
}
