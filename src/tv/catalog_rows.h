// Reading the catalog replies into their rows: each list is read element by element with
// the row type's own keep rule; replies that are not a list give nothing to read.
#pragma once
#include <optional>
#include <vector>

#include "foundation/json_value.h"

// The rows of `list` that the row type keeps, in order; empty when `list` is not an array.
template <typename Row>
std::vector<Row> readCatalogRows(const JsonValue& list) {
    std::vector<Row> out;
    if (!list.isArray()) return out;
    out.reserve(list.items.size());
    for (const JsonValue& row : list.items)
        if (std::optional<Row> r = Row::fromJson(row)) out.push_back(std::move(*r));
    return out;
}

// Where the customer search keeps its rows: data["items"] when data has "items", else data.
inline const JsonValue& memberRowsOf(const JsonValue& data) {
    return data.contains("items") ? data.get("items") : data;
}

// Where the plug list keeps its rows: data when it is an array, else data["items"] when that
// is one, else data["devices"].
inline const JsonValue& plugDeviceRowsOf(const JsonValue& data) {
    if (data.isArray()) return data;
    if (data.get("items").isArray()) return data.get("items");
    return data.get("devices");
}
