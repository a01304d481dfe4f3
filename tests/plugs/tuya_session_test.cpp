/*
 * Checks how the plug session picks protocol versions, what JSON text it builds for status and set
 * requests, and how it refuses targets it can't use. The first two tests call pure functions and
 * compare whole results, so a changed key order or quoting fails them. The last one feeds targets
 * with one fault each through the query calls and reads the error, the version reported and
 * whether further tries should stop.
 */
#include <gtest/gtest.h>

#include "plugs/tuya_session.h"

using namespace TuyaLocal;

namespace {

// A known stored version goes first, then the rest in the order 3.5, 3.4, 3.3. Version 3.3 is
// tried only when there is a device id, so a stored "3.3" with an empty id gives 3.5, 3.4. The
// match is exact: "3.5 " with a trailing blank counts as unknown and falls back to the default
// order.
TEST(TuyaSession, VersionsToTryOrder) {
    struct Case {
        const char* stored;
        const char* deviceId;
        std::vector<std::string> expected;
    } cases[] = {
        {"3.4", "dev", {"3.4", "3.5", "3.3"}},
        {"3.4", "", {"3.4", "3.5"}},
        {"3.3", "dev", {"3.3", "3.5", "3.4"}},
        {"3.3", "", {"3.5", "3.4"}},
        {"3.5", "dev", {"3.5", "3.4", "3.3"}},
        {"", "dev", {"3.5", "3.4", "3.3"}},
        {"3.1", "dev", {"3.5", "3.4", "3.3"}},
        {"3.5 ", "", {"3.5", "3.4"}},
    };
    for (const Case& c : cases) {
        LanTarget t;
        t.version = c.stored;
        t.deviceId = c.deviceId;
        EXPECT_EQ(VersionsToTry(t), c.expected) << "stored '" << c.stored << "' id '" << c.deviceId << "'";
    }
}

TEST(TuyaSession, RequestPayloads) {
    EXPECT_EQ(StatusPayload("3.3", "dev1", 1700000000),
              "{\"gwId\":\"dev1\",\"devId\":\"dev1\",\"uid\":\"dev1\",\"t\":\"1700000000\"}");
    EXPECT_EQ(StatusPayload("3.4", "dev1", 1700000000), "{}");
    EXPECT_EQ(StatusPayload("3.5", "dev1", 1700000000), "{}");
    EXPECT_EQ(SetPayload("3.3", "dev1", "1", true, 1700000000),
              "{\"devId\":\"dev1\",\"uid\":\"dev1\",\"t\":\"1700000000\",\"dps\":{\"1\":true}}");
    EXPECT_EQ(SetPayload("3.5", "dev1", "1", false, 1700000000),
              "{\"protocol\":5,\"t\":1700000000,\"data\":{\"dps\":{\"1\":false}}}");
    // The status query of 3.3 plugs that refuse the plain one: the wanted point listed as null.
    EXPECT_EQ(NullDpsQueryPayload("dev1", "1", 1700000000),
              "{\"devId\":\"dev1\",\"uid\":\"dev1\",\"t\":\"1700000000\",\"dps\":{\"1\":null}}");
}

// Unusable targets fail before any socket is made, once per version tried.
TEST(TuyaSession, UnusableTargetsFailWithoutTraffic) {
    LanTarget noIp;
    noIp.localKey = "0123456789abcdef";
    noIp.deviceId = "dev";
    OpResult r = RunWithVersionFallback(noIp, false, true, "1");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.stopTrying);
    EXPECT_EQ(r.error, "IP colokan belum diisi.");
    EXPECT_EQ(r.versionUsed, "3.5");

    LanTarget shortKey;
    shortKey.ip = "127.0.0.1";
    shortKey.port = 9;   // never contacted
    // Fifteen characters, one short of the required sixteen.
    shortKey.localKey = "0123456789abcde";
    shortKey.version = "3.3";
    shortKey.deviceId = "dev";
    r = QueryStatus(shortKey);
    EXPECT_EQ(r.error, "Local Key colokan harus tepat 16 karakter.");
    EXPECT_EQ(r.versionUsed, "3.3");
    EXPECT_TRUE(r.dps.isNull());

    // The copy gets a full-length key, so the address, with 300 above the octet limit of 255, is
    // the only thing left to refuse.
    LanTarget badIp = shortKey;
    badIp.localKey = "0123456789abcdef";
    badIp.ip = "127.0.0.300";
    r = QueryStatus(badIp);
    EXPECT_EQ(r.error, "IP colokan tidak valid (127.0.0.300).");
    EXPECT_TRUE(r.stopTrying);
}

} // namespace
