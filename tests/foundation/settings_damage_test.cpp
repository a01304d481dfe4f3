// A settings.json that exists but cannot be read: every kind of damage a shop's disk shows
// (cut, empty, random bytes, huge, the wrong JSON, a folder, a FIFO, a link, no permission)
// must let the program go on, say what is wrong, keep the damaged file aside, lose no other
// file, and never hand the lock screen the default PIN printed in the manual.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

#include "foundation/settings.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "support/temp_home.h"

namespace {

const std::string kOwnerText =
    R"({"use_idr":true,"receipt_footer":"Makasih, Bos!","cashier_pin":"4321","tv_warn_min":7,)"
    R"("tv_overlay_msg":"Waktu habis","tv_auto_off":false,"accent":3,"tour_done":true,"render_mode":1})";

std::string slurp(const std::string& path) {
    std::string s;
    platform::readFile(path, s);
    return s;
}

class SettingsDamage : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::resetForTests();
        ASSERT_TRUE(platform::ensureDir(home.appData()));
        // The other files of the data folder, which nothing here may touch.
        for (const auto& [name, bytes] : siblings) ASSERT_TRUE(platform::atomicWriteFile(dir(name), bytes));
    }
    void TearDown() override {
        ::chmod(path().c_str(), 0600);
        Settings::resetForTests();
    }
    std::string dir(const std::string& name) const { return home.appData() + "/" + name; }
    std::string path() const { return dir("settings.json"); }
    void expectSiblingsIntact() {
        for (const auto& [name, bytes] : siblings) EXPECT_EQ(slurp(dir(name)), bytes) << name;
    }

    TempHome home;
    const std::map<std::string, std::string> siblings = {
        {"session.bin", "sesi"}, {"denah.json", R"({"denah":1})"}, {"target_harian.txt", "1500000"}};
};

struct Damage {
    const char* what;
    void (*make)(const std::string& path);
    bool pinKept;  // the owner's PIN can still be read from what is left
};

void write(const std::string& path, const std::string& bytes) { ASSERT_TRUE(platform::atomicWriteFile(path, bytes)); }

const Damage kDamages[] = {
    {"cut in half", [](const std::string& p) { write(p, kOwnerText.substr(0, kOwnerText.size() / 2)); }, true},
    {"cut inside the PIN", [](const std::string& p) { write(p, kOwnerText.substr(0, kOwnerText.find("4321") + 2)); },
     false},
    {"zero bytes", [](const std::string& p) { write(p, ""); }, false},
    {"random bytes",
     [](const std::string& p) {
         std::string noise;
         uint32_t seed = 7;
         for (int i = 0; i < 4000; ++i) noise.push_back(char((seed = seed * 1103515245u + 12345u) >> 16));
         write(p, noise);
     },
     false},
    {"100 MB",
     [](const std::string& p) {
         // Sparse: the size is what counts, not the bytes on the disk.
         write(p, kOwnerText);
         ASSERT_EQ(::truncate(p.c_str(), 100LL << 20), 0);
     },
     false},
    {"an array", [](const std::string& p) { write(p, "[" + kOwnerText + "]"); }, true},
    {"a JSON text", [](const std::string& p) { write(p, R"("cashier_pin")"); }, false},
    {"a folder", [](const std::string& p) { ASSERT_TRUE(platform::ensureDir(p + "/isi")); }, false},
    {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
    {"a link to a device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }, false},
    {"a link to nowhere", [](const std::string& p) { ASSERT_EQ(::symlink("/tidak/ada", p.c_str()), 0); }, false},
    {"no permission",
     [](const std::string& p) {
         write(p, kOwnerText);
         ASSERT_EQ(::chmod(p.c_str(), 0), 0);
     },
     false},
};

TEST_F(SettingsDamage, EveryDamageIsKeptAsideSaidAndNeverWrittenOver) {
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.what);
        if (std::string(d.what) == "no permission" && ::geteuid() == 0) continue;  // root reads it anyway
        Settings::resetForTests();
        d.make(path());
        struct stat before {};
        ASSERT_EQ(::lstat(path().c_str(), &before), 0);

        const auto start = std::chrono::steady_clock::now();
        Settings::load();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "never waits on the file";

        // Said: a notice for the cashier and a log line naming the file.
        EXPECT_NE(Settings::loadProblem.find(L"settings.json"), std::wstring::npos);
        EXPECT_NE(Settings::loadProblem.find(L"settings.json.bad"), std::wstring::npos) << "names where it went";
        EXPECT_NE(slurp(dir("rilo.log")).find("[SETTINGS] " + path()), std::string::npos);

        // Kept aside whole, as it was: the same inode under the new name.
        struct stat aside {};
        ASSERT_EQ(::lstat((path() + ".bad").c_str(), &aside), 0);
        EXPECT_EQ(aside.st_ino, before.st_ino);
        EXPECT_EQ(aside.st_size, before.st_size);

        // The owner's PIN holds, or no PIN is known: never the manual's default.
        EXPECT_EQ(Settings::pinUnknown, !d.pinKept);
        if (d.pinKept) {
            EXPECT_EQ(Settings::cashierPin, L"4321");
        }
        EXPECT_TRUE(Settings::tourDone) << "the tour does not start again over a shop that had settings";

        // What is saved afterwards goes to a fresh file; a fresh start reads the same state.
        ASSERT_TRUE(Settings::save());
        const std::string saved = slurp(path());
        EXPECT_NE(saved.find(d.pinKept ? R"("cashier_pin":"4321")" : R"("cashier_pin":"")"), std::string::npos) << saved;
        Settings::resetForTests();
        Settings::load();
        EXPECT_TRUE(Settings::loadProblem.empty());
        EXPECT_EQ(Settings::pinUnknown, !d.pinKept);
        EXPECT_FALSE(!d.pinKept && Settings::cashierPin == L"5826" && !Settings::pinUnknown);

        expectSiblingsIntact();
        ::chmod((path() + ".bad").c_str(), 0600);
        platform::removeFile(path());
        // The aside copy goes before the next case, whatever its kind.
        ::unlink((path() + ".bad").c_str());
        ::rmdir((path() + ".bad/isi").c_str());
        ::rmdir((path() + ".bad").c_str());
        platform::removeFile(dir("rilo.log"));
    }
}

TEST_F(SettingsDamage, AnOwnerSetPinIsNeverReplacedByTheDefault) {
    // Read fine: the owner's PIN.
    write(path(), kOwnerText);
    Settings::load();
    EXPECT_EQ(Settings::cashierPin, L"4321");
    EXPECT_FALSE(Settings::pinUnknown);
    EXPECT_TRUE(Settings::loadProblem.empty());

    // An owner who writes a new PIN into the file after a damage gets it back in full.
    Settings::resetForTests();
    write(path(), R"({"cashier_pin":""})");
    Settings::load();
    EXPECT_TRUE(Settings::pinUnknown);
    Settings::resetForTests();
    write(path(), R"({"cashier_pin":"2468"})");
    Settings::load();
    EXPECT_FALSE(Settings::pinUnknown);
    EXPECT_EQ(Settings::cashierPin, L"2468");

    // A fresh installation (no file) keeps the default, as the manual says.
    Settings::resetForTests();
    platform::removeFile(path());
    Settings::load();
    EXPECT_FALSE(Settings::pinUnknown);
    EXPECT_EQ(Settings::cashierPin, L"5826");
    EXPECT_TRUE(Settings::loadProblem.empty());
}

TEST_F(SettingsDamage, AFileThatCannotBeMovedAsideIsNeverWrittenOver) {
    if (::geteuid() == 0) GTEST_SKIP() << "root renames in a read-only folder";
    write(path(), "{\"cashier_pin\":\"43");
    ASSERT_EQ(::chmod(home.appData().c_str(), 0500), 0);
    Settings::load();
    ::chmod(home.appData().c_str(), 0700);
    EXPECT_NE(Settings::loadProblem.find(L"tidak bisa dipindahkan"), std::wstring::npos);
    EXPECT_FALSE(Settings::save());
    EXPECT_EQ(slurp(path()), "{\"cashier_pin\":\"43");
}

} // namespace
