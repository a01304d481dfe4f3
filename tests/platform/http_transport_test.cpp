// URL splitting and the loopback test that decide where a request may go in clear.
#include <gtest/gtest.h>

#include "platform/http_transport.h"

namespace {

TEST(HttpTransportUrl, SplitsWhatTheTransferWouldUse) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/a/b?c=d&e", "http", "127.0.0.1", 8080, "/a/b?c=d&e"},
        {"HTTPS://api.rilobilling.invalid", "https", "api.rilobilling.invalid", 443, "/"},
        {"http://[::1]:99/x", "http", "[::1]", 99, "/x"},
        {"http://user:sandi@127.0.0.1/", "http", "127.0.0.1", 80, "/"},
        // Numeric spellings of an address are normalised before anyone judges the host.
        {"http://0x7f.1/", "http", "127.0.0.1", 80, "/"},
        {"http://2130706433/", "http", "127.0.0.1", 80, "/"},
        {"http://127.1:81", "http", "127.0.0.1", 81, "/"},
        {"http://0177.0.0.01/", "http", "127.0.0.1", 80, "/"},
        {"http://LocalHost:8080?x=1#bagian", "http", "localhost", 8080, "/?x=1"},
        {"https://api.rilobilling.invalid./p#q", "https", "api.rilobilling.invalid", 443, "/p"},
    };
    for (const Case& c : cases) {
        platform::UrlParts parts;
        ASSERT_TRUE(platform::splitUrl(c.url, parts)) << c.url;
        EXPECT_EQ(parts.scheme, c.scheme) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
    }
    for (const char* bad : {"ftp://127.0.0.1/", "file:///etc/hostname", "bukan url", "", "http://",
                            "//127.0.0.1/x", "javascript:alert(1)", "http://256.0.0.1/", "http://1.2.3.4.5/",
                            "http://127.0.0.1:0/", "http://127.0.0.1:65536/", "http://127.0.0.1:8o/",
                            "http://[::1/", "http://a..b/", "http://a b/", "http://h\\x/", "http://ex%61mple/"}) {
        platform::UrlParts parts;
        EXPECT_FALSE(platform::splitUrl(bad, parts)) << bad;
    }
}

TEST(HttpTransportUrl, LoopbackHostsAreOnlyThisMachine) {
    for (const char* host : {"127.0.0.1", "127.255.255.254", "127.0.0.2", "localhost", "LocalHost", "[::1]"})
        EXPECT_TRUE(platform::isLoopbackHost(host)) << host;
    for (const char* host : {"128.0.0.1", "126.255.255.255", "0.0.0.0", "localhost.rilo.invalid",
                             "127.0.0.1.rilo.invalid", "[::2]", "[::ffff:203.0.113.8]", "", "api.rilobilling.invalid"})
        EXPECT_FALSE(platform::isLoopbackHost(host)) << host;
}

} // namespace
