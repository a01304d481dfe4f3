// JsonValue parser, writer, readers and text conversions. The tables that touch numbers run
// twice: in the "C" locale and in the Indonesian one, whose decimal separator is a comma.

#include "foundation/json_value.h"

#include <gtest/gtest.h>

#include "support/locale_test.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

// Compares two trees recursively, reading just the field that the kind selects, so leftovers in
// the other fields do not make two values differ.
bool sameValue(const JsonValue& a, const JsonValue& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case JsonBool: return a.boolean == b.boolean;
    // NaN never equals itself, so a pair of NaNs is accepted explicitly. Plain == also treats 0.0
    // and -0.0 as equal, which suits the round trip because the writer prints both as 0.
    case JsonNumber: return a.number == b.number || (std::isnan(a.number) && std::isnan(b.number));
    case JsonString: return a.text == b.text;
    case JsonArray:
        if (a.items.size() != b.items.size()) return false;
        for (size_t i = 0; i < a.items.size(); ++i)
            if (!sameValue(a.items[i], b.items[i])) return false;
        return true;
    case JsonObject:
        // Members are compared by position, so {"a":1,"b":2} and {"b":2,"a":1} count as different.
        // Checking the sizes first keeps the index valid for both lists.
        if (a.members.size() != b.members.size()) return false;
        for (size_t i = 0; i < a.members.size(); ++i)
            if (a.members[i].first != b.members[i].first || !sameValue(a.members[i].second, b.members[i].second))
                return false;
        return true;
    // Null carries no payload, so equal kinds are enough.
    default: return true;
    }
}

// Turns bytes into readable hex so that control characters and invalid UTF-8 show up in failure
// messages, for example "\xC3\xA9" becomes "C3 A9 ".
std::string hexOf(const std::string& s) {
    std::string out;
    // Room for two hex digits, the space and the terminator.
    char buf[4];
    // The loop variable must be unsigned: where char is signed, 0xC3 would be promoted to a
    // negative int and print as FFFFFFC3, cut short by the buffer.
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

using JsonLocale = LocaleTest;

// The suite gets its own names because GoogleTest accepts only letters, digits and underscores
// there, and "id_ID.UTF-8" contains a hyphen-free but dotted name plus a dash.
INSTANTIATE_TEST_SUITE_P(Locales, JsonLocale, ::testing::Values("C", "id_ID.UTF-8"),
                         [](const auto& info) {
                             return std::string(info.param) == "C" ? "C"s : "Indonesian"s;
                         });

//-----------------------------------------------------------------------------
// Parser
//-----------------------------------------------------------------------------

struct ParseCase {
    std::string text;
    bool ok;
    std::string dump; // compact text of the result when ok
};

TEST_P(JsonLocale, ParseTable) {
    // Several rows pin a lenient number rule. Once a usable number has been read, leftover number
    // characters are dropped: 1.2.3 gives 1.2, [1-2] gives [1] and 1e gives 1. A foreign character
    // still fails the text, as the x in 0x10 and the comma in 1,5 do. With no usable start, as in
    // --5 or a lone dot, parsing fails too.
    const std::vector<ParseCase> cases = {
        // white space and the byte-order mark
        {"  {\"a\": 1 , \"b\" :[ true ,false, null ]}\r\n\t", true, "{\"a\":1,\"b\":[true,false,null]}"},
        {"{\"a\":1}x", false, ""},
        {"\xEF\xBB\xBF{}", true, "{}"},
        {"\xEF\xBB\xBF \n[1]", true, "[1]"},
        {" \xEF\xBB\xBF{}", false, ""},
        {"\xEF\xBB", false, ""},
        {"\xEF\xBB\xBF", false, ""},
        {"[\xEF\xBB\xBF]", false, ""},
        {"", false, ""},
        {" \t\r\n", false, ""},
        {"\f1", false, ""},
        // containers
        {"[]", true, "[]"},
        {"{ }", true, "{}"},
        {"[ [ ] , { } ]", true, "[[],{}]"},
        {"[1,]", false, ""},
        {"{\"a\":1,}", false, ""},
        {"{a:1}", false, ""},
        {"{\"a\" 1}", false, ""},
        {"{\"a\":}", false, ""},
        {"{1:2}", false, ""},
        {"[1 2]", false, ""},
        {"[1", false, ""},
        {"[1,", false, ""},
        {"{\"a\":1", false, ""},
        {"{\"a\":1 ", false, ""},
        {"{", false, ""},
        {"]", false, ""},
        {"[,1]", false, ""},
        {"{\"a\":1}}", false, ""},
        {"{\"a\":1,\"b\":2,\"a\":3}", true, "{\"a\":3,\"b\":2}"},
        {"{\"a\":{\"x\":1},\"a\":[2]}", true, "{\"a\":[2]}"},
        {"{\"A\":1,\"a\":2}", true, "{\"A\":1,\"a\":2}"},
        // literals
        {"true", true, "true"},
        {"false", true, "false"},
        {"null", true, "null"},
        {"tru", false, ""},
        {"truex", false, ""},
        {"[nul]", false, ""},
        {"True", false, ""},
        // numbers
        {"+5", true, "5"},
        {"-5", true, "-5"},
        {"[01x]", false, ""},
        {"01", true, "1"},
        {"1.2.3", true, "1.2"},
        {"[1-2]", true, "[1]"},
        {".5", true, "0.5"},
        {"5.", true, "5"},
        {"1e5", true, "100000"},
        {"1E+2", true, "100"},
        {"2.5e-7", true, "2.5e-07"},
        {"1e", true, "1"},
        {"-", false, ""},
        {"+", false, ""},
        {"e5", false, ""},
        {".", false, ""},
        {"--5", false, ""},
        {"+-5", false, ""},
        {"-+5", false, ""},
        {"1e400", true, "null"},
        {"-1e400", true, "null"},
        {"1e-400", true, "0"},
        {"-0", true, "0"},
        {"12345678901234", true, "12345678901234"},
        {"0.1", true, "0.1"},
        {"1,5", false, ""},
        {"0x10", false, ""},
        {"Infinity", false, ""},
        {"NaN", false, ""},
        // strings
        {"\"abc\"", true, "\"abc\""},
        {"\"abc", false, ""},
        {"\"", false, ""},
        {"\"a\\", false, ""},
        {"\"\\q\"", false, ""},
        {"\"\\u12\"", false, ""},
        {"\"\\u12", false, ""},
        {"\"\\u12g4\"", false, ""},
        {"\"\\ud83d\\u12\"", false, ""},
        {"\"\\ud83d\\uzzzz\"", false, ""},
        {"'a'", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: " + hexOf(c.text));
        // Starts as the opposite of the expected answer, so a parse that never writes the flag
        // fails the check below.
        bool ok = !c.ok;
        JsonValue v = JsonValue::parse(c.text, &ok);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            // Comparing the compact text also brings in the writer's rules: 1e400 parses to an
            // infinite number, which is then written as null. The exact stored numbers are checked
            // in NumbersAreExact.
            EXPECT_EQ(v.dump(), c.dump);
        } else {
            // A failure must leave nothing behind; for "[1," the element already read may not
            // remain in items.
            EXPECT_EQ(v.kind, JsonNull);
            EXPECT_TRUE(v.items.empty() && v.members.empty() && v.text.empty());
        }
        // The ok pointer is optional.
        EXPECT_EQ(JsonValue::parse(c.text).dump(), c.ok ? c.dump : "null");
    }
}

TEST(JsonParse, NumbersAreExact) {
    struct Case {
        std::string text;
        double value;
    };
    // The value 9007199254740993 is 2^53 + 1, which lies halfway between two doubles and rounds to
    // the even one, ...992. The rows with a long mantissa and a large exponent go out of range
    // only when both parts are combined.
    const std::vector<Case> cases = {
        {"0.1", 0.1},
        {"-2.5", -2.5},
        {"1e15", 1e15},
        {"9007199254740993", 9007199254740992.0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"-1e400", -std::numeric_limits<double>::infinity()},
        {"1000000000000000000000000000000000000000e300", std::numeric_limits<double>::infinity()},
        {"0.0000000000000000000000000000000000000001e-300", 0.0},
        {"-0", -0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        JsonValue v = JsonValue::parse(c.text, &ok);
        // A fatal check, because the number means nothing if the parse failed.
        ASSERT_TRUE(ok);
        ASSERT_EQ(v.kind, JsonNumber);
        EXPECT_EQ(v.number, c.value);
        // Since 0.0 == -0.0 holds, the sign needs its own check. Parsing "-0" keeps the sign even
        // though the writer later prints 0.
        EXPECT_EQ(std::signbit(v.number), std::signbit(c.value));
    }
}

TEST(JsonParse, EscapesAndSurrogates) {
    struct Case {
        std::string text; // the JSON string's inside
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"\\\"\\\\\\/\\b\\f\\n\\r\\t", "\"\\/\b\f\n\r\t"},
        {"\\u00e9", "\xC3\xA9"},
        {"\\u00E9", "\xC3\xA9"},
        {"\\u0041\\u07ff\\u0800\\uffff", "A\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
        {"\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
        {"\\udbff\\udfff", "\xF4\x8F\xBF\xBF"},
        {"\\ud83dx", "\xEF\xBF\xBDx"},
        {"\\ud83d", "\xEF\xBF\xBD"},
        {"\\ud83d\\n", "\xEF\xBF\xBD\n"},
        {"\\ud83d\\u0041", "\xEF\xBF\xBD"},
        // a high escape followed by another high one swallows it; the low escape then stands alone
        {"\\ud83d\\ud83d\\ude00", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\\ude00", "\xEF\xBF\xBD"},
        {"\\ude00\\ud83d", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a\\u0000b", "a\0b"s},
        {"\x01\x1F\x7F\xFF\xC3", "\x01\x1F\x7F\xFF\xC3"}, // raw control and invalid bytes pass
        {"caf\xC3\xA9 /", "caf\xC3\xA9 /"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        // The quotes are added here, so a case must write any quote of its own in escaped form or
        // it would end the string early.
        JsonValue v = JsonValue::parse("\"" + c.text + "\"", &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(v.kind, JsonString);
        // Compared as hex so that a mismatch in unprintable bytes can be read in the output.
        EXPECT_EQ(hexOf(v.text), hexOf(c.bytes));
    }
}

TEST(JsonParse, DepthLimit) {
    // Wraps the number 1 in the given count of containers, so levels equals the greatest depth.
    // For example, nested(2, true) gives {"k":{"k":1}}.
    auto nested = [](int levels, bool objects) {
        std::string s;
        for (int i = 0; i < levels; ++i) s += objects ? "{\"k\":" : "[";
        s += "1";
        for (int i = 0; i < levels; ++i) s += objects ? "}" : "]";
        return s;
    };
    // Arrays and objects share one limit: 256 open containers parse and 257 do not.
    for (bool objects : {false, true}) {
        bool ok = false;
        JsonValue v = JsonValue::parse(nested(256, objects), &ok);
        EXPECT_TRUE(ok) << objects;
        EXPECT_EQ(v.kind, objects ? JsonObject : JsonArray);
        v = JsonValue::parse(nested(257, objects), &ok);
        EXPECT_FALSE(ok) << objects;
        EXPECT_TRUE(v.isNull());
    }
    // Depth counts open containers, not containers seen: many siblings at depth 256 still parse.
    std::string wide(255, '[');
    // The 255 outer arrays plus one sibling make depth 256, while the text opens 258 arrays in
    // all. A counter that was not lowered at each closing bracket would reject it.
    wide += "[],[],[]";
    wide += std::string(255, ']');
    bool ok = false;
    JsonValue::parse(wide, &ok);
    EXPECT_TRUE(ok);
    // Far deeper input fails cleanly instead of exhausting the stack.
    JsonValue::parse(std::string(100000, '['), &ok);
    // The flag still holds true from the parse before, so this also shows that a failing parse
    // writes false.
    EXPECT_FALSE(ok);
}

TEST(JsonParse, MalformedNeverGivesPartialValue) {
    // Every prefix of a valid document (except the whole) is malformed or a shorter valid
    // value; the failing ones must come back as a bare null.
    const std::string doc = "{\"a\":[1,2.5,\"x\\u00e9\",{\"b\":null}],\"c\":true}";
    // The document is one object closed by its very last byte, so each prefix lacks that brace and
    // must fail. Length 0 covers the empty text.
    for (size_t len = 0; len < doc.size(); ++len) {
        // Set to true on each round so that the failure has to be reported and not merely left
        // over.
        bool ok = true;
        JsonValue v = JsonValue::parse(doc.substr(0, len), &ok);
        EXPECT_FALSE(ok) << len;
        EXPECT_EQ(v.kind, JsonNull);
        EXPECT_TRUE(v.members.empty() && v.items.empty());
    }
}

//-----------------------------------------------------------------------------
// Writer
//-----------------------------------------------------------------------------

TEST_P(JsonLocale, WriterTable) {
    // JSON has no notation for NaN or infinity, so the rows below expect null for them.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        JsonValue value;
        std::string text;
    };
    JsonValue nested = JsonValue::makeObject();
    nested.set("k\"ey", JsonValue::makeArray());
    // The array is filled after being stored, reached as members[0] because its key was set first.
    // This relies on set() keeping insertion order.
    nested.members[0].second.push(JsonValue(1));
    nested.members[0].second.push(JsonValue());
    nested.set("x", JsonValue::makeObject());
    // Whole numbers with a magnitude below 1e15 are written digit by digit; other finite ones get
    // at most ten significant digits. So 999999999999999 stays whole, 1e15 becomes 1e+15, and
    // 123456789.123 shrinks to 123456789.1. Large integers therefore lose digits:
    // -9007199254740992 is written as -9.007199255e+15. Null character pointers give an empty
    // string, not a JSON null.
    const std::vector<Case> cases = {
        {JsonValue(), "null"},
        {JsonValue(true), "true"},
        {JsonValue(false), "false"},
        {JsonValue(3.0), "3"},
        {JsonValue(-0.0), "0"},
        {JsonValue(-42), "-42"},
        {JsonValue(1e15), "1e+15"},
        {JsonValue(-1e15), "-1e+15"},
        {JsonValue(999999999999999.0), "999999999999999"},
        {JsonValue(-999999999999999.0), "-999999999999999"},
        {JsonValue(0.1), "0.1"},
        {JsonValue(1.5), "1.5"},
        {JsonValue(0.00000025), "2.5e-07"},
        {JsonValue(9876.5432101), "9876.54321"},
        {JsonValue(123456789.123), "123456789.1"},
        {JsonValue(1e100), "1e+100"},
        {JsonValue(nan), "null"},
        {JsonValue(inf), "null"},
        {JsonValue(-inf), "null"},
        {JsonValue(static_cast<int64_t>(150000)), "150000"},
        {JsonValue(static_cast<int64_t>(-9007199254740992)), "-9.007199255e+15"},
        {JsonValue(std::numeric_limits<unsigned long long>::max()), "1.844674407e+19"},
        {JsonValue("a\tb\"c"), "\"a\\tb\\\"c\""},
        {JsonValue("\n\r\\"), "\"\\n\\r\\\\\""},
        {JsonValue("\x01"), "\"\\u0001\""},
        {JsonValue("\x1B\b\f\x1F"), "\"\\u001b\\u0008\\u000c\\u001f\""},
        {JsonValue("a\0b"s), "\"a\\u0000b\""},
        {JsonValue("/ \xC3\xA9 \x7F \xFF"), "\"/ \xC3\xA9 \x7F \xFF\""},
        {JsonValue(L"caf\u00e9"), "\"caf\xC3\xA9\""},
        {JsonValue(static_cast<const char*>(nullptr)), "\"\""},
        {JsonValue(static_cast<const wchar_t*>(nullptr)), "\"\""},
        {JsonValue(std::wstring(L"\u20ac")), "\"\xE2\x82\xAC\""},
        {JsonValue::makeArray(), "[]"},
        {JsonValue::makeObject(), "{}"},
        {nested, "{\"k\\\"ey\":[1,null],\"x\":{}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.dump(), c.text);
        // writeTo appends to its argument, so the text already there must survive.
        std::string out = "prefix";
        c.value.writeTo(out);
        EXPECT_EQ(out, "prefix" + c.text);
    }
    std::string out = "[";
    // The string writer also appends, and it adds the quotes itself.
    writeJsonString("x\ty", out);
    EXPECT_EQ(out, "[\"x\\ty\"");
}

TEST(JsonWrite, FieldsOfOtherKindsAreIgnored) {
    // The fields are public and can hold leftovers of another kind. The kind alone decides which
    // one is written, so the stale text, item and member must not appear.
    JsonValue v(5);
    v.text = "stale";
    v.items.push_back(JsonValue(1));
    v.members.emplace_back("k", JsonValue(2));
    EXPECT_EQ(v.dump(), "5");
    // Changing the kind does not require clearing the other fields first.
    v.kind = JsonNull;
    EXPECT_EQ(v.dump(), "null");
    EXPECT_EQ(v.asWString(), L"");
}

//-----------------------------------------------------------------------------
// Round trip
//-----------------------------------------------------------------------------

// Builds a varied document whose numbers all survive the writer exactly: integers below 1e15
// and values with at most ten significant digits.
JsonValue randomValue(std::mt19937& rng, int depth) {
    // Both bounds are inclusive. Past depth 4 the containers (4 and 5) can no longer be picked, so
    // the recursion ends at depth 5 with a scalar.
    std::uniform_int_distribution<int> pick(0, depth > 4 ? 3 : 5);
    switch (pick(rng)) {
    case 0: return JsonValue();
    case 1: return JsonValue(rng() % 2 == 0);
    case 2: {
        switch (rng() % 3) {
        // An mt19937 draw is below 2^32, so after the shift the magnitude never exceeds
        // 999999999999999 and the writer prints the digits in full.
        case 0: return JsonValue(static_cast<long long>(rng() % 2000000000000000ULL) - 999999999999999LL);
        // Gives thousandths from -1000 to 999.999, at most six significant digits. The inner cast
        // to int must come before the subtraction, which would otherwise wrap around in unsigned
        // arithmetic.
        case 1: return JsonValue(static_cast<double>(static_cast<int>(rng() % 2000000) - 1000000) / 1000.0);
        // Divides 0 to 999 by a power of two up to 128. The longest results, such as 999/128 =
        // 7.8046875, have eight significant digits and so fit the writer's ten.
        default: return JsonValue(std::ldexp(static_cast<double>(rng() % 1000), -static_cast<int>(rng() % 8)));
        }
    }
    case 3: {
        std::string s;
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            // Mixes two-byte and four-byte characters, control characters including NUL, and the
            // characters that test escaping, with plain letters in the remaining six cases of ten.
            const unsigned r = rng() % 10;
            if (r == 0) s += "\xC3\xA9";
            else if (r == 1) s += "\xF0\x9F\x98\x80";
            else if (r == 2) s.push_back(static_cast<char>(rng() % 0x20));
            else if (r == 3) s += "\"\\/";
            else s.push_back(static_cast<char>('a' + rng() % 26));
        }
        return JsonValue(s);
    }
    case 4: {
        JsonValue a = JsonValue::makeArray();
        const int n = static_cast<int>(rng() % 6);
        // n runs from 0 to 5, so empty arrays occur as well. Passing depth + 1 is what brings the
        // recursion to its end.
        for (int i = 0; i < n; ++i) a.push(randomValue(rng, depth + 1));
        return a;
    }
    default: {
        JsonValue o = JsonValue::makeObject();
        const int n = static_cast<int>(rng() % 6);
        // With just eight possible keys repeats are likely; set() then replaces the value, so the
        // object may end up with fewer than n members. The two arguments may be evaluated in
        // either order, so the same seed can build different documents under different compilers.
        for (int i = 0; i < n; ++i) o.set("k" + std::to_string(rng() % 8), randomValue(rng, depth + 1));
        return o;
    }
    }
}

TEST_P(JsonLocale, ParseDumpParseGivesEqualValue) {
    // A fixed seed makes a failing round repeat on the next run of the same build.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 200; ++round) {
        JsonValue doc = JsonValue::makeObject();
        doc.set("data", randomValue(rng, 0));
        doc.set("n", randomValue(rng, 0));
        const std::string text = doc.dump();
        bool ok = false;
        JsonValue back = JsonValue::parse(text, &ok);
        ASSERT_TRUE(ok) << text;
        // Fatal, so the first mismatch stops the test with its text instead of flooding the output
        // over 200 rounds.
        ASSERT_TRUE(sameValue(doc, back)) << text;
        // Writing the parsed value again must give identical bytes, which shows that the writer's
        // form is stable.
        EXPECT_EQ(back.dump(), text);
    }
    // A hand-written document with spacing, a byte-order mark and repeated keys.
    const std::string text =
        "\xEF\xBB\xBF { \"success\" : true, \"data\": [ {\"id\": 17, \"harga\": 15000.5, \"nama\": "
        "\"PS5 \\u00e9\\ud83d\\ude00\", \"aktif\": null}, [], {} ], \"code\": \"x\", \"code\": -1.25e-3 }";
    bool ok = false;
    JsonValue first = JsonValue::parse(text, &ok);
    ASSERT_TRUE(ok);
    JsonValue second = JsonValue::parse(first.dump(), &ok);
    ASSERT_TRUE(ok);
    // The two parsed values are compared rather than the texts, because the first dump already
    // drops the spacing, the byte-order mark and the repeated key.
    EXPECT_TRUE(sameValue(first, second));
    // The key "code" appears twice, first with a string and then with a number; the last value
    // wins even when its kind differs.
    EXPECT_EQ(second.get("code").number, -0.00125);
    // Four pairs were written, but the repeated key leaves three members.
    EXPECT_EQ(second.members.size(), 3u);
}

//-----------------------------------------------------------------------------
// Readers
//-----------------------------------------------------------------------------

TEST_P(JsonLocale, ReaderTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    const int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        JsonValue value;
        bool asBoolFalseDef;  // asBool(false)
        // The default matters only for null, arrays and objects. A string that is not one of the
        // accepted words is false even with a default of true, as the "no" and "2" rows show,
        // while NaN counts as true.
        bool asBoolTrueDef;   // asBool(true)
        // No row holds a real -7, so seeing it means the default was used.
        int64_t asInt64;      // asInt64(-7)
        std::wstring asWString;
    };
    // Numbers lose their fraction towards zero (-2.9 gives -2) and clamp at the 64-bit limits;
    // 9223372036854775808.0 is 2^63, one above the maximum. Strings are read as optional white
    // space, a sign and digits, stopping at the first other character, so " 42abc" gives 42.
    // Without digits, as in "- 3", the default applies. As wide text a number shows its integer
    // form, and NaN shows 0.
    const std::vector<Case> cases = {
        {JsonValue(), false, true, -7, L""},
        {JsonValue::makeArray(), false, true, -7, L""},
        {JsonValue::makeObject(), false, true, -7, L""},
        {JsonValue(true), true, true, 1, L"1"},
        {JsonValue(false), false, false, 0, L"0"},
        {JsonValue(0.0), false, false, 0, L"0"},
        {JsonValue(-0.0), false, false, 0, L"0"},
        {JsonValue(2.9), true, true, 2, L"2"},
        {JsonValue(-2.9), true, true, -2, L"-2"},
        {JsonValue(12.7), true, true, 12, L"12"},
        {JsonValue(0.001), true, true, 0, L"0"},
        {JsonValue(nan), true, true, -7, L"0"},
        {JsonValue(inf), true, true, kMax, L"9223372036854775807"},
        {JsonValue(-inf), true, true, kMin, L"-9223372036854775808"},
        {JsonValue(1e19), true, true, kMax, L"9223372036854775807"},
        {JsonValue(-1e19), true, true, kMin, L"-9223372036854775808"},
        {JsonValue(9223372036854775808.0), true, true, kMax, L"9223372036854775807"},
        {JsonValue(-9223372036854775808.0), true, true, kMin, L"-9223372036854775808"},
        {JsonValue(9.2e18), true, true, 9200000000000000000LL, L"9200000000000000000"},
        {JsonValue("YES"), true, true, -7, L"YES"},
        {JsonValue("On"), true, true, -7, L"On"},
        {JsonValue("1"), true, true, 1, L"1"},
        {JsonValue("ya"), true, true, -7, L"ya"},
        {JsonValue("TRUE"), true, true, -7, L"TRUE"},
        {JsonValue("no"), false, false, -7, L"no"},
        {JsonValue("2"), false, false, 2, L"2"},
        {JsonValue(""), false, false, -7, L""},
        {JsonValue("0"), false, false, 0, L"0"},
        {JsonValue("false"), false, false, -7, L"false"},
        {JsonValue(" yes"), false, false, -7, L" yes"},
        {JsonValue("\xC3\x89YES"), false, false, -7, L"\u00c9YES"},
        {JsonValue(" 42abc"), false, false, 42, L" 42abc"},
        {JsonValue("\t\n\v\f\r -3"), false, false, -3, L"\t\n\v\f\r -3"},
        {JsonValue("+7"), false, false, 7, L"+7"},
        {JsonValue("12.9"), false, false, 12, L"12.9"},
        {JsonValue("1,5"), false, false, 1, L"1,5"},
        {JsonValue("abc"), false, false, -7, L"abc"},
        {JsonValue("-"), false, false, -7, L"-"},
        {JsonValue("- 3"), false, false, -7, L"- 3"},
        {JsonValue("--3"), false, false, -7, L"--3"},
        {JsonValue("9223372036854775807"), false, false, kMax, L"9223372036854775807"},
        {JsonValue("9223372036854775808"), false, false, kMax, L"9223372036854775808"},
        {JsonValue("99999999999999999999999"), false, false, kMax, L"99999999999999999999999"},
        {JsonValue("-9223372036854775808"), false, false, kMin, L"-9223372036854775808"},
        {JsonValue("-9223372036854775809"), false, false, kMin, L"-9223372036854775809"},
        {JsonValue("007"), false, false, 7, L"007"},
    };
    for (const auto& c : cases) {
        // NaN and the infinities are all traced as null, so those rows are told apart by their
        // expected values.
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(c.value.asBool(false), c.asBoolFalseDef);
        EXPECT_EQ(c.value.asBool(true), c.asBoolTrueDef);
        EXPECT_EQ(c.value.asInt64(-7), c.asInt64);
        EXPECT_EQ(c.value.asWString(), c.asWString);
    }
    // Without an argument the defaults are 0 and false.
    EXPECT_EQ(JsonValue("x").asInt64(), 0);
    EXPECT_FALSE(JsonValue().asBool());
}

TEST(JsonRead, GetAndContains) {
    bool ok = false;
    const JsonValue doc = JsonValue::parse(
        "{\"a\":{\"b\":5},\"n\":null,\"arr\":[{\"a\":1}],\"num\":3,\"Key\":1}", &ok);
    ASSERT_TRUE(ok);
    // Lookups can be chained without checks, because a failed get() still returns a value on which
    // get() works.
    EXPECT_EQ(doc.get("a").get("b").asInt64(), 5);
    // Held by reference, so its address can be compared with those of later failed lookups.
    const JsonValue& sharedNull = doc.get("missing");
    EXPECT_TRUE(sharedNull.isNull());
    // Array, number, missing key and case-different key all lead to the same shared null.
    EXPECT_EQ(&doc.get("arr").get("a"), &sharedNull);
    EXPECT_EQ(&doc.get("num").get("a"), &sharedNull);
    EXPECT_EQ(&doc.get("key"), &sharedNull);
    // The temporary is gone after this statement, but the returned reference points at the shared
    // null and not into the temporary.
    EXPECT_EQ(&JsonValue(true).get(""), &sharedNull);
    EXPECT_EQ(doc.get("arr").get("a").asInt64(99), 99);
    EXPECT_EQ(doc.get("x").get("y").get("z").asWString(), L"");
    EXPECT_TRUE(doc.get("x").get("y").asBool(true));
    // A member holding null is still there; get returns it, not the shared one.
    EXPECT_TRUE(doc.contains("n"));
    // get() alone cannot tell a missing key from a stored null by value; contains() makes that
    // distinction.
    EXPECT_NE(&doc.get("n"), &sharedNull);
    EXPECT_FALSE(doc.contains("missing"));
    EXPECT_FALSE(doc.contains("key"));
    EXPECT_FALSE(doc.get("arr").contains("a"));
    EXPECT_FALSE(JsonValue("a").contains("a"));
}

TEST(JsonRead, SharedNullIsOneObjectAcrossThreads) {
    // Sized before the threads start, so the vector does not reallocate while they write. Each
    // thread fills its own slot, which needs no lock.
    std::vector<const JsonValue*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &JsonValue::makeArray().get("k"); });
    // Joining first makes the threads' writes visible to the loop below.
    for (auto& t : threads) t.join();
    for (const JsonValue* p : seen) {
        // The pointers came from lookups on temporaries that no longer exist, so they are usable
        // only because the shared null outlives them.
        EXPECT_EQ(p, &JsonValue().get("z"));
        EXPECT_TRUE(p->isNull());
    }
}

//-----------------------------------------------------------------------------
// Changing values
//-----------------------------------------------------------------------------

TEST(JsonChange, SetPushCopyMove) {
    JsonValue o = JsonValue::makeObject();
    o.set("a", JsonValue(1));
    o.set("b", JsonValue("two"));
    // Setting an existing key replaces the value in place, so a stays ahead of b in the dump.
    o.set("a", JsonValue(3));
    o.set("c", JsonValue());
    EXPECT_EQ(o.dump(), "{\"a\":3,\"b\":\"two\",\"c\":null}");

    JsonValue s("text");
    // Pushing onto a value that is not an array turns it into one, and the old text does not
    // become an element. The null value below changes in the same way.
    s.push(JsonValue(1));
    EXPECT_EQ(s.kind, JsonArray);
    EXPECT_EQ(s.dump(), "[1]");
    JsonValue n;
    n.push(JsonValue("x"));
    EXPECT_EQ(n.dump(), "[\"x\"]");
    JsonValue a = JsonValue::makeArray();
    a.push(JsonValue(1));
    a.push(JsonValue(2));
    EXPECT_EQ(a.dump(), "[1,2]");

    // Copies are deep.
    JsonValue copy = o;
    // One change goes through set() and the next straight into members, so both paths are checked
    // for storage shared with the original.
    copy.set("a", JsonValue(9));
    copy.members[1].second.text = "changed";
    EXPECT_EQ(o.dump(), "{\"a\":3,\"b\":\"two\",\"c\":null}");
    JsonValue nestedCopy;
    // Uses copy assignment, where the copy above used the copy constructor.
    nestedCopy = a;
    nestedCopy.items[0] = JsonValue(5);
    EXPECT_EQ(a.dump(), "[1,2]");

    // Moving takes over the contents.
    JsonValue moved;
    // The source is not read again after the move, so nothing here depends on the state it is left
    // in.
    moved = std::move(copy);
    EXPECT_EQ(moved.dump(), "{\"a\":9,\"b\":\"changed\",\"c\":null}");
    // Where wchar_t has 16 bits the second character is a surrogate pair, elsewhere a single unit;
    // both must give the same four UTF-8 bytes.
    JsonValue fromWide(std::wstring(L"\u00e9\U0001F600"));
    EXPECT_EQ(fromWide.text, "\xC3\xA9\xF0\x9F\x98\x80");
    // The explicit length keeps the NUL inside the string, where a plain C string would stop after
    // the a.
    std::string bytes("a\0b", 3);
    EXPECT_EQ(JsonValue(bytes).text.size(), 3u);
}

//-----------------------------------------------------------------------------
// Wide objects and the compact fields
//-----------------------------------------------------------------------------

std::string wideObject(int keys) {
    // Builds an object whose values equal the key numbers: wideObject(2) gives
    // {"kunci_0":0,"kunci_1":1}.
    std::string s = "{";
    for (int i = 0; i < keys; ++i) {
        if (i) s += ',';
        s += "\"kunci_" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return s + "}";
}

TEST(JsonParse, WideObjectKeepsEveryKeyFindable) {
    // Large objects are looked up through a key index (its cost per key is measured by the
    // wide-object cases of the JSON benchmark); every key stays findable and in order.
    const std::string full = wideObject(100000);
    JsonValue v = JsonValue::parse(full);
    // Fatal, because the fixed index 54321 below would be out of range in a shorter list.
    ASSERT_EQ(v.members.size(), 100000u);
    EXPECT_EQ(v.get("kunci_0").asInt64(-1), 0);
    EXPECT_EQ(v.get("kunci_99999").asInt64(-1), 99999);
    EXPECT_EQ(v.members[54321].first, "kunci_54321");
    // Numbering starts at 0, so this is the first key past the end.
    EXPECT_FALSE(v.contains("kunci_100000"));
}

TEST(JsonParse, RepeatedKeysKeepTheirFirstPlaceInObjectsOfAnySize) {
    // Small objects are searched member by member, large ones through their index; both
    // follow set(): a repeated key keeps its first position and takes its last value.
    for (int keys : {3, 16, 17, 40, 5000}) {
        SCOPED_TRACE(keys);
        std::string text = "{";
        // Writes each key twice, with value i in the first round and 1000000 + i in the second, so
        // the value found tells which occurrence won.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < keys; ++i) {
                // A size of 1 means that only the opening brace is there, so the first pair gets
                // no comma.
                if (text.size() > 1) text += ',';
                text += "\"k" + std::to_string(i) + "\":" + std::to_string(round * 1000000 + i);
            }
        }
        text += ",\"akhir\":true}";
        bool ok = false;
        JsonValue v = JsonValue::parse(text, &ok);
        ASSERT_TRUE(ok);
        // The text holds 2 * keys + 1 pairs, but the repeats collapse and only "akhir" is added to
        // the distinct keys.
        ASSERT_EQ(v.members.size(), size_t(keys) + 1);
        // Samples the keys instead of checking each one: 5000 keys give a step of 714. For 3 keys
        // the division yields 0, and without the lower bound of 1 the loop would never advance.
        for (int i = 0; i < keys; i += std::max(1, keys / 7)) {
            EXPECT_EQ(v.members[size_t(i)].first, "k" + std::to_string(i));
            EXPECT_EQ(v.get("k" + std::to_string(i)).asInt64(), 1000000 + i);
        }
        EXPECT_EQ(v.members.back().first, "akhir");

        // A copy finds the same members; set() on the copy changes only the copy.
        JsonValue copy = v;
        copy.set("k0", JsonValue("baru"));
        copy.set("tambahan", JsonValue(7));
        EXPECT_EQ(copy.get("k0").text, "baru");
        // The extra two are "akhir" and "tambahan"; setting k0 replaced a value and added nothing.
        EXPECT_EQ(copy.members.size(), size_t(keys) + 2);
        EXPECT_EQ(copy.get("tambahan").asInt64(), 7);
        EXPECT_EQ(v.get("k0").asInt64(), 1000000);
        EXPECT_FALSE(v.contains("tambahan"));
    }
}

TEST(JsonChange, MembersAppendedDirectlyAreFoundAsTheFirstOfTheirKey) {
    JsonValue o = JsonValue::makeObject();
    // Appending to members bypasses set(), so duplicates stay: k5 sits at positions 5 and 25 with
    // those same values, and lookups must return the first.
    for (int i = 0; i < 40; ++i) o.members.emplace_back("k" + std::to_string(i % 20), JsonValue(i));
    ASSERT_EQ(o.members.size(), 40u);
    EXPECT_EQ(o.get("k5").asInt64(), 5);
    EXPECT_EQ(o.get("k19").asInt64(), 19);
    // This append comes after lookups have already run, so whatever they remembered about the
    // members must not hide the new one.
    o.members.push_back({"z", JsonValue(1)});
    EXPECT_TRUE(o.contains("z"));
    o.members.clear();
    // Likewise, an earlier successful lookup of k5 must not outlive the clearing of the list.
    EXPECT_FALSE(o.contains("k5"));
    o.set("k5", JsonValue(2));
    EXPECT_EQ(o.dump(), "{\"k5\":2}");
}

TEST(JsonChange, TextAndItemsBehaveLikeStringAndVector) {
    // Texts of up to six bytes live inside the value, longer ones on the heap.
    for (const std::string& s : {""s, "abcdef"s, "abcdefg"s, std::string("a\0b", 3), std::string(300, 'x')}) {
        JsonText t(s);
        EXPECT_EQ(t.size(), s.size());
        EXPECT_EQ(t, s);
        // The terminator sits at size(), even when the text contains a NUL earlier on.
        EXPECT_EQ(t.c_str()[s.size()], '\0');
        JsonText copy = t;
        JsonText moved = std::move(t);
        EXPECT_EQ(copy, moved);
        // JsonText promises an empty source after a move, which std::string does not guarantee.
        EXPECT_TRUE(t.empty());
        // Assigning a piece of itself.
        moved = moved.view().substr(moved.size() / 2);
        // The source view points into the text being overwritten, so assignment must not destroy
        // it before copying. For "abcdefg" the piece starts at 3 and gives "defg", which also
        // takes the text from heap size to inline size.
        EXPECT_EQ(moved, s.substr(s.size() / 2));
    }
    JsonValue v("nama");
    const std::string joined = "halo " + v.text + "!";
    EXPECT_EQ(joined, "halo nama!");
    EXPECT_EQ(v.text.substr(1, 2), "am");
    EXPECT_EQ(v.text.find('m'), 2u);
    EXPECT_TRUE(v.text < "namb");

    JsonValue a = JsonValue::makeArray();
    // Starting from 0 to 9, the insert gives 0,1,x,2..9, the erase drops the 0 and pop_back drops
    // the 9.
    for (int i = 0; i < 10; ++i) a.items.push_back(JsonValue(i));
    a.items.insert(a.items.begin() + 2, JsonValue("x"));
    a.items.erase(a.items.begin(), a.items.begin() + 1);
    a.items.pop_back();
    EXPECT_EQ(a.dump(), "[1,\"x\",2,3,4,5,6,7,8]");
    // Shrinking keeps the first two elements, and emplace_back then builds a boolean value from
    // its argument.
    a.items.resize(2);
    a.items.emplace_back(true);
    EXPECT_EQ(a.dump(), "[1,\"x\",true]");
    // An element pushed from the array itself survives the array growing.
    for (int i = 0; i < 20; ++i) a.items.push_back(a.items[0]);
    // The pushed argument refers to an element in the array's own storage, which may move during
    // growth, so the value has to be secured before the old storage goes.
    EXPECT_EQ(a.items.back().asInt64(), 1);
}

//-----------------------------------------------------------------------------
// Text conversion
//-----------------------------------------------------------------------------

TEST(JsonText, ToWide) {
    struct Case {
        std::string bytes;
        std::wstring wide;
    };
    const wchar_t R = 0xFFFD;
    // The number of replacements depends on how the sequence breaks. A cut-off but so far valid
    // start counts once, so F0 9F 98 gives one U+FFFD. Bytes that cannot begin or continue a valid
    // character count singly, so ED A0 80 gives three.
    const std::vector<Case> cases = {
        {"", L""},
        {"abc", L"abc"},
        {"\xC3\xA9", L"\u00e9"},
        {"\xE2\x82\xAC", L"\u20ac"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        {"a\0b"s, L"a\0b"s},
        {"\xFF", std::wstring(1, R)},
        {"\x80x", std::wstring{R, L'x'}},
        {"a\xC3", std::wstring{L'a', R}},
        {"\xC0\xAF", std::wstring{R, R}},             // overlong
        {"\xE0\x80\xAF", std::wstring{R, R, R}},      // overlong
        {"\xED\xA0\x80", std::wstring{R, R, R}},      // encoded surrogate
        {"\xF4\x90\x80\x80", std::wstring{R, R, R, R}}, // above U+10FFFF
        {"\xE2\x82x", std::wstring{R, L'x'}},         // truncated sequence is one replacement
        {"\xF0\x9F\x98", std::wstring{R}},
        {"\xF0\x9F\x98\xC3\xA9", std::wstring{R, L'\u00e9'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hexOf(c.bytes));
        EXPECT_EQ(toWide(c.bytes), c.wide);
    }
}

TEST(JsonText, ToUtf8) {
    struct Case {
        std::wstring wide;
        std::string bytes;
    };
    // Surrogate halves are joined into one character whatever the width of wchar_t, and a lone
    // half becomes U+FFFD. Two high halves give two replacements, unlike the escape parser, where
    // the second high half is swallowed.
    std::vector<Case> cases = {
        {L"", ""},
        {L"abc", "abc"},
        {L"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {L"a\0b"s, "a\0b"s},
        {std::wstring(1, static_cast<wchar_t>(0xD83D)), "\xEF\xBF\xBD"},
        {std::wstring{static_cast<wchar_t>(0xDE00), L'x'}, "\xEF\xBF\xBDx"},
        {std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}, "\xF0\x9F\x98\x80"},
        {std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    // With a 16-bit wchar_t these casts would cut the values down to ordinary units, so the cases
    // exist only where wchar_t has 32 bits.
    if constexpr (sizeof(wchar_t) == 4) {
        // Values no UTF-16 unit can hold.
        cases.push_back({std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"});
        // All bits set, which is a negative value where wchar_t is signed; it must be replaced as
        // well.
        cases.push_back({std::wstring(1, static_cast<wchar_t>(-1)), "\xEF\xBF\xBD"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(hexOf(c.bytes));
        EXPECT_EQ(toUtf8(c.wide), c.bytes);
    }
}

TEST(JsonText, EveryCodePointRoundTrips) {
    std::wstring all;
    for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        // Lone surrogates turn into U+FFFD and so could not come back unchanged.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (sizeof(wchar_t) == 2 && cp > 0xFFFF) {
            // UTF-16: the character is a surrogate pair.
            all.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
            // For U+1F600 the offset is 0xF600: its upper bits 0x3D give 0xD83D and its low ten
            // bits 0x200 give 0xDE00.
            all.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            all.push_back(static_cast<wchar_t>(cp));
        }
    }
    const std::string bytes = toUtf8(all);
    // Compares inside EXPECT_TRUE so that a failure does not print two strings of over a million
    // characters.
    EXPECT_TRUE(toWide(bytes) == all);
    // The JSON layer agrees: the escaped or raw text parses back to the same bytes.
    JsonValue v(all);
    bool ok = false;
    // The text includes control characters, quotes and backslashes, so both escaped and raw output
    // pass through the parser here.
    EXPECT_EQ(JsonValue::parse(v.dump(), &ok).text, bytes);
    EXPECT_TRUE(ok);
}

TEST(JsonText, ToLowerW) {
    // Only A to Z change. The characters @ [ ` { sit directly beside the ASCII letter ranges and
    // catch an off-by-one bound, while accented and Greek capitals stay as they are.
    EXPECT_EQ(toLowerW(L"ABC xyZ @[`{ \u00c9\u00e9 \u03a9 \u0130"), L"abc xyz @[`{ \u00c9\u00e9 \u03a9 \u0130");
    // The letter after the NUL must be lowered too, so the length decides where the text ends.
    EXPECT_EQ(toLowerW(L"A\0B"s), L"a\0b"s);
    EXPECT_EQ(toLowerW(L""), L"");
}

} // namespace
