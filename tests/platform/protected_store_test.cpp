/*
 * Seals secrets with a key file in the app's config folder and checks when they open again.
 * Sealing creates the key on first use, while opening never creates one, so a blob from another
 * home or with a changed byte or description has to fail. The tests also cover the key file
 * itself: its size and mode, a damaged key, a key others can read, and several processes creating
 * it at once.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ios>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/protected_store.h"
#include "support/temp_home.h"

namespace {

// Returns 0 when the file can't be read, which matches none of the expected modes. The mask keeps
// the setuid, setgid and sticky bits too, so a stray one fails the comparison.
unsigned modeOf(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST(ProtectedStore, RoundTripAndKeyFile) {
    TempHome home;
    // Quotes, a line break, UTF-8 bytes and a final NUL: any step that treats the secret as a C
    // string or as text would change it.
    const std::string secret = std::string("\"remember\"\n\"budi \\\" \xc3\xa9\"") + std::string(1, '\0');
    std::string blob;
    ASSERT_TRUE(platform::protectData(secret, "Rilo Billing session", blob));
    EXPECT_EQ(blob.find("remember"), std::string::npos);  // never in clear
    // A blob is 32 bytes longer than its secret, whatever the length; the 32-byte "header only"
    // case below therefore carries no secret at all.
    EXPECT_EQ(blob.size(), secret.size() + 32);

    std::string plain;
    ASSERT_TRUE(platform::unprotectData(blob, "Rilo Billing session", plain));
    EXPECT_EQ(plain, secret);

    std::string key = home.appConfig() + "/protect.key";
    EXPECT_EQ(platform::fileSize(key), 32);
    EXPECT_EQ(modeOf(key), 0600u);
    EXPECT_EQ(modeOf(home.appConfig()), 0700u);

    // Same input twice: fresh nonce, different blob, both open.
    std::string blob2;
    ASSERT_TRUE(platform::protectData(secret, "Rilo Billing session", blob2));
    EXPECT_NE(blob, blob2);
    std::string empty;
    ASSERT_TRUE(platform::protectData("", "d", empty));
    // Preset so that the empty result proves the output was written and not just left alone.
    plain = "x";
    ASSERT_TRUE(platform::unprotectData(empty, "d", plain));
    EXPECT_EQ(plain, "");
}

TEST(ProtectedStore, BlobsThatDoNotOpenReadAsFailure) {
    std::string blob, otherKeyBlob;
    {
        // This home has its own key, so the blob is well formed but sealed with a key the second
        // home does not have.
        TempHome other;
        ASSERT_TRUE(platform::protectData("secret", "desc", otherKeyBlob));
    }
    TempHome home;
    ASSERT_TRUE(platform::protectData("secret", "desc", blob));

    std::vector<std::pair<std::string, std::string>> bad = {
        {"other key", otherKeyBlob},
        {"truncated", blob.substr(0, blob.size() - 1)},
        {"header only", blob.substr(0, 32)},
        {"empty", ""},
        {"plaintext", "secret"},
    };
    // Flips one bit in each byte in turn. "secret" is 6 bytes, so the blob has 38 and this adds 38
    // cases: no byte may be changed unnoticed, in the header or after it.
    for (size_t i = 0; i < blob.size(); ++i) {
        std::string flipped = blob;
        flipped[i] = char(flipped[i] ^ 0x40);
        bad.push_back({"flip " + std::to_string(i), flipped});
    }
    for (const auto& [what, b] : bad) {
        std::string plain = "untouched";
        EXPECT_FALSE(platform::unprotectData(b, "desc", plain)) << what;
        EXPECT_EQ(plain, "untouched") << what;
    }
    // The description is bound to the blob: another one fails. The right one still opens it, which
    // shows that the blob was good throughout.
    std::string plain;
    EXPECT_FALSE(platform::unprotectData(blob, "other description", plain));
    EXPECT_TRUE(platform::unprotectData(blob, "desc", plain));
}

TEST(ProtectedStore, NoKeyMeansNothingOpensAndNoKeyIsMade) {
    std::string blob;
    {
        TempHome other;
        ASSERT_TRUE(platform::protectData("secret", "desc", blob));
    }
    TempHome home;
    std::string plain;
    EXPECT_FALSE(platform::unprotectData(blob, "desc", plain));
    EXPECT_FALSE(platform::fileExists(home.appConfig() + "/protect.key"));
}

TEST(ProtectedStore, DamagedKeyFileIsNeverReplaced) {
    TempHome home;
    ASSERT_TRUE(platform::ensureDir(home.appConfig()));
    std::string key = home.appConfig() + "/protect.key";
    // Five bytes can't be a key. Replacing the file would make every blob sealed with the old key
    // unreadable for good, so sealing fails and the content stays.
    ASSERT_TRUE(platform::atomicWriteFile(key, "short"));
    std::string blob;
    EXPECT_FALSE(platform::protectData("secret", "desc", blob));
    std::string content;
    ASSERT_TRUE(platform::readFile(key, content));
    EXPECT_EQ(content, "short");
}

std::vector<std::string> gNotices;

TEST(ProtectedStore, KeyReadableByOthersIsClosedAgainWithOneNotice) {
    TempHome home;
    platform::setProtectedStoreNotice([](const std::string& line) { gNotices.push_back(line); });
    // A failed ASSERT returns from the test at once; the destructor still removes the callback, so
    // later tests do not report into this list.
    struct Restore {
        ~Restore() { platform::setProtectedStoreNotice(nullptr); }
    } restore;
    gNotices.clear();
    std::string blob;
    ASSERT_TRUE(platform::protectData("rahasia", "desc", blob));
    const std::string key = home.appConfig() + "/protect.key";
    EXPECT_TRUE(gNotices.empty());

    for (unsigned mode : {0644u, 0640u, 0604u}) {
        ASSERT_EQ(::chmod(key.c_str(), mode), 0);
        gNotices.clear();
        std::string plain;
        ASSERT_TRUE(platform::unprotectData(blob, "desc", plain));
        EXPECT_EQ(plain, "rahasia");
        EXPECT_EQ(modeOf(key), 0600u) << std::oct << mode;
        ASSERT_EQ(gNotices.size(), 1u);
        // Four octal digits and the terminator fit; 0644 is shown as "0644", and the notice must
        // name the mode that was found, not the one set afterwards.
        char shown[8];
        std::snprintf(shown, sizeof shown, "%04o", mode);
        EXPECT_NE(gNotices[0].find(shown), std::string::npos) << gNotices[0];
        // Once closed, nothing more to say.
        std::string another;
        ASSERT_TRUE(platform::protectData("lagi", "desc", another));
        EXPECT_EQ(gNotices.size(), 1u);
    }
}

TEST(ProtectedStore, RacingProcessesAgreeOnOneKey) {
    TempHome home;
    // Several processes make their first blob at once; every blob must open afterwards,
    // which only holds when they all ended up with the same key.
    const int kProcs = 6;
    std::vector<pid_t> pids;
    // Start gate: nobody writes to it. Each child blocks in read until the last write end is
    // closed and read returns end of file.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<int> outs;
    for (int i = 0; i < kProcs; ++i) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child's own copy of the write end would keep the gate shut forever.
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1);  // start together
            std::string blob;
            bool ok = platform::protectData("proc " + std::to_string(i), "desc", blob);
            if (ok) (void)!write(p[1], blob.data(), blob.size());
            _exit(ok ? 0 : 1);
        }
        // Without this the read loop below would never see end of file, as the parent would hold a
        // write end itself.
        close(p[1]);
        outs.push_back(p[0]);
        pids.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // releases every child at once
    for (int i = 0; i < kProcs; ++i) {
        int status = 0;
        // Waiting before reading is fine because a blob is only 38 bytes and fits in the pipe's
        // buffer, so no child blocks in write.
        ASSERT_EQ(waitpid(pids[i], &status, 0), pids[i]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::string blob;
        char buf[256];
        ssize_t r;
        while ((r = read(outs[i], buf, sizeof buf)) > 0) blob.append(buf, size_t(r));
        close(outs[i]);
        std::string plain;
        EXPECT_TRUE(platform::unprotectData(blob, "desc", plain)) << i;
        EXPECT_EQ(plain, "proc " + std::to_string(i));
    }
    // Nothing but the key is left in the folder.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home.appConfig()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"protect.key"});
}

} // namespace
