// The zenity dialog provider against a stand-in `zenity` script put first on PATH: the
// script records its arguments (one per line) and answers as the test tells it.
#include "platform/file_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/ipp_peers.h"
#include "support/scoped_env_var.h"

namespace {

using platform::FileDialogOutcome;
using platform::FileDialogRequest;
using testpeers::readWholeFile;
using testpeers::ScratchDir;
using testpeers::writeWholeFile;

// One run of the script leaves its arguments in the args file, closed by a --- line. The question
// test comes before the mode lookup, so an overwrite question takes its exit status from the
// question file whatever the mode says. With answer and slow the script prints a path and ends
// with status 0; empty also ends with 0 but prints nothing.
const char* kStandIn = R"SH(#!/bin/sh
printf '%s\n' "$@" >> "$RILO_ZENITY_DIR/args"
echo --- >> "$RILO_ZENITY_DIR/args"
if [ "$2" = "--question" ] || [ "$1" = "--question" ]; then
  exit "$(cat "$RILO_ZENITY_DIR/question")"
fi
mode=$(cat "$RILO_ZENITY_DIR/mode")
case "$mode" in
  answer) cat "$RILO_ZENITY_DIR/answer" ;;
  cancel) exit 1 ;;
  broken) exit 3 ;;
  empty) exit 0 ;;
  slow) sleep 0.5; cat "$RILO_ZENITY_DIR/answer" ;;
esac
)SH";

// Fixture that gives each test its own script folder and its own folder for chosen files. The
// control files (mode, answer, question) and the args record share the folder bin with the script,
// so nothing carries over from one test to the next.
class ZenityDialog : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setFileDialogProvider(nullptr);
        std::filesystem::create_directories(bin.path());
        writeWholeFile(bin.file("zenity"), kStandIn, 0755);
        path_.emplace("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
        zenityDir_.emplace("RILO_ZENITY_DIR", bin.path().c_str());
        // This is the exit status of the question dialog: 1 declines an overwrite. A test that
        // wants a yes has to write 0 itself.
        writeWholeFile(bin.file("question"), "1");
    }
    // The frame callback must go here, because the tests pass lambdas that capture their local
    // variables by reference, and those are gone once the test body ends.
    void TearDown() override {
        zenityDir_.reset();
        path_.reset();
        platform::setModalFrameCallback({});
    }
    // Sets how the next runs behave, until it is called again. The newline after the text is part
    // of the script's output; the tests expect the path back without it.
    void answer(const std::string& mode, const std::string& text = "") {
        writeWholeFile(bin.file("mode"), mode);
        writeWholeFile(bin.file("answer"), text + "\n");
    }
    // Arguments of each run, in order.
    std::vector<std::vector<std::string>> runs() const {
        // Starts with one open run, and each --- opens another, so a complete record ends with an
        // empty one that is dropped at the end. Example: the lines a, ---, b, --- give {a}, {b},
        // {} and after the drop {a}, {b}. An argument that contains a line break shows up as two
        // entries.
        std::vector<std::vector<std::string>> out(1);
        std::string all = readWholeFile(bin.file("args"));
        size_t at = 0;
        while (at < all.size()) {
            size_t nl = all.find('\n', at);
            // When the last line has no newline, nl is npos and the length becomes huge; substr
            // cuts it at the end of the text.
            std::string line = all.substr(at, nl - at);
            at = nl == std::string::npos ? all.size() : nl + 1;
            if (line == "---") out.emplace_back();
            else out.back().push_back(line);
        }
        out.pop_back();
        return out;
    }
    // The save request most tests share. It has no title and no owner, so neither --title nor
    // --attach is expected unless a test sets them.
    static FileDialogRequest saveCsv() {
        FileDialogRequest r;
        r.kind = FileDialogRequest::Kind::Save;
        r.defaultName = "laporan keuangan.csv";
        r.filters = {{"File Excel CSV (*.csv)", {"*.csv"}}, {"Semua File (*.*)", {"*.*"}}};
        r.defaultExtension = "csv";
        r.confirmOverwrite = true;
        return r;
    }

    ScratchDir bin{"rilo-zenity"};
    ScratchDir files{"rilo-chosen"};
    // Optional, so that SetUp decides when the variables are set and TearDown can restore them
    // while the folders still exist.
    std::optional<ScopedEnvVar> path_, zenityDir_;
};

TEST_F(ZenityDialog, SaveDialogArgumentsAndAnswer) {
    const std::string chosen = files.file("laporan keuangan.csv");
    answer("answer", chosen);
    FileDialogRequest r = saveCsv();
    // Written in hex here but expected in decimal in the argument: 0x3a00007 is 60817415.
    r.owner = 0x3a00007;
    std::string path;
    ASSERT_EQ(platform::showFileDialog(r, path), FileDialogOutcome::Chosen);
    EXPECT_EQ(path, chosen);
    auto all = runs();
    ASSERT_EQ(all.size(), 1u);
    // The comparison fixes the order as well as the text. A pattern with letters gets an
    // upper-case twin, *.csv and *.CSV, while *.* turns into a plain *, since *.* as a shell
    // pattern would hide names without a dot. The label before the bar stays as given.
    EXPECT_EQ(all[0], (std::vector<std::string>{
                          "--file-selection", "--modal", "--attach=60817415", "--save", "--confirm-overwrite",
                          "--filename=laporan keuangan.csv", "--file-filter=File Excel CSV (*.csv) | *.csv *.CSV",
                          "--file-filter=Semua File (*.*) | *"}));
}

TEST_F(ZenityDialog, OpenDialogListsBothLetterCasesAndKeepsTitleAsOneArgument) {
    const std::string chosen = files.file("FOTO.JPG");
    answer("answer", chosen);
    // With no owner, default name or overwrite flag set, the arguments --attach, --filename,
    // --save and --confirm-overwrite must all be absent from the list below.
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Open;
    // Shell syntax in a title must stay text: no shell ever sees it.
    r.title = "Pilih \"Foto\" $(touch " + files.file("pwned") + ") `id` ; 'x'";
    r.filters = {{"Gambar (*.jpg;*.jpeg;*.png;*.webp)", {"*.jpg", "*.jpeg", "*.png", "*.webp"}},
                 {"Semua File", {"*.*"}}};
    std::string path;
    ASSERT_EQ(platform::showFileDialog(r, path), FileDialogOutcome::Chosen);
    EXPECT_EQ(path, chosen);
    auto all = runs();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], (std::vector<std::string>{
                          "--file-selection", "--modal", "--title=" + r.title,
                          "--file-filter=Gambar (*.jpg;*.jpeg;*.png;*.webp) | *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG "
                          "*.webp *.WEBP",
                          "--file-filter=Semua File | *"}));
    // Looks for the side effect too: had a shell expanded the title, the touch inside it would
    // have created this file.
    EXPECT_FALSE(std::filesystem::exists(files.file("pwned")));
}

// Status 1 and status 0 without a path both count as a cancel and leave the caller's string alone.
// Status 3 is a failure, and then the same string carries the error message instead of a path.
TEST_F(ZenityDialog, CancelEmptyAnswerAndFailure) {
    std::string path = "unchanged";
    answer("cancel");
    EXPECT_EQ(platform::showFileDialog(saveCsv(), path), FileDialogOutcome::Cancelled);
    answer("empty");
    EXPECT_EQ(platform::showFileDialog(saveCsv(), path), FileDialogOutcome::Cancelled);
    EXPECT_EQ(path, "unchanged");
    answer("broken");
    EXPECT_EQ(platform::showFileDialog(saveCsv(), path), FileDialogOutcome::Unavailable);
    EXPECT_NE(path.find("3"), std::string::npos) << path;
}

TEST_F(ZenityDialog, MissingZenityIsUnavailable) {
    ScratchDir empty("rilo-empty");
    // Hides the fixture's PATH with a folder that holds no zenity. It is declared after that
    // folder, so PATH is restored before the folder goes.
    ScopedEnvVar path("PATH", empty.path().c_str());
    std::string chosen;
    EXPECT_EQ(platform::showFileDialog(saveCsv(), chosen), FileDialogOutcome::Unavailable);
    EXPECT_NE(chosen.find("zenity"), std::string::npos) << chosen;
}

// The program must not freeze while the dialog is up: frames keep coming.
TEST_F(ZenityDialog, FramesKeepRunningWhileTheDialogIsOpen) {
    const std::string chosen = files.file("struk.txt");
    answer("slow", chosen);
    int frames = 0;
    // Starts true and is combined with each frame's answer, so a single frame that sees the flag
    // down keeps it false. The frame count below makes sure that it was really asked.
    bool sawOpenFlag = true;
    platform::setModalFrameCallback([&] {
        ++frames;
        sawOpenFlag = sawOpenFlag && platform::fileDialogOpen();
    });
    std::string path;
    ASSERT_EQ(platform::showFileDialog(saveCsv(), path), FileDialogOutcome::Chosen);
    EXPECT_EQ(path, chosen);
    // 0.5 s at one frame per 16 ms is about 30; a loaded machine may manage fewer.
    EXPECT_GE(frames, 8);
    EXPECT_TRUE(sawOpenFlag);
    EXPECT_FALSE(platform::fileDialogOpen());
}

TEST_F(ZenityDialog, SecondDialogFromAFrameIsRefused) {
    answer("slow", files.file("a.csv"));
    int nested = 0;
    // Starts as Chosen, a value the test does not accept, so a callback that never ran cannot pass
    // for a refusal.
    FileDialogOutcome nestedOutcome = FileDialogOutcome::Chosen;
    platform::setModalFrameCallback([&] {
        // Only the first frame tries to open the inner dialog; later frames just count.
        if (nested++ == 0) {
            std::string inner;
            nestedOutcome = platform::showFileDialog(saveCsv(), inner);
        }
    });
    std::string path;
    EXPECT_EQ(platform::showFileDialog(saveCsv(), path), FileDialogOutcome::Chosen);
    EXPECT_EQ(nestedOutcome, FileDialogOutcome::Cancelled);
    // The refusal must come without starting zenity: one recorded run means that only the outer
    // dialog reached the script.
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(ZenityDialog, DefaultExtensionIsAddedAndItsOverwriteConfirmed) {
    std::string path;
    // The answer has no extension, so csv from the request is added. No laporan.csv exists yet, so
    // no question follows.
    answer("answer", files.file("laporan"));
    ASSERT_EQ(platform::showFileDialog(saveCsv(), path), FileDialogOutcome::Chosen);
    EXPECT_EQ(path, files.file("laporan.csv"));

    answer("answer", files.file("laporan.txt"));  // an extension of the user's own stays
    ASSERT_EQ(platform::showFileDialog(saveCsv(), path), FileDialogOutcome::Chosen);
    EXPECT_EQ(path, files.file("laporan.txt"));
    // Two dialogs and two runs: neither of them asked a separate question.
    EXPECT_EQ(runs().size(), 2u);

    // laporan.csv exists: the dialog only saw "laporan", so the question comes separately.
    writeWholeFile(files.file("laporan.csv"), "old");
    answer("answer", files.file("laporan"));
    path = "unchanged";
    writeWholeFile(bin.file("question"), "1");
    EXPECT_EQ(platform::showFileDialog(saveCsv(), path), FileDialogOutcome::Cancelled);
    EXPECT_EQ(path, "unchanged");
    auto all = runs();
    // Two runs from above, then the third file dialog and its question, which is therefore at
    // index 3.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3][0], "--question");
    // The recorder writes one argument per line, so the two-line text spans two lines.
    auto text = std::find(all[3].begin(), all[3].end(), "--text=laporan.csv sudah ada.");
    ASSERT_NE(text, all[3].end());
    ASSERT_NE(text + 1, all[3].end());
    EXPECT_EQ(*(text + 1), "Apakah Anda ingin menggantinya?");

    // Now the question is answered with yes, and the path comes back with the extension added, not
    // as the dialog gave it.
    writeWholeFile(bin.file("question"), "0");
    ASSERT_EQ(platform::showFileDialog(saveCsv(), path), FileDialogOutcome::Chosen);
    EXPECT_EQ(path, files.file("laporan.csv"));
}

} // namespace
