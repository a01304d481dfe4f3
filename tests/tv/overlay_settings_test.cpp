// The overlay and expiry-media settings: the rules of the minutes text, the size steppers,
// colour texts and media files; the upload body read back by Python's email parser; and the
// dialog in a demo session, driven through the page's own input: tabs, controls, reset,
// save with SETTINGS to every paired fake TV, and one unit's overlay switch.
#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

#include "foundation/settings.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "support/fake_tv.h"
#include "support/ipp_peers.h"
#include "tv/multipart_body.h"
#include "tv/tv_overlay_rules.h"
#include "ui/text_input.h"
#include "unit_dialog_fixture.h"

namespace {

using nlohmann::json;

// Windows virtual-key codes, the numbers these tests hand to the page's key handler.
constexpr int kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B;

} // namespace

// ---- Rules --------------------------------------------------------------------------------

TEST(OverlayRules, WarningMinutesText) {
    // Reads like a C number parse: leading blanks, one sign, then digits, with the rest ignored.
    // No digits straight after the sign ("- 4") or a number above the 32-bit range gives the
    // default 5, while a readable number below 1 is raised to 1, so "0" and "-3" become 1 but an
    // empty text becomes 5.
    const struct {
        const wchar_t* text;
        int32_t minutes;
    } cases[] = {
        {L"", 5},           {L"0", 1},           {L"12abc", 12},       {L"  +7", 7},
        {L"-3", 1},         {L"abc", 5},         {L"- 4", 5},          {L"2147483647", 2147483647},
        {L"2147483648", 5}, {L"99999999999999999999", 5}, {L"\t15 menit", 15},
    };
    for (const auto& c : cases) EXPECT_EQ(parseWarnMinutes(c.text), c.minutes) << toUtf8(c.text);
}

TEST(OverlayRules, SteppersStayWithinTheirRowsRange) {
    // A step that would pass a bound stops on it. In row 0 the step is 2 and the range 1 to 140:
    // 139 + 2 = 141 becomes 140, and 2 - 2 = 0 becomes 1. Row 4, the margin, steps by 4 and may
    // reach 0, so 2 - 4 = -2 becomes 0.
    const struct {
        int row;
        int32_t start;
        int sign;
        int32_t result;
    } cases[] = {
        {0, 140, +1, 140}, {0, 139, +1, 140}, {0, 64, -1, 62},  {0, 2, -1, 1},  {1, 32, +1, 32},
        {1, 1, -1, 1},     {2, 47, +1, 48},   {3, 36, +1, 36},  {4, 0, -1, 0},  {4, 2, -1, 0},
        {4, 96, +1, 96},   {4, 28, +1, 32},
    };
    for (const auto& c : cases) {
        const OverlaySizeRow& row = kOverlaySizeRows[static_cast<size_t>(c.row)];
        TvOverlayLayout draft;
        // The row holds a pointer to a member of the layout, so the same two lines set and read
        // whichever field the row stands for.
        draft.*row.field = c.start;
        applyOverlayControl(draft, {Rect(), static_cast<int>(OverlayControlKind::Stepper), c.row, c.sign * row.step, {}});
        EXPECT_EQ(draft.*row.field, c.result) << toUtf8(row.label) << " from " << c.start;
    }

    // Values stored out of range by hand come back within it when saved.
    TvOverlayLayout wild;
    // Each of the five sizes is given a value outside its range, above or below, and has to land
    // on the nearer bound rather than on its default.
    wild.timerSize = 900;
    wild.labelSize = -5;
    wild.infoSize = 0;
    wild.rentalSize = 37;
    wild.margin = -1;
    clampOverlayLayout(wild);
    EXPECT_EQ(wild.timerSize, 140);
    EXPECT_EQ(wild.labelSize, 1);
    EXPECT_EQ(wild.infoSize, 1);
    EXPECT_EQ(wild.rentalSize, 36);
    EXPECT_EQ(wild.margin, 0);
}

TEST(OverlayRules, PositionToggleAndSwatchChangeOnlyTheirRow) {
    // A row number means something different for each kind: 2 is the customer for Position, while
    // the customer's Toggle is 1. Toggle 4 is the master switch and turns hidden on, where the
    // others turn a show flag off. Swatch rows end at 5, so 6 must change nothing.
    TvOverlayLayout draft;
    applyOverlayControl(draft, {Rect(), static_cast<int>(OverlayControlKind::Position), 2, 0, "C"});
    applyOverlayControl(draft, {Rect(), static_cast<int>(OverlayControlKind::Toggle), 1, 0, {}});
    applyOverlayControl(draft, {Rect(), static_cast<int>(OverlayControlKind::Toggle), 4, 0, {}});
    applyOverlayControl(draft, {Rect(), static_cast<int>(OverlayControlKind::Swatch), 5, 0, "#A78BFA"});
    applyOverlayControl(draft, {Rect(), static_cast<int>(OverlayControlKind::Swatch), 6, 0, "#000000"});  // no row
    // Starts from the defaults and gets just the intended changes, so the untouched fields below
    // are compared with their default values.
    TvOverlayLayout expected;
    expected.posCustomer = "C";
    expected.showCustomer = false;
    expected.hidden = true;
    expected.colorLabel = "#A78BFA";
    EXPECT_EQ(draft.posCustomer, expected.posCustomer);
    EXPECT_EQ(draft.posTimer, expected.posTimer);
    EXPECT_EQ(draft.showCustomer, expected.showCustomer);
    EXPECT_TRUE(draft.showTvNo && draft.showRental && draft.showLabel);
    EXPECT_EQ(draft.hidden, expected.hidden);
    EXPECT_EQ(draft.colorLabel, expected.colorLabel);
    EXPECT_EQ(draft.colorInfo, expected.colorInfo);
}

TEST(OverlayRules, ColourTexts) {
    // Six digits are red, green and blue with full opacity; with eight, the alpha comes first, so
    // CC in #CCFFFFFF is 204 / 255. Digits are counted after the other characters are dropped,
    // which makes "ff-00-00" a valid six.
    const struct {
        const char* text;
        float r, g, b, a;
    } cases[] = {
        {"#00FF9D", 0, 1, 157 / 255.0f, 1},
        {"#CCFFFFFF", 1, 1, 1, 204 / 255.0f},
        {"ff-00-00", 1, 0, 0, 1},   // non-digits dropped
        {"#12345", 1, 1, 1, 1},     // 5 digits: white
        {"#123456789", 1, 1, 1, 1}, // 9 digits: white
        {"", 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        const Color got = parseHexColor(c.text);
        // The tolerance is far below one colour step, 1 / 255 or about 0.0039, so a channel that
        // is off by one still fails.
        EXPECT_NEAR(got.r, c.r, 1e-4) << c.text;
        EXPECT_NEAR(got.g, c.g, 1e-4) << c.text;
        EXPECT_NEAR(got.b, c.b, 1e-4) << c.text;
        EXPECT_NEAR(got.a, c.a, 1e-4) << c.text;
    }
}

TEST(OverlayRules, MediaFilesByExtensionAndSize) {
    // Only the part after the last slash or backslash counts, and in it only what follows the last
    // dot. A dot in a folder name gives no extension, nor does a name that merely starts with a
    // dot, and a trailing dot leaves it empty. Mode 0 accepts no file at all.
    const struct {
        const wchar_t* path;
        int mode;
        bool allowed;
    } cases[] = {
        {L"/home/kasir/promo.jpg", 1, true},   {L"/home/kasir/PROMO.JPG", 1, true},
        {L"foto.Jpeg", 1, true},               {L"a.b.png", 1, true},
        {L"C:\\Gambar.v2\\iklan.PNG", 1, true}, {L"iklan.webp", 1, false},
        {L".png", 1, false},                   {L"/media/dir.png/iklan", 1, false},
        {L"iklan.png.", 1, false},             {L"..", 1, false},
        {L"promo.mp4", 1, false},              {L"promo.MP4", 2, true},
        {L"promo.mov", 2, false},              {L"promo.png", 2, false},
        {L"promo.png", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mediaExtensionAllowed(c.mode, mediaFileExtension(c.path)), c.allowed)
            << toUtf8(c.path) << " mode " << c.mode;
    // 10 * 1024 * 1024 for images and 50 * 1024 * 1024 for videos.
    EXPECT_EQ(mediaSizeLimit(1), 10485760);
    EXPECT_EQ(mediaSizeLimit(2), 52428800);
}

// ---- The upload body, read by an independent parser ----------------------------------------

TEST(MediaUploadBody, PythonsEmailParserReadsBoundaryFileNameTypeAndBytes) {
    // Bytes that look like the framing: line ends of every kind, a fake delimiter, NULs.
    std::string bytes = "\x89PNG\r\n\x1a\n--RiloMedia\r\n\r\nContent-Type: text/plain\r\n";
    // The explicit length keeps the two NULs; built from the bare literal the string would end at
    // the first one. The last CR LF belongs to the file and sits right before the delimiter's own
    // line end, so a parser or writer that drops one pair too many shows up in the byte
    // comparison.
    bytes += std::string("\0\0\r", 3) + "--\n\xff\xfe" + "\r\n";
    const std::string boundary = multipartBoundary(bytes);
    EXPECT_EQ(boundary.size(), 33u);
    // The fake delimiter in the data has the same prefix but no digits after it, so it is not a
    // delimiter for this boundary.
    EXPECT_EQ(boundary, "RiloMedia" + sha256Hex(bytes).substr(0, 24));
    // Quotes, CR and LF in the name would end the header value or line.
    const std::string fileName = multipartFileName(L"/home/kasir/Promo \"Akhir\"\r\nX-Evil: 1.png");
    // The folder is cut off, and each quote, CR and LF becomes one underscore: the closing quote
    // and the line end give three in a row. What looked like a second header stays on the same
    // line as part of the name.
    EXPECT_EQ(fileName, "Promo _Akhir___X-Evil: 1.png");
    // A backslash path is cut in the same way on any platform, and letters outside ASCII stay,
    // written as UTF-8.
    EXPECT_EQ(multipartFileName(L"C:\\Users\\kasir\\iklan \u00e9t\u00e9.png"), "iklan \xc3\xa9t\xc3\xa9.png");

    const std::string body = multipartFileBody(boundary, "media", fileName, bytes);
    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "/overlay_multipart.eml", out = dir + "/overlay_multipart.payload";
    // The body alone is not a message. The Content-Type line with the boundary and an empty line
    // in front of it give the parser what an HTTP request would carry in its headers.
    testpeers::writeWholeFile(in, "Content-Type: " + multipartContentType(boundary) + "\r\n\r\n" + body);
    int exitCode = -1;
    // The script prints its findings as JSON but writes the decoded part to a file of its own,
    // because NULs and bytes that are not UTF-8 would not pass through JSON unchanged.
    const std::string text = testpeers::runAndCapture(
        {"python3", "-c",
         "import email.parser, email.policy, json, sys\n"
         "msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(open(sys.argv[1], 'rb').read())\n"
         "parts = []\n"
         "for p in msg.iter_parts():\n"
         "    data = p.get_payload(decode=True)\n"
         "    open(sys.argv[2], 'wb').write(data)\n"
         "    parts.append({'disposition': p.get_content_disposition(),\n"
         "                  'name': p.get_param('name', header='content-disposition'),\n"
         "                  'filename': p.get_filename(), 'type': p.get_content_type()})\n"
         "print(json.dumps({'boundary': msg.get_boundary(), 'defects': [str(d) for d in msg.defects],\n"
         "                  'parts': parts}))\n",
         in, out},
        &exitCode);
    ASSERT_EQ(exitCode, 0) << text;
    const json parsed = json::parse(text, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << text;
    EXPECT_EQ(parsed["boundary"], boundary);
    // The parser notes framing trouble such as a missing closing delimiter as defects instead of
    // failing, so a zero exit code alone would not prove the body well formed.
    EXPECT_EQ(parsed["defects"], json::array());
    ASSERT_EQ(parsed["parts"].size(), 1u) << text;
    const json& part = parsed["parts"][0];
    EXPECT_EQ(part["disposition"], "form-data");
    EXPECT_EQ(part["name"], "media");
    EXPECT_EQ(part["filename"], fileName);
    EXPECT_EQ(part["type"], "application/octet-stream");
    EXPECT_EQ(testpeers::readWholeFile(out), bytes);
}

// ---- The dialog in a demo session ------------------------------------------------------------

namespace {

// Puts paired units and a fake TV under the demo session of its base class. Presses and keys go
// straight to the page's handlers; the controls of the second and third tab are found through the
// list that drawing fills, so a test draws a frame after changing tab and before it asks for one.
class OverlayDialog : public UnitDialogs {
protected:
    void SetUp() override {
        UnitDialogs::SetUp();
        ASSERT_TRUE(fakeTv.ok());
        fakeTv.addTv("KODE-1");
        fakeTv.addTv("KODE-2");
        // Two units paired with the fake TVs, one without a pairing code, the rest without
        // an address: only the paired ones may be sent anything.
        for (size_t i = 0; i < tv().units.size(); ++i) {
            TvUnit& u = tv().units[i];
            // Unit 2 is the telling one: it has the TV's address but no pairing code, so anything
            // sent to it would reach the fake TV and spoil the command counts.
            u.ip = i < 3 ? fakeTv.address() : L"";
            u.pairingCode = i == 0 ? L"KODE-1" : i == 1 ? L"KODE-2" : L"";
        }
        h->frameAfter(16);
    }
    void TearDown() override {
        // The reader set by the paste test captures that test's loop variables by reference and
        // must not be called once they are gone.
        setClipboardReader(nullptr);
        UnitDialogs::TearDown();
    }

    OverlayDialogLayout layout() { return overlayDialogLayout(sw(), sh()); }
    void pagePress(const Rect& r) { tv().onMouseDown(app(), Vec2(r.centerX(), r.centerY())); }
    void pageKey(int vk) { tv().onKeyDown(app(), vk, false, false); }
    // One call per character, as typing would make; the characters go to whichever field has the
    // focus.
    void pageType(const std::wstring& text) {
        for (wchar_t c : text) tv().onChar(app(), c);
    }
    void openFromToolbar() {
        pagePress(tv().overlayRect);
        ASSERT_TRUE(tv().overlayDialogOpen);
        h->frameAfter(16);
    }
    // The control of the tab drawn last with that kind, row and (for steppers) sign.
    const OverlayControl& control(OverlayControlKind kind, int index, int sign = 0, const std::string& value = {}) {
        // Both buttons of a stepper share kind and row, so the sign of their change tells them
        // apart; the options of a position or colour row differ by value. Sign 0 and an empty
        // value match anything, which is enough for a toggle.
        for (const OverlayControl& c : tv().overlayControls)
            if (c.kind == static_cast<int>(kind) && c.index == index && (sign == 0 || (c.delta > 0) == (sign > 0)) &&
                (value.empty() || c.value == value))
                return c;
        // A reference has to be returned even when nothing matches. The failure is recorded and
        // the caller gets an empty control, so the test goes on but cannot pass.
        ADD_FAILURE() << "no control " << static_cast<int>(kind) << "/" << index;
        static OverlayControl none;
        return none;
    }
    void setMinutes(const std::wstring& text) {
        // Writes the field directly, past the digit filter of typing, and puts the caret at the
        // end, where the next typed or pasted text belongs.
        tv().warnMinutesInput.text = text;
        tv().warnMinutesInput.caret = text.size();
    }

    FakeTv fakeTv;
};

} // namespace

TEST_F(OverlayDialog, FirstTabFieldsTakeTheirCharactersAndSaveTheMinutesRule) {
    openFromToolbar();
    EXPECT_EQ(tv().overlayTab, 0);
    EXPECT_TRUE(tv().warnMinutesInput.focused);
    EXPECT_FALSE(tv().overlayMessageInput.focused);
    EXPECT_TRUE(tv().capturesKeyboard());

    // The minutes field takes digits only; Tab moves to the message, which takes everything.
    setMinutes(L"");
    // The letter and the minus are dropped one by one as they arrive, and the digits around them
    // close up to "12".
    pageType(L"1a2-");
    EXPECT_EQ(tv().warnMinutesInput.text, L"12");
    pageKey(kVkTab);
    EXPECT_TRUE(tv().overlayMessageInput.focused);
    EXPECT_FALSE(tv().warnMinutesInput.focused);
    tv().overlayMessageInput.text.clear();
    // The caret has to go back with the text, or it would point beyond the end of the emptied
    // field.
    tv().overlayMessageInput.caret = 0;
    pageType(L"Waktu hampir habis!");
    EXPECT_EQ(tv().overlayMessageInput.text, L"Waktu hampir habis!");
    pageKey(kVkReturn);
    EXPECT_FALSE(tv().overlayDialogOpen);
    EXPECT_EQ(toast(), L"Pengaturan tampilan overlay tersimpan & dikirim ke TV.");
    // Reads the settings back from storage, so the checks below see what was written and not what
    // the dialog left in memory.
    Settings::load();
    EXPECT_EQ(Settings::tvWarnMin, 12);
    EXPECT_EQ(Settings::tvOverlayMsg, L"Waktu hampir habis!");

    // A paste is not filtered: its number is read from the start.
    const struct {
        // The rule for the minutes is applied on saving, not on pasting: the field shows the
        // pasted text unchanged, and then "0" is stored as 1, "12menit" as 12 and an empty field
        // as 5.
        const wchar_t* text;
        int32_t stored;
    } cases[] = {{L"", 5}, {L"0", 1}, {L"12menit", 12}};
    for (const auto& c : cases) {
        openFromToolbar();
        setMinutes(L"");
        setClipboardReader([&](std::string& out) {
            out = toUtf8(c.text);
            return true;
        });
        pageKey(0x56 /* V */);  // without Ctrl: nothing
        // The first flag is Ctrl. The plain V before it must not paste, and as a key press without
        // a character it types nothing either.
        tv().onKeyDown(app(), 0x56, true, false);
        EXPECT_EQ(tv().warnMinutesInput.text, c.text);
        pageKey(kVkReturn);
        Settings::load();
        EXPECT_EQ(Settings::tvWarnMin, c.stored) << toUtf8(c.text);
    }

    // An empty message keeps the stored one; the automatic switch flips and is stored.
    openFromToolbar();
    // Unlike empty minutes, which fall back to 5, an empty message changes nothing: the text saved
    // at the start of this test is still there afterwards.
    tv().overlayMessageInput.text.clear();
    EXPECT_TRUE(tv().autoOffDraft);
    pagePress(layout().autoSwitch);
    EXPECT_FALSE(tv().autoOffDraft);
    pagePress(layout().save);
    Settings::load();
    EXPECT_EQ(Settings::tvOverlayMsg, L"Waktu hampir habis!");
    EXPECT_FALSE(Settings::tvAutoOff);
}

TEST_F(OverlayDialog, ControlsChangeTheDraftAndOnlySimpanStoresIt) {
    openFromToolbar();
    pagePress(layout().tabs[1]);
    EXPECT_EQ(tv().overlayTab, 1);
    EXPECT_FALSE(tv().warnMinutesInput.focused);
    h->frameAfter(16);
    // Five size rows with a minus and a plus each make 10, and the position buttons make the other
    // 20. The list holds the tab drawn last, so the frame above is needed before it is counted.
    ASSERT_EQ(tv().overlayControls.size(), 10u + 20u);
    picture("tv_overlay_sizes.png");
    // Timer size at its top bound stays there; margin at 0 stays there.
    tv().overlayDraft.timerSize = 138;
    // 138 goes to 140 with the first press and stays there for the other two.
    for (int i = 0; i < 3; ++i) pagePress(control(OverlayControlKind::Stepper, 0, +1).rect);
    EXPECT_EQ(tv().overlayDraft.timerSize, 140);
    tv().overlayDraft.margin = 4;
    for (int i = 0; i < 2; ++i) pagePress(control(OverlayControlKind::Stepper, 4, -1).rect);
    EXPECT_EQ(tv().overlayDraft.margin, 0);
    pagePress(control(OverlayControlKind::Position, 0, 0, "C").rect);
    EXPECT_EQ(tv().overlayDraft.posTimer, "C");

    pagePress(layout().tabs[2]);
    h->frameAfter(16);
    // The list now holds the third tab's controls instead of the second's: five toggles and 48
    // colour swatches.
    ASSERT_EQ(tv().overlayControls.size(), 5u + 48u);
    pagePress(control(OverlayControlKind::Toggle, 0).rect);
    pagePress(control(OverlayControlKind::Swatch, 0, 0, "#FB923C").rect);
    EXPECT_FALSE(tv().overlayDraft.showTvNo);
    EXPECT_EQ(tv().overlayDraft.colorNormal, "#FB923C");
    h->frameAfter(16);
    picture("tv_overlay_colours.png");

    // Reset then Tutup stores nothing; the next opening shows the stored layout again.
    Settings::load();
    // Changes the stored margin behind the open dialog to a value that is neither the default 28
    // nor the draft's 0, so the checks below can tell which of the three a field came from.
    // Loading first keeps the other stored settings as they are.
    Settings::tvOverlay.margin = 40;
    Settings::save();
    // Puts the defaults into the draft only; storage still has 40 until a save, which never comes
    // here.
    pagePress(layout().reset);
    EXPECT_EQ(toast(), L"Tampilan overlay direset ke default. Klik Simpan untuk menerapkan.");
    EXPECT_EQ(tv().overlayDraft.margin, 28);
    EXPECT_EQ(tv().overlayDraft.colorNormal, "#00FF9D");
    pagePress(layout().close);
    EXPECT_FALSE(tv().overlayDialogOpen);
    Settings::load();
    EXPECT_EQ(Settings::tvOverlay.margin, 40);
    openFromToolbar();
    EXPECT_EQ(tv().overlayDraft.margin, 40);
    // The draft is filled anew from storage at each opening, so the 140 set by the steppers
    // earlier is gone.
    EXPECT_EQ(tv().overlayDraft.timerSize, 64);

    // A press outside the card closes too, and Esc; the page's own controls wait meanwhile.
    tv().onMouseDown(app(), Vec2(3, 3));
    EXPECT_FALSE(tv().overlayDialogOpen);
    openFromToolbar();
    pageKey(kVkEscape);
    EXPECT_FALSE(tv().overlayDialogOpen);
    EXPECT_FALSE(tv().capturesKeyboard());
}

TEST_F(OverlayDialog, SavingSendsSettingsToEveryPairedTvAndUnitsFollowTheMasterSwitch) {
    // This unit has no address, so the changes to its flag below come from the save itself and not
    // from a TV's answer.
    tv().units[3].overlayHidden = true;  // a unit hidden on its own before
    openFromToolbar();
    picture("tv_overlay_expiry_media.png");
    pagePress(layout().tabs[2]);
    h->frameAfter(16);
    // Row 4 is the master switch that hides the overlay on the TVs; it changes the draft and
    // nothing else until the save.
    pagePress(control(OverlayControlKind::Toggle, 4).rect);
    ASSERT_TRUE(tv().overlayDraft.hidden);
    tv().overlayDraft.timerSize = 90;
    fakeTv.clearCommands();
    pagePress(layout().save);
    EXPECT_FALSE(tv().overlayDialogOpen);
    EXPECT_EQ(toast(), L"Pengaturan tampilan overlay tersimpan & dikirim ke TV.");

    ASSERT_TRUE(fakeTv.waitForCommands(2, 20000));
    const auto commands = fakeTv.commands();
    ASSERT_EQ(commands.size(), 2u);
    // Together with the count of two, two different tokens mean one command for each paired TV and
    // none for the unit that has an address but no code.
    std::set<std::string> tokens;
    for (const FakeTvCommand& c : commands) {
        tokens.insert(c.token);
        EXPECT_EQ(c.action, "SETTINGS");
        EXPECT_EQ(c.param("b_ov_hidden"), "true");
        EXPECT_EQ(c.param("i_ov_timer_size"), "90");
    }
    EXPECT_EQ(tokens, (std::set<std::string>{"KODE-1", "KODE-2"}));
    // The save copies the master flag to the unpaired units too, though they are sent nothing.
    for (const TvUnit& u : tv().units) EXPECT_TRUE(u.overlayHidden) << toUtf8(u.name);
    Settings::load();
    EXPECT_TRUE(Settings::tvOverlay.hidden);
    EXPECT_EQ(Settings::tvOverlay.timerSize, 90);

    // The master switch off again: every unit's own flag follows it down.
    openFromToolbar();
    pagePress(layout().tabs[2]);
    h->frameAfter(16);
    pagePress(control(OverlayControlKind::Toggle, 4).rect);
    fakeTv.clearCommands();
    pagePress(layout().save);
    ASSERT_TRUE(fakeTv.waitForCommands(2, 20000));
    for (const FakeTvCommand& c : fakeTv.commands()) EXPECT_EQ(c.param("b_ov_hidden"), "false");
    // The unit that was hidden on its own at the start is shown as well: its earlier flag is
    // overwritten, not remembered.
    for (const TvUnit& u : tv().units) EXPECT_FALSE(u.overlayHidden) << toUtf8(u.name);
}

TEST_F(OverlayDialog, ASettingsFileThatCannotBeWrittenIsReportedAndTheDialogStays) {
    // Something in the way of the settings file's temporary copy stops every write.
    const std::string blocker = appDataDirUtf8() + "/settings.json.tmp";
    // A directory with the temporary file's name cannot be opened for writing whatever the user's
    // rights are, so the save also fails when the tests run as root, where a read-only file would
    // not stop it.
    ASSERT_TRUE(platform::ensureDir(blocker));
    openFromToolbar();
    setMinutes(L"9");
    fakeTv.clearCommands();
    pagePress(layout().save);
    // Sending and storing are separate steps. The TVs get the new values even though the file
    // could not be written, and the dialog stays open so the same draft can be saved again.
    EXPECT_TRUE(tv().overlayDialogOpen);
    EXPECT_EQ(toast(), L"Pengaturan overlay dikirim ke TV, tetapi gagal disimpan ke file pengaturan. "
                       L"Periksa ruang disk lalu klik Simpan lagi.");
    EXPECT_TRUE(toastIsError());
    ASSERT_TRUE(fakeTv.waitForCommands(2, 20000));  // the TVs still follow what is in use

    // Once the way is clear a second Simpan stores it and closes.
    ASSERT_TRUE(std::filesystem::remove(blocker));
    app().toasts.timeLeft = 0;  // the error has run its time (a new toast waits while it shows)
    pagePress(layout().save);
    EXPECT_FALSE(tv().overlayDialogOpen);
    EXPECT_EQ(toast(), L"Pengaturan tampilan overlay tersimpan & dikirim ke TV.");
    std::string text;
    // Reads the raw file rather than going through Settings, whose values in memory could already
    // be 9 after the failed save.
    ASSERT_TRUE(platform::readFile(appDataDirUtf8() + "/settings.json", text));
    EXPECT_NE(text.find("\"tv_warn_min\":9"), std::string::npos) << text;
}

TEST_F(OverlayDialog, OneUnitsOverlayIsHiddenAndShownAgain) {
    // Unit 1 has an address and a code, unit 2 only the address, so the refusal below hangs on the
    // missing code.
    const int64_t paired = tv().units[1].tvId, unpaired = tv().units[2].tvId;
    fakeTv.clearCommands();
    tv().cardAction(app(), CardHit{Rect(), HitOverlay, unpaired, Rect()});
    EXPECT_EQ(toast(), L"RA Rerada belum terpasang pada unit ini.");
    EXPECT_TRUE(toastIsError());
    EXPECT_FALSE(unit(unpaired).overlayHidden);
    // An id that belongs to no unit gets the same answer as an unpaired one.
    tv().cardAction(app(), CardHit{Rect(), HitOverlay, 999999, Rect()});
    EXPECT_EQ(toast(), L"RA Rerada belum terpasang pada unit ini.");

    app().toasts.timeLeft = 0;  // the error has run its time (a new toast waits while it shows)
    tv().cardAction(app(), CardHit{Rect(), HitOverlay, paired, Rect()});
    // The flag and the toast change at the press, before the TV has answered, so the second press
    // already finds the unit hidden and shows it again.
    EXPECT_TRUE(unit(paired).overlayHidden);
    EXPECT_EQ(toast(), L"Overlay " + unit(paired).name + L" disembunyikan (timer tetap berjalan).");
    tv().cardAction(app(), CardHit{Rect(), HitOverlay, paired, Rect()});
    EXPECT_FALSE(unit(paired).overlayHidden);
    EXPECT_EQ(toast(), L"Overlay " + unit(paired).name + L" ditampilkan kembali.");
    // The show waits for the hide's answer, which a frame then sees: both arrive in order.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fakeTv.commands().size() < 2 && std::chrono::steady_clock::now() < deadline) h->frameAfter(16);
    const auto commands = fakeTv.commands();
    ASSERT_EQ(commands.size(), 2u);
    std::vector<std::string> hidden;
    for (const FakeTvCommand& c : commands) {
        EXPECT_EQ(c.token, "KODE-2");
        EXPECT_EQ(c.action, "OVERLAY_VISIBILITY");
        // This command carries its single flag and none of the layout values that SETTINGS sends,
        // so switching one unit leaves the rest of that TV's display settings alone.
        EXPECT_EQ(c.keys(), std::vector<std::string>{"b_hidden"});
        hidden.push_back(c.param("b_hidden"));
    }
    // Order matters, hence a vector: with the two swapped the TV would end up hidden while the
    // page shows the unit as visible.
    EXPECT_EQ(hidden, (std::vector<std::string>{"true", "false"}));
}

TEST_F(OverlayDialog, DemoUploadWaitsForAShopAccount) {
    openFromToolbar();
    // A demo session has no shop account to load media settings from, and the dialog says so as
    // soon as it opens.
    EXPECT_EQ(tv().media.status, L"Upload tersedia setelah login ke akun rental.");
    pagePress(layout().modeChips[1]);
    EXPECT_EQ(tv().media.mode, 1);
    pagePress(layout().upload);
    // Choosing a medium works in the demo, but the upload needs a loaded media document and there
    // is none, so it is refused with the same text as during a running load.
    EXPECT_EQ(toast(), L"Tunggu pengaturan selesai dimuat.");
    EXPECT_TRUE(toastIsError());
}
