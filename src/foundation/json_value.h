// JsonValue: the program's one JSON representation, with a tolerant parser and a compact
// writer. The text conversions it uses (and its users with it) are in foundation/utf.h.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/utf.h"

enum JsonKind : int32_t {
    JsonNull = 0,
    JsonBool = 1,
    JsonNumber = 2,
    JsonString = 3,
    JsonArray = 4,
    JsonObject = 5,
};

struct JsonValue {
    JsonKind kind = JsonNull;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    JsonValue() = default;
    JsonValue(bool b);
    JsonValue(double d);
    JsonValue(int i);
    // Money, ids and sizes are 64-bit or unsigned; without these such a call is ambiguous.
    JsonValue(long i);
    JsonValue(long long i);
    JsonValue(unsigned i);
    JsonValue(unsigned long i);
    JsonValue(unsigned long long i);
    JsonValue(const char* s);
    JsonValue(const std::string& s);
    JsonValue(std::string&& s);
    JsonValue(const std::wstring& s);
    // Without this a wide literal would silently pick the bool constructor.
    JsonValue(const wchar_t* s);
    JsonValue(const JsonValue&) = default;
    JsonValue(JsonValue&&) noexcept = default;
    JsonValue& operator=(const JsonValue&) = default;
    JsonValue& operator=(JsonValue&&) noexcept = default;

    static JsonValue makeObject();
    static JsonValue makeArray();

    // Lenient readers; none fails.
    bool asBool(bool def = false) const;
    int64_t asInt64(int64_t def = 0) const;
    std::wstring asWString() const;
    // Member of an object, else a shared null value that lives for the whole run.
    const JsonValue& get(const std::string& key) const;
    bool contains(const std::string& key) const;

    bool isNull() const { return kind == JsonNull; }
    bool isObject() const { return kind == JsonObject; }
    bool isArray() const { return kind == JsonArray; }
    bool isString() const { return kind == JsonString; }
    bool isNumber() const { return kind == JsonNumber; }
    bool isBool() const { return kind == JsonBool; }

    void set(const std::string& key, JsonValue value);
    void push(JsonValue value);

    // Whole text must be one value (white space around it allowed); on failure *ok = false
    // and the result is null.
    static JsonValue parse(const std::string& text, bool* ok = nullptr);
    std::string dump() const;
    void writeTo(std::string& out) const;
};

void writeJsonString(const std::string& s, std::string& out);
