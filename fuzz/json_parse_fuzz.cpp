// Every reply, file and setting passes through the JSON parser, and a hostile service
// chooses the bytes. Any input must either fail cleanly (null, ok false) or give a value
// whose text parses back; after one round (numbers are written to ten digits) the text
// stays the same. Keys are unique and each is found where it stands; the readers and the
// text helpers take whatever the value holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json_value.h"
#include "foundation/safe_text.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// Reads everything a screen might read, a few levels deep.
void readAll(const JsonValue& v, int depth) {
    (void)v.asBool(true);
    (void)v.asInt64(-1);
    const std::wstring w = v.asWString();
    (void)safeShownText(w);
    if (depth > 3) return;
    for (const JsonValue& item : v.items) readAll(item, depth + 1);
    for (const JsonMember& m : v.members) {
        const size_t at = static_cast<size_t>(&m - v.members.begin());
        check(v.members.indexOf(m.first.view()) == at);
        check(&v.get(m.first.view()) == &m.second);
        readAll(m.second, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool ok = true;
    const JsonValue v = JsonValue::parse(text, &ok);
    if (!ok) {
        check(v.kind == JsonNull && v.items.empty() && v.members.empty() && v.text.empty());
    } else {
        const std::string once = v.dump();
        bool again = false;
        const JsonValue reparsed = JsonValue::parse(once, &again);
        check(again);
        const std::string twice = reparsed.dump();
        check(JsonValue::parse(twice).dump() == twice);
        readAll(v, 0);
        // Copies are deep and equal.
        const JsonValue copy = v;
        check(copy.dump() == once);
    }
    (void)safeLogText(text);
    (void)toUtf8(toWide(text));
    return 0;
}
