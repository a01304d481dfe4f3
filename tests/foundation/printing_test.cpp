// Receipt decisions against a fake print backend, the dialogs against a fake provider, and
// the files they write on the real file system.
#include "foundation/printing.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/json_value.h"
#include "foundation/storage.h"
#include "platform/printer.h"
#include "support/scoped_env_var.h"
#include "support/ipp_peers.h"
#include "support/temp_home.h"

namespace {

using platform::FileDialogOutcome;
using platform::FileDialogRequest;
using testpeers::readWholeFile;
using testpeers::ScratchDir;
using testpeers::writeWholeFile;

// Answers as its flags say and keeps the arguments of the last call, with counters to show which
// paths were tried. The defaults describe a receipt printer that accepts everything.
struct FakeBackend : platform::PrintBackend {
    bool hasPrinter = true;
    std::string printer = "EPSON TM-T82";
    bool rawOk = true;
    bool textOk = true;

    int rawCalls = 0, textCalls = 0;
    std::string rawPrinter, rawTitle, rawBytes;
    std::string textPrinter, textTitle, text;
    platform::TextPageStyle style;

    bool defaultPrinter(std::string& name) override {
        // Leaves the name untouched when there is no printer.
        if (!hasPrinter) return false;
        name = printer;
        return true;
    }
    bool printRaw(const std::string& p, const std::string& title, const std::string& bytes) override {
        ++rawCalls;
        rawPrinter = p;
        rawTitle = title;
        rawBytes = bytes;
        return rawOk;
    }
    bool printText(const std::string& p, const std::string& title, const std::string& t,
                   const platform::TextPageStyle& s) override {
        ++textCalls;
        textPrinter = p;
        textTitle = title;
        text = t;
        style = s;
        return textOk;
    }
};

// Stands in for the user at the file dialog: returns the prepared outcome and path and keeps the
// request for checking. The callback it is handed is not called.
struct FakeDialogs : platform::FileDialogProvider {
    FileDialogOutcome outcome = FileDialogOutcome::Chosen;
    std::string answer;
    int calls = 0;
    FileDialogRequest last;

    FileDialogOutcome show(const FileDialogRequest& request, const std::function<void()>&,
                           std::string& path) override {
        ++calls;
        last = request;
        // The path is filled in for outcomes other than a cancel, so a test that cancels also
        // shows that no path is needed.
        if (outcome != FileDialogOutcome::Cancelled) path = answer;
        return outcome;
    }
};

class Printing : public ::testing::Test {
protected:
    // The fakes are members of the fixture and are registered by address, so TearDown has to
    // unregister them before they are destroyed.
    void SetUp() override {
        platform::setPrintBackend(&backend);
        platform::setFileDialogProvider(&dialogs);
    }
    void TearDown() override {
        platform::setPrintBackend(nullptr);
        platform::setFileDialogProvider(nullptr);
    }
    // Sets the outcome as well as the path, so it also ends an earlier Cancelled in the same test.
    void choose(const std::string& path) {
        dialogs.outcome = FileDialogOutcome::Chosen;
        dialogs.answer = path;
    }

    FakeBackend backend;
    FakeDialogs dialogs;
    ScratchDir dir{"rilo-print"};
};

// Pure ASCII, so the UTF-8 form below has the same characters and a difference points at the
// printing code, not at the conversion.
const std::wstring kReceipt = L"RILO GAME CENTER\nPS 5 - Unit 3\nTotal: Rp 25.000\nTerima kasih, Budi & Ani!";
const std::string kReceiptUtf8 = "RILO GAME CENTER\nPS 5 - Unit 3\nTotal: Rp 25.000\nTerima kasih, Budi & Ani!";

TEST(PrintingNames, VirtualPrintersByNameInAnyCaseAndPosition) {
    // The match is on a part of the name in any case: TELEFAXGERAET counts because of the FAX
    // inside it. "P D F" does not, and neither does an empty name.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"Microsoft Print to PDF", true}, {L"PDF", true},          {L"cups-pdf", true},
        {L"Microsoft XPS Document Writer", true}, {L"OneNote for Windows 10", true},
        {L"TELEFAXGERAET", true},         {L"Fax", true},          {L"EPSON TM-T82", false},
        {L"Printer Kasir", false},        {L"P D F", false},       {L"", false},
    };
    for (const auto& [name, isVirtual] : cases) EXPECT_EQ(isVirtualPrinter(name), isVirtual) << toUtf8(name);
}

TEST_F(Printing, VirtualDefaultPrinterGoesThroughTheDriver) {
    backend.printer = "Microsoft Print to PDF";
    std::wstring status;
    ASSERT_TRUE(printReceipt(0, kReceipt, status));
    EXPECT_EQ(status, L"Struk dicetak ke: Microsoft Print to PDF");
    // A virtual printer has no use for raw bytes, so raw must not even be tried.
    EXPECT_EQ(backend.rawCalls, 0);
    ASSERT_EQ(backend.textCalls, 1);
    EXPECT_EQ(backend.textPrinter, "Microsoft Print to PDF");
    EXPECT_EQ(backend.textTitle, "Struk Rilo Billing");
    EXPECT_EQ(backend.text, kReceiptUtf8);  // no trailing line ends on paper
    EXPECT_DOUBLE_EQ(backend.style.fontPoints, 11);
    EXPECT_DOUBLE_EQ(backend.style.marginPoints, 18);
    EXPECT_EQ(backend.style.red, 20);
    EXPECT_EQ(backend.style.green, 20);
    EXPECT_EQ(backend.style.blue, 20);
    // Looks for the word within the family instead of comparing it whole, so other fonts may be
    // listed beside it.
    EXPECT_NE(backend.style.fontFamily.find("monospace"), std::string::npos);
    EXPECT_EQ(dialogs.calls, 0);
}

TEST_F(Printing, RawJobCarriesUtf8AndThreeLineEnds) {
    std::wstring status;
    ASSERT_TRUE(printReceipt(0, L"Kopi Susu \u00d72  Rp 30.000\n\u2014 Caf\u00e9 \u2014", status));
    EXPECT_EQ(status, L"Struk dikirim ke printer: EPSON TM-T82");
    ASSERT_EQ(backend.rawCalls, 1);
    EXPECT_EQ(backend.rawPrinter, "EPSON TM-T82");
    EXPECT_EQ(backend.rawTitle, "Struk Rilo Billing");
    // The literal is split before the 2 because a hex escape takes in each hex digit that follows,
    // and \x972 would not fit a char. The line end inside the text stays \n; the three added at
    // the end are \r\n.
    EXPECT_EQ(backend.rawBytes, "Kopi Susu \xC3\x97" "2  Rp 30.000\n\xE2\x80\x94 Caf\xC3\xA9 \xE2\x80\x94\r\n\r\n\r\n");
    EXPECT_EQ(backend.textCalls, 0);
}

// Every way the receipt can go, by what the default printer does.
TEST_F(Printing, FallThroughFromRawToDriverToTextFile) {
    // The three flags set up the fake backend; the three counts and the status are what must come
    // out.
    struct Case {
        const char* what;
        bool hasPrinter, rawOk, textOk;
        int rawCalls, textCalls, dialogCalls;
        std::wstring status;
    };
    const std::string file = dir.file("struk.txt");
    const std::wstring saved = L"Struk disimpan ke file: " + toWide(file);
    // In the last row raw and text would both succeed, yet neither is called: without a printer
    // name there is nothing to send to, and the receipt goes straight to the file.
    const Case cases[] = {
        {"raw accepted", true, true, true, 1, 0, 0, L"Struk dikirim ke printer: EPSON TM-T82"},
        {"raw refused or failed, driver prints", true, false, true, 1, 1, 0, L"Struk dicetak ke: EPSON TM-T82"},
        {"neither raw nor driver", true, false, false, 1, 1, 1, saved},
        {"no default printer", false, true, true, 0, 0, 1, saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning a fresh value resets counters and flags in place. The address stays the same,
        // so the pointer registered in SetUp remains valid.
        backend = FakeBackend{};
        backend.hasPrinter = c.hasPrinter;
        backend.rawOk = c.rawOk;
        backend.textOk = c.textOk;
        // The dialogs are not replaced as a whole, so their counter is reset by hand.
        dialogs.calls = 0;
        choose(file);
        std::wstring status;
        ASSERT_TRUE(printReceipt(0, kReceipt, status));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(backend.rawCalls, c.rawCalls);
        EXPECT_EQ(backend.textCalls, c.textCalls);
        EXPECT_EQ(dialogs.calls, c.dialogCalls);
    }
}

TEST_F(Printing, FailedVirtualPrinterOffersTheFileAndNeverSendsRaw) {
    // "Fax" counts as virtual. With the driver failing, the next step is the file dialog and not a
    // raw attempt.
    backend.printer = "Fax";
    backend.textOk = false;
    dialogs.outcome = FileDialogOutcome::Cancelled;
    std::wstring status = L"unchanged";
    EXPECT_FALSE(printReceipt(0, kReceipt, status));
    // The status is written on success only, so the caller's text must survive a cancel.
    EXPECT_EQ(status, L"unchanged");
    EXPECT_EQ(backend.rawCalls, 0);
    EXPECT_EQ(dialogs.calls, 1);
}

TEST_F(Printing, NoPrinterSavesTheTextAsChosen) {
    backend.hasPrinter = false;
    const std::string file = dir.file("Struk_RiloBilling.txt");
    choose(file);
    std::wstring status;
    // The \r\n already in the text must reach the file as it is, without being doubled or
    // shortened.
    ASSERT_TRUE(printReceipt(42, L"Caf\u00e9 \u00d7 2\r\nTotal", status));
    EXPECT_EQ(status, L"Struk disimpan ke file: " + toWide(file));
    // UTF-8, no byte-order mark, no trailing line ends.
    EXPECT_EQ(readWholeFile(file), "Caf\xC3\xA9 \xC3\x97 2\r\nTotal");

    const FileDialogRequest& r = dialogs.last;
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
    // The window handle given to printReceipt is passed on as the owner of the dialog.
    EXPECT_EQ(r.owner, 42u);
    EXPECT_EQ(r.defaultName, "Struk_RiloBilling.txt");
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].label, "File Struk Teks (*.txt)");
    EXPECT_EQ(r.filters[0].patterns, std::vector<std::string>{"*.txt"});
    EXPECT_EQ(r.filters[1].label, "Semua File (*.*)");
    EXPECT_EQ(r.filters[1].patterns, std::vector<std::string>{"*.*"});
    EXPECT_EQ(r.defaultExtension, "txt");
    EXPECT_TRUE(r.confirmOverwrite);
}

TEST_F(Printing, CancelledOrUnwritableReceiptFileIsNoSuccess) {
    backend.hasPrinter = false;
    std::wstring status = L"unchanged";
    dialogs.outcome = FileDialogOutcome::Cancelled;
    EXPECT_FALSE(printReceipt(0, kReceipt, status));
    // /dev/full opens normally but fails each write with "no space left"; the path after it has no
    // parent folder and fails on opening. The two cover both stages.
    choose("/dev/full");
    EXPECT_FALSE(printReceipt(0, kReceipt, status));
    choose(dir.file("no-such-folder/struk.txt"));
    EXPECT_FALSE(printReceipt(0, kReceipt, status));
    EXPECT_EQ(status, L"unchanged");
}

// Texts from the service reach the raw bytes; none may turn into a printer command.
TEST_F(Printing, ControlCharactersNeverReachTheRawBytes) {
    using namespace std::string_literals;
    // ESC p 0 25 250 (cash drawer), GS V 1 (cut), DLE DC4, DEL, C1 CSI and NEL.
    const std::wstring text = L"Budi\x1bp\x00\x19\xfa|\x1d" L"V\x01|\x10\x14|\x7f|\x9b" L"0m|\x85|\t|\r\n"s;
    std::wstring status;
    ASSERT_TRUE(printReceipt(0, text, status));
    const std::string& raw = backend.rawBytes;
    EXPECT_EQ(raw, "Budi p  \xC3\xBA| V |  | | 0m| |\t|\r\n\r\n\r\n\r\n");
    // Read as unsigned char, because where char is signed the UTF-8 bytes from 0x80 up would be
    // negative and fail the first check.
    for (unsigned char c : raw) {
        EXPECT_TRUE(c >= 0x20 || c == '\t' || c == '\r' || c == '\n') << int(c);
        EXPECT_NE(c, 0x7F);
    }
    // The loop lets bytes from 0x80 up through, so the C1 control U+009B, which is C2 9B in UTF-8,
    // needs a check of its own.
    EXPECT_EQ(raw.find("\xC2\x9B"), std::string::npos);
}

TEST_F(Printing, CsvStartsWithByteOrderMarkEvenWhenEmpty) {
    const std::string file = dir.file("export.csv");
    choose(file);
    std::wstring path;
    ASSERT_TRUE(saveCsvDialog(7, L"transaksi.csv", L"", path));
    EXPECT_EQ(path, toWide(file));
    // An empty export is exactly these three bytes, the UTF-8 mark by which Excel recognises the
    // encoding.
    EXPECT_EQ(readWholeFile(file), "\xEF\xBB\xBF");

    // An existing longer file is replaced, not partly overwritten.
    ASSERT_TRUE(saveCsvDialog(7, L"transaksi.csv", L"Nama;Total\nAn\u00e9;5000\n", path));
    EXPECT_EQ(readWholeFile(file), "\xEF\xBB\xBFNama;Total\nAn\xC3\xA9;5000\n");
    // Shorter than the export before it: any bytes left from that one would show after the x.
    ASSERT_TRUE(saveCsvDialog(7, L"transaksi.csv", L"x", path));
    EXPECT_EQ(readWholeFile(file), "\xEF\xBB\xBFx");

    const FileDialogRequest& r = dialogs.last;
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(r.owner, 7u);
    EXPECT_EQ(r.defaultName, "transaksi.csv");
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].label, "File Excel CSV (*.csv)");
    EXPECT_EQ(r.filters[0].patterns, std::vector<std::string>{"*.csv"});
    EXPECT_EQ(r.filters[1].label, "Semua File (*.*)");
    EXPECT_EQ(r.defaultExtension, "csv");
    EXPECT_TRUE(r.confirmOverwrite);
}

TEST_F(Printing, CsvDefaultNameIsCutToTheDialogBuffer) {
    choose(dir.file("a.csv"));
    std::wstring path;
    ASSERT_TRUE(saveCsvDialog(0, std::wstring(300, L'\u00e9'), L"x", path));
    // The cut is counted in characters, not bytes: 259 of these letters take 518 bytes in UTF-8.
    // With a terminator, 259 fills a buffer of 260.
    EXPECT_EQ(toWide(dialogs.last.defaultName), std::wstring(259, L'\u00e9'));
}

TEST_F(Printing, CsvFailuresReturnFalseAndLeaveNothingBehind) {
    std::wstring path = L"unchanged";
    dialogs.outcome = FileDialogOutcome::Cancelled;
    EXPECT_FALSE(saveCsvDialog(0, L"a.csv", L"a;b", path));

    choose("/dev/full");  // every write fails
    EXPECT_FALSE(saveCsvDialog(0, L"a.csv", L"a;b", path));
    // Cleaning up after a failed write must tell a device from a regular file. The S_ISCHR check
    // also catches a device that was removed and replaced by an ordinary file.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0) << "a device must never be removed";
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A write that stops half-way: the file-size limit cuts it after 16 bytes.
    const std::string file = dir.file("half.csv");
    choose(file);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the code under test can handle.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowers the soft limit alone. With the hard limit untouched, the old value can be put back
    // without special rights.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The text needs 4003 bytes with its mark, far over 16. The result is kept and checked after
    // the restore, because a fatal check here would leave the limit in force for the tests that
    // follow.
    bool ok = saveCsvDialog(0, L"a.csv", std::wstring(4000, L'x'), path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(std::filesystem::exists(file)) << "the partial file must be removed";
    EXPECT_EQ(path, L"unchanged");
}

TEST_F(Printing, CsvWriteThatFailsKeepsTheEarlierExport) {
    const std::string file = dir.file("laporan.csv");
    choose(file);
    std::wstring path;
    // The mark and "lama" make 7 bytes, written before the limit is set; this is the content that
    // has to survive.
    ASSERT_TRUE(saveCsvDialog(0, L"a.csv", L"lama", path));
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The same path is chosen again, so this write would replace the earlier export if it
    // succeeded.
    const bool ok = saveCsvDialog(0, L"a.csv", std::wstring(4000, L'x'), path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    // The old content can survive only if the target is left alone until the new data is complete.
    EXPECT_EQ(readWholeFile(file), "\xEF\xBB\xBFlama");
    // No half-written neighbour may stay behind in the user's folder either.
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST_F(Printing, PickImageReadsUpToFiveMebibytesAsBase64) {
    const std::string file = dir.file("foto.jpg");
    // 5242880 is 5 * 1024 * 1024, the largest size that is still accepted.
    std::string bytes(5242880, '\0');
    // The first term runs through all 256 byte values and the second shifts them by one every 512
    // bytes: byte 0 is 0 and byte 512 is 1. Neighbouring blocks therefore differ, and a chunk read
    // twice or out of order changes the result.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919 + (i >> 9)) & 0xFF);
    writeWholeFile(file, bytes);
    choose(file);
    // Both outputs start with old content, to show that success replaces the one and clears the
    // other.
    std::string base64 = "old";
    std::wstring error = L"old";
    ASSERT_TRUE(pickImageBase64(0, L"Pilih Foto Profil", base64, error));
    EXPECT_TRUE(error.empty());
    int code = -1;
    // The system's base64 tool serves as an independent reference; -w0 turns off its line breaks.
    // 5242880 bytes give 6990508 characters, the last one padding.
    std::string expected = testpeers::runAndCapture({"base64", "-w0", file}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(base64.size(), expected.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of nearly seven
    // million characters.
    EXPECT_TRUE(base64 == expected) << "differs from base64 -w0";
    EXPECT_EQ(dialogs.last.title, "Pilih Foto Profil");

    // One byte over the limit. base64 still holds the earlier picture here, so the refusal has to
    // clear it.
    writeWholeFile(file, bytes + "x");
    EXPECT_FALSE(pickImageBase64(0, L"Pilih Foto Profil", base64, error));
    EXPECT_EQ(error, L"Ukuran foto maksimal 5 MB.");
    EXPECT_TRUE(base64.empty());
}

TEST_F(Printing, PickImageMessagesAndCancel) {
    std::string base64;
    std::wstring error;
    const std::string file = dir.file("satu.png");

    // An empty file and a missing one are both failures, but each has its own message.
    writeWholeFile(file, "");
    choose(file);
    EXPECT_FALSE(pickImageBase64(0, nullptr, base64, error));
    EXPECT_EQ(error, L"File foto kosong.");

    choose(dir.file("hilang.png"));
    EXPECT_FALSE(pickImageBase64(0, nullptr, base64, error));
    EXPECT_EQ(error, L"Gagal membuka file foto.");

    // A single byte needs two padding characters: 0x89 splits into 34 and 16, which are i and Q,
    // followed by ==.
    writeWholeFile(file, "\x89");
    choose(file);
    ASSERT_TRUE(pickImageBase64(0, nullptr, base64, error));
    EXPECT_EQ(base64, "iQ==");

    // A cancel clears both outputs and says nothing.
    dialogs.outcome = FileDialogOutcome::Cancelled;
    error = L"old";
    // base64 still holds "iQ==" from the call before, so both outputs have something to clear.
    EXPECT_FALSE(pickImageBase64(0, nullptr, base64, error));
    EXPECT_TRUE(base64.empty());
    EXPECT_TRUE(error.empty());

    const FileDialogRequest& r = dialogs.last;
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Open);
    // The calls above passed a null title, and this is the default that takes its place.
    EXPECT_EQ(r.title, "Pilih Gambar");
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].label, "Gambar (*.jpg;*.jpeg;*.png;*.webp)");
    EXPECT_EQ(r.filters[0].patterns, (std::vector<std::string>{"*.jpg", "*.jpeg", "*.png", "*.webp"}));
    EXPECT_EQ(r.filters[1].label, "Semua File");
    EXPECT_EQ(r.filters[1].patterns, std::vector<std::string>{"*.*"});
}

// With no zenity installed the dialog is a cancel, and the log says why, once.
TEST(PrintingDialogs, MissingZenityCancelsAndLogsOneLine) {
    // A plain TEST without the fixture, so no fake dialog is registered and the real one is asked.
    // The temporary home gives the log a place of its own, where the count starts from nothing.
    TempHome home;
    ScratchDir empty("rilo-nopath");
    std::wstring path = L"unchanged";
    bool ok = false;
    {
        // PATH names just an empty folder, so no program can be found through it. The inner block
        // ends the override before the log is read.
        ScopedEnvVar noZenity("PATH", empty.path().c_str());
        ok = saveCsvDialog(0, L"a.csv", L"a", path);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(path, L"unchanged");
    const std::string log = readWholeFile(home.appData() + "/rilo.log");
    size_t lines = 0;
    // Adds 1 for each line end, as the comparison yields 0 or 1.
    for (char c : log) lines += c == '\n';
    EXPECT_EQ(lines, 1u) << log;
    // The line has to name the program that could not be started, or a cancel caused by its
    // absence would look like one by the user.
    EXPECT_NE(log.find("Dialog file tidak bisa dibuka: zenity"), std::string::npos) << log;
}

} // namespace
