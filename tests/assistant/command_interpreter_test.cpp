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
const std::wstring kFormat =
    L"Format: \"tambah 30 menit TV 1\" atau \"tambah 1 jam 30 menit TV 1\": satu durasi, lalu nama unit.";
const std::wstring kNoTv9 =
    L"Unit \"tv 9\" tidak ditemukan. Tidak ada yang diubah; tulis nama unit seperti di Kontrol TV, mis. \"matikan PS 1\".";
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
    // Stop requests: letter case and blanks do not matter; the request names the unit as
    // listed. A name is looked up in the unit list, so stop and extend read the units.
    {L"MATIKAN TV PS 3", L"", true, {L"units", L"pending stop PS 3", L"navigate 2"}},
    {L"  matikan ps 3  ", L"", true, {L"units", L"pending stop PS 3", L"navigate 2"}},
    {L"stop tv PS 2", L"", true, {L"units", L"pending stop PS 2", L"navigate 2"}},
    {L"matikan tv", L"Sebutkan nama/nomor TV, mis. \"matikan TV 3\".", false, {}},
    // No unit is called "TV 3"; after the word "tv" a bare number means the one unit whose
    // name ends in it.
    {L"matikan tv 3", L"", true, {L"units", L"pending stop PS 3", L"navigate 2"}},
    {L"matikan 3", L"", true, {L"units", L"pending stop PS 3", L"navigate 2"}},
    {L"matikan tv 9", kNoTv9, false, {L"units"}},
    // "selesaikan" passes the unit questions (reading the units) before it stops unit 2 ...
    {L"selesaikan ps 2", L"", true, {L"units", L"units", L"pending stop PS 2", L"navigate 2"}},
    // ... while "selesaikan unit 2" is the status question.
    {L"selesaikan unit 2", kStatus, false, {L"units"}},
    // Extensions.
    {L"tambah 30 menit PS 1", L"", true, {L"units", L"pending extend PS 1", L"navigate 2"}},
    // "extend" skips the unit questions like "tambah" does.
    {L"extend 15 menit tv ps 2", L"", true, {L"units", L"pending extend PS 2", L"navigate 2"}},
    {L"tambah ps 1 30 menit", L"", true, {L"units", L"pending extend PS 1", L"navigate 2"}},
    // Words on both sides of the duration stay one name, which names no unit.
    {L"tambah 1a5 menit tv 4",
     L"Unit \"1a5 menit tv 4\" tidak ditemukan. Tidak ada yang diubah; tulis nama unit seperti di Kontrol TV, "
     L"mis. \"tambah 30 menit PS 1\".",
     false, {L"units"}},
    {L"tambah menit tv 1", kFormat, false, {}},
    {L"tambah 0 menit ps 1", kFormat, false, {}},
    {L"tambah 30 menit tv ", kFormat, false, {}},
    {L"tambah 30 menit", kFormat, false, {}},
    // More minutes than anyone means is a slip, never an extension.
    {L"tambah 99999999999 menit ps 1", kFormat, false, {}},
    {L"tambah 1500 menit ps 1", L"Paling lama 24 jam sekali tambah. Tidak ada yang diubah.", false, {}},
    // Not about time: on to the later rules.
    {L"tambah stok", kFallback, false, {}},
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

TEST_F(CommandInterpreter, RequestsCarryTheUnitAsListedAndItsId) {
    host.units[1].unitId = 42;
    run(L"EXTEND 45 menit TV Ps 2");
    ASSERT_TRUE(host.pending.has_value());
    EXPECT_EQ(*host.pending, (AssistantTvRequest{L"PS 2", L"extend", 45, 42}));
    run(L"matikan 2");
    EXPECT_EQ(*host.pending, (AssistantTvRequest{L"PS 2", L"stop", 0, 42}));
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

} // namespace
