// The QR menu's three outputs: the PNG saved through the save dialog (its size, its name, that
// zbar reads the link back, that a cancelled dialog or a failed write leaves everything as it
// was), the print page (its exact HTML, its SVG read back after rendering with rsvg-convert,
// the private folder it is written to, the opener it is handed to) and the link on the
// clipboard.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fnb_page.h"
#include "foundation/utf.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/open_url.h"

namespace fs = std::filesystem;

namespace {

// Runs a command line (every argument is ours and quoted) and returns its standard output.
bool runCapture(const std::string& command, std::string& out) {
    out.clear();
    // The command goes through the shell, so redirections in it work. Error output reaches the
    // caller only where the command itself adds 2>&1.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    // The pipe has been read to its end before this point, so the child isn't cut off while
    // writing. The status is 0 only for a normal exit with code 0; a program the shell can't find
    // therefore counts as a failure.
    return pclose(pipe) == 0;
}

// Returns the decoded text without its line end; --raw keeps zbar from putting the symbol type in
// front. The path stands between single quotes, so it must not contain one.
std::string zbarRead(const std::string& png) {
    std::string out;
    EXPECT_TRUE(runCapture("zbarimg --quiet --raw '" + png + "' 2>/dev/null", out)) << png;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A file that does not exist reads as an empty string, which the wait for the opener's output
// relies on.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The save dialog: answers with a prepared path (or a cancel) and keeps what it was asked.
struct SaveDialog : platform::FileDialogProvider {
    std::string path;
    bool cancel = false;
    int shown = 0;
    platform::FileDialogRequest asked;
    // The request is recorded before the cancel is looked at, so a cancelled dialog can be
    // inspected too. On a cancel the chosen path is left untouched.
    platform::FileDialogOutcome show(const platform::FileDialogRequest& request, const std::function<void()>&,
                                     std::string& chosen) override {
        ++shown;
        asked = request;
        if (cancel) return platform::FileDialogOutcome::Cancelled;
        chosen = path;
        return platform::FileDialogOutcome::Chosen;
    }
};

// Used as the atomic write's hook: with the temporary file removed, the rename that follows has no
// source and fails.
void failRename(const std::string& tmpPath) { fs::remove(tmpPath); }

// Each test starts with the modal open and a valid code in it, reached by a click on the demo
// page, so a single further click triggers the output under test.
class FnbQrOutputs : public FnbPageTest {
protected:
    // The app has to exist before the folder is made, because the folder lives under the app's
    // private home.
    void SetUp() override {
        makeDemoApp();
        platform::setFileDialogProvider(&dialog);
        dir = h->home().root() + "/qr";
        fs::create_directories(dir);
        click(page().hits.generateQr);
        ASSERT_TRUE(qr().hasMatrix());
    }
    // The provider points at a member of this fixture, and the hook and the opener are set outside
    // it too. They are put back before the base class tears down, so that none reaches the next
    // test.
    void TearDown() override {
        platform::setFileDialogProvider(nullptr);
        platform::setAtomicWriteHookForTests(nullptr);
        platform::setOpenerForTests("");
        FnbPageTest::TearDown();
    }
    FnbQrMenu& qr() { return page().qr; }
    std::string link() { return toUtf8(qr().qrLink); }

    SaveDialog dialog;
    std::string dir;
};

} // namespace

TEST(FnbQrText, HtmlEscapeAndFileNames) {
    // The apostrophe stays as it is; the other four characters become entities. The next check
    // shows that multi-byte UTF-8 passes through unchanged.
    EXPECT_EQ(htmlEscape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    EXPECT_EQ(htmlEscape("Warung \xE2\x80\x94 Kopi"), "Warung \xE2\x80\x94 Kopi");
    EXPECT_EQ(qrPngFileName(L"VIP Room 1"), L"qr_menu_VIP_Room_1.png");
    EXPECT_EQ(qrPngFileName(L""), L"qr_menu_umum_rental.png");
    // Each unsuitable character becomes one underscore and runs are not merged: the space and the
    // bracket before "Lt" give two. An empty label gets the name of the whole rental, and the
    // limit of 259 covers the complete file name, not just the label.
    EXPECT_EQ(qrPngFileName(L"PS/5 (Lt.2)"), L"qr_menu_PS_5__Lt_2_.png");
    EXPECT_EQ(qrPngFileName(std::wstring(400, L'a')).size(), 259u);
}

TEST(FnbQrText, PrintPageIsOneLineInItsOrder) {
    // Two letters fit the smallest code, 21 modules wide. With a margin of four modules on each
    // side the drawing is 21 + 8 = 29 units wide, and its first dark module sits at 4,4.
    const QrMatrix m = encodeQr("hi");
    ASSERT_EQ(m.size, 21);
    // The empty shop name makes the page fall back to RILO RENTAL. The label and the link carry
    // characters that need escaping, to show that both are escaped.
    const std::string page = qrPrintPage(m, L"", L"Meja <1> & \"VIP\"", L"https://x.test/?a=1&b='2'");
    EXPECT_EQ(page.find('\n'), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // page begins with the text.
    EXPECT_EQ(page.rfind("<!DOCTYPE html><html lang=\"id\"><head><meta charset=\"utf-8\"><title>Cetak QR Menu F&amp;B</title>"
                         "<style>body{font-family:'Segoe UI',Arial,sans-serif;",
                         0),
              0u);
    EXPECT_NE(page.find("}</style></head><body><div class=\"card\"><div class=\"brand\">RILO RENTAL</div>"
                        "<h1>Scan untuk Pesan F&amp;B</h1><p class=\"sub\">Meja &lt;1&gt; &amp; &quot;VIP&quot;</p>"
                        "<svg viewBox=\"0 0 29 29\" shape-rendering=\"crispEdges\">"
                        "<rect width=\"29\" height=\"29\" fill=\"#ffffff\"/><rect x=\"4\" y=\"4\" width=\"1\" height=\"1\" "
                        "fill=\"#000000\"/>"),
              std::string::npos);
    EXPECT_NE(page.find("</svg><div class=\"scan\">Arahkan kamera HP ke QR Code ini</div>"
                        "<div class=\"url\">https://x.test/?a=1&amp;b='2'</div>"
                        "<button class=\"btn\" onclick=\"window.print()\">Cetak / Print</button></div>"
                        "<script>setTimeout(function(){window.print();},350);</script></body></html>"),
              std::string::npos);
    EXPECT_NE(page.find("@media print{body{background:#fff;padding:0;}.btn{display:none;}.card{box-shadow:none;margin:24px "
                        "auto;}}</style>"),
              std::string::npos);
    size_t dark = 0;
    for (uint8_t v : m.modules) dark += v;
    size_t rects = 0;
    for (size_t at = page.find("<rect"); at != std::string::npos; at = page.find("<rect", at + 1)) ++rects;
    // One rectangle is drawn for each dark module, and the extra one is the white background.
    // Merging neighbouring modules into wider rectangles would break this count.
    EXPECT_EQ(rects, dark + 1);
    EXPECT_NE(qrPrintPage(m, L"Warung & Co", L"", L"").find("<div class=\"brand\">Warung &amp; Co</div>"),
              std::string::npos);
}

TEST_F(FnbQrOutputs, PngIsTheLinkAtTwelvePixelsAModule) {
    dialog.path = dir + "/menu.png";
    click(page().hits.qrPng);
    EXPECT_EQ(toast(), L"QR Menu berhasil disimpan sebagai PNG.");
    EXPECT_FALSE(toastIsError());
    EXPECT_EQ(dialog.asked.kind, platform::FileDialogRequest::Kind::Save);
    EXPECT_EQ(dialog.asked.defaultName, "qr_menu_TV_1.png");
    ASSERT_EQ(dialog.asked.filters.size(), 1u);
    EXPECT_EQ(dialog.asked.filters[0].label, "PNG Image (*.png)");
    EXPECT_EQ(dialog.asked.filters[0].patterns, std::vector<std::string>{"*.png"});
    EXPECT_EQ(dialog.asked.defaultExtension, "png");
    EXPECT_TRUE(dialog.asked.confirmOverwrite);

    const std::string bytes = readAll(dialog.path);
    platform::DecodedImage image;
    ASSERT_EQ(platform::decodeImageBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image),
              platform::DecodeStatus::Ok);
    // A module is 12 pixels wide and the margin is four modules, 48 pixels, on each side, which
    // makes the 96.
    EXPECT_EQ(int(image.width), qr().qrMatrix.size * 12 + 96);
    EXPECT_EQ(image.height, image.width);
    EXPECT_EQ(image.pixels[0], 0xFFFFFFFFu) << "white margin";
    // Pixels are stored row by row, so this is row 48, column 48: the first pixel inside the
    // margin and the corner of the first module.
    EXPECT_EQ(image.pixels[48 * image.width + 48], 0xFF000000u) << "the finder's corner is dark";
    EXPECT_EQ(zbarRead(dialog.path), link());

    // A version-1 code: 21 modules make 348 pixels; the whole-rental target names the file.
    click(page().hits.qrTargets[0]);
    // Link and matrix are replaced together, as the picture is drawn from the matrix and has to
    // read back as this link. The file name still comes from the chosen target.
    qr().qrLink = L"https://r.id";
    qr().qrMatrix = encodeQr("https://r.id");
    ASSERT_EQ(qr().qrMatrix.size, 21);
    dialog.path = dir + "/small.png";
    click(page().hits.qrPng);
    EXPECT_EQ(dialog.asked.defaultName, "qr_menu_umum_rental.png");
    const std::string small = readAll(dialog.path);
    ASSERT_EQ(platform::decodeImageBytes(reinterpret_cast<const uint8_t*>(small.data()), small.size(), image),
              platform::DecodeStatus::Ok);
    EXPECT_EQ(image.width, 348u);
    EXPECT_EQ(zbarRead(dialog.path), "https://r.id");
}

TEST_F(FnbQrOutputs, CancelWritesNothingAndAFailedWriteKeepsTheOldFile) {
    dialog.path = dir + "/menu.png";
    dialog.cancel = true;
    // Setting up may have left a toast, so it is cleared first; only then does an empty toast
    // afterwards show that a cancel is silent.
    app().toasts.text.clear();
    click(page().hits.qrPng);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_FALSE(fs::exists(dialog.path));
    // The whole folder is checked, not just the chosen path, so a forgotten temporary file would
    // show up as well.
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(toast().empty());

    // A good file in place, then a save whose rename fails: the good file stays whole.
    dialog.cancel = false;
    { std::ofstream(dialog.path, std::ios::binary) << "old good picture"; }
    platform::setAtomicWriteHookForTests(failRename);
    click(page().hits.qrPng);
    // The hook is removed before the next save, so that one fails because of its missing folder
    // and nothing else.
    platform::setAtomicWriteHookForTests(nullptr);
    EXPECT_EQ(toast(), L"Gagal menyimpan file PNG.");
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(readAll(dialog.path), "old good picture");
    EXPECT_FALSE(fs::exists(dialog.path + ".tmp"));

    // A folder that does not exist: the error, not the success text.
    dialog.path = dir + "/missing/menu.png";
    click(page().hits.qrPng);
    EXPECT_EQ(toast(), L"Gagal menyimpan file PNG.");
}

TEST_F(FnbQrOutputs, PrintPageGoesToAPrivateFolderAndIsOpened) {
    // The opener is a small script that appends its first argument to this file. That shows both
    // that it was started and exactly which path it was given.
    const std::string opened = h->home().root() + "/opened.txt";
    const std::string opener = h->home().root() + "/opener.sh";
    {
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    }
    // A file written through a stream isn't executable, and the opener has to be run as a program.
    fs::permissions(opener, fs::perms::owner_all);
    platform::setOpenerForTests(opener);

    // Somebody planted a link where the page goes: it is replaced, never followed.
    const std::string folder = FnbQrMenu::printFolder();
    const std::string pagePath = folder + "/rilo_qr_fnb.html";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    const std::string victim = dir + "/victim.txt";
    { std::ofstream(victim) << "keep me"; }
    // Creating a symlink fails if the name is taken, so a page from an earlier run is removed
    // first.
    fs::remove(pagePath);
    fs::create_symlink(victim, pagePath);

    click(page().hits.qrPrint);
    EXPECT_TRUE(toast().empty() || !toastIsError()) << toUtf8(toast());
    EXPECT_EQ(readAll(victim), "keep me");
    // symlink_status looks at the entry itself. Following the link would report a regular file
    // even if the planted link were still there.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(pagePath)));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // The folder must have exactly the owner's permissions; for the page it is enough that group
    // and others have none.
    EXPECT_EQ(fs::status(pagePath).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(folder, platform::joinPath(platform::dataDir(), "cetak"));

    const std::string html = readAll(pagePath);
    EXPECT_EQ(html, qrPrintPage(qr().qrMatrix, qr().qrShopName, qr().qrLabel, qr().qrLink));
    EXPECT_NE(html.find("<div class=\"brand\">RILO RENTAL DEMO</div>"), std::string::npos);

    // The opener is a process of its own and may write after the click has returned, so its output
    // is waited for. The exact comparison below also fails if it was started twice.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (readAll(opened).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readAll(opened), pagePath + "\n");

    // The SVG inside, rendered on its own, reads back as the link.
    const size_t from = html.find("<svg ");
    const size_t to = html.find("</svg>");
    ASSERT_NE(from, std::string::npos);
    // The 6 is the length of the closing tag, which belongs to the cut. The namespace is then
    // inserted at position 4, right behind "<svg".
    std::string svg = html.substr(from, to + 6 - from);
    // A page needs no namespace for inline SVG; a file of its own does.
    svg.insert(4, " xmlns=\"http://www.w3.org/2000/svg\"");
    const std::string svgPath = artifactPath("fnb_qr_print.svg");
    const std::string pngPath = artifactPath("fnb_qr_print_svg.png");
    { std::ofstream(svgPath) << svg; }
    std::string out;
    // Error output is joined to the standard output here so that a failed rendering explains
    // itself in the test's message.
    ASSERT_TRUE(runCapture("rsvg-convert -w 580 -h 580 -b white -o '" + pngPath + "' '" + svgPath + "' 2>&1", out)) << out;
    EXPECT_EQ(zbarRead(pngPath), link());
    { std::ofstream(artifactPath("fnb_qr_print.html")) << html; }
}

TEST_F(FnbQrOutputs, PrintPageThatCannotBeWrittenSaysSo) {
    const std::string folder = FnbQrMenu::printFolder();
    fs::remove_all(folder);
    // The parent has to exist so that a plain file can take the folder's name; creating the folder
    // then fails.
    fs::create_directories(fs::path(folder).parent_path());
    { std::ofstream(folder) << "a file where the folder should be"; }
    platform::setOpenerForTests(h->home().root() + "/never-run");
    click(page().hits.qrPrint);
    EXPECT_EQ(toast(), L"Gagal membuat halaman cetak QR.");
    EXPECT_TRUE(toastIsError());
    // The file is taken away again so that the print folder can be created later.
    fs::remove(folder);
}

TEST_F(FnbQrOutputs, LinkToTheClipboardOrAnError) {
    std::string copied;
    // The writer's return value decides between the two toasts: true gives the success text, false
    // the error, whatever text was passed.
    FnbQrMenu::setClipboardWriterForTests([&](const std::string& text) {
        copied = text;
        return true;
    });
    click(page().hits.qrCopy);
    EXPECT_EQ(copied, link());
    EXPECT_EQ(toast(), L"Link QR Menu disalin ke Clipboard!");
    EXPECT_FALSE(toastIsError());

    FnbQrMenu::setClipboardWriterForTests([](const std::string&) { return false; });
    click(page().hits.qrCopy);
    EXPECT_EQ(toast(), L"Gagal menyalin link QR ke clipboard.");
    EXPECT_TRUE(toastIsError());
}
