// The module page as drawn and clicked, in demo mode: the category chips and their filter,
// the summary cards, which pills and buttons each operator gets (through the hit areas the
// frame recorded), clicks that must not pass a modal, the keyboard of the search field and
// the form, the CSV export (golden text, read back by Python's csv module, file name) and
// the date range. Pictures of three modules, a form and two dialogs go to build/artifacts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/utf.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "screens/admin/admin_registration.h"
#include "screens/admin/list_screen.h"
#include "support/headless_app.h"

namespace {

// Builds a row for the tests. hasAmount is set only when an amount is passed, so an explicit 0
// stays distinct from no amount at all. Extras and photos keep their defaults, and a test that
// needs them fills them in afterwards.
ListRow row(int64_t id, const std::wstring& title, const std::wstring& subtitle, const std::wstring& status,
            std::optional<int64_t> amount = std::nullopt) {
    ListRow r;
    r.id = id;
    r.title = title;
    r.subtitle = subtitle;
    r.status = status;
    if (amount) {
        r.amount = *amount;
        r.hasAmount = true;
    }
    return r;
}

// Gives -1 when no title matches. The tests hand the result straight to moduleAt or the ListScreen
// constructor, so a title must be written exactly as in the catalog, em dash included.
int indexOf(const wchar_t* title) {
    const auto& c = moduleCatalog();
    for (size_t i = 0; i < c.size(); ++i)
        if (std::wstring(c[i].title) == title) return static_cast<int>(i);
    return -1;
}

Vec2 centre(const Rect& r) { return {r.centerX(), r.centerY()}; }

// ---- chips, filter, cards -------------------------------------------------------------------

TEST(ModulePageChips, LabelRulesAndLimits) {
    // Each case holds the complete expected list in order: "Semua" first, then the categories as
    // the rows first bring them up. An extra, missing or reordered chip therefore fails the
    // comparison.
    const struct {
        std::vector<ListRow> rows;
        std::vector<std::wstring> chips;
    } cases[] = {
        // The part before the blank ahead of the dot; the same category twice gives one chip.
        {{row(1, L"a", L"Gold \u2022 VIP", L""), row(2, L"b", L"Gold \u2022 Reguler", L"")}, {L"Semua", L"Gold"}},
        // Without a subtitle the status counts; trailing blanks go.
        {{row(1, L"a", L"", L"pending  "), row(2, L"b", L"", L"")}, {L"Semua", L"pending"}},
        // A dot at position 0 or 1 keeps the whole text.
        {{row(1, L"a", L"\u2022VIP", L""), row(2, L"b", L"A\u2022B", L"")}, {L"Semua", L"\u2022VIP", L"A\u2022B"}},
        // 22 characters make a chip, 23 do not.
        {{row(1, L"a", std::wstring(22, L'x'), L""), row(2, L"b", std::wstring(23, L'y'), L"")},
         {L"Semua", std::wstring(22, L'x')}},
        // Five categories at most: the sixth distinct one gives no chip.
        {{row(1, L"", L"A", L""), row(2, L"", L"B", L""), row(3, L"", L"C", L""), row(4, L"", L"D", L""),
          row(5, L"", L"E", L""), row(6, L"", L"F", L"")},
         {L"Semua", L"A", L"B", L"C", L"D", L"E"}},
    };
    // The last expected chip is printed with a failure, since the cases have no names of their
    // own.
    for (const auto& c : cases) EXPECT_EQ(buildCategoryChips(c.rows), c.chips) << toUtf8(c.chips.back());
}

TEST(ModulePageChips, FilterMatchesSubstringsAndSearchIgnoresCase) {
    // Sari has no subtitle, so her status "Golden" serves as her category. The amounts 5, 9 and 7
    // are out of order on purpose: sorting by them gives a different order from both loading and
    // title.
    const std::vector<ListRow> rows = {row(1, L"Budi", L"Gold \u2022 VIP", L"aktif", 5),
                                       row(2, L"Sari", L"", L"Golden", 9),
                                       row(3, L"Andi", L"Silver", L"aktif", 7)};
    // The visible lists hold indexes into rows, not row ids, in display order. Mode 0 keeps the
    // load order, mode 1 sorts by title (Andi 2, Budi 0, Sari 1) and mode 2 by amount from the
    // largest (9, 7, 5 gives 1, 2, 0). Category and search must both match: "Gold" with "sari"
    // drops Budi, who passes the category alone.
    const struct {
        std::wstring category, search;
        int sortMode;
        std::vector<int> visible;
    } cases[] = {
        {L"", L"", 0, {0, 1, 2}},
        {L"Gold", L"", 0, {0, 1}},  // "Golden" holds "Gold"
        {L"Silver", L"", 0, {2}},
        {L"", L"BUDI", 0, {0}},
        {L"", L"silver", 0, {2}},  // the subtitle is searched too
        {L"", L"AKTIF", 0, {0, 2}},
        {L"Gold", L"sari", 0, {1}},
        {L"", L"", 1, {2, 0, 1}},
        {L"", L"", 2, {1, 2, 0}},
        {L"", L"zzz", 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterListRows(rows, c.category, c.search, c.sortMode), c.visible)
            << toUtf8(c.category) << "/" << toUtf8(c.search);
}

TEST(ModulePageCards, VariantsByModuleAndAmounts) {
    // Stats and chip count are derived from the same rows that go to summaryCardsFor, so the cards
    // cannot disagree with the list. The chip count passed on includes the "Semua" chip.
    auto cards = [](const wchar_t* title, const std::vector<ListRow>& rows) {
        const ModuleDef& m = moduleAt(indexOf(title));
        return summaryCardsFor(m, rows, computeListStats(rows), static_cast<int>(buildCategoryChips(rows).size()));
    };
    // Ties: the first row reaching the largest amount names it; non-positive amounts do not count.
    const std::vector<ListRow> spend = {row(1, L"Listrik", L"Utilitas", L"", 300), row(2, L"Internet", L"Utilitas", L"", 300),
                                        row(3, L"Refund", L"", L"", -50), row(4, L"Galon", L"F&B", L"", 100)};
    // The total is 300 + 300 + 100 = 700, with the refund of -50 left out. The refund still counts
    // as a transaction, hence 4, but not in the average: 700 / 3 gives 233, where dividing by all
    // four rows would give 175.
    auto c = cards(L"Pengeluaran", spend);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].title, L"TOTAL KAS KELUAR");
    EXPECT_EQ(c[0].value, formatRupiah(700));
    EXPECT_EQ(c[1].value, L"4 Transaksi");
    EXPECT_EQ(c[2].value, formatRupiah(233));
    EXPECT_EQ(c[3].title, L"POS BIAYA TERBESAR");
    EXPECT_EQ(c[3].note, L"Listrik");

    c = cards(L"Paket & Harga", spend);
    // This variant counts categories without "Semua": the chips are "Semua", "Utilitas" and "F&B",
    // so 3 - 1 = 2. The refund has neither subtitle nor status and adds no chip. The second card
    // shows the smallest positive amount, 100, not the -50.
    EXPECT_EQ(c[0].value, L"4 Paket Aktif");
    EXPECT_EQ(c[0].note, L"2 kategori unit");
    EXPECT_EQ(c[1].value, formatRupiah(100));
    EXPECT_EQ(c[2].note, L"Listrik");
    EXPECT_EQ(cards(L"Paket & Harga", {})[0].note, L"1 kategori unit");

    // A module without its own variant gets the general cards, with the module's title built into
    // the first heading. Because at least one amount is positive, the second card shows the money
    // total instead of the number of groups.
    c = cards(L"Pelanggan", spend);
    EXPECT_EQ(c[0].title, L"TOTAL DATA Pelanggan");
    EXPECT_EQ(c[0].value, L"4 Entri");
    EXPECT_EQ(c[1].title, L"TOTAL NILAI (RP / IDR)");
    EXPECT_EQ(c[3].title, L"ENTRI TERTINGGI / UTAMA");
    EXPECT_EQ(c[3].note, L"Listrik");

    // Rows without a positive amount: the category count includes "Semua"; the first row's
    // title is carried whole and shortened to the card's width where it is drawn.
    c = cards(L"Pelanggan", {row(1, L"Pelanggan Paling Setia Sekali", L"Gold", L"", 0), row(2, L"x", L"Gold", L"")});
    EXPECT_EQ(c[1].title, L"KATEGORI AKTIF");
    EXPECT_EQ(c[1].value, L"2 Grup");
    EXPECT_EQ(c[2].value, L"Online & Sinkron");
    EXPECT_EQ(c[3].value, L"Pelanggan Paling Setia Sekali");
    EXPECT_EQ(c[3].note, L"-");
    // With no rows there is no first title to show, so the card falls back to a dash instead of
    // reading from an empty list.
    EXPECT_EQ(cards(L"Pelanggan", {})[3].value, L"-");
}

// ---- CSV ------------------------------------------------------------------------------------

TEST(ModuleCsv, FileNameRule) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Paket & Harga", L"Rilo_Paket___Harga.csv"},
        {L"F&B \u2014 Pesanan QR", L"Rilo_F_B___Pesanan_QR.csv"},
        {L"Tuya \u2014 Perangkat", L"Rilo_Tuya___Perangkat.csv"},
        {L"A/B\\C", L"Rilo_A_B_C.csv"},
        {L"Pelanggan", L"Rilo_Pelanggan.csv"},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(csvFileNameFor(title), name);
}

// The file is read in binary so that its line ends reach the comparison exactly as stored; a
// text-mode read could change them on some platforms. A file that cannot be opened gives empty
// text, which shows up as a failed comparison in the test.
std::wstring goldenText() {
    std::ifstream in(std::string(RILO_TEST_SOURCE_DIR) + "/tests/screens/admin/golden/module_export.csv", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return toWide(ss.str());
}

// Each row aims at certain export rules. The first has quotes, a comma, a line break inside a cell
// and a gap between its extras. The second has a negative id and amount. The third has cells
// starting with "=", "+", "@" and "-", and no amount.
std::vector<ListRow> csvRows() {
    std::vector<ListRow> rows;
    ListRow a = row(7, L"Es \"Teh\", Manis", L"F&B\r\nMinuman", L"aktif", 15000);
    a.extras[0] = L"a";
    a.extras[2] = L"c";
    rows.push_back(a);
    rows.push_back(row(-3, L"Refund", L"", L"", -25000));
    ListRow b = row(9, L"=HYPERLINK(\"http://x\")", L"+62 812", L"@admin");
    b.extras[1] = L"-5";
    rows.push_back(b);
    return rows;
}

// The text is built from the rows alone: the screen is never entered and no App exists here, so
// teksCsv must not come to depend on either.
TEST(ModuleCsv, GoldenTextQuotingExtrasAndTheFormulaApostrophe) {
    ListScreen s(indexOf(L"Pelanggan"));
    s.rows = csvRows();
    EXPECT_EQ(s.teksCsv(), goldenText());
}

// Stands in for the system's save dialog and answers at once. An empty path means the user
// cancelled. The count of calls lets a test prove that no dialog was opened, and lastName keeps
// the file name that the page suggested.
struct ChosenPath : platform::FileDialogProvider {
    std::string path;
    std::string lastName;
    int shown = 0;
    platform::FileDialogOutcome show(const platform::FileDialogRequest& r, const std::function<void()>&,
                                     std::string& out) override {
        ++shown;
        lastName = r.defaultName;
        if (path.empty()) return platform::FileDialogOutcome::Cancelled;
        out = path;
        return platform::FileDialogOutcome::Chosen;
    }
};

// Python's csv module reads the file back: the rows as a JSON array of string arrays.
nlohmann::json readWithPython(const std::string& file) {
    // utf-8-sig drops a leading byte order mark, which would otherwise stick to the first header
    // cell and make it differ from "ID". newline="" stops Python from translating line ends, so
    // the CRLF inside a quoted cell comes back unchanged.
    const std::string cmd =
        "python3 -c 'import csv,json,sys; print(json.dumps(list(csv.reader(open(sys.argv[1], newline=\"\", "
        "encoding=\"utf-8-sig\")))))' '" + file + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    // No failure here throws. A pipe that does not open gives a JSON null, and output that is not
    // JSON, such as nothing at all when Python is absent, gives a discarded value. Neither is an
    // array, which is what the caller asserts first.
    if (!p) return nullptr;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return nlohmann::json::parse(out, nullptr, false);
}

// Runs each test in a fresh headless app in demo mode, with the file dialog replaced. Tests open a
// page through the shell, let a frame record the hit areas, then click the centres of those areas.
// Fields of the page are set directly where a state is hard to reach by clicking.
class ModuleDemo : public ::testing::Test {
protected:
    ModuleDemo() {
        registerAdminSubsystem();
        platform::setFileDialogProvider(&dialogs);
    }
    // The provider is a plain pointer to a member of this fixture. It is taken back in the
    // destructor body, which runs before the members are destroyed, so it never points at a dead
    // object.
    ~ModuleDemo() override { platform::setFileDialogProvider(nullptr); }

    // Gives null, after recording a failure, when the current screen is not a list page. Callers
    // therefore assert the result before using it. The run after opening lets the page come to
    // rest, so that its buttons are where later clicks expect them.
    std::shared_ptr<ListScreen> open(const wchar_t* title) {
        h.app().openModuleByName(title);
        h.run(600);
        auto page = std::dynamic_pointer_cast<ListScreen>(h.app().currentScreen);
        EXPECT_TRUE(page) << toUtf8(title);
        return page;
    }
    App& app() { return h.app(); }
    // Hit areas are recorded while the page draws. After changing rows, role, dialog or scroll, a
    // test must call this before it reads a rectangle, or it gets the one from the previous state.
    void frame() { h.run(32); }
    std::wstring toast() { return app().toasts.text; }

    HeadlessApp h{HeadlessOptions{.demo = true}};
    ChosenPath dialogs;
};

TEST_F(ModuleDemo, CsvExportThroughTheButtonReadsBackInPython) {
    auto s = open(L"Paket & Harga");
    ASSERT_TRUE(s);
    const std::filesystem::path dir = std::filesystem::path(h.home().root()) / "ekspor";
    std::filesystem::create_directories(dir);
    dialogs.path = (dir / "paket.csv").string();
    // The demo rows are replaced after opening, so the exported content is known cell by cell. The
    // frame that follows draws the page with them and gives the button's current place.
    s->rows = csvRows();
    frame();
    s->onMouseDown(app(), centre(s->csvRect));
    EXPECT_EQ(dialogs.lastName, "Rilo_Paket___Harga.csv");
    EXPECT_EQ(toast(), L"Data Paket & Harga berhasil diekspor ke CSV / Excel!");

    const nlohmann::json table = readWithPython(dialogs.path);
    ASSERT_TRUE(table.is_array()) << table.dump();
    // The header line and the three rows. The line break inside the first row's second text cell
    // must not split that row in two.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0], nlohmann::json({"ID", "Judul / Nama", "Subjudul / Kategori", "Status", "Nominal (Rp/IDR)",
                                        "Keterangan Tambahan"}));
    EXPECT_EQ(table[1], nlohmann::json({"7", "Es \"Teh\", Manis", "F&B\r\nMinuman", "aktif", "15000", "a | c"}));
    EXPECT_EQ(table[2], nlohmann::json({"-3", "Refund", "", "", "-25000", ""}));
    // Text cells that a spreadsheet would take for a formula get a leading apostrophe, even "-5"
    // among the extras. The numeric columns do not: the row above keeps "-3" and "-25000" as they
    // are. A row without an amount exports 0.
    EXPECT_EQ(table[3], nlohmann::json({"9", "'=HYPERLINK(\"http://x\")", "'+62 812", "'@admin", "0", "'-5"}));
    // The copy is only for looking at. With the error_code overload a missing artifacts folder
    // neither throws nor fails the test.
    std::error_code ignored;
    std::filesystem::copy_file(dialogs.path, std::string(RILO_TEST_BINARY_DIR) + "/artifacts/module_export.csv",
                               std::filesystem::copy_options::overwrite_existing, ignored);

    // Nothing loaded: the error toast and no dialog.
    s->rows.clear();
    const int shown = dialogs.shown;
    frame();
    s->onMouseDown(app(), centre(s->csvRect));
    EXPECT_EQ(dialogs.shown, shown);
    EXPECT_EQ(toast(), L"Tidak ada data untuk diekspor.");
    EXPECT_TRUE(app().toasts.isError);

    // A cancelled dialog shows nothing.
    s->rows = csvRows();
    // An empty path makes the provider answer as cancelled. The toast is emptied by hand first,
    // because the earlier error message would otherwise still be there and the check for silence
    // would mean nothing.
    dialogs.path.clear();
    app().toasts.text.clear();
    s->onMouseDown(app(), centre(s->csvRect));
    EXPECT_EQ(toast(), L"");
}

// ---- date range -----------------------------------------------------------------------------

TEST_F(ModuleDemo, DateRangeIsCheckedSwappedAndApplied) {
    auto s = open(L"Pengeluaran");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->dateRangeOn);
    const size_t rowCount = s->rows.size();
    // The first case is the swap: from 11-30 to 11-01 becomes 11-01 to 11-30. Refused pairs must
    // stay exactly as typed, so fromAfter and toAfter repeat the input there. The last case is
    // refused although the day exists in the calendar.
    const struct {
        const wchar_t* from;
        const wchar_t* to;
        bool ok;
        const wchar_t* fromAfter;
        const wchar_t* toAfter;
    } cases[] = {
        {L"2026-11-30", L"2026-11-01", true, L"2026-11-01", L"2026-11-30"},
        {L"2026-11-01", L"2026-11-30", true, L"2026-11-01", L"2026-11-30"},
        {L"2026-02-31", L"2026-03-01", false, L"2026-02-31", L"2026-03-01"},  // no such day
        {L"2026-02-28", L"2026-03-01", true, L"2026-02-28", L"2026-03-01"},
        {L"2026-13-01", L"2026-11-30", false, L"2026-13-01", L"2026-11-30"},
        {L"2026-1-01", L"2026-11-30", false, L"2026-1-01", L"2026-11-30"},
        {L"2026-11-01", L"", false, L"2026-11-01", L""},
        {L"1999-12-31", L"2026-01-01", false, L"1999-12-31", L"2026-01-01"},
    };
    for (const auto& c : cases) {
        // Cleared before each case, so that a message left by an earlier refusal cannot pass for
        // this one's.
        s->errorText.clear();
        s->dateRange.setRange(c.from, c.to);
        s->terapkanTanggal(app());
        EXPECT_EQ(s->errorText, c.ok ? L"" : L"Format tanggal harus YYYY-MM-DD.") << toUtf8(c.from);
        EXPECT_EQ(s->dateRange.from.text, c.fromAfter);
        EXPECT_EQ(s->dateRange.to.text, c.toAfter);
        EXPECT_EQ(s->rows.size(), rowCount) << "the rows on screen stay";
    }

    // Enter in a date field applies it; the banner shows the message.
    frame();
    s->onMouseDown(app(), centre(s->dateRange.fromRect));
    EXPECT_TRUE(s->capturesKeyboard());
    // The from field still holds "1999-12-31" from the last case, which is ten characters, so ten
    // Backspaces empty it. The to field keeps "2026-01-01" from the same case, and the check after
    // Enter relies on that.
    for (int i = 0; i < 10; ++i) s->onKeyDown(app(), platform::vk::Back, false, false);
    for (wchar_t ch : std::wstring(L"2026-1-5")) s->onChar(app(), ch);
    s->onKeyDown(app(), platform::vk::Return, false, false);
    EXPECT_EQ(s->errorText, L"Format tanggal harus YYYY-MM-DD.");
    // A mistyped date stays where it was typed, for Enter and for "Terapkan" alike.
    EXPECT_EQ(s->dateRange.from.text, L"2026-1-5");
    EXPECT_EQ(s->dateRange.to.text, L"2026-01-01");
    s->errorText.clear();
    s->onMouseDown(app(), centre(s->dateRange.applyRect));
    EXPECT_EQ(s->errorText, L"Format tanggal harus YYYY-MM-DD.");
    EXPECT_EQ(s->dateRange.from.text, L"2026-1-5");
    // A preset sets a valid range and applies it.
    s->onMouseDown(app(), centre(s->dateRange.presetRect[1]));
    EXPECT_EQ(s->errorText, L"");
    EXPECT_TRUE(isValidIsoDate(s->dateRange.from.text));
    // The preset has just cleared the message, so the bad range is applied once more to get the
    // banner into the picture.
    s->dateRange.setRange(L"2026-1-5", L"2026-01-01");
    s->terapkanTanggal(app());
    frame();
    EXPECT_TRUE(h.saveFrame("module_expenses_bad_date.png"));
}

// ---- gating through the hit areas -----------------------------------------------------------

std::multiset<int> actionsOfFirstRow(const ListScreen& s) {
    std::multiset<int> out;
    if (s.rowActions.empty()) return out;
    for (const auto& hit : s.rowActions)
        if (hit.rowId == s.rowActions.front().rowId) out.insert(hit.action);
    return out;
}

TEST_F(ModuleDemo, PillsAndButtonsFollowTheRightsPerModule) {
    // A reference to the operator of the running session, so a changed role or right takes effect
    // on the next frame without signing in again or reopening the page.
    Operator& op = app().currentOperator();
    // Pills of the first row besides edit and delete, for an administrator, for an employee
    // without the module's right and for one holding it (the Operator module stays the
    // administrator's whatever an employee was given).
    const struct {
        // The pills column leaves out edit and delete, which are added from the module's
        // definition below. In "Unit Sewa" the QR link needs no right and stays for everyone. For
        // "Operator" rightOpensIt is false: granting the key must change nothing.
        const wchar_t* module;
        std::multiset<int> pills;
        std::multiset<int> without;
        bool rightOpensIt;
    } cases[] = {
        {L"Pelanggan", {}, {}, true},
        {L"Member & Saldo", {RowMakeMember, RowTopUp, RowKoreksi}, {}, true},
        {L"Booking", {RowBayar, RowBookingStatus}, {}, true},
        {L"F&B \u2014 Pesanan QR", {RowTolak, RowSelesai, RowProses}, {}, true},
        {L"Operator", {RowOperatorActive}, {}, false},
        {L"Unit Sewa", {RowLinkQr, RowFoto}, {RowLinkQr}, true},
        {L"Log Aktivitas", {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(c.module));
        op.role = L"admin";
        // The previous round left the employee role and perhaps a granted right behind. Both are
        // reset, so the full set is measured for an administrator alone.
        op.permissions.clear();
        auto s = open(c.module);
        ASSERT_TRUE(s);
        frame();
        const ModuleDef& def = s->modul();
        // An action may be a null pointer or an empty string, and both mean that the module does
        // not offer it. The pointer is tested before it is read.
        const bool hasForm = def.createAction && *def.createAction;
        const bool hasDelete = def.deleteAction && *def.deleteAction;
        ASSERT_FALSE(s->rows.empty());
        std::multiset<int> full = c.pills;
        if (hasForm) full.insert(RowEdit);
        if (hasDelete) full.insert(RowDelete);
        EXPECT_EQ(actionsOfFirstRow(*s), full);
        EXPECT_EQ(!s->addRect.isEmpty(), hasForm) << "no create action, no \"Tambah Data\"";
        EXPECT_FALSE(s->csvRect.isEmpty());
        EXPECT_FALSE(s->refreshRect.isEmpty());

        op.role = L"pegawai";
        frame();
        EXPECT_EQ(actionsOfFirstRow(*s), c.without);
        EXPECT_TRUE(s->addRect.isEmpty());

        const std::string key = permissionKeyForModule(def.title);
        // A module without a permission key has no right that could be granted, so the third step
        // is skipped for it.
        if (!key.empty()) {
            op.permissions[key] = true;
            frame();
            EXPECT_EQ(actionsOfFirstRow(*s), c.rightOpensIt ? full : c.without);
            EXPECT_EQ(!s->addRect.isEmpty(), hasForm && c.rightOpensIt);
        }
    }
}

TEST_F(ModuleDemo, RowButtonsOpenTheirDialogsAndModalsSwallowEveryClick) {
    auto s = open(L"Member & Saldo");
    ASSERT_TRUE(s);
    frame();
    auto hitOf = [&](int action) -> Rect {
        for (const auto& hit : s->rowActions)
            if (hit.action == action) return hit.rect;
        return {};
    };
    const Rect topUp = hitOf(RowTopUp);
    ASSERT_FALSE(topUp.isEmpty());
    EXPECT_TRUE(s->onMouseDown(app(), centre(topUp)));
    EXPECT_EQ(s->modal, ModalTopUp);
    frame();
    EXPECT_TRUE(h.saveFrame("module_members_topup.png"));
    ASSERT_EQ(s->modalRects.size(), 3u);
    ASSERT_EQ(s->paketChipRects.size(), s->paketOptions.size());

    // Clicks on the page's controls behind the dialog reach nothing.
    const Rect csv = s->csvRect, add = s->addRect, chip = s->chipRects.back();
    const int chipBefore = s->chipIndex;
    app().toasts.text.clear();
    // Each click must be reported as taken although it does nothing. The toast, the chip index and
    // the form flag would show if the export, a chip or the add button had reacted.
    for (const Rect& r : {csv, add, chip, topUp}) EXPECT_TRUE(s->onMouseDown(app(), centre(r)));
    EXPECT_EQ(s->modal, ModalTopUp);
    EXPECT_EQ(s->chipIndex, chipBefore);
    EXPECT_FALSE(s->formOpen);
    EXPECT_EQ(toast(), L"");
    // A paket chip fills the inputs; Tab moves between them; Esc closes.
    s->onMouseDown(app(), centre(s->paketChipRects[1]));
    EXPECT_EQ(s->modalInputs[0].text, std::to_wstring(s->paketOptions[1].durasiMenit));
    // The last flag is Shift, so Tab goes backwards here and lands on index 2, the last of the
    // three inputs.
    s->onKeyDown(app(), platform::vk::Tab, false, true);
    EXPECT_EQ(s->modalFocus, 2);
    s->onKeyDown(app(), platform::vk::Escape, false, false);
    EXPECT_EQ(s->modal, ModalNone);

    // The form swallows clicks too; Tab wraps, Shift+Tab goes back.
    frame();
    s->onMouseDown(app(), centre(s->addRect));
    ASSERT_TRUE(s->formOpen);
    frame();
    EXPECT_TRUE(h.saveFrame("module_members_form.png"));
    EXPECT_FALSE(s->paketChipRects.empty()) << "the opening balance picker";
    const int n = s->modul().fieldCount;
    EXPECT_TRUE(s->onMouseDown(app(), centre(csv)));
    EXPECT_TRUE(s->formOpen);
    // The focus is put on the last field by hand, so that a single Tab has to wrap to 0 and
    // Shift+Tab has to wrap back to n - 1, whatever the module's number of fields.
    s->formFocus = n - 1;
    s->onKeyDown(app(), platform::vk::Tab, false, false);
    EXPECT_EQ(s->formFocus, 0);
    s->onKeyDown(app(), platform::vk::Tab, false, true);
    EXPECT_EQ(s->formFocus, n - 1);
    s->onMouseDown(app(), centre(s->cancelRect));
    EXPECT_FALSE(s->formOpen);
}

TEST_F(ModuleDemo, BookingStatusAndUnitPhotoDialogs) {
    auto s = open(L"Booking");
    ASSERT_TRUE(s);
    frame();
    EXPECT_TRUE(h.saveFrame("module_bookings.png"));
    Rect status;
    // The isEmpty test keeps the first match, which is the pill of the first row; the status check
    // further down looks at rows[0].
    for (const auto& hit : s->rowActions)
        if (hit.action == RowBookingStatus && status.isEmpty()) status = hit.rect;
    s->onMouseDown(app(), centre(status));
    ASSERT_EQ(s->modal, ModalBookingStatus);
    frame();
    ASSERT_EQ(s->modalRects.size(), 6u);
    // This dialog has no save button: a click on one of its six choices applies it and closes the
    // dialog. In demo mode the row changes at once, so no waiting is needed before reading its
    // status.
    EXPECT_TRUE(s->saveRect.isEmpty());
    s->onMouseDown(app(), centre(s->modalRects[3]));  // "Selesai"
    EXPECT_EQ(s->modal, ModalNone);
    EXPECT_EQ(s->rows[0].status, L"selesai");

    auto u = open(L"Unit Sewa");
    ASSERT_TRUE(u);
    // Photos are set for the first and third slot before the frame, so the dialog shows both kinds
    // of slot side by side.
    u->rows[0].photos[0] = L"http://127.0.0.1/1.jpg";
    u->rows[0].photos[2] = L"http://127.0.0.1/3.jpg";
    frame();
    Rect foto;
    for (const auto& hit : u->rowActions)
        if (hit.action == RowFoto && hit.rowId == u->rows[0].id) foto = hit.rect;
    ASSERT_FALSE(foto.isEmpty());
    u->onMouseDown(app(), centre(foto));
    ASSERT_EQ(u->modal, ModalFotoUnit);
    EXPECT_EQ(u->formId, u->rows[0].id);
    frame();
    EXPECT_TRUE(h.saveFrame("module_unit_photos.png"));
    // Slots 1 and 3 offer replace and delete, slot 2 only an upload.
    EXPECT_FALSE(u->photoRects[0].isEmpty());
    // Areas 0 to 2 are the upload or replace buttons of the three slots, and 3 to 5 the delete
    // buttons of the same slots, so slot index k owns k and k + 3. Slot 2 has no photo, hence area
    // 4 is empty while area 1 is not.
    EXPECT_FALSE(u->photoRects[3].isEmpty());
    EXPECT_FALSE(u->photoRects[1].isEmpty());
    EXPECT_TRUE(u->photoRects[4].isEmpty());
    EXPECT_FALSE(u->photoRects[5].isEmpty());
    // A slot with a photo shares its width between replace and delete; an empty slot gives its
    // upload button more room.
    EXPECT_LT(u->photoRects[2].w, u->photoRects[1].w);
    u->onMouseDown(app(), centre(u->cancelRect));
    EXPECT_EQ(u->modal, ModalNone);
}

// ---- page input -----------------------------------------------------------------------------

TEST_F(ModuleDemo, SearchFieldChipsSortAndWheel) {
    auto s = open(L"Pelanggan");
    ASSERT_TRUE(s);
    frame();
    EXPECT_TRUE(h.saveFrame("module_customers.png"));
    EXPECT_EQ(s->visibleRows.size(), s->rows.size());

    // An offset set by hand, to show that typing goes back to the top. Otherwise a shorter result
    // list could lie outside the visible part of the table.
    s->scrollTarget = 40;
    EXPECT_TRUE(s->onMouseDown(app(), centre(s->searchRect)));
    EXPECT_TRUE(s->searchActive);
    EXPECT_TRUE(s->capturesKeyboard());
    for (wchar_t c : std::wstring(L"SITX")) s->onChar(app(), c);
    EXPECT_EQ(s->scrollTarget, 0);
    s->onKeyDown(app(), platform::vk::Back, false, false);
    EXPECT_EQ(s->search.text, L"SIT");
    // Caret keys and paste do nothing in the search field.
    s->onKeyDown(app(), platform::vk::Left, false, false);
    // The caret stays at the end in spite of the Left key: "SIT" becomes "SITi", where a moved
    // caret would have given "SIiT".
    s->onChar(app(), L'i');
    EXPECT_EQ(s->search.text, L"SITi");
    s->onKeyDown(app(), platform::vk::Back, false, false);
    frame();
    ASSERT_EQ(s->visibleRows.size(), 1u);
    EXPECT_EQ(s->rows[static_cast<size_t>(s->visibleRows[0])].title, L"Siti Rahmawati");
    // Escape does two things in this field: it empties the text, which brings all rows back, and
    // it gives up the keyboard.
    s->onKeyDown(app(), platform::vk::Escape, false, false);
    EXPECT_EQ(s->search.text, L"");
    EXPECT_FALSE(s->capturesKeyboard());

    // The categories are the customers' numbers here: the second one keeps Siti alone.
    frame();
    ASSERT_GE(s->chipRects.size(), 3u);
    EXPECT_EQ(s->chips[2], L"0813-2233-4455");
    s->onMouseDown(app(), centre(s->chipRects[2]));
    frame();
    ASSERT_EQ(s->visibleRows.size(), 1u);
    EXPECT_EQ(s->rows[static_cast<size_t>(s->visibleRows[0])].title, L"Siti Rahmawati");
    // "Semua" and "Nama A–Z": every row, Andi first.
    s->onMouseDown(app(), centre(s->chipRects[0]));
    ASSERT_FALSE(s->sortRects[1].isEmpty());
    s->onMouseDown(app(), centre(s->sortRects[1]));
    frame();
    ASSERT_EQ(s->visibleRows.size(), s->rows.size());
    EXPECT_EQ(s->rows[static_cast<size_t>(s->visibleRows[0])].title, L"Andi Pratama");
    // Choosing the category again leaves a single row, which the wheel check needs: a table that
    // fits has 0 as its only valid scroll target.
    s->onMouseDown(app(), centre(s->chipRects[2]));

    // The wheel moves the target; the next frame holds it inside the table.
    s->onWheel(app(), 5000);
    frame();
    EXPECT_EQ(s->scrollTarget, 0) << "one row fits, nothing to scroll";
    // A click on empty page space is not taken.
    EXPECT_FALSE(s->onMouseDown(app(), {s->searchRect.x + 5, app().contentRect().bottom() - 3}));
}

// What the page handed the Tuya module's extension.
struct ExtensionLog {
    std::vector<std::string> calls;
    int64_t plugRow = 0;
    bool plugOn = true;
};
ExtensionLog& extensionLog() {
    // One shared log, because the extension is created by the registered factory and the test
    // never holds a pointer to it. It outlives each page, so a test must reset it before use.
    static ExtensionLog log;
    return log;
}

struct RecordingExtension : ListScreenExtension {
    // The page asks this to decide where events go: while one of these two dialogs is open,
    // drawing, mouse, keys, characters and wheel are handed to the extension.
    bool ownsModal(int m) const override { return m == ModalTuyaCloud || m == ModalTuyaScan; }
    void drawModal(ListScreen&, App&, Renderer&, float) override {
        auto& calls = extensionLog().calls;
        if (calls.empty() || calls.back() != "draw") calls.push_back("draw");  // once per run of frames
    }
    void onMouseDown(ListScreen&, App&, Vec2) override { extensionLog().calls.push_back("down"); }
    void onKeyDown(ListScreen& s, App&, int vk, bool, bool) override {
        extensionLog().calls.push_back("key");
        // Closing is the extension's own job: the page passes Escape on and does not close such a
        // dialog itself. In the same way, onScan sets the modal that it wants opened.
        if (vk == platform::vk::Escape) s.modal = ModalNone;
    }
    void onChar(ListScreen&, App&, wchar_t) override { extensionLog().calls.push_back("char"); }
    void onWheel(ListScreen&, App&, float) override { extensionLog().calls.push_back("wheel"); }
    void onScan(ListScreen& s, App&) override {
        extensionLog().calls.push_back("scan");
        s.modal = ModalTuyaScan;
    }
    void onHeaderAction(ListScreen&, App&) override { extensionLog().calls.push_back("cloud"); }
    void onPlugSwitch(ListScreen&, App&, int64_t row, bool on) override {
        extensionLog().calls.push_back("plug");
        extensionLog().plugRow = row;
        extensionLog().plugOn = on;
    }
};

TEST_F(ModuleDemo, TheTuyaModuleGetsItsButtonsDialogsAndEvents) {
    // Registered before the page is opened, so that the page gets this extension. The call returns
    // the factory it replaced, which is put back at the end for the tests that follow.
    const ListScreenExtensionFactory previous = registerListScreenExtension(
        "tuya.php", [] { return std::unique_ptr<ListScreenExtension>(new RecordingExtension); });
    extensionLog() = {};
    auto s = open(L"Tuya \u2014 Perangkat");
    ASSERT_TRUE(s);
    frame();
    ASSERT_FALSE(s->scanRect.isEmpty());
    ASSERT_FALSE(s->headerActionRect.isEmpty());
    Rect plug;
    for (const auto& hit : s->rowActions)
        if (hit.action == RowPlug && hit.rowId == s->rows[0].id) plug = hit.rect;
    ASSERT_FALSE(plug.isEmpty());
    // The recorder only logs this call and opens no dialog, so the click on the plug after it
    // still reaches the page's row.
    s->onMouseDown(app(), centre(s->headerActionRect));
    s->onMouseDown(app(), centre(plug));
    EXPECT_EQ(extensionLog().plugRow, s->rows[0].id);
    EXPECT_FALSE(extensionLog().plugOn) << "a plug that is on is switched off";
    s->onMouseDown(app(), centre(s->scanRect));
    ASSERT_EQ(s->modal, ModalTuyaScan);
    frame();
    // Everything goes to the extension while its dialog is open, nothing to the page.
    const int shown = dialogs.shown;
    s->onMouseDown(app(), centre(s->csvRect));
    EXPECT_EQ(dialogs.shown, shown);
    s->onChar(app(), L'x');
    s->onWheel(app(), -68);
    s->onKeyDown(app(), platform::vk::Escape, false, false);
    EXPECT_EQ(s->modal, ModalNone);
    // The exact order proves the routing. The export click appears as "down" and opened no file
    // dialog, and no "draw" follows "key" because Escape closed the dialog before another frame.
    EXPECT_EQ(extensionLog().calls, (std::vector<std::string>{"cloud", "plug", "scan", "draw", "down", "char",
                                                              "wheel", "key"}));
    registerListScreenExtension("tuya.php", previous);
}

TEST_F(ModuleDemo, FormPicture) {
    auto s = open(L"Voucher");
    ASSERT_TRUE(s);
    frame();
    s->onMouseDown(app(), centre(s->addRect));
    ASSERT_TRUE(s->formOpen);
    frame();
    ASSERT_EQ(s->voucherChipRects.size(), 4u);
    s->onMouseDown(app(), centre(s->voucherChipRects[1]));
    EXPECT_EQ(s->formInputs[1].text, L"diskon_persen");
    // Set directly, so the picture shows the error line without an attempt to save.
    s->modalError = L"Kode voucher wajib diisi.";
    frame();
    EXPECT_TRUE(h.saveFrame("module_voucher_form.png"));
}

// A shop with many packages: the add-member form grows with its chip lines, so "Poin awal"
// lies below the last chip and above "Batal" / "Simpan", and a press on it focuses it.
TEST_F(ModuleDemo, ManyPackageChipsKeepTheNextFieldClearOfChipsAndButtons) {
    auto s = open(L"Member & Saldo");
    ASSERT_TRUE(s);
    frame();
    s->onMouseDown(app(), centre(s->addRect));
    ASSERT_TRUE(s->formOpen);
    // The options are replaced while the form is open, and the next frame has to lay it out again
    // for them. The long names force the chips onto several lines.
    s->paketOptions.clear();
    for (int k = 1; k <= 10; ++k)
        s->paketOptions.push_back({k, L"Paket Malam Spesial " + std::to_wstring(k), 40000 + k, 60 * k});
    frame();
    // Ten packages and one chip ahead of them. The top-up dialog differs: there the chips match
    // the packages one for one.
    ASSERT_EQ(s->paketChipRects.size(), 11u);
    ASSERT_EQ(s->formInputRects.size(), 4u);
    const Rect poin = s->formInputRects[3];
    for (const Rect& chip : s->paketChipRects) EXPECT_LE(chip.bottom(), poin.y) << "a chip lies over Poin awal";
    EXPECT_LE(poin.bottom(), s->saveRect.y) << "the buttons lie over Poin awal";
    EXPECT_LE(poin.bottom(), s->cancelRect.y);
    EXPECT_TRUE(h.saveFrame("module_member_form_many_packages.png"));
    // Pressed in the middle and near the right end, so a chip or button covering only part of the
    // field would be noticed too. A memberPaketId of 0 means that no package is chosen.
    for (const Vec2 p : {centre(poin), Vec2{poin.right() - 8, poin.centerY()}}) {
        s->onMouseDown(app(), p);
        s->onMouseUp(app(), p);
        EXPECT_EQ(s->formFocus, 3);
        EXPECT_EQ(s->memberPaketId, 0) << "the press picked a package";
        EXPECT_TRUE(s->formOpen);
    }
}

} // namespace

// Rows scrolled up under the toolbar, the chips or the search keep only their visible part
// as hit areas: a press on the toolbar where a row's "Top up" or "Koreksi" lies hidden opens
// nothing.
TEST_F(ModuleDemo, RowPillsScrolledUnderTheToolbarCannotBePressed) {
    auto s = open(L"Member & Saldo");
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->rows.empty());
    const std::vector<ListRow> sample = s->rows;
    while (s->rows.size() < 30) {
        ListRow r = sample[s->rows.size() % sample.size()];
        // New ids from 1000 up keep the copies apart from the rows they were made from. The first
        // row's pills are found by id below, and a repeated id would mix in pills of other rows.
        r.id = 1000 + static_cast<int64_t>(s->rows.size());
        s->rows.push_back(r);
    }
    frame();
    ASSERT_FALSE(s->rowActions.empty());
    const float top = s->tableTop;
    // The first row's pills as drawn unscrolled.
    std::vector<ListScreen::RowActionHit> first;
    for (const auto& hit : s->rowActions)
        if (hit.rowId == s->rows[0].id) first.push_back(hit);
    ASSERT_FALSE(first.empty());

    for (float under : {6.0f, 20.0f, 40.0f}) {
        SCOPED_TRACE(under);
        const auto& pill = first.front();
        // Scrolls just far enough to bring the pill's centre to `under` pixels above the table.
        // With a centre 30 below the top and under = 20, the target is 30 + 20 = 50. The press
        // further down goes to that very point.
        s->scrollTarget = pill.rect.centerY() - (top - under);
        h.run(1200);
        // Scrolling glides towards its target, hence the long run. The check also makes sure that
        // the target was not cut back for lack of rows, since the pill would then not be under the
        // pressed point.
        ASSERT_NEAR(s->scroll, s->scrollTarget, 1.0f) << "the table scrolls that far";
        for (const auto& hit : s->rowActions)
            if (!hit.rect.isEmpty()) EXPECT_GE(hit.rect.y, top - 0.5f) << "a recorded area lies under the toolbar";
        const Vec2 p(pill.rect.centerX(), top - under);
        bool onToolbar = s->addRect.contains(p) || s->csvRect.contains(p) || s->refreshRect.contains(p);
        for (const Rect& r : s->chipRects) onToolbar = onToolbar || r.contains(p);
        for (const Rect& r : s->sortRects) onToolbar = onToolbar || r.contains(p);
        if (onToolbar) continue;  // a button of its own is there
        // Sent through the app instead of straight to the page, so the press takes the same way as
        // a real one.
        app().onMouseMove(p);
        app().onMouseDown(p);
        app().onMouseUp(p);
        frame();
        EXPECT_EQ(s->modal, ModalNone);
        EXPECT_FALSE(s->formOpen);
    }
}

// A module's form or dialog owns the window: the sidebar, the top bar's lock and the page
// keys reach nothing while it is open.
TEST_F(ModuleDemo, FormsAndDialogsKeepTheShellAway) {
    auto s = open(L"Member & Saldo");
    ASSERT_TRUE(s);
    frame();
    Rect transaksi;
    // A sidebar hit carries an index into the items, through which the entry is found by its
    // label.
    for (const HitRect& hit : app().sidebar.hits)
        if (app().sidebar.items[static_cast<size_t>(hit.id)].label == L"Transaksi") transaksi = hit.rect;
    ASSERT_FALSE(transaksi.isEmpty());
    Rect topUp;
    for (const auto& hit : s->rowActions)
        if (hit.action == RowTopUp) topUp = hit.rect;
    ASSERT_FALSE(topUp.isEmpty());
    const Rect lock = app().topBar.lockButton;
    // Round 0 clicks a sidebar entry, round 1 the lock button and round 2 presses a page key, each
    // once over a dialog and once over a form.
    for (int which = 0; which < 3; ++which) {
        for (bool form : {false, true}) {
            SCOPED_TRACE(std::to_string(which) + (form ? " form" : " dialog"));
            if (form) s->bukaForm(app(), 0);
            else s->onMouseDown(app(), centre(topUp));
            ASSERT_TRUE(s->modalOpen());
            const Vec2 p = which == 0 ? centre(transaksi) : centre(lock);
            if (which < 2) {
                app().onMouseMove(p);
                app().onMouseDown(p);
                app().onMouseUp(p);
            } else {
                app().onKeyDown(0x70 + 2, false, false);  // F3
            }
            h.run(600);
            EXPECT_EQ(app().currentScreenId, ScreenModule);
            EXPECT_FALSE(app().lock.active);
            s->onKeyDown(app(), 0x1B, false, false);
            // Both flags are cleared by hand after Escape, so each round starts from a closed
            // page. The frame then records the page's areas again for the next click.
            s->formOpen = false;
            s->modal = ModalNone;
            frame();
        }
    }
}
