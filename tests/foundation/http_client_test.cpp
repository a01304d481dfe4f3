// The request record and the small rules of the HTTP client that need no network.
#include <gtest/gtest.h>

#include "foundation/http_client.h"

namespace {

TEST(HttpClientTest, SendLimitGrowsOnlyAboveOneMebibyte) {
    // The limit is inclusive: exactly 1048576 bytes still gets 15000 ms, and one byte more moves
    // to 180000 ms.
    EXPECT_EQ(httpSendTimeoutMs(0), 15000);
    EXPECT_EQ(httpSendTimeoutMs(1048576), 15000);
    EXPECT_EQ(httpSendTimeoutMs(1048577), 180000);
}

TEST(HttpClientTest, ResultIsOkOnlyFor2xx) {
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    for (int status : {200, 204, 299}) EXPECT_TRUE((HttpResult{status, "", "", ""}.ok())) << status;
    for (int status : {0, 199, 300, 401, 500}) EXPECT_FALSE((HttpResult{status, "", "", ""}.ok())) << status;
}

TEST(HttpClientTest, RecordStartsEmptyAndCompletesOnce) {
    HttpRequest request;
    EXPECT_FALSE(request.done.load());
    EXPECT_EQ(request.bytesReceived.load(), 0);
    EXPECT_EQ(request.bytesTotal.load(), 0);
    // result() may be called before complete(); it then reports status 0, which ok() rejects.
    EXPECT_EQ(request.result().status, 0);

    request.complete(HttpResult{404, "tidak ada", "", "sidik"});
    EXPECT_TRUE(request.done.load());
    HttpResult r = request.result();
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "tidak ada");
    EXPECT_EQ(r.tag, "sidik");

    // This helper hands back a record whose done flag is already set, so code that polls a request
    // can treat an immediate failure like a finished transfer.
    auto done = completedHttpRequest(HttpResult{0, "", "Gagal", "t"});
    EXPECT_TRUE(done->done.load());
    EXPECT_EQ(done->result().error, "Gagal");
}

TEST(HttpClientTest, ParamHelpersMakeTheirPairs) {
    EXPECT_EQ(paramId("17"), (std::pair<std::string, std::string>{"id", "17"}));
    EXPECT_EQ(paramAction("list"), (std::pair<std::string, std::string>{"action", "list"}));
}

} // namespace
