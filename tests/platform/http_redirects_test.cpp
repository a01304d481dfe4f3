// A Location header made absolute against the request that got it.
#include <gtest/gtest.h>

#include "platform/http_redirects.h"

namespace {

TEST(HttpRedirects, LocationIsResolvedAgainstTheRequest) {
    struct Case {
        const char* base;
        const char* location;
        const char* expected;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/a/b?q=1", "https://api.rilobilling.invalid/x?y#frag", "https://api.rilobilling.invalid/x?y"},
        {"https://api.rilobilling.invalid/a", "//cdn.rilobilling.invalid/f.png", "https://cdn.rilobilling.invalid/f.png"},
        {"http://127.0.0.1:8080/a/b?q=1", "/c?d=2", "http://127.0.0.1:8080/c?d=2"},
        {"http://127.0.0.1:8080/a/b?q=1", "c", "http://127.0.0.1:8080/a/c"},
        {"http://127.0.0.1:8080/a/b/", "c/./d", "http://127.0.0.1:8080/a/b/c/d"},
        {"http://127.0.0.1:8080/a/b/c", "../../x", "http://127.0.0.1:8080/x"},
        {"http://127.0.0.1:8080/a", "../../../x", "http://127.0.0.1:8080/x"},
        {"http://127.0.0.1:8080/a/b", "..", "http://127.0.0.1:8080/"},
        {"http://127.0.0.1:8080/a/b", "/p/../q/.", "http://127.0.0.1:8080/q/"},
        {"http://127.0.0.1:8080/a/b?q=1", "?r=2", "http://127.0.0.1:8080/a/b?r=2"},
        {"http://127.0.0.1:8080/a/b?q=1", "", "http://127.0.0.1:8080/a/b?q=1"},
        {"https://api.rilobilling.invalid:443/a", "  /b  ", "https://api.rilobilling.invalid/b"},
        {"http://127.0.0.1/a", "b:c/d", "b:c/d"},  // a scheme of its own: the policy judges it
        {"http://127.0.0.1/a", "./b:c", "http://127.0.0.1/b:c"},
        {"http://[::1]:99/a", "/b", "http://[::1]:99/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::http::resolveLocation(c.base, c.location), c.expected) << c.base << " + " << c.location;
    EXPECT_EQ(platform::http::resolveLocation("bukan url", "/x"), "");
}

} // namespace
