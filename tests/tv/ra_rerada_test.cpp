// The wire form of an RA Rerada command without sending it: encoding, address
// normalisation, which addresses may be used at all, the exact URL, the common parameters.
#include <gtest/gtest.h>

#include "tv/ra_rerada.h"

namespace {

TEST(RaReradaEncode, KeepsUnreservedBytesAndEscapesEveryOtherByteInUpperCase) {
    EXPECT_EQ(tvBridgeEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(tvBridgeEncode(" +/:=&#?%"), "%20%2B%2F%3A%3D%26%23%3F%25");
    EXPECT_EQ(tvBridgeEncode("\xC3\xA9"), "%C3%A9");  // é, byte by byte
    // The explicit length of 3 keeps the zero byte inside the string. Built from the bare literal,
    // the string would end after the first letter and the escape would go untested.
    EXPECT_EQ(tvBridgeEncode(std::string("a\0b", 3)), "a%00b");
    EXPECT_EQ(tvBridgeEncode(""), "");
}

// Normalising and judging are two steps, and each row checks both. Normalising only strips a
// leading scheme and the blanks and slashes around the address; whatever else is wrong stays in
// the text for the second step to refuse.
TEST(RaReradaHost, NormalisesTheStoredAddressAndRefusesAnyOtherAuthority) {
    struct Case {
        const char* stored;
        const char* host;  // after normalisation
        bool usable;
    };
    const Case cases[] = {
        {"http://127.0.0.51/", "127.0.0.51", true},
        {"https://127.0.0.51", "127.0.0.51", true},
        {"  127.0.0.51 / ", "127.0.0.51", true},
        {"127.0.0.51:8080", "127.0.0.51:8080", true},
        {"tv-ruang-2.local:65535", "tv-ruang-2.local:65535", true},
        {"http://https://x", "https://x", false},  // one scheme removed, only at the start
        {" http://127.0.0.51", "http://127.0.0.51", false},
        {"HTTP://127.0.0.51", "HTTP://127.0.0.51", false},  // not a scheme: stays, refused
        {"https:/", "https:", false},
        {"", "", false},
        {" / /// ", "", false},
        {"127.0.0.51/cmd", "127.0.0.51/cmd", false},
        {"127.0.0.51?token=x", "127.0.0.51?token=x", false},
        {"kasir@127.0.0.51", "kasir@127.0.0.51", false},
        {"127.0.0. 51", "127.0.0. 51", false},
        {"127.0.0.51:", "127.0.0.51:", false},
        {":7979", ":7979", false},
        {"127.0.0.51:0", "127.0.0.51:0", false},
        {"127.0.0.51:65536", "127.0.0.51:65536", false},
        {"127.0.0.51:80:81", "127.0.0.51:80:81", false},
        {"127.0.0.51:+80", "127.0.0.51:+80", false},
        {"tv\xC3\xA9.local", "tv\xC3\xA9.local", false},
        {"[::1]:7979", "[::1]:7979", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(tvBridgeHost(c.stored), c.host);
        EXPECT_EQ(tvBridgeHostUsable(tvBridgeHost(c.stored)), c.usable);
    }
}

TEST(RaReradaUrl, AddsTheDefaultPortUpperCasesTheCodeAndEncodesEveryParameter) {
    // Clears an override another test may have left, so the assertion below can fail only because
    // of the environment variable it names.
    setTvBridgeDefaultPortForTests(0);
    ASSERT_EQ(tvBridgeDefaultPort(), kTvBridgeDefaultPort) << "RILO_RERADA_HTTP_PORT is set for this run";
    EXPECT_EQ(tvBridgeUrl(L"http://127.0.0.51/", L"rb7k-\u00e9x", "PING", {}),
              "http://127.0.0.51:7979/cmd?token=RB7K-%C3%A9X&action=PING");
    // A port written in the address wins over the default. The repeated s_tv_no stays repeated and
    // in order, and the & and = inside a value are escaped so they cannot split it.
    EXPECT_EQ(tvBridgeUrl(L"127.0.0.51:8080", L"RB1", "Volume_Up", {{"s_tv_no", "PS 1"}, {"s_tv_no", "a&b=c"}}),
              "http://127.0.0.51:8080/cmd?token=RB1&action=Volume_Up&s_tv_no=PS%201&s_tv_no=a%26b%3Dc");
    // An address that cannot be used gives an empty URL, both when nothing is left after
    // normalising and when a path remains.
    EXPECT_EQ(tvBridgeUrl(L" / ", L"RB1", "PING", {}), "");
    EXPECT_EQ(tvBridgeUrl(L"127.0.0.51/x", L"RB1", "PING", {}), "");
}

TEST(RaReradaUrl, TheDefaultPortFollowsTheOverride) {
    setTvBridgeDefaultPortForTests(41234);
    EXPECT_EQ(tvBridgeUrl(L"127.0.0.1", L"RB1", "PING", {}), "http://127.0.0.1:41234/cmd?token=RB1&action=PING");
    // The override outlives the test, so it is removed here, and the next line confirms that the
    // usual port is back.
    setTvBridgeDefaultPortForTests(0);
    EXPECT_EQ(tvBridgeDefaultPort(), kTvBridgeDefaultPort);
}

TEST(RaReradaParams, CommonParametersFallBackOnlyForEmptyTexts) {
    const TvBridgeParams filled = commonTvParams(L"Budi \u00c9", L"PS 1", L"Rilo Game Center");
    const TvBridgeParams expected = {{"s_customer", "Budi \xC3\x89"}, {"s_tv_no", "PS 1"}, {"s_rental", "Rilo Game Center"}};
    EXPECT_EQ(filled, expected);
    const TvBridgeParams empty = commonTvParams(L"", L"", L"");
    const TvBridgeParams fallbacks = {{"s_customer", "Umum"}, {"s_tv_no", "TV"}, {"s_rental", "RILO BILLING"}};
    EXPECT_EQ(empty, fallbacks);
    // A single blank is not empty: it is passed on untrimmed, and no fallback takes its place.
    EXPECT_EQ(commonTvParams(L" ", L"", L"")[0].second, " ");
}

TEST(RaReradaReplies, OnlyTheFourStatusesTheLinkReadsAreTold) {
    EXPECT_EQ(classifyTvBridgeReply(200), TvBridgeReply::Ok);
    EXPECT_EQ(classifyTvBridgeReply(401), TvBridgeReply::Refused);
    EXPECT_EQ(classifyTvBridgeReply(503), TvBridgeReply::NotReady);
    // Everything else counts as no answer, even other success codes such as 201 and 204. Status 0
    // is what a request has when the transfer itself failed.
    for (int status : {0, 201, 204, 403, 404, 500, 502})
        EXPECT_EQ(classifyTvBridgeReply(status), TvBridgeReply::NoAnswer) << status;
}

} // namespace
