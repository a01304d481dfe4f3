/*
 * Checks base64Encode and base64Decode against fixed vectors, by round trips over the 256 byte
 * values, and with malformed texts that have to be refused.
 */
#include "foundation/base64.h"

#include <gtest/gtest.h>

TEST(Base64, KnownVectorsEncodeAndDecode) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},  // the two characters URL-safe forms change
        {std::string(1, '\0'), "AA=="},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(plain), encoded) << encoded;
        // Starts non-empty, so a decode that appended to it, or left it alone for the empty text,
        // would show.
        std::string back = "junk";
        ASSERT_TRUE(base64Decode(encoded, back)) << encoded;
        EXPECT_EQ(back, plain) << encoded;
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    // Lengths 256, 255, 254 and 253 leave 1, 0, 2 and 1 bytes over after groups of three, so each
    // padding form occurs.
    for (size_t cut = 0; cut < 4; ++cut) {
        std::string part = all.substr(cut);
        std::string text = base64Encode(part);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(text.find_first_of("\r\n-_"), std::string::npos);
        std::string back;
        ASSERT_TRUE(base64Decode(text, back));
        EXPECT_EQ(back, part);
    }
}

TEST(Base64, DecodeRefusesAnythingButTheStrictForm) {
    // "Zh==" and "Zm9=" have the right shape but carry non-zero bits beyond the last byte.
    for (const char* bad : {"Zg", "Zg=", "Zg=A", "Z===", "====", "Zh==", "Zm9=", "Zm9v\n", "Zm-v", "Zm_v",
                            "Zg==Zg==", " Zm9v"}) {
        std::string out = "kept";
        EXPECT_FALSE(base64Decode(bad, out)) << bad;
        EXPECT_EQ(out, "kept") << bad;
    }
}
