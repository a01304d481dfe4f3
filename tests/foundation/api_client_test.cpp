// The cloud API client without a network: URLs, headers, idempotency keys under a held
// clock, the clear-text guard, and the decoding table of replies with their log lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/api_client.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"

namespace {

// Calls the client's building blocks directly: prepareApiPost turns an endpoint, parameters and
// body into URL, keyed body and tag, and parseApiResponse turns a hand-made HttpResult into an
// ApiResponse. The base address and the key cache are shared by the whole process, so the fixture
// resets the address before each of its tests and the key tests use bodies of their own. Tests
// about keys hold a FakeClockGuard, so time moves only by advance; tests about logging open a
// TempHome and read rilo.log from it. This address is also the client's built-in default, as the
// environment test shows.
const std::string kBase = "https://api.rilobilling.invalid/mobile/api_native";

// The lines of rilo.log without their time stamps.
std::vector<std::string> logLines(const TempHome& home) {
    // If no log file was written, the loop reads nothing and the result is empty, which is what
    // the silent cases expect.
    std::ifstream in(home.appData() + "/rilo.log", std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    // The stamp takes 10 characters for the date, a space, 8 for the time and two spaces, 21 in
    // all. A shorter line is kept whole.
    while (std::getline(in, line)) {
        // getline splits at the line feed only, so the carriage return of a Windows line end would
        // stay and spoil exact comparisons.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "YYYY-MM-DD hh:mm:ss  "
        lines.push_back(line.size() >= 21 ? line.substr(21) : line);
    }
    return lines;
}

// Reads the key back from the serialised body, so the tests compare what would be sent and not
// just the key field of ApiPostParts.
std::string keyOf(const std::string& body) {
    return JsonValue::parse(body).get("client_uid").text;
}

// The address is set again before each test because one of them replaces it with a refused one.
class ApiClientTest : public ::testing::Test {
protected:
    void SetUp() override { setApiBaseUrlForTests(kBase); }
};

// The first child sets the variable, reads the address, changes the variable and reads again: the
// old address must remain, without its three slashes. The outcome travels back as the exit code,
// since a child's failed expectations would not reach the parent.
TEST(ApiBaseUrl, ComesFromTheEnvironmentOnceWithoutTrailingSlashes) {
    // This style starts the test program anew for each check and does not merely fork, so an
    // address already fixed in this process is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each check runs in a fresh process, where the address is not fixed yet.
    EXPECT_EXIT(
        {
            setenv("RILO_API_BASE", "http://127.0.0.1:9/akar///", 1);
            const bool first = apiBaseUrl() == "http://127.0.0.1:9/akar";
            setenv("RILO_API_BASE", "http://127.0.0.1:9/lain", 1);
            std::exit(first && apiBaseUrl() == "http://127.0.0.1:9/akar" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // With the variable unset, the built-in address applies.
    EXPECT_EXIT(
        {
            unsetenv("RILO_API_BASE");
            std::exit(apiBaseUrl() == kBase ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Only a lower-case .php after a non-empty name is dropped: tv.php becomes tv, while .php and
// sewa.PHP stay. An empty parameter is not skipped and leaves a bare &= in the query.
TEST_F(ApiClientTest, UrlsAndPercentEncoding) {
    EXPECT_EQ(apiUrl("tv.php", {paramAction("list"), {"q", "a b&c"}}), kBase + "/tv?action=list&q=a%20b%26c");
    EXPECT_EQ(apiUrl("tv", {paramAction("list"), {"q", "a b&c"}}), kBase + "/tv?action=list&q=a%20b%26c");
    EXPECT_EQ(apiUrl(".php", {}), kBase + "/.php");
    EXPECT_EQ(apiUrl("", {}), kBase + "/");
    EXPECT_EQ(apiUrl("sewa.PHP", {}), kBase + "/sewa.PHP");
    EXPECT_EQ(apiUrl("sewa.php", {paramId("12"), {"", ""}}), kBase + "/sewa?id=12&=");

    // Encoding works on bytes, so the two UTF-8 bytes of one letter give two escapes.
    EXPECT_EQ(urlEncode("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(urlEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(urlEncode("/"), "%2F");
    // The explicit length is needed because a string built from the bare literal would end at the
    // zero byte.
    EXPECT_EQ(urlEncode(std::string("a\0b", 3)), "a%00b");
    EXPECT_EQ(urlEncode("+=?#%"), "%2B%3D%3F%23%25");
    EXPECT_EQ(urlEncode(""), "");
}

// The lists are compared in order, so the sequence of the headers is fixed too. The second
// argument decides on Content-Type, and the token is converted from wide text to UTF-8.
TEST_F(ApiClientTest, HeadersCarryTheTokenOnlyWhenThereIsOne) {
    EXPECT_EQ(apiHeaders(L"", true), (ParamList{{"Content-Type", "application/json"}, {"Accept", "application/json"}}));
    EXPECT_EQ(apiHeaders(L"", false), (ParamList{{"Accept", "application/json"}}));
    EXPECT_EQ(apiHeaders(L"tok\u00e9n", false),
              (ParamList{{"Accept", "application/json"}, {"Authorization", "Bearer tok\xC3\xA9n"}}));
    EXPECT_EQ(apiHeaders(L"t", true), (ParamList{{"Content-Type", "application/json"},
                                                 {"Accept", "application/json"},
                                                 {"Authorization", "Bearer t"}}));
}

TEST_F(ApiClientTest, UniqueIdsAreTickAndRandomInHex) {
    FakeClockGuard clock;
    // With the clock held, both ids share the tick part, so only the random part can make them
    // differ.
    clock->setTickMs(0xabc123);
    const std::string a = makeUniqueId();
    const std::string b = makeUniqueId();
    ASSERT_EQ(a.rfind("abc123-", 0), 0u) << a;
    EXPECT_NE(a, b);
    // Skips the six hex digits of the tick and the dash.
    const std::string random = a.substr(7);
    EXPECT_FALSE(random.empty());
    EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    // The random part is written without leading zeros, so its length may vary.
    EXPECT_NE(random[0], '0');
}

// Walks along the edge of the ten minutes: 600000 ms after the last use the key still holds, at
// 600001 ms it is replaced.
TEST_F(ApiClientTest, IdempotencyKeyLivesTenMinutesAfterItsLastUse) {
    FakeClockGuard clock;
    JsonValue body = JsonValue::makeObject();
    body.set("tv_id", JsonValue(3));
    body.set("durasi", JsonValue("60"));

    ApiPostParts first = prepareApiPost("sewa.php", {paramAction("mulai")}, body);
    EXPECT_EQ(first.url, kBase + "/sewa?action=mulai");
    // The tag is the URL, a line feed and the caller's body as it was before the key was added. If
    // the key were part of it, no repetition could ever match.
    EXPECT_EQ(first.tag, first.url + "\n" + body.dump());
    const std::string key = keyOf(first.body);
    ASSERT_EQ(key.rfind("w-", 0), 0u);
    EXPECT_EQ(first.key, key);
    // The key goes last, after the caller's members in their order.
    EXPECT_EQ(first.body, R"({"tv_id":3,"durasi":"60","client_uid":")" + key + "\"}");

    // A repetition exactly ten minutes later still carries the key.
    clock->advance(600000);
    EXPECT_EQ(keyOf(prepareApiPost("sewa.php", {paramAction("mulai")}, body).body), key);

    // Each use restarts the ten minutes; one millisecond past them the key is gone.
    clock->advance(600001);
    const std::string second = keyOf(prepareApiPost("sewa.php", {paramAction("mulai")}, body).body);
    EXPECT_NE(second, key);

    // Another URL or body is another request.
    EXPECT_NE(keyOf(prepareApiPost("sewa.php", {paramAction("stop")}, body).body), second);
    // The change is made on a copy, so a single member differs from the body that owns the second
    // key.
    JsonValue other = body;
    other.set("durasi", JsonValue("90"));
    EXPECT_NE(keyOf(prepareApiPost("sewa.php", {paramAction("mulai")}, other).body), second);
}

// URL and body are the same throughout, so the token alone must separate the keys, and having no
// token counts as an account of its own.
TEST_F(ApiClientTest, EachAccountHasItsOwnKeysForTheSameRequest) {
    FakeClockGuard clock;
    const JsonValue empty = JsonValue::makeObject();
    const ApiPostParts anonymous = prepareApiPost("auth.php", {paramAction("logout")}, empty);
    const ApiPostParts sari = prepareApiPost("auth.php", {paramAction("logout")}, empty, L"token-sari");
    const ApiPostParts budi = prepareApiPost("auth.php", {paramAction("logout")}, empty, L"token-budi");
    EXPECT_NE(sari.key, anonymous.key);
    EXPECT_NE(sari.key, budi.key);
    EXPECT_NE(sari.tag, budi.tag);
    // Other accounts used the same request in between, yet the first one finds its own key again.
    EXPECT_EQ(prepareApiPost("auth.php", {paramAction("logout")}, empty, L"token-sari").key, sari.key);
    // The fingerprint names the account by a digest, never by the token itself.
    EXPECT_EQ(sari.tag.rfind(sari.url + "\n{}\n", 0), 0u);
    EXPECT_EQ(sari.tag.find("token-sari"), std::string::npos);
    EXPECT_EQ(sari.body, R"({"client_uid":")" + sari.key + "\"}");
}

// Covers the edges: 499 settles the action and 500 does not, while 408 and 429 are exceptions
// among the 4xx codes. Status 0 means that no answer came.
TEST_F(ApiClientTest, OnlyAnAnswerThatLeavesTheOutcomeOpenKeepsTheKey) {
    for (int32_t status : {0, 408, 429, 500, 502, 503, 504, 599})
        EXPECT_FALSE(isDefinitiveAnswer(status)) << status;
    for (int32_t status : {200, 201, 204, 301, 400, 401, 403, 404, 409, 422, 499})
        EXPECT_TRUE(isDefinitiveAnswer(status)) << status;
}

// A key can be added only to an object that has none yet. A caller's own client_uid wins, and
// arrays, null, strings and numbers are sent as they are.
TEST_F(ApiClientTest, BodiesWithTheirOwnKeyOrOfOtherKindsGoUnchanged) {
    FakeClockGuard clock;
    JsonValue own = JsonValue::makeObject();
    own.set("client_uid", JsonValue("antrian-7"));
    own.set("x", JsonValue(1));
    JsonValue list = JsonValue::makeArray();
    list.push(JsonValue(1));
    for (const JsonValue& body : {own, list, JsonValue(), JsonValue("teks"), JsonValue(5)}) {
        ApiPostParts parts = prepareApiPost("sewa.php", {}, body);
        EXPECT_EQ(parts.body, body.dump());
        // An empty tag marks a request that has no entry in the key cache.
        EXPECT_EQ(parts.tag, "");
    }

    // The reply of such a request removes nothing from the cache.
    JsonValue plain = JsonValue::makeObject();
    plain.set("y", JsonValue(2));
    const std::string key = keyOf(prepareApiPost("tv.php", {}, plain).body);
    // This result is built by hand and tied to no request, so decoding it, even as a success, must
    // leave the key of the tv.php request in place.
    HttpResult ok;
    ok.status = 200;
    ok.body = R"({"success":true})";
    parseApiResponse(ok);
    EXPECT_EQ(keyOf(prepareApiPost("tv.php", {}, plain).body), key);
}

TEST_F(ApiClientTest, ClearTextIsAllowedOnlyToThisMachine) {
    for (const char* url : {"https://api.rilobilling.invalid/x", "http://127.0.0.1:8080/x", "http://127.8.9.10/x",
                            "http://localhost:1/x", "http://[::1]:1/x", "HTTP://127.0.0.1/x"})
        EXPECT_TRUE(apiUrlAllowed(url)) << url;
    for (const char* url : {"http://api.rilobilling.invalid/x", "http://127.0.0.1.rilo.invalid/x",
                            "http://localhost.rilo.invalid/x", "http://user@rilo.invalid/x", "http://[::2]/x"})
        EXPECT_FALSE(apiUrlAllowed(url)) << url;
}

TEST_F(ApiClientTest, RefusedBaseFailsEveryRequestAtOnceWithOneLogLine) {
    TempHome home;
    setApiBaseUrlForTests("http://api.rilobilling.invalid/mobile/api_native");

    auto get = apiGet("tv.php", {paramAction("list")}, L"rahasia");
    // The request comes back already finished, so a caller that polls done needs no special path
    // for a refusal.
    ASSERT_TRUE(get->done.load());
    HttpResult r = get->result();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "Alamat server tidak aman: koneksi ke server harus memakai https");
    // The log names scheme and host only; path, query and token stay out of it. The result was
    // read raw here, so there is no decoder line yet.
    EXPECT_EQ(logLines(home), (std::vector<std::string>{
                                  "Permintaan API ditolak: alamat server bukan https (http://api.rilobilling.invalid)"}));

    JsonValue body = JsonValue::makeObject();
    body.set("password", JsonValue("rahasia"));
    auto post = apiPost("auth.php", {paramAction("login")}, body, L"");
    ASSERT_TRUE(post->done.load());
    ApiResponse decoded = parseApiResponse(post->result());
    EXPECT_TRUE(decoded.networkError);
    EXPECT_EQ(decoded.message, L"Alamat server tidak aman: koneksi ke server harus memakai https");
    // One refusal for the GET, one for the POST and one line from decoding the POST's result make
    // three.
    EXPECT_EQ(logLines(home).size(), 3u);  // the refusal and the decoder's failure line
}

// One row of the decoding table: status, body and error go in, the rest is expected out.
struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    std::string error;
    bool ok;
    std::wstring message;
    std::wstring code;
    bool networkError;
    std::string logged;  // "" = nothing logged
};

// The table pins the order of the checks. Status 0 comes first, then 502 and 504 unless the body
// is an object with a success member, then bodies that are no JSON object, and last the envelope
// itself.
TEST_F(ApiClientTest, RepliesDecodeByTheirFirstMatchingCase) {
    const std::wstring gateway502 = L"Server hosting terlambat merespons (502). Tunggu sebentar lalu coba lagi.";
    const std::wstring gateway504 = L"Server hosting terlambat merespons (504). Tunggu sebentar lalu coba lagi.";
    const std::string html = "<html><body>Bad Gateway</body></html>";
    // Two rows show the gateway rule: a 504 with a message but no success member gets the fixed
    // text, while one with success false keeps "Antrian penuh" and no code. Success may be true, 1
    // or "ya", but outside 2xx it does not make the reply ok. A numeric code 42 becomes the text
    // 42.
    const ReplyCase cases[] = {
        {"ok envelope", 200, R"({"success":true,"message":"Tersimpan","data":{"a":1}})", "", true, L"Tersimpan", L"",
         false, ""},
        {"success as ya", 200, R"({"success":"ya","data":[]})", "", true, L"", L"", false, ""},
        {"success as 1", 201, R"({"success":1})", "", true, L"", L"", false, ""},
        {"false without message", 200, R"({"success":false})", "", false, L"Permintaan gagal.", L"", false, ""},
        {"missing success", 200, R"({"data":{}})", "", false, L"Permintaan gagal.", L"", false, ""},
        {"401 envelope", 401, R"({"success":false})", "", false, L"Sesi berakhir, silakan masuk lagi.", L"", false, ""},
        {"403 with message", 403, R"({"success":false,"message":"Tidak diizinkan","code":"FORBIDDEN"})", "", false,
         L"Tidak diizinkan", L"FORBIDDEN", false, ""},
        {"numeric code", 422, R"({"success":false,"message":"x","code":42})", "", false, L"x", L"42", false, ""},
        {"success true outside 2xx", 500, R"({"success":true,"message":"aneh"})", "", false, L"aneh", L"", false, ""},
        {"200 html", 200, "<html>hosting</html>", "", false, L"Respons server tidak valid (200).", L"", false,
         "Respons bukan JSON (status 200)"},
        {"401 html", 401, "<html>login</html>", "", false, L"Sesi berakhir, silakan masuk lagi.", L"", false,
         "Respons bukan JSON (status 401)"},
        {"json array", 200, "[1,2]", "", false, L"Respons server tidak valid (200).", L"", false,
         "Respons bukan JSON (status 200)"},
        {"503 html", 503, html, "", false, L"Server sedang bermasalah (503).", L"", false,
         "Respons bukan JSON (status 503)"},
        {"502 html", 502, html, "", false, gateway502, L"GATEWAY_TIMEOUT", false, "Gateway error HTTP 502"},
        {"504 empty", 504, "", "", false, gateway504, L"GATEWAY_TIMEOUT", false, "Gateway error HTTP 504"},
        {"504 object without success", 504, R"({"message":"x"})", "", false, gateway504, L"GATEWAY_TIMEOUT", false,
         "Gateway error HTTP 504"},
        {"504 envelope", 504, R"({"success":false,"message":"Antrian penuh"})", "", false, L"Antrian penuh", L"",
         false, ""},
        {"network failure", 0, "", "Gagal terhubung ke server", false, L"Gagal terhubung ke server", L"", true,
         "HTTP gagal: Gagal terhubung ke server"},
        {"network failure without text", 0, "", "", false, L"Tidak bisa menghubungi server", L"", true, "HTTP gagal: "},
    };
    for (const ReplyCase& c : cases) {
        // A new home per row gives each case an empty log, so lines from earlier rows cannot mix
        // in.
        TempHome home;
        HttpResult result;
        result.status = c.status;
        result.body = c.body;
        result.error = c.error;
        ApiResponse r = parseApiResponse(result);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.httpStatus, c.status) << c.name;
        EXPECT_EQ(r.networkError, c.networkError) << c.name;
        // Comparing against an empty list also proves that the quiet cases write nothing.
        std::vector<std::string> expectedLog;
        if (!c.logged.empty()) expectedLog.push_back(c.logged);
        EXPECT_EQ(logLines(home), expectedLog) << c.name;
    }

    HttpResult withData;
    withData.status = 200;
    withData.body = R"({"success":true,"data":{"nama":"PS5","harga":15000}})";
    ApiResponse r = parseApiResponse(withData);
    EXPECT_TRUE(r.data.isObject());
    EXPECT_EQ(r.data.get("harga").asInt64(), 15000);
    withData.body = R"({"success":true})";
    // A missing data member reads as null and not as an empty object, so callers can tell the two
    // apart.
    EXPECT_TRUE(parseApiResponse(withData).data.isNull());
}

} // namespace
