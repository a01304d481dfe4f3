// Commands as the TV receives them: fake TVs on loopback decode each query with the HTTP
// library's own decoder, so the encoder under test never checks itself.
#include <gtest/gtest.h>

#include <set>

#include "foundation/json_value.h"
#include "support/fake_tv.h"
#include "support/request_wait.h"
#include "support/scoped_env_var.h"
#include "tv/ra_rerada.h"

namespace {

// Hands back the same handle after waiting, so a send can be wrapped in one expression. The tests
// check the handle for null and read the result only afterwards.
std::shared_ptr<HttpRequest> finished(std::shared_ptr<HttpRequest> request) {
    waitForRequest(request);
    return request;
}

// Two fake TVs let a test tell the default port from a port written in the address. The default
// port is a process-wide override, so it is set before each test and taken away after it.
class RaReradaWire : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no command is sent to a
        // fake TV that failed to start.
        ASSERT_TRUE(tv.ok());
        ASSERT_TRUE(other.ok());
        // Addresses without a port reach `tv`; `other` is reached only through a written port.
        setTvBridgeDefaultPortForTests(tv.port());
    }
    // Passing 0 removes the override. googletest calls TearDown even when SetUp failed, so the
    // port of a finished fake TV does not leak into the next test.
    void TearDown() override { setTvBridgeDefaultPortForTests(0); }

    // Declared before the fake TVs, so it is in force before they start and is released only after
    // they are gone.
    ScopedNoProxy noProxy;
    FakeTv tv;
    FakeTv other;
};

TEST_F(RaReradaWire, EveryAddressFormReachesTheRightTvOrNothingIsSent) {
    // Says which fake TV must receive the row. Nowhere means that tvBridgeSend has to return a
    // null handle.
    enum Where { Default, Other, Nowhere };
    struct Case {
        std::wstring address;
        Where where;
    };
    const std::wstring otherPort = std::to_wstring(other.port());
    const Case cases[] = {
        {L"127.0.0.1", Default},
        {L"http://127.0.0.1/", Default},
        {L"https://127.0.0.1", Default},
        {L"  127.0.0.1 / ", Default},
        {L"127.0.0.1:" + otherPort, Other},
        {L"http://127.0.0.1:" + otherPort + L"//", Other},
        {L"HTTP://127.0.0.1:" + otherPort, Nowhere},
        {L"", Nowhere},
        {L" / / ", Nowhere},
        {L"127.0.0.1:" + otherPort + L"/cmd?token=X&action=STOP#", Nowhere},
        {L"127.0.0.1?x=", Nowhere},
        {L"kasir@127.0.0.1:" + otherPort, Nowhere},
        {L"127.0.0.1 :" + otherPort, Nowhere},
        {L"127.0.0.1:0", Nowhere},
        {L"127.0.0.1:65536", Nowhere},
        {L"127.0.0.1:", Nowhere},
    };
    size_t toDefault = 0, toOther = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(toUtf8(c.address));
        // Each row's code names it on the wire; lower case here, upper case there.
        const std::wstring code = L"rb" + std::to_wstring(i);
        // The row number travels as a parameter because commands may arrive in any order; the
        // checks below use it to find the row each one came from.
        auto handle = tvBridgeSend(c.address, code, "SETTINGS", {{"s_row", std::to_string(i)}});
        EXPECT_EQ(handle == nullptr, c.where == Nowhere);
        // The comparisons add 0 or 1. The table gives 4 commands for the default port and 2 for
        // the written one.
        toDefault += c.where == Default;
        toOther += c.where == Other;
        // Handles are dropped here: every command still arrives.
    }
    // Both waits must finish before the commands are read, or a late arrival would be missing from
    // the lists below.
    ASSERT_TRUE(tv.waitForCommands(toDefault, 60000));
    ASSERT_TRUE(other.waitForCommands(toOther, 60000));
    std::vector<std::pair<FakeTvCommand, Where>> got;
    for (const FakeTvCommand& command : tv.commands()) got.emplace_back(command, Default);
    for (const FakeTvCommand& command : other.commands()) got.emplace_back(command, Other);
    // Nothing else arrived: a refused address never starts a request.
    EXPECT_EQ(got.size(), toDefault + toOther);
    std::set<size_t> rows;
    for (const auto& [command, where] : got) {
        const size_t row = std::stoul(command.param("s_row"));
        // Guards the table lookups that follow, since the row number was read off the wire.
        ASSERT_LT(row, std::size(cases));
        SCOPED_TRACE(toUtf8(cases[row].address));
        EXPECT_EQ(command.token, "RB" + std::to_string(row));
        EXPECT_EQ(cases[row].where, where);
        // insert reports false for a row already seen. Together with the total count this proves
        // that each accepted row arrived exactly once.
        EXPECT_TRUE(rows.insert(row).second);
    }
}

TEST_F(RaReradaWire, ParametersArriveDecodedInOrderWithTheirCaseAndBytes) {
    // The fake TV is registered under the code as it looks on the wire: ASCII in upper case and
    // the é as its two UTF-8 bytes. The send below uses the lower-case form.
    tv.addTv("RB7K2M9Q-\xC3\xA9");
    const TvBridgeParams params = {
        {"s_tv_no", "PS 1"},
        {"s_customer", "Budi & Sari=VIP"},
        {"s_rental", "Toko+Game/Caf\xC3\xA9 #1?"},
        {"s_ov_color_label", "#CCFFFFFF"},
        {"s_tv_no", "MiXeD"},
        {"s_expiry_url", "https://cdn.rilo.invalid/a b.png?x=1&y=2"},
        {"s_empty", ""},
    };
    auto request = finished(tvBridgeSend(L"127.0.0.1", L"rb7k2m9q-\u00e9", "Timer_X", params));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->result().status, 200);
    ASSERT_EQ(tv.commands().size(), 1u);
    const FakeTvCommand command = tv.commands()[0];
    EXPECT_TRUE(command.strictForm) << command.target;
    EXPECT_EQ(command.path, "/cmd");
    // ASCII letters of the code upper-cased, the é left as it is; the action keeps its case.
    EXPECT_EQ(command.token, "RB7K2M9Q-\xC3\xA9");
    EXPECT_EQ(command.action, "Timer_X");
    // An ordered comparison, so it also covers the repeated s_tv_no, which must arrive twice in
    // its two places, and s_empty, which must arrive with an empty value.
    EXPECT_EQ(command.params, params);
    // Looks at the raw target because decoding hides how a space was written. The ampersands on
    // both sides pin the whole parameter, with %20 for the space.
    EXPECT_NE(command.target.find("&s_tv_no=PS%201&"), std::string::npos) << command.target;
}

TEST_F(RaReradaWire, ACommandWithoutParametersEndsAfterTheAction) {
    auto request = finished(tvBridgePing(L"127.0.0.1", L"RB1"));
    ASSERT_TRUE(request);
    ASSERT_EQ(tv.commands().size(), 1u);
    // The exact target shows that no ampersand is left dangling after the action when the list is
    // empty.
    EXPECT_EQ(tv.commands()[0].target, "/cmd?token=RB1&action=PING");
    EXPECT_TRUE(tv.commands()[0].params.empty());
}

TEST_F(RaReradaWire, PingRepliesAsTheLinkReadsThem) {
    // Three codes are registered, each with its own answer. RBSALAH is left out, so its row shows
    // what a TV says to a code it does not know.
    tv.addTv("RBOK");
    tv.addTv("RBWAIT", FakeTvAnswer::NotReady, "Izin overlay belum aktif");
    tv.addTv("RBDROP", FakeTvAnswer::Drop);
    struct Case {
        const wchar_t* code;
        TvBridgeReply reply;
        const char* body;
    };
    const Case cases[] = {
        {L"rbok", TvBridgeReply::Ok, "OK"},
        {L"RBWAIT", TvBridgeReply::NotReady, "Izin overlay belum aktif"},
        {L"RBDROP", TvBridgeReply::NoAnswer, ""},
        {L"RBSALAH", TvBridgeReply::Refused, "Unauthorized"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.code));
        auto request = finished(tvBridgePing(L"127.0.0.1", c.code));
        // The result is read only once the request is marked done; a wait that ran out fails here
        // instead.
        ASSERT_TRUE(request && request->done.load());
        const HttpResult result = request->result();
        EXPECT_EQ(classifyTvBridgeReply(result.status), c.reply);
        EXPECT_EQ(result.body, c.body);
    }
    // Nothing listening at all: a transfer failure, no answer.
    setTvBridgeDefaultPortForTests(1);
    // RBOK is a code that got an answer above, so the status 0 comes from the port and not from
    // the code.
    auto refused = finished(tvBridgePing(L"127.0.0.1", L"RBOK"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result().status, 0);
}

} // namespace
