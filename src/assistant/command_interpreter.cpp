// Index
//   1. Matching words in the normalised text
//   2. Unit and counter questions
//   3. Stop and extend requests
//   4. The rules, in their order
//   5. Carrying the outcome out
#include "assistant/command_interpreter.h"

#include <cstdio>
#include <initializer_list>
#include <limits>

#include "assistant/assistant_text.h"
#include "foundation/format.h"
#include "foundation/json_value.h"

namespace {

// ---- 1. Matching words ------------------------------------------------------------------

bool contains(const std::wstring& text, const wchar_t* word) { return text.find(word) != std::wstring::npos; }

bool containsAny(const std::wstring& text, std::initializer_list<const wchar_t*> words) {
    for (const wchar_t* w : words)
        if (contains(text, w)) return true;
    return false;
}

bool beginsWith(const std::wstring& text, const std::wstring& prefix) { return text.rfind(prefix, 0) == 0; }

std::wstring number(int64_t n) { return std::to_wstring(n); }

bool playing(const AssistantUnit& u) { return u.status == L"active"; }
bool paused(const AssistantUnit& u) { return u.status == L"paused"; }

AssistantCommandResult answer(std::wstring text) {
    AssistantCommandResult r;
    r.answer = std::move(text);
    return r;
}

AssistantCommandResult goTo(int screenId, std::wstring toast) {
    AssistantCommandResult r;
    r.acted = true;
    r.navigateTo = screenId;
    r.toast = std::move(toast);
    return r;
}

// ---- 2. Unit and counter questions ------------------------------------------------------

// Time still on the clock of a timed session, "MM:SS"; a time that has run out reads 00:00.
std::wstring timeLeft(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%02lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return buf;
}

std::wstring runningOut(const std::vector<AssistantUnit>& units) {
    std::wstring lines;
    int count = 0;
    for (const AssistantUnit& u : units) {
        if (!playing(u) || u.openBilling || u.secondsLeft > 900) continue;
        ++count;
        lines += L"\n\u2022 " + u.name;
        if (!u.customer.empty()) lines += L" (" + u.customer + L")";
        lines += L": sisa " + timeLeft(u.secondsLeft);
    }
    if (count == 0) return L"Aman! Tidak ada unit yang habis dalam 15 menit ke depan.";
    return L"Ada " + number(count) + L" unit yang hampir habis:" + lines +
           L"\nKetik \"tambah 30 menit <nama TV>\" untuk menambah waktu.";
}

std::wstring whoIsPlaying(const std::vector<AssistantUnit>& units) {
    std::wstring lines;
    int count = 0;
    for (const AssistantUnit& u : units) {
        if (!playing(u) && !paused(u)) continue;
        ++count;
        lines += L"\n\u2022 " + u.name + L": " + (u.customer.empty() ? std::wstring(L"tanpa nama") : u.customer);
        if (paused(u)) lines += L" (jeda)";
    }
    if (count == 0) return L"Belum ada pelanggan yang bermain saat ini.";
    return number(count) + L" pelanggan sedang bermain:" + lines;
}

std::wstring runningBills(const std::vector<AssistantUnit>& units) {
    int count = 0;
    int64_t sum = 0;
    for (const AssistantUnit& u : units) {
        if (!playing(u) && !paused(u)) continue;
        ++count;
        sum += u.runningBill;
    }
    return L"Tagihan berjalan dari " + number(count) + L" unit: " + formatRupiah(sum) +
           L". (Belum termasuk pembayaran di depan.)";
}

std::wstring unitStatus(const std::vector<AssistantUnit>& units) {
    if (units.empty()) return L"Data unit masih dimuat. Coba lagi beberapa detik lagi, ya.";
    int active = 0, onPause = 0, free = 0;
    std::wstring freeNames;
    for (const AssistantUnit& u : units) {
        if (playing(u)) {
            ++active;
        } else if (paused(u)) {
            ++onPause;
        } else {
            if (free > 0) freeNames += L", ";
            freeNames += u.name;
            ++free;
        }
    }
    std::wstring text = number(active) + L" unit bermain, " + number(onPause) + L" dijeda, " + number(free) + L" kosong.";
    if (free > 0) text += L"\nUnit kosong: " + freeNames + L".";
    return text;
}

// 8a..8g; nullopt when none of them is asked.
std::optional<AssistantCommandResult> unitQuestion(const std::wstring& t, const AssistantCommandInputs& in) {
    const std::vector<AssistantUnit> units = in.units ? in.units() : std::vector<AssistantUnit>{};
    const AssistantBadges& b = in.badges;
    if (containsAny(t, {L"habis", L"hampir"})) return answer(runningOut(units));
    if (containsAny(t, {L"siapa", L"pelanggan", L"yang main", L"sedang main"})) return answer(whoIsPlaying(units));
    if (containsAny(t, {L"tagihan", L"berjalan", L"belum bayar"})) return answer(runningBills(units));
    if (containsAny(t, {L"aktif", L"berapa tv", L"kosong", L"unit", L"status"})) return answer(unitStatus(units));
    if (contains(t, L"booking")) {
        AssistantCommandResult r = answer(
            b.bookingPending < 1
                ? std::wstring(L"Tidak ada booking yang menunggu. Semua sudah beres!")
                : L"Ada " + number(b.bookingPending) +
                      L" booking menunggu konfirmasi. Ketik \"buka booking\" atau klik Booking di menu.");
        if (contains(t, L"buka")) {
            r.acted = true;
            r.module = L"Booking";
        }
        return r;
    }
    if (contains(t, L"stok")) {
        return answer(b.lowStockItems < 1 ? std::wstring(L"Stok F&B aman.")
                                          : number(b.lowStockItems) +
                                                L" menu F&B stoknya menipis. Cek di menu Stok & Supplier.");
    }
    if (containsAny(t, {L"pesanan", L"order"})) {
        return answer(b.newFnbOrders < 1 ? std::wstring(L"Tidak ada pesanan F&B baru.")
                                         : number(b.newFnbOrders) + L" pesanan F&B baru menunggu diproses.");
    }
    return std::nullopt;
}

// ---- 3. Stop and extend requests --------------------------------------------------------

AssistantCommandResult tvRequest(std::wstring name, const wchar_t* action, int32_t minutes, std::wstring toast) {
    AssistantCommandResult r;
    r.acted = true;
    r.tvRequest = AssistantTvRequest{std::move(name), action, minutes, 0};
    r.navigateTo = assistant_screen::kTv;
    r.toast = std::move(toast);
    return r;
}

std::optional<AssistantCommandResult> stopRequest(const std::wstring& t) {
    for (const wchar_t* prefix : {L"matikan tv ", L"stop tv ", L"selesaikan tv "}) {
        const std::wstring p = prefix;
        if (!beginsWith(t, p)) continue;
        std::wstring name = trimWString(t.substr(p.size()));
        if (name.empty()) return answer(L"Sebutkan nama/nomor TV, mis. \"matikan TV 3\".");
        std::wstring toast = L"Menjalankan: hentikan sewa " + name + L".";
        return tvRequest(std::move(name), L"stop", 0, std::move(toast));
    }
    return std::nullopt;
}

std::optional<AssistantCommandResult> extendRequest(const std::wstring& t) {
    for (const wchar_t* prefix : {L"tambah ", L"extend "}) {
        const std::wstring p = prefix;
        if (!beginsWith(t, p) || !contains(t, L"menit") || !contains(t, L"tv ")) continue;
        const size_t menit = t.find(L"menit", p.size());
        const std::wstring amount = t.substr(p.size(), menit == std::wstring::npos ? std::wstring::npos : menit - p.size());
        // A number too long for 32 bits is a slip of the keyboard, not an extension of
        // thousands of years: it gets the format hint like a missing number.
        const int32_t minutes = digitsAsNumber(amount).value_or(0);
        std::wstring name = trimWString(t.substr(t.find(L"tv ") + 3));
        if (minutes < 1 || name.empty()) return answer(L"Format: \"tambah 30 menit TV 1\".");
        std::wstring toast = L"Menjalankan: tambah " + number(minutes) + L" menit untuk " + name + L".";
        return tvRequest(std::move(name), L"extend", minutes, std::move(toast));
    }
    return std::nullopt;
}

} // namespace

std::optional<int32_t> digitsAsNumber(const std::wstring& text) {
    int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') continue;
        value = value * 10 + (c - L'0');
        if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    }
    return int32_t(value);
}

// ---- 4. The rules -----------------------------------------------------------------------

AssistantCommandResult runAssistantCommand(const std::wstring& typed, const AssistantCommandInputs& in) {
    const std::wstring t = trimWString(toLowerW(typed));

    if (t.empty()) return answer(L"Tulis perintah dulu, mis. \"tambah 30 menit TV 1\".");

    if (containsAny(t, {L"ringkasan", L"rangkuman", L"rekap hari", L"omzet", L"omset", L"pendapatan"})) {
        AssistantCommandResult r;
        r.acted = true;
        r.openDailySummary = true;
        return r;
    }
    if (t == L"tur" || containsAny(t, {L"mulai tur", L"panduan", L"tutorial"})) {
        AssistantCommandResult r;
        r.acted = true;
        r.startTour = true;
        return r;
    }
    if (containsAny(t, {L"curang", L"anomali", L"keamanan", L"mencurigakan"}))
        return answer(in.securitySummary ? in.securitySummary() : std::wstring());
    if (containsAny(t, {L"denah", L"peta"})) return goTo(assistant_screen::kDenah, L"Membuka Denah Rental.");
    if (contains(t, L"fokus")) return goTo(assistant_screen::kFokus, L"Membuka Mode Fokus Kasir.");

    // A command to change a rental is never mistaken for a question about the units.
    if (!beginsWith(t, L"tambah ") && !beginsWith(t, L"matikan") && !beginsWith(t, L"stop")) {
        if (auto r = unitQuestion(t, in)) return *r;
    }
    if (auto r = stopRequest(t)) return *r;
    if (auto r = extendRequest(t)) return *r;

    if (contains(t, L"laporan")) return goTo(assistant_screen::kLaporan, L"Membuka laporan & insight.");
    if (containsAny(t, {L"member", L"pelanggan"}) && containsAny(t, {L"teratas", L"sering", L"paling"}))
        return goTo(assistant_screen::kLaporan, L"Lihat kartu Member Teratas di halaman Laporan.");
    if (contains(t, L"kontrol tv") || t == L"tv") return goTo(assistant_screen::kTv, L"Membuka Kontrol TV.");
    if (containsAny(t, {L"transaksi", L"riwayat"})) return goTo(assistant_screen::kRiwayat, L"Membuka riwayat transaksi.");
    if (containsAny(t, {L"fnb", L"makanan"})) return goTo(assistant_screen::kFnb, L"Membuka F&B.");
    if (contains(t, L"bantuan") || t == L"help") {
        return answer(L"Contoh: \"tambah 30 menit TV 1\", \"matikan TV 3\", \"unit mana yang hampir habis?\", "
                      L"\"siapa yang sedang main?\", \"tagihan berjalan\", \"ringkasan hari ini\", \"buka denah\", "
                      L"\"mode fokus\", \"mulai tur\".");
    }
    return answer(L"Perintah belum dikenali. Coba: tambah 30 menit TV 1, matikan TV 3, buat laporan hari ini.");
}

// ---- 5. Carrying the outcome out --------------------------------------------------------

void applyAssistantCommand(const AssistantCommandResult& r, AssistantHost& host) {
    if (r.tvRequest) host.setPendingTvAction(*r.tvRequest);
    if (r.openDailySummary) host.openDailySummary();
    if (r.startTour) host.startTour();
    if (!r.module.empty()) host.openModuleByName(r.module);
    if (r.navigateTo >= 0) host.navigate(r.navigateTo);
    if (!r.toast.empty()) host.toast(r.toast);
}

AssistantCommandInputs assistantCommandInputs(AssistantHost& host) {
    AssistantCommandInputs in;
    in.units = [&host] { return host.tvUnits(); };
    in.badges = host.badges();
    in.securitySummary = [&host] { return host.securitySummaryText(); };
    return in;
}
