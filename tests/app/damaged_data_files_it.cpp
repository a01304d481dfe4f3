// The program started on a data folder whose files are damaged or replaced by things that
// are not files at all: it starts, draws, says what is wrong, keeps the damaged settings aside,
// loses no other file, and its lock screen keeps to the PIN the owner set.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "app/cashier_lock.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "platform/files.h"
#include "support/headless_app.h"

namespace {

const std::string kOwnerSettings =
    R"({"use_idr":false,"receipt_footer":"Makasih, Bos!","cashier_pin":"4321","tv_warn_min":7,"tour_done":true})";

// Files the program reads on its way to the dashboard, each replaced by a FIFO: a blocking
// open of any of them would stop the program before its first frame.
const char* const kFifoNames[] = {"session.bin", "target_harian.txt", "denah.json", "tuya_lan.bin"};

struct Start {
    const char* what;
    void (*settings)(const std::string& path);
    bool pinKept;
};

const Start kStarts[] = {
    {"settings cut after the PIN",
     [](const std::string& p) { ASSERT_TRUE(platform::atomicWriteFile(p, kOwnerSettings.substr(0, 70))); }, true},
    {"settings of random bytes",
     [](const std::string& p) { ASSERT_TRUE(platform::atomicWriteFile(p, std::string("\x8f\x01{\xff\"a", 6))); }, false},
    {"settings as a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
    {"settings as a folder", [](const std::string& p) { ASSERT_TRUE(platform::ensureDir(p + "/x")); }, false},
};

HeadlessOptions damagedShop(const Start& start) {
    HeadlessOptions o;
    o.demo = true;  // straight to the dashboard, which reads the daily target
    o.beforeStart = [&start](const TempHome& home) {
        const std::string data = home.appData();
        ASSERT_TRUE(platform::ensureDir(data));
        start.settings(data + "/settings.json");
        for (const char* name : kFifoNames) ASSERT_EQ(::mkfifo((data + "/" + name).c_str(), 0600), 0) << name;
        ASSERT_EQ(::mkfifo((data + "/rilo.log").c_str(), 0600), 0);
        ASSERT_TRUE(platform::ensureDir(home.appConfig()));
        ASSERT_EQ(::mkfifo((home.appConfig() + "/protect.key").c_str(), 0600), 0);
        ASSERT_TRUE(platform::atomicWriteFile(data + "/catatan.txt", "jangan hilang"));
    };
    return o;
}

TEST(DamagedDataFiles, TheProgramStartsSaysWhatIsWrongAndKeepsEveryFile) {
    for (const Start& start : kStarts) {
        SCOPED_TRACE(start.what);
        const auto began = std::chrono::steady_clock::now();
        HeadlessApp h(damagedShop(start));
        // Said at once, as an error.
        EXPECT_TRUE(h->toasts.isError);
        EXPECT_NE(h->toasts.text.find(L"settings.json"), std::wstring::npos) << toUtf8(h->toasts.text);

        h.run(1500, 50);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20)) << "nothing waited on a FIFO";
        EXPECT_GT(h.nonUniformFraction(), 0.05) << "the dashboard is drawn";
        const std::string data = h.home().appData();

        // Kept aside; the log, unable to write into a FIFO, moved it aside and started anew.
        EXPECT_NE(platform::pathKind(data + "/settings.json.bad"), platform::PathKind::Missing);
        std::string log;
        ASSERT_TRUE(platform::readFile(data + "/rilo.log", log));
        EXPECT_NE(log.find("settings.json"), std::string::npos);
        EXPECT_EQ(platform::pathKind(data + "/rilo.log.bad"), platform::PathKind::Other);

        // Nothing else lost or replaced.
        for (const char* name : kFifoNames) EXPECT_EQ(platform::pathKind(data + "/" + name), platform::PathKind::Other) << name;
        EXPECT_EQ(platform::pathKind(h.home().appConfig() + "/protect.key"), platform::PathKind::Other);
        std::string note;
        EXPECT_TRUE(platform::readFile(data + "/catatan.txt", note));
        EXPECT_EQ(note, "jangan hilang");

        // The lock keeps to the owner's PIN; the manual's default never opens it.
        h->onKeyDown('L', true, false);
        if (start.pinKept) {
            ASSERT_TRUE(h->lock.active);
            for (wchar_t c : std::wstring(L"5826")) h->onChar(c);
            EXPECT_TRUE(h->lock.active) << "the default PIN does not open the owner's lock";
            for (wchar_t c : std::wstring(L"4321")) h->onChar(c);
            EXPECT_FALSE(h->lock.active);
        } else {
            EXPECT_FALSE(h->lock.active) << "no PIN known: the screen is not locked at all";
            EXPECT_EQ(h->toasts.text, kLockPinUnknown);
            EXPECT_TRUE(h->toasts.isError);
        }
    }
}

} // namespace

namespace {

bool toastShown(HeadlessApp& h, const std::wstring& part) {
    if (h->toasts.text.find(part) != std::wstring::npos) return h->toasts.isError;
    for (const Toasts::Waiting& w : h->toasts.waiting)
        if (w.isError && w.text.find(part) != std::wstring::npos) return true;
    return false;
}

} // namespace

// The cashier, not only the log, hears which file was skipped: the dashboard's daily target
// and the floor plan's layout behind FIFOs, each named once on screen as an error, and not
// lost under the splash.
TEST(DamagedDataFiles, ASkippedFileIsNamedOnScreen) {
    HeadlessOptions o;
    o.demo = true;
    o.beforeStart = [](const TempHome& home) {
        const std::string data = home.appData();
        ASSERT_TRUE(platform::ensureDir(data));
        ASSERT_TRUE(platform::atomicWriteFile(data + "/settings.json", R"({"tour_done":true})"));
        for (const char* name : {"target_harian.txt", "denah.json"})
            ASSERT_EQ(::mkfifo((data + "/" + name).c_str(), 0600), 0) << name;
    };
    HeadlessApp h(std::move(o));
    // What the dashboard and the floor plan do on their way in (their pages live above
    // this library): read their files, here twice.
    std::string out;
    for (int i = 0; i < 2; ++i)
        for (const char* name : {"target_harian.txt", "denah.json"})
            EXPECT_EQ(platform::readFileChecked(h.home().appData() + "/" + name, out), platform::FileRead::NotRegular) << name;
    // Found under the splash; its 3.2 s start once the page shows, so 2.5 s later it is
    // still there for the cashier to read.
    while (h->splashSeconds() < App::kSplashSeconds) h.frameSpaced(50);
    const float shown = h->splashSeconds();
    while (h->splashSeconds() < shown + 2.5f) h.frameSpaced(50);
    EXPECT_TRUE(toastShown(h, L"File target_harian.txt dilewati: bukan file biasa (FIFO), tidak dibaca."))
        << toUtf8(h->toasts.text);
    EXPECT_TRUE(toastShown(h, L"File denah.json dilewati: bukan file biasa (FIFO), tidak dibaca."));
    EXPECT_EQ(h->toasts.waiting.size(), 1u) << "each file once";
    EXPECT_EQ(h->toasts.text.find(toWide(h.home().appData())), std::wstring::npos) << "the name, not the folder";
}
