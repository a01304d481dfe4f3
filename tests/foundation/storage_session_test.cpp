/*
 * Saves two wide strings with saveSession, reads them back with loadSession and inspects the
 * protected file that lies between the two calls. Each test creates a TempHome first, because the
 * session path follows the home folder, and so does the protection key outside Windows. The
 * rejection test goes round saveSession: it builds blobs with protectData, writes them straight to
 * the session path and lets loadSession judge them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/json_value.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "platform/protected_store.h"
#include "support/temp_home.h"

namespace {

std::string sessionPath(const TempHome& home) { return home.appData() + "/session.bin"; }

TEST(RememberedLogin, RoundTripOfAwkwardNames) {
    TempHome home;
    EXPECT_EQ(sessionFilePath(), toWide(sessionPath(home)));
    EXPECT_EQ(appDataDir(), toWide(home.appData()));
    const std::wstring names[] = {
        L"budi", L"kasir \"utama\"", L"back\\slash\\", L"Sérgio Ñoño 日本", L"tab\tand\nnewline",
        L"\U0001F600 emoji", L"",
    };
    for (const auto& name : names) {
        ASSERT_TRUE(saveSession(L"remember", name));
        // Starting values that no saved name equals, so an output left untouched would show, even
        // for the empty name.
        std::wstring first = L"x", second = L"y";
        ASSERT_TRUE(loadSession(first, second));
        EXPECT_EQ(first, L"remember");
        EXPECT_EQ(second, name);
        EXPECT_FALSE(platform::fileExists(sessionPath(home) + ".tmp"));
    }
    // Nothing readable in the file itself.
    std::string raw;
    ASSERT_TRUE(platform::readFile(sessionPath(home), raw));
    EXPECT_EQ(raw.find("remember"), std::string::npos);

    deleteSession();
    EXPECT_FALSE(platform::fileExists(sessionPath(home)));
    deleteSession();  // a missing file is no error
    std::wstring first = L"keep", second = L"keep";
    EXPECT_FALSE(loadSession(first, second));
    EXPECT_EQ(first, L"keep");
}

// The result of loadSession says more than whether the file could be read: an empty first value
// gives false, yet both outputs are overwritten, unlike after a rejected file.
TEST(RememberedLogin, EmptyFirstValueIsFalseButBothAreSet) {
    TempHome home;
    ASSERT_TRUE(saveSession(L"", L"budi"));
    std::wstring first = L"x", second = L"y";
    EXPECT_FALSE(loadSession(first, second));
    EXPECT_EQ(first, L"");
    EXPECT_EQ(second, L"budi");
}

TEST(RememberedLogin, BadFilesAreRejectedAndLeaveOutputs) {
    TempHome home;
    ASSERT_TRUE(platform::ensureDir(home.appData()));
    // The description has to match the one loadSession uses, or every case would fail for that
    // reason and not for its own. EXPECT is used because gtest's ASSERT macros can't return from a
    // lambda that yields a value.
    auto protect = [](const std::string& plain) {
        std::string blob;
        EXPECT_TRUE(platform::protectData(plain, "Rilo Billing session", blob));
        return blob;
    };
    std::string good = protect("\"remember\"\n\"budi\"");
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x01;
    std::string otherKey;
    {
        // The inner home must be gone before the cases run, or loadSession would look in its
        // folder instead of the one they are written to.
        TempHome other;
        ASSERT_TRUE(saveSession(L"remember", L"budi"));
        ASSERT_TRUE(platform::readFile(sessionPath(other), otherKey));
    }
    std::string otherDescription;
    ASSERT_TRUE(platform::protectData("\"remember\"\n\"budi\"", "another purpose", otherDescription));
    struct Case { const char* what; std::string bytes; };
    std::vector<Case> cases = {
        {"empty file", ""},
        {"65,537 bytes", std::string(65537, 'a')},
        {"one byte flipped", flipped},
        {"another description", otherDescription},
        {"plaintext", "\"remember\"\n\"budi\""},
        {"single line", protect("\"remember\"")},
        {"not JSON", protect("remember\nbudi")},
        {"text after the value", protect("\"remember\" x\n\"budi\"")},
    };
#ifndef _WIN32
    // Windows keeps one protection key per user (DPAPI), not one per home folder.
    cases.push_back({"made under another key", otherKey});
#endif
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::atomicWriteFile(sessionPath(home), c.bytes));
        std::wstring first = L"keep1", second = L"keep2";
        EXPECT_FALSE(loadSession(first, second)) << c.what;
        EXPECT_EQ(first, L"keep1") << c.what;
        EXPECT_EQ(second, L"keep2") << c.what;
    }
    // The lenient reading: trailing white space and non-string values are accepted.
    ASSERT_TRUE(platform::atomicWriteFile(sessionPath(home), protect("\"remember\" \n42")));
    std::wstring first, second;
    EXPECT_TRUE(loadSession(first, second));
    EXPECT_EQ(second, L"42");
#ifndef _WIN32
    // A file of exactly 65,536 bytes is still read (the store's blob adds 32 bytes).
    const std::string head = "\"remember\"\n\"";
    // The blob's 32 bytes, the 12 of head and the closing quote leave 65,491 letters, which bring
    // the file to exactly 65,536 bytes.
    std::string longest = protect(head + std::string(65536 - 32 - head.size() - 1, 'a') + "\"");
    ASSERT_EQ(longest.size(), 65536u);
    ASSERT_TRUE(platform::atomicWriteFile(sessionPath(home), longest));
    EXPECT_TRUE(loadSession(first, second));
    EXPECT_EQ(second.size(), 65536u - 32 - head.size() - 1);
#endif
}

} // namespace
