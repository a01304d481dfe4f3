// The command interpreter over a shop with six units and some open counters: each typed text
// gives exactly one answer or action, in the order the rules are tried, and the unit list is
// asked for (which makes the TV page) only when the unit questions are tried.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/command_interpreter.h"
#include "assistant/recording_host.h"
#include "foundation/format.h"
#include "foundation/json_value.h"

namespace {

std::vector<AssistantUnit> shopUnits() {
    return {
        unit(L"PS 1", L"active", 600, L"Budi", false, 15000),
        unit(L"PS 2", L"active", 1200, L"", false, 20000),
        unit(L"PS 3", L"paused", 300, L"Sari", false, 5000),
        unit(L"PS 4", L"available", 0),
        unit(L"Rig 5", L"active", 0, L"Andi", true, 12000),
        unit(L"PS 6", L"active", -30, L"", false, 0),
    };
}

struct Case {
    const wchar_t* typed;
    std::wstring answer;                // empty: none
    bool acted;
    std::vector<std::wstring> calls;    // what reached the host, in order
};

const std::wstring kFallback =
    L"Perintah belum dikenali. Coba: tambah 30 menit TV 1, matikan TV 3, buat laporan hari ini.";
const std::wstring kFormat = L"Format: \"tambah 30 menit TV 1\".";
const std::wstring kHelp =
    L"Contoh: \"tambah 30 menit TV 1\", \"matikan TV 3\", \"unit mana yang hampir habis?\", \"siapa yang sedang "
    L"main?\", \"tagihan berjalan\", \"ringkasan hari ini\", \"buka denah\", \"mode fokus\", \"mulai tur\".";
const std::wstring kRunningOut =
    L"Ada 2 unit yang hampir habis:\n\u2022 PS 1 (Budi): sisa 10:00\n\u2022 PS 6: sisa 00:00"
    L"\nKetik \"tambah 30 menit <nama TV>\" untuk menambah waktu.";
const std::wstring kWhoPlays =
    L"5 pelanggan sedang bermain:\n\u2022 PS 1: Budi\n\u2022 PS 2: tanpa nama\n\u2022 PS 3: Sari (jeda)"
    L"\n\u2022 Rig 5: Andi\n\u2022 PS 6: tanpa nama";
const std::wstring kStatus = L"4 unit bermain, 1 dijeda, 1 kosong.\nUnit kosong: PS 4.";

const std::vector<Case> kCases = {
    // Empty and blank text.
    {L"", L"Tulis perintah dulu, mis. \"tambah 30 menit TV 1\".", false, {}},
    {L" \t\u00a0 ", L"Tulis perintah dulu, mis. \"tambah 30 menit TV 1\".", false, {}},
    // Stop requests: letter case and blanks do not matter; the name keeps its lower case.
    {L"MATIKAN TV 3", L"", true, {L"pending stop 3", L"navigate 2", L"toast Menjalankan: hentikan sewa 3."}},
    {L"  matikan tv 3  ", L"", true, {L"pending stop 3", L"navigate 2", L"toast Menjalankan: hentikan sewa 3."}},
    {L"stop tv PS 2", L"", true, {L"pending stop ps 2", L"navigate 2", L"toast Menjalankan: hentikan sewa ps 2."}},
    // "selesaikan" passes the unit questions (reading the units) before it stops unit 2 ...
    {L"selesaikan tv 2", L"", true,
     {L"units", L"pending stop 2", L"navigate 2", L"toast Menjalankan: hentikan sewa 2."}},
    // ... while "selesaikan unit 2" is the status question.
    {L"selesaikan unit 2", kStatus, false, {L"units"}},
    // Extensions.
    {L"tambah 30 menit TV 1", L"", true,
     {L"pending extend 1", L"navigate 2", L"toast Menjalankan: tambah 30 menit untuk 1."}},
    // Only "tambah ", "matikan" and "stop" skip the unit questions; "extend" passes them.
    {L"extend 15 menit tv ps 2", L"", true,
     {L"units", L"pending extend ps 2", L"navigate 2", L"toast Menjalankan: tambah 15 menit untuk ps 2."}},
    {L"tambah tv 1 30 menit", L"", true,
     {L"pending extend 1 30 menit", L"navigate 2", L"toast Menjalankan: tambah 130 menit untuk 1 30 menit."}},
    {L"tambah 1a5 menit tv 4", L"", true,
     {L"pending extend 4", L"navigate 2", L"toast Menjalankan: tambah 15 menit untuk 4."}},
    {L"tambah menit tv 1", kFormat, false, {}},
    {L"tambah 0 menit tv 1", kFormat, false, {}},
    // Trimmed, "tv" at the very end lacks its blank: not an extension at all.
    {L"tambah 30 menit tv ", kFallback, false, {}},
    // More minutes than 32 bits hold is a slip, never an extension.
    {L"tambah 99999999999 menit tv 1", kFormat, false, {}},
    // Without "tv " or with a bare "stop" nothing applies.
    {L"tambah 30 menit", kFallback, false, {}},
    {L"stop", kFallback, false, {}},
    // Unit questions, in their order: "hampir habis" before the status question's "unit".
    {L"unit mana yang hampir habis?", kRunningOut, false, {L"units"}},
    {L"Siapa yang sedang main?", kWhoPlays, false, {L"units"}},
    {L"pelanggan paling sering", kWhoPlays, false, {L"units"}},
    {L"tagihan berjalan", L"Tagihan berjalan dari 5 unit: Rp 52.000. (Belum termasuk pembayaran di depan.)", false,
     {L"units"}},
    {L"status unit", kStatus, false, {L"units"}},
    {L"berapa tv aktif", kStatus, false, {L"units"}},
    // Counters.
    {L"laporan stok", L"3 menu F&B stoknya menipis. Cek di menu Stok & Supplier.", false, {L"units"}},
    {L"ada pesanan?", L"4 pesanan F&B baru menunggu diproses.", false, {L"units"}},
    {L"booking", L"Ada 2 booking menunggu konfirmasi. Ketik \"buka booking\" atau klik Booking di menu.", false,
     {L"units"}},
    {L"buka booking", L"Ada 2 booking menunggu konfirmasi. Ketik \"buka booking\" atau klik Booking di menu.", true,
     {L"units", L"module Booking"}},
    // Pages, summary, tour.
    {L"buka denah tambah 30 menit tv 1", L"", true, {L"navigate 13", L"toast Membuka Denah Rental."}},
    {L"peta rental", L"", true, {L"navigate 13", L"toast Membuka Denah Rental."}},
    {L"mode fokus", L"", true, {L"navigate 14", L"toast Membuka Mode Fokus Kasir."}},
    {L"laporan", L"", true, {L"units", L"navigate 6", L"toast Membuka laporan & insight."}},
    {L"member teratas", L"", true, {L"units", L"navigate 6", L"toast Lihat kartu Member Teratas di halaman Laporan."}},
    {L"kontrol tv", L"", true, {L"units", L"navigate 2", L"toast Membuka Kontrol TV."}},
    {L"TV", L"", true, {L"units", L"navigate 2", L"toast Membuka Kontrol TV."}},
    {L"riwayat transaksi", L"", true, {L"units", L"navigate 3", L"toast Membuka riwayat transaksi."}},
    {L"menu makanan", L"", true, {L"units", L"navigate 5", L"toast Membuka F&B."}},
    {L"ringkasan hari ini", L"", true, {L"summary"}},
    {L"berapa omzet hari ini", L"", true, {L"summary"}},
    {L"tur", L"", true, {L"tour"}},
    {L"mulai tur", L"", true, {L"tour"}},
    {L"ada yang curang?", L"Tidak ada catatan keamanan.", false, {}},
    // Help and the fallback.
    {L"help", kHelp, false, {L"units"}},
    {L"bantuan", kHelp, false, {L"units"}},
    {L"help me", kFallback, false, {L"units"}},
    {L"turun", kFallback, false, {L"units"}},
    {L"xyz", kFallback, false, {L"units"}},
};

class CommandInterpreter : public ::testing::Test {
protected:
    void SetUp() override {
        setCurrencyLabelIdr(false);
        host.units = shopUnits();
        host.counts.bookingPending = 2;
        host.counts.newFnbOrders = 4;
        host.counts.lowStockItems = 3;
    }

    AssistantCommandResult run(const std::wstring& text) {
        host.calls.clear();
        AssistantCommandResult r = runAssistantCommand(text, assistantCommandInputs(host));
        applyAssistantCommand(r, host);
        return r;
    }

    RecordingHost host;
};

TEST_F(CommandInterpreter, EveryTextGetsItsOneAnswerOrAction) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(toUtf8(c.typed));
        const AssistantCommandResult r = run(c.typed);
        EXPECT_EQ(toUtf8(r.answer), toUtf8(c.answer));
        EXPECT_EQ(r.acted, c.acted);
        std::vector<std::string> calls, expected;
        for (const auto& s : host.calls) calls.push_back(toUtf8(s));
        for (const auto& s : c.calls) expected.push_back(toUtf8(s));
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(CommandInterpreter, RequestsCarryTheTypedNameAndNoUnitId) {
    run(L"EXTEND 45 menit TV Ps 2");
    ASSERT_TRUE(host.pending.has_value());
    EXPECT_EQ(*host.pending, (AssistantTvRequest{L"ps 2", L"extend", 45, 0}));
    run(L"matikan tv 3");
    EXPECT_EQ(*host.pending, (AssistantTvRequest{L"3", L"stop", 0, 0}));
}

TEST_F(CommandInterpreter, EmptyUnitListAndZeroCounters) {
    host.units.clear();
    host.counts = AssistantBadges();
    const std::vector<std::pair<const wchar_t*, std::wstring>> cases = {
        {L"status unit", L"Data unit masih dimuat. Coba lagi beberapa detik lagi, ya."},
        {L"yang hampir habis", L"Aman! Tidak ada unit yang habis dalam 15 menit ke depan."},
        {L"siapa yang main", L"Belum ada pelanggan yang bermain saat ini."},
        {L"belum bayar", L"Tagihan berjalan dari 0 unit: Rp 0. (Belum termasuk pembayaran di depan.)"},
        {L"booking", L"Tidak ada booking yang menunggu. Semua sudah beres!"},
        {L"stok", L"Stok F&B aman."},
        {L"order", L"Tidak ada pesanan F&B baru."},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(toUtf8(typed));
        EXPECT_EQ(toUtf8(run(typed).answer), toUtf8(expected));
    }
}

TEST_F(CommandInterpreter, RunningOutTakesTimedActiveUnitsUpToFifteenMinutes) {
    host.units = {
        unit(L"A", L"active", 900),
        unit(L"B", L"active", 901),
        unit(L"C", L"paused", 100),
        unit(L"D", L"active", 100, L"", true),
        unit(L"E", L"active", 59, L"Rina"),
    };
    EXPECT_EQ(toUtf8(run(L"hampir habis").answer),
              toUtf8(L"Ada 2 unit yang hampir habis:\n\u2022 A: sisa 15:00\n\u2022 E (Rina): sisa 00:59"
                     L"\nKetik \"tambah 30 menit <nama TV>\" untuk menambah waktu."));
}

TEST(DigitsAsNumber, ReadsEveryDigitAndRefusesWhatThirtyTwoBitsCannotHold) {
    EXPECT_EQ(digitsAsNumber(L"30 "), 30);
    EXPECT_EQ(digitsAsNumber(L"1a5 "), 15);
    EXPECT_EQ(digitsAsNumber(L"tv 1 30 "), 130);
    EXPECT_EQ(digitsAsNumber(L" "), 0);
    EXPECT_EQ(digitsAsNumber(L"2147483647"), 2147483647);
    EXPECT_EQ(digitsAsNumber(L"2147483648"), std::nullopt);
}

} // namespace
