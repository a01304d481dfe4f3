// Self-update without a network: versions, the release description, the dialog's states and
// input, the download checks on finished replies, and installing over a stand-in program.
#include "app/updater.h"

#include <vector>

#include <gtest/gtest.h>

#include "app/update_fixture.h"
#include "foundation/json_value.h"

using namespace updtest;

namespace {

// Malformed JSON is reported as a test failure that quotes the text, but the parsed value is still
// returned, so the calling test runs on and may report follow-up failures.
JsonValue manifest(const std::string& json) {
    bool ok = false;
    JsonValue v = JsonValue::parse(json, &ok);
    EXPECT_TRUE(ok) << json;
    return v;
}

// Collecting the titles lets a test compare the number, the order and the wording of the
// highlights in one expectation.
std::vector<std::wstring> titles(const Updater& u) {
    std::vector<std::wstring> out;
    for (const auto& h : u.highlights) out.push_back(h.title);
    return out;
}

// The program path is left unset because these options serve tests that do not reach an install.
// The lookup captures demoUpdate by value, so it stays valid after this function has returned.
UpdaterOptions stagingOnly(const std::string& staging, std::optional<std::string> demoUpdate = std::nullopt) {
    UpdaterOptions o;
    o.stagingDir = staging;
    // The demo manifest comes through the host's lookup, never the process's environment.
    o.environment = [demoUpdate](const char* name) -> std::optional<std::string> {
        return std::string(name) == "RILO_DEMO_UPDATE" ? demoUpdate : std::nullopt;
    };
    return o;
}

// The exec and beforeRestart hooks are not set here. These options are for tests that end at the
// download checks; tests that install use probeOptions.
UpdaterOptions installAt(const StandInInstall& inst) {
    UpdaterOptions o;
    o.programPath = inst.program;
    o.stagingDir = inst.staging;
    return o;
}

// Tests pass the result straight to finishUpdateDownload, so the checks run in the same call,
// without a request or waiting.
HttpResult reply(int status, std::string body) {
    HttpResult r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

} // namespace

// ---- Versions ----

TEST(UpdateVersions, ComparedPartByPartAsNumbers) {
    // The wanted value is exactly -1, 0 or 1, not just a sign, because it is compared with
    // EXPECT_EQ.
    struct Case { const wchar_t* a; const wchar_t* b; int want; };
    const Case cases[] = {
        {L"1.0.18", L"1.0.18", 0},   {L"1.0.18.0", L"1.0.18", 0}, {L"1.0.19", L"1.0.18", 1},
        {L"1.1", L"1.0.18", 1},      {L"2", L"1.0.18", 1},        {L"1.0.9", L"1.0.18", -1},
        {L"v1.0.18", L"1.0.18", 0},  {L"", L"0", 0},              {L"1.0.18", L"1.0.19", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareVersions(c.a, c.b), c.want) << toUtf8(c.a) << " vs " << toUtf8(c.b);
}

TEST(UpdateVersions, ParseSkipsForeignCharactersInsideParts) {
    EXPECT_EQ(parseVersion(L"1.0.18"), (std::vector<int>{1, 0, 18}));
    EXPECT_EQ(parseVersion(L"v1.2"), (std::vector<int>{1, 2}));
    // The dash and the letters are skipped without ending the part, so the digits 2 and 3 join
    // into 23. A suffix of this form therefore makes the version compare as newer than 1.2.
    EXPECT_EQ(parseVersion(L"1.2-rc3"), (std::vector<int>{1, 23}));
    EXPECT_EQ(parseVersion(L""), (std::vector<int>{0}));
    // An empty part between two dots gives 0, and the closing dot opens one more part, which is
    // also 0.
    EXPECT_EQ(parseVersion(L"1..2."), (std::vector<int>{1, 0, 2, 0}));
    // A part too long for an int neither wraps nor turns negative.
    EXPECT_GT(parseVersion(L"99999999999999999999")[0], 0);
}

// ---- Release description ----

TEST(UpdateManifest, FieldsHighlightsAndCounts) {
    Updater u;
    // The values mix the forms a manifest may use: a word for mandatory, a type in capitals, a
    // numeric type, a bare string as a highlight, and two entries that cannot be shown.
    u.applyUpdateManifest(manifest(R"({
        "version": "1.2.0", "notes": "ignored while highlights exist", "url": "https://x.invalid/f",
        "sha256": "ABC", "mandatory": "ya", "released": "2025-03-07", "size_mb": 24.5,
        "highlights": [
            "Login lebih cepat",
            {"type": "SECURITY", "title": "Token lebih aman", "desc": "Rincian"},
            {"type": 7, "title": "Tipe angka"},
            {"type": "Fitur", "title": "Laporan baru"},
            {"type": "bug", "title": "Struk rapi"},
            {"type": "new", "title": ""},
            42
        ]})"));
    // The states seen in these tests are 0 for no dialog, 2 for an offered release, 3 for a
    // running download, 4 for a file ready to install and 5 for a failure.
    EXPECT_EQ(u.state, 2);
    EXPECT_EQ(u.version, L"1.2.0");
    EXPECT_EQ(u.url, L"https://x.invalid/f");
    EXPECT_EQ(u.sha256, L"ABC");
    EXPECT_TRUE(u.mandatory);
    // Of the seven entries, the one with an empty title and the bare number 42 are dropped. This
    // is an ASSERT because the lines below index the list. The remaining types are 1, 3, 1, 0 and
    // 2, which gives one feature, three improvements and one fix in the counts line.
    ASSERT_EQ(u.highlights.size(), 5u);
    // A bare string becomes the title and gets type 1, the general improvement.
    EXPECT_EQ(u.highlights[0].type, 1);
    EXPECT_EQ(u.highlights[0].title, L"Login lebih cepat");
    EXPECT_EQ(u.highlights[1].type, 3);
    EXPECT_EQ(Updater::tagText(u.highlights[1].type), L"KEAMANAN");
    EXPECT_EQ(u.highlights[1].desc, L"Rincian");
    // A type that is not text does not discard the entry; it falls back to 1.
    EXPECT_EQ(u.highlights[2].type, 1);
    EXPECT_EQ(u.highlights[3].type, 0);
    EXPECT_EQ(u.highlights[4].type, 2);
    // Security lines count as improvements.
    EXPECT_EQ(u.countsLine(), L"1 fitur baru  \u2022  3 peningkatan  \u2022  1 perbaikan");
    EXPECT_EQ(u.metaLine(), L"Rilis 7 Mar 2025  \u2022  24,5 MB  \u2022  Wajib");
}

// Case is ignored, but the whole word has to match: "fixes" is not taken for "fix" and falls back
// to 1, like an unknown word.
TEST(UpdateManifest, HighlightTypeWords) {
    for (const char* w : {"baru", "NEW", "fitur"}) EXPECT_EQ(classifyHighlightType(w), 0) << w;
    for (const char* w : {"perbaikan", "Fix", "BUG"}) EXPECT_EQ(classifyHighlightType(w), 2) << w;
    for (const char* w : {"keamanan", "Security"}) EXPECT_EQ(classifyHighlightType(w), 3) << w;
    for (const char* w : {"", "lain", "fixes"}) EXPECT_EQ(classifyHighlightType(w), 1) << w;
    EXPECT_EQ(Updater::tagText(0), L"BARU");
    EXPECT_EQ(Updater::tagText(1), L"PENINGKATAN");
    EXPECT_EQ(Updater::tagText(2), L"PERBAIKAN");
    // A number outside the known types gets the improvement label, in line with the fallback of
    // classifyHighlightType.
    EXPECT_EQ(Updater::tagText(9), L"PENINGKATAN");
}

TEST(UpdateManifest, NotesSplitIntoSentencesWithoutHighlights) {
    struct Case { const char* notes; std::vector<std::wstring> want; };
    // The closing mark counts towards the length: "Ok." has three characters and stays, while "A."
    // has two and "!" has one, so both are dropped.
    const Case cases[] = {
        {"Login lebih cepat. Wow! Stok lebih akurat",
         {L"Login lebih cepat.", L"Wow!", L"Stok lebih akurat"}},
        // Two characters or fewer are dropped; a dot inside a word does not end a sentence.
        {"A. Versi 1.2 lebih stabil. Ok. !", {L"Versi 1.2 lebih stabil.", L"Ok."}},
        // Line breaks do not end a sentence; surrounding white space is trimmed.
        {"  Baris satu\ndan dua.   Lagi!", {L"Baris satu\ndan dua.", L"Lagi!"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // A new Updater for each case keeps the highlights of one case out of the next.
        Updater u;
        JsonValue m = JsonValue::makeObject();
        m.set("version", "2.0");
        m.set("notes", c.notes);
        // An empty highlights array must count as no highlights; otherwise the notes would be
        // ignored and the lists below would stay empty.
        m.set("highlights", JsonValue::makeArray());
        u.applyUpdateManifest(m);
        EXPECT_EQ(titles(u), c.want) << c.notes;
        for (const auto& h : u.highlights) EXPECT_EQ(h.type, 1);
    }
}

TEST(UpdateManifest, ReleaseDateAndSizeTexts) {
    // Both released and size are raw JSON fragments that carry their own quotes, so a case can
    // supply a string, a number, true or null.
    struct Case { const char* released; const char* size; const wchar_t* date; const wchar_t* sizeText; };
    // A date needs a two-digit month and day within range, and a time after it is cut off. A size
    // may be a number or numeric text, and true reads as 1, hence "1,0 MB". Zero, negative, null
    // and non-numeric sizes give an empty text rather than an error.
    const Case cases[] = {
        {R"("2025-03-07")", "24.5", L"7 Mar 2025", L"24,5 MB"},
        {R"("2025-12-31T23:59:00Z")", R"("3.5")", L"31 Des 2025", L"3,5 MB"},
        {R"("2025-13-07")", "0", L"", L""},
        {R"("2025-3-7")", "-2", L"", L""},
        {R"("2025-05-00")", "true", L"", L"1,0 MB"},
        {R"(20250307)", R"("abc")", L"", L""},
        {R"("2025-08-17")", "null", L"17 Agu 2025", L""},
    };
    for (const auto& c : cases) {
        Updater u;
        u.applyUpdateManifest(manifest(std::string(R"({"version":"2","released":)") + c.released +
                                       R"(,"size_mb":)" + c.size + "}"));
        EXPECT_EQ(u.released, c.date) << c.released;
        EXPECT_EQ(u.sizeText, c.sizeText) << c.size;
    }
    Updater u;
    u.applyUpdateManifest(manifest(R"({"version":"2","mandatory":true})"));
    // With no date and no size, the line holds the remaining part alone, without a separator in
    // front.
    EXPECT_EQ(u.metaLine(), L"Wajib");
    EXPECT_TRUE(u.highlights.empty());
    EXPECT_EQ(u.countsLine(), L"");
}

TEST(UpdateManifest, SizeLabels) {
    EXPECT_EQ(formatMegabytes(0), L"0,0 MB");
    // A megabyte is 1,048,576 bytes here: 25,690,112 / 1,048,576 = 24.5, written with a decimal
    // comma.
    EXPECT_EQ(formatMegabytes(25690112), L"24,5 MB");
    std::wstring t;
    appendCountLabel(t, 0, L"fitur baru");
    EXPECT_EQ(t, L"");
    // The zero count above added nothing, so this label is the first and gets no bullet. The
    // bullet is written before a label when the text already holds one.
    appendCountLabel(t, 2, L"fitur baru");
    appendCountLabel(t, 1, L"perbaikan");
    EXPECT_EQ(t, L"2 fitur baru  \u2022  1 perbaikan");
}

// ---- Check scheduling and demo mode ----

TEST(UpdateCheck, DemoFileAppliedFourSecondsAfterStartEvenWhenOlder) {
    ScratchDir dir;
    // The file starts with a UTF-8 byte order mark, which has to be skipped before parsing for the
    // release to appear.
    writeBytes(dir / "rilis.json",
               "\xEF\xBB\xBF{\"version\":\"1.0.1\",\"notes\":\"Demo pembaruan siap.\"}");
    Updater u(stagingOnly(dir / "staging", dir / "rilis.json"));
    // Fifteen frames of 0.25 s make 3.75 s, just short of the limit; the next frame reaches 4.0 s.
    // A step of 0.25 is exact in binary, so the sum carries no rounding error that could shift the
    // frame.
    for (int i = 0; i < 15; ++i) u.frame(0.25f, L"demo");
    EXPECT_FALSE(u.checkStarted);
    EXPECT_EQ(u.state, 0);
    u.frame(0.25f, L"demo");
    EXPECT_TRUE(u.checkStarted);
    EXPECT_EQ(u.state, 2);
    // This is lower than the running 1.0.18, so the demo path applies the file without the
    // newer-than test.
    EXPECT_EQ(u.version, L"1.0.1");
    EXPECT_EQ(titles(u), std::vector<std::wstring>{L"Demo pembaruan siap."});
    // Once per start: closing the dialog does not bring the check back.
    u.onKey(0x1B);
    // Another ten seconds of frames pass, well beyond the first delay, so a repeated check would
    // show up here.
    for (int i = 0; i < 40; ++i) u.frame(0.25f, L"demo");
    EXPECT_EQ(u.state, 0);
}

TEST(UpdateCheck, DemoWithoutUsableFileShowsNothing) {
    ScratchDir dir;
    writeBytes(dir / "rusak.json", "{\"version\": ");
    for (std::string path : {dir / "rusak.json", dir / "tidak-ada.json", std::string()}) {
        Updater u(stagingOnly(dir / "staging", path));
        // Calling the check directly skips the four-second wait that frame applies.
        u.checkForUpdate(L"demo");
        EXPECT_EQ(u.state, 0) << path;
        // Demo mode must not fall back to a network request when its file cannot be used.
        EXPECT_FALSE(u.checkRequest) << path;
    }
}

// ---- Dialog input ----

TEST(UpdateDialog, OptionalReleaseClosesWithEscOrLater) {
    for (bool useEsc : {true, false}) {
        Updater u;
        u.applyUpdateManifest(manifest(R"({"version":"2"})"));
        EXPECT_TRUE(u.dialogShown());
        EXPECT_TRUE(u.hasLaterButton());
        EXPECT_FALSE(u.hasCloseButton());
        EXPECT_EQ(u.primaryButtonText(), L"Update Sekarang");
        // An unrelated key must leave the offer open; of the two keys tried here, Esc (0x1B) is
        // the one that closes it.
        u.onKey('A');
        EXPECT_EQ(u.state, 2);
        if (useEsc) u.onKey(0x1B);
        else u.onButton(UpdateButton::Later);
        EXPECT_EQ(u.state, 0);
        EXPECT_FALSE(u.dialogShown());
    }
}

TEST(UpdateDialog, MandatoryReleaseCannotBePostponedButItsFailureCanBeClosed) {
    Updater u;
    // The number 1 makes the release mandatory, as do true and the word "ya" in the tests above.
    u.applyUpdateManifest(manifest(R"({"version":"2","mandatory":1})"));
    EXPECT_FALSE(u.hasLaterButton());
    // Each of these three inputs would dismiss some state of the dialog, but a mandatory offer
    // ignores them all.
    u.onKey(0x1B);
    u.onButton(UpdateButton::Later);
    u.onButton(UpdateButton::Close);
    EXPECT_EQ(u.state, 2);
    // No address: the primary button fails at once.
    u.onButton(UpdateButton::Primary);
    EXPECT_EQ(u.state, 5);
    EXPECT_EQ(u.footerNote(), L"URL update tidak tersedia.");
    EXPECT_TRUE(u.hasCloseButton());
    EXPECT_EQ(u.primaryButtonText(), L"Coba Lagi");
    // Esc stays blocked for a mandatory release even after a failure. The Close button is the way
    // out.
    u.onKey(0x1B);
    EXPECT_EQ(u.state, 5);
    u.onButton(UpdateButton::Close);
    EXPECT_EQ(u.state, 0);
}

TEST(UpdateDialog, TextsPerState) {
    Updater u;
    u.applyUpdateManifest(manifest(R"({"version":"1.3.0"})"));
    EXPECT_EQ(u.title(), L"Pembaruan Tersedia");
    EXPECT_EQ(u.tone(), UpdateTone::Accent);
    EXPECT_EQ(u.footerNote(),
              L"Data transaksi & pengaturan tetap aman. Aplikasi akan restart otomatis (\u00B110 detik).");
    EXPECT_EQ(u.progressTitle(), L"Mengunduh versi 1.3.0...");
    EXPECT_EQ(Updater::runningVersionChip(), L"v1.0.18");
    EXPECT_EQ(u.releaseVersionChip(), L"v1.3.0");
    EXPECT_EQ(u.badgeIcon(), 9);
    EXPECT_EQ(u.footerIcon(), 16);
    // The state is set by hand because the texts, icons and tone are derived from it on each call;
    // no download has to run.
    u.state = 4;
    EXPECT_EQ(u.title(), L"Pembaruan Siap Dipasang");
    EXPECT_EQ(u.primaryButtonText(), L"Restart & Pasang");
    EXPECT_EQ(u.tone(), UpdateTone::Green);
    EXPECT_EQ(u.badgeIcon(), 17);
    u.state = 5;
    // No error text was recorded, so the general message appears in its place.
    EXPECT_EQ(u.footerNote(), L"Terjadi kesalahan saat memperbarui.");
    EXPECT_EQ(u.tone(), UpdateTone::Red);
    EXPECT_EQ(u.footerIcon(), 18);
    u.state = 3;
    EXPECT_EQ(u.subtitle(), L"Mohon jangan tutup aplikasi selama proses unduh.");
    EXPECT_FALSE(u.hasPrimaryButton());
    EXPECT_FALSE(u.hasLaterButton());
}

TEST(UpdateDialog, WheelScrollsWithinTheList) {
    Updater u;
    u.applyUpdateManifest(manifest(R"({"version":"2"})"));
    // A content height of 500 in a view of 200 leaves a largest offset of 300.
    u.setScrollLimit(500, 200);
    // One wheel notch is 120 units and moves the list by 68, so two notches down give 136.
    u.onWheel(-240);
    EXPECT_FLOAT_EQ(u.scrollTarget, 136);
    // Ten notches ask for 136 + 680 = 816, which is clamped to 300. The ten notches up that follow
    // would give -380 and are clamped to 0.
    u.onWheel(-1200);
    EXPECT_FLOAT_EQ(u.scrollTarget, 300);
    u.onWheel(120 * 10);
    EXPECT_FLOAT_EQ(u.scrollTarget, 0);
    u.onWheel(-120);
    // The wheel moves scrollTarget at once, while scroll follows it over the frames. Three seconds
    // of steps bring it close enough for the tolerance below, and appear ends at exactly 1.
    for (int i = 0; i < 60; ++i) u.stepAnimations(0.05f);
    EXPECT_NEAR(u.scroll, 68, 0.01);
    EXPECT_FLOAT_EQ(u.appear, 1);
    // A shorter list pulls the offset back.
    u.setScrollLimit(230, 200);
    // The new limit is 230 - 200 = 30, below the target of 68, so the target is clamped without
    // any further wheel input.
    EXPECT_FLOAT_EQ(u.scrollTarget, 30);
}

TEST(UpdateDialog, ProgressLabelBeforeAndAfterTheTotalIsKnown) {
    EXPECT_EQ(Updater::progressLabel(0, 0), L"0,0 MB");
    // A total of 0 means the size is unknown, so the received amount stands alone: 5,767,168 /
    // 1,048,576 = 5.5.
    EXPECT_EQ(Updater::progressLabel(5767168, 0), L"5,5 MB");
    EXPECT_EQ(Updater::progressLabel(1048576, 4194304), L"1,0 MB / 4,0 MB   25%");
    EXPECT_EQ(Updater::progressLabel(1, 200), L"0,0 MB / 0,0 MB   1%");      // 0.5 rounds up
    EXPECT_EQ(Updater::progressLabel(4194304, 4194304), L"4,0 MB / 4,0 MB   100%");
    Updater idle;
    EXPECT_EQ(idle.progressLabel(), L"0,0 MB");
    // Without a download the total is zero, and the fraction has to be 0 instead of the result of
    // a division by zero.
    EXPECT_FLOAT_EQ(idle.progressFraction(), 0);
}

// ---- Download checks on a finished reply ----

TEST(UpdateDownload, RefusalsKeepNothing) {
    StandInInstall inst;
    const std::string hash = inst.newHash();
    std::string mz = inst.newBytes;
    // The length stays the same and the case below publishes the hash of the altered bytes, so the
    // size and hash checks pass and the program format alone causes the refusal.
    mz[0] = 'M';
    mz[1] = 'Z';
    // Its own hash is published with it, so the length is what gets this body refused.
    std::string shortBody = inst.newBytes.substr(0, 299999);
    struct Case { const char* what; HttpResult r; std::string hash; const wchar_t* error; };
    // Each case breaks one condition and expects that condition's own message. The hash cut to 63
    // characters shows that a matching prefix is not enough.
    const Case cases[] = {
        {"transfer failed", reply(0, ""), hash, L"Gagal mengunduh file update. Coba lagi nanti."},
        {"status 404", reply(404, inst.newBytes), hash, L"Gagal mengunduh file update. Coba lagi nanti."},
        {"299,999 bytes with their own hash", reply(200, shortBody), sha256Hex(shortBody),
         L"Gagal mengunduh file update. Coba lagi nanti."},
        {"no published hash", reply(200, inst.newBytes), "",
         L"Manifest update tidak memiliki hash keamanan. Update dibatalkan."},
        {"other hash", reply(200, inst.newBytes), sha256Hex("lain"),
         L"Hash file update tidak cocok. Update dibatalkan demi keamanan."},
        {"hash cut short", reply(200, inst.newBytes), hash.substr(0, 63),
         L"Hash file update tidak cocok. Update dibatalkan demi keamanan."},
        {"PE file with its right hash", reply(200, mz), sha256Hex(mz),
         L"File update bukan program Linux 64-bit (x86-64). Update dibatalkan demi keamanan."},
    };
    for (const auto& c : cases) {
        Updater u(installAt(inst));
        u.sha256 = toWide(c.hash);
        u.state = 3;
        u.finishUpdateDownload(c.r);
        EXPECT_EQ(u.state, 5) << c.what;
        EXPECT_EQ(u.error, c.error) << c.what;
        EXPECT_TRUE(u.filePath.empty()) << c.what;
        // A refused body must leave no file in the staging folder that a later install could pick
        // up.
        EXPECT_FALSE(fs::exists(inst.staging + "/RiloBilling_update")) << c.what;
        // "Coba Lagi" without an accepted file downloads again (no address here: fails at once).
        u.onButton(UpdateButton::Primary);
        EXPECT_EQ(u.error, L"URL update tidak tersedia.") << c.what;
    }
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);
}

TEST(UpdateDownload, UpperCaseHashAcceptedAndStagedPrivately) {
    StandInInstall inst;
    Updater u(installAt(inst));
    // The published hash may use capital hex digits; the comparison ignores case.
    u.sha256 = toWide(upper(inst.newHash()));
    u.state = 3;
    u.finishUpdateDownload(reply(200, inst.newBytes));
    ASSERT_EQ(u.state, 4) << toUtf8(u.error);
    EXPECT_EQ(u.filePath, inst.staging + "/RiloBilling_update");
    EXPECT_EQ(readBytes(u.filePath), inst.newBytes);
    // The mask drops the special bits such as setgid, which a folder can inherit from its parent,
    // and leaves the plain 0700 to compare.
    EXPECT_EQ(fs::status(inst.staging).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(u.filePath).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    // Accepting a download writes to the staging folder alone; the program changes when
    // installUpdate runs.
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);
}

TEST(UpdateDownload, StagingFolderThatCannotBeMadeFails) {
    StandInInstall inst;
    // A regular file at the folder's path makes creating the folder fail, even for root, whom
    // permission bits would not stop.
    writeBytes(inst.staging, "a file where the folder belongs");
    Updater u(installAt(inst));
    u.sha256 = toWide(inst.newHash());
    u.finishUpdateDownload(reply(200, inst.newBytes));
    EXPECT_EQ(u.state, 5);
    EXPECT_EQ(u.error, L"Gagal menyimpan file update.");
}

TEST(UpdateDownload, LooseStagingFolderIsMadePrivate) {
    StandInInstall inst;
    fs::create_directory(inst.staging);
    // The mode is set in a separate step because the process's umask can remove bits from a newly
    // created folder.
    fs::permissions(inst.staging, fs::perms(0777));
    Updater u(installAt(inst));
    u.sha256 = toWide(inst.newHash());
    u.finishUpdateDownload(reply(200, inst.newBytes));
    ASSERT_EQ(u.state, 4) << toUtf8(u.error);
    EXPECT_EQ(fs::status(inst.staging).permissions() & fs::perms::all, fs::perms::owner_all);
}

// ---- Install over a stand-in program ----

namespace {

// The hooks made by probeOptions hold a reference to this object, so a test must declare it before
// the Updater and keep it alive as long as hooks can run.
struct InstallProbe {
    std::vector<std::string> events;
    std::string execPath;
    std::vector<std::string> execArgs;
    // The program's content is read at the moment of the exec call, which shows whether the
    // replacement was finished before the start.
    std::string bytesAtExec;
    // False makes the exec hook report a failed start. A test may switch it between two attempts
    // because the hook reads it on each call.
    bool execResult = true;
};

UpdaterOptions probeOptions(StandInInstall& inst, InstallProbe& probe) {
    UpdaterOptions o;
    o.programPath = inst.program;
    o.stagingDir = inst.staging;
    o.restartArgs = {"rilo-billing", "--setelah-update"};
    o.beforeRestart = [&probe] { probe.events.push_back("close"); };
    o.exec = [&probe](const std::string& path, const std::vector<std::string>& args) {
        probe.events.push_back("exec");
        probe.execPath = path;
        probe.execArgs = args;
        probe.bytesAtExec = readBytes(path);
        return probe.execResult;
    };
    return o;
}

// The file goes through the real download checks, so filePath and the hash are set as in normal
// use and the Updater is left in state 4.
void stage(Updater& u, const StandInInstall& inst) {
    u.version = L"1.2.0";
    u.sha256 = toWide(inst.newHash());
    u.finishUpdateDownload(reply(200, inst.newBytes));
    ASSERT_EQ(u.state, 4) << toUtf8(u.error);
}

} // namespace

TEST(UpdateInstall, ReplacesTheProgramThenClosesAndStartsIt) {
    StandInInstall inst;
    InstallProbe probe;
    Updater u(probeOptions(inst, probe));
    stage(u, inst);
    u.onButton(UpdateButton::Primary);  // "Restart & Pasang"
    // The close hook has to run before exec, so that the running application has shut its things
    // down when the new program starts.
    EXPECT_EQ(probe.events, (std::vector<std::string>{"close", "exec"}));
    EXPECT_EQ(probe.execPath, inst.program);
    EXPECT_EQ(probe.execArgs, (std::vector<std::string>{"rilo-billing", "--setelah-update"}));
    EXPECT_EQ(probe.bytesAtExec, inst.newBytes);
    // The installed copy needs its execute bits, which the staged file is not required to have.
    EXPECT_EQ(fs::status(inst.program).permissions() & fs::perms::all, fs::perms(0755));
    // Nothing but the program is left in its folder, and the copy there really runs.
    EXPECT_FALSE(fs::exists(inst.program + ".tmp"));
    // The single quotes keep a path with spaces in one shell word. Exit code 0 tells the new
    // program from the old one, which exits with a nonzero code.
    EXPECT_EQ(std::system(("'" + inst.program + "'").c_str()), 0);
}

TEST(UpdateInstall, UnwritableProgramFolderLeavesTheProgramUntouched) {
    StandInInstall inst;
    InstallProbe probe;
    Updater u(probeOptions(inst, probe));
    stage(u, inst);
    // The tests run as root, so permission bits stop nothing: a folder standing where the
    // new copy has to be written makes the write fail the same way.
    fs::create_directory(inst.program + ".tmp");
    u.onButton(UpdateButton::Primary);
    EXPECT_EQ(u.state, 5);
    EXPECT_EQ(u.error,
              L"Gagal memasang pembaruan: folder aplikasi tidak bisa ditulisi. Aplikasi lama tidak diubah.");
    // The write fails before the close hook is called, so the application is still running and can
    // show the error.
    EXPECT_TRUE(probe.events.empty());
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);
    EXPECT_NE(std::system(("'" + inst.program + "'").c_str()), 0);  // still /bin/false

    // "Coba Lagi" installs again from the accepted file, without downloading.
    fs::remove(inst.program + ".tmp");
    u.onButton(UpdateButton::Primary);
    EXPECT_EQ(probe.events, (std::vector<std::string>{"close", "exec"}));
    EXPECT_EQ(readBytes(inst.program), inst.newBytes);
}

TEST(UpdateInstall, StagedFileChangedAfterTheCheckIsNotInstalled) {
    StandInInstall inst;
    InstallProbe probe;
    Updater u(probeOptions(inst, probe));
    stage(u, inst);
    std::string tampered = inst.newBytes;
    // Changing one byte keeps the length, so a size comparison would miss it. The staged file has
    // to be hashed again right before installing.
    tampered[350000] = 'X';
    writeBytes(u.filePath, tampered);
    u.onButton(UpdateButton::Primary);
    EXPECT_EQ(u.state, 5);
    EXPECT_EQ(u.error,
              L"File update yang sudah diunduh rusak atau hilang. Tekan Coba Lagi untuk mengunduh ulang.");
    EXPECT_TRUE(u.filePath.empty());  // the retry downloads again
    EXPECT_TRUE(probe.events.empty());
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);
}

TEST(UpdateInstall, MissingProgramPathFails) {
    StandInInstall inst;
    InstallProbe probe;
    UpdaterOptions o = probeOptions(inst, probe);
    o.programPath = inst.dir / "tidak-ada";
    Updater u(o);
    // Staging does not look at the program path, so it succeeds and the missing program is first
    // noticed during the install.
    stage(u, inst);
    u.installUpdate();
    EXPECT_EQ(u.state, 5);
    EXPECT_EQ(u.error, L"Gagal menemukan lokasi aplikasi.");
    EXPECT_TRUE(probe.events.empty());
}

TEST(UpdateInstall, FailedRestartIsReportedAndRetried) {
    StandInInstall inst;
    InstallProbe probe;
    probe.execResult = false;
    Updater u(probeOptions(inst, probe));
    stage(u, inst);
    u.installUpdate();
    EXPECT_EQ(u.state, 5);
    EXPECT_EQ(u.error, L"Pembaruan sudah terpasang, tetapi aplikasi gagal dijalankan ulang. "
                       L"Tutup lalu buka kembali Rilo Billing.");
    // The replacement is not rolled back when the start fails, which is why the message says the
    // update is already installed.
    EXPECT_EQ(readBytes(inst.program), inst.newBytes);
    probe.execResult = true;
    u.onButton(UpdateButton::Primary);
    // The retry repeats the close step as well, so a beforeRestart hook has to cope with being
    // called more than once.
    EXPECT_EQ(probe.events, (std::vector<std::string>{"close", "exec", "close", "exec"}));
}

TEST(UpdateInstall, WithoutAnAcceptedFileNothingHappens) {
    StandInInstall inst;
    InstallProbe probe;
    Updater u(probeOptions(inst, probe));
    // Setting state 4 by hand leaves filePath empty. installUpdate then returns without an error
    // and without changing the state.
    u.state = 4;
    u.installUpdate();
    EXPECT_EQ(u.state, 4);
    EXPECT_TRUE(probe.events.empty());
}
