// Index
//   1. Matching words in the normalised text
//   2. Unit and counter questions
//   3. Stop and extend requests: the words, the one duration, the one unit
//   4. The rules, in their order
//   5. Carrying the outcome out
#include "assistant/command_interpreter.h"

#include <cstdio>
#include <initializer_list>
#include <limits>
#include <variant>

#include "app/unit_names.h"
#include "assistant/assistant_text.h"
#include "foundation/format.h"
#include "foundation/json_value.h"

namespace {

// ---- 1. Matching words ------------------------------------------------------------------

bool contains(const std::wstring& text, const wchar_t* word) { return text.find(word) != std::wstring::npos; }

// These are substring tests, not whole-word ones: "unit" is found in "unitnya", and one listed
// word is enough. The text must be lower case already, because nothing here folds case.
bool containsAny(const std::wstring& text, std::initializer_list<const wchar_t*> words) {
    for (const wchar_t* w : words)
        if (contains(text, w)) return true;
    return false;
}

// Searching backwards from position 0 can match at the start alone, so a long text is not scanned.
// An empty prefix matches any text.
bool beginsWith(const std::wstring& text, const std::wstring& prefix) { return text.rfind(prefix, 0) == 0; }

std::wstring number(int64_t n) { return std::to_wstring(n); }

// Shared by the status question and the unit lookup, which both treat an empty unit list as data
// that has not arrived, not as a shop without units.
const wchar_t* const kUnitsLoading = L"Data unit masih dimuat. Coba lagi beberapa detik lagi, ya.";

// Statuses are compared exactly. A unit that is neither "active" nor "paused" is skipped by the
// lists of players and counted as free in unitStatus.
bool playing(const AssistantUnit& u) { return u.status == L"active"; }
bool paused(const AssistantUnit& u) { return u.status == L"paused"; }

// Sets nothing but the text, so applying such a result changes nothing in the host.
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
    // Without the clamp a negative remainder would print signs inside the clock text. Minutes are
    // not split into hours: 5400 seconds reads "90:00".
    if (seconds < 0) seconds = 0;
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%02lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return buf;
}

// The bullet lines are gathered first and the heading put in front at the end, when the count is
// known.
std::wstring runningOut(const std::vector<AssistantUnit>& units) {
    std::wstring lines;
    int count = 0;
    for (const AssistantUnit& u : units) {
        // 900 seconds is the 15 minutes named in the reply, and the limit is inclusive: 900 is
        // listed as 15:00, 901 is not. Open-billing units are passed over whatever their
        // secondsLeft holds, and paused ones are passed over too.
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
        // A paused session still belongs to a customer, so it is counted here and marked "(jeda)",
        // unlike in runningOut.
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
    // The total stops at the largest int64_t instead of overflowing. The room left is compared
    // with the bill before adding, since signed overflow would already be undefined once the
    // addition had run.
    int64_t sum = 0;
    for (const AssistantUnit& u : units) {
        if (!playing(u) && !paused(u)) continue;
        ++count;
        // The same sum as the TV page's "Tagihan Berjalan": every rented unit's running bill,
        // open-billing minutes included.
        sum = u.runningBill > 0 && sum > std::numeric_limits<int64_t>::max() - u.runningBill ? std::numeric_limits<int64_t>::max()
                                                                                        : sum + u.runningBill;
    }
    return L"Tagihan berjalan dari " + number(count) + L" unit: " + formatRupiah(sum) +
           L". (Belum termasuk pembayaran di depan.)";
}

std::wstring unitStatus(const std::vector<AssistantUnit>& units) {
    // Without this check an empty list would be reported as zero units in every state.
    if (units.empty()) return kUnitsLoading;
    int active = 0, onPause = 0, free = 0;
    std::wstring freeNames;
    for (const AssistantUnit& u : units) {
        if (playing(u)) {
            ++active;
        } else if (paused(u)) {
            ++onPause;
        } else {
            // The separator goes before each name but the first, so free must be raised after this
            // test, not before it.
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
    // An unset callback gives an empty list, which each answer below handles. The checks then run
    // from specific to general, and the first match wins: "unit mana yang hampir habis?" also
    // contains "unit", but "habis" is tested earlier and gives the running-out list rather than
    // the status counts.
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
        // "buka booking" gets both the count as an answer and the module opened; without "buka"
        // the reply is text alone.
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

const wchar_t* const kExtendHint =
    L"Format: \"tambah 30 menit TV 1\" atau \"tambah 1 jam 30 menit TV 1\": satu durasi, lalu nama unit.";
const wchar_t* const kStopHint = L"Sebutkan nama/nomor TV, mis. \"matikan TV 3\".";

// A word of the typed text: a run of digits, a run of letters, or one other character.
struct Token {
    // The kind decides how a token may be used: Number can start a duration, Word can be a time
    // unit, filler or part of a name, and a Symbol beside a duration makes the amount unclear.
    enum Kind { Number, Word, Symbol } kind = Symbol;
    std::wstring text;
    // Half-open range: end is one past the last character. extendRequest cuts the unit name out of
    // the text with these offsets, so the name keeps its typed spacing.
    size_t begin = 0, end = 0;  // in the text
};

// ASCII digits alone, which lets numberOf turn a character into its value by subtracting L'0'.
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == 0xA0 || c == 0x3000; }
// Expects lower-cased text: an ASCII capital would become a Symbol. Beyond ASCII, characters count
// as letters except blanks and the punctuation block 0x2000 to 0x206F, so the long dash in "30–45
// menit" is a Symbol and not part of a word.
bool isLetter(wchar_t c) {
    if (c < 0x80) return c >= L'a' && c <= L'z';
    return !isBlank(c) && !(c >= 0x2000 && c <= 0x206F);
}

// Tokens split where the kind changes, with or without a space: "30menit" gives "30" and "menit",
// and "ps1" gives "ps" and "1". Each branch moves i forward by at least one, which is what ends
// the loop.
std::vector<Token> tokens(const std::wstring& t) {
    std::vector<Token> out;
    for (size_t i = 0; i < t.size();) {
        const wchar_t c = t[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        Token k;
        k.begin = i;
        if (isDigit(c)) {
            k.kind = Token::Number;
            while (i < t.size() && isDigit(t[i])) ++i;
        } else if (isLetter(c)) {
            k.kind = Token::Word;
            while (i < t.size() && isLetter(t[i])) ++i;
        } else {
            k.kind = Token::Symbol;
            ++i;
        }
        k.end = i;
        k.text = t.substr(k.begin, i - k.begin);
        out.push_back(std::move(k));
    }
    return out;
}

bool isMinuteWord(const Token& k) {
    return k.kind == Token::Word && (k.text == L"menit" || k.text == L"mnt" || k.text == L"min");
}
bool isHourWord(const Token& k) { return k.kind == Token::Word && k.text == L"jam"; }

// What joins two numbers into a range, a product or a sum: "30-45 menit", "2 x 15 menit",
// "1,5 jam", "30 atau 45 menit". Next to a duration it leaves the amount unclear.
bool joinsNumbers(const Token& k) {
    // A neighbouring number counts as joining too, as in "2 30 menit", where it is unclear which
    // number is the amount. extendRequest makes the exceptions for numbers that belong to a unit
    // name.
    if (k.kind == Token::Number || k.kind == Token::Symbol) return true;
    static const wchar_t* const words[] = {L"x", L"kali", L"sampai", L"hingga", L"sd", L"atau", L"dan", L"plus"};
    for (const wchar_t* w : words)
        if (k.text == w) return true;
    return false;
}

// Up to six digits; anything longer is a slip of the keyboard.
std::optional<int32_t> numberOf(const Token& k) {
    // Six digits give at most 999999, so the sum below cannot overflow int32_t.
    if (k.kind != Token::Number || k.text.size() > 6) return std::nullopt;
    int32_t v = 0;
    for (wchar_t c : k.text) v = v * 10 + (c - L'0');
    return v;
}

struct Duration {
    size_t first = 0, last = 0;  // token range, inclusive
    // Read this after checking valid: "1 jam 75 menit" leaves 135 here with valid false.
    int32_t minutes = 0;
    bool valid = true;           // false: a number too long, or "1 jam 75 menit"
};

// Every "N menit", "N jam" and "N jam M menit" in the tokens.
std::vector<Duration> durations(const std::vector<Token>& k) {
    std::vector<Duration> out;
    // Written as i + 1 < size, not i < size - 1, because the unsigned subtraction would wrap
    // around for an empty list.
    for (size_t i = 0; i + 1 < k.size(); ++i) {
        if (k[i].kind != Token::Number) continue;
        const std::optional<int32_t> n = numberOf(k[i]);
        Duration d;
        d.first = i;
        if (isMinuteWord(k[i + 1])) {
            d.last = i + 1;
            // A number that is too long still yields an entry, marked invalid. The caller then
            // replies with the format hint instead of acting as if no duration had been typed.
            d.valid = n.has_value();
            d.minutes = n.value_or(0);
        } else if (isHourWord(k[i + 1])) {
            d.last = i + 1;
            // Above 1000 hours the entry is invalid and gets the format hint. Smaller excesses,
            // such as 100 hours, stay valid here so that the caller can answer with the maximum
            // instead.
            d.valid = n.has_value() && *n <= 1000;
            d.minutes = d.valid ? *n * 60 : 0;
            // "1 jam 30 menit" is one duration of 60 + 30 = 90 minutes covering four tokens. When
            // no minute word follows the second number, as in "1 jam 2", that number is left over
            // and can name the unit.
            if (i + 3 < k.size() && k[i + 2].kind == Token::Number && isMinuteWord(k[i + 3])) {
                const std::optional<int32_t> m = numberOf(k[i + 2]);
                d.last = i + 3;
                // The limit of 59 holds only for minutes after an hour part; "90 menit" alone is
                // valid.
                d.valid = d.valid && m.has_value() && *m < 60;
                d.minutes += m.value_or(0);
            }
        } else {
            continue;
        }
        out.push_back(d);
        // Together with the loop's own increment this continues after the duration. Otherwise the
        // "30 menit" inside "1 jam 30 menit" would be found again and the request would seem to
        // hold two durations.
        i = d.last;
    }
    return out;
}

// Filler between a duration and the unit it is for: "tambah 30 menit untuk PS 1".
bool isFiller(const Token& k) {
    return k.kind == Token::Word && (k.text == L"untuk" || k.text == L"buat" || k.text == L"ke" || k.text == L"di" ||
                                     k.text == L"lagi");
}

// Shared by stop, extend and confirmed requests, so each of them also takes the user to the TV
// page. Nothing is sent here; applyAssistantCommand does that.
AssistantCommandResult tvRequest(AssistantTvRequest request) {
    AssistantCommandResult r;
    r.acted = true;
    r.tvRequest = std::move(request);
    r.navigateTo = assistant_screen::kTv;
    return r;
}

// The one unit the typed name means, or the answer saying why there is none.
std::variant<AssistantUnit, AssistantCommandResult> resolveUnit(const std::wstring& typedName,
                                                                const AssistantCommandInputs& in,
                                                                const wchar_t* example) {
    // The list is fetched afresh for each lookup. Callers must test which alternative came back
    // before using the unit.
    const std::vector<AssistantUnit> units = in.units ? in.units() : std::vector<AssistantUnit>{};
    if (units.empty()) return answer(kUnitsLoading);
    // Kept in the same order as units, since the index and the candidates from the match are
    // positions in this list and are used on units below.
    std::vector<std::wstring> names;
    names.reserve(units.size());
    for (const AssistantUnit& u : units) names.push_back(u.name);
    const UnitNameMatch m = matchUnitName(typedName, names);
    // Returned by value, because the list is local and ends with this call.
    if (m.index >= 0) return units[size_t(m.index)];
    // Two failures get different replies: no candidate means the name is unknown, while several
    // mean it is ambiguous and they are listed for the user to choose from.
    if (m.candidates.empty())
        return answer(L"Unit \"" + typedName + L"\" tidak ditemukan. Tidak ada yang diubah; tulis nama unit seperti " +
                      L"di Kontrol TV, mis. " + example + L".");
    std::vector<std::wstring> which;
    for (int i : m.candidates) which.push_back(units[size_t(i)].name);
    return answer(L"\"" + typedName + L"\" bisa berarti " + joinUnitCandidates(which) +
                  L". Tidak ada yang diubah; sebutkan nama unitnya, mis. " + example + L".");
}

// A name that is only the word for a unit, or nothing.
bool namesNoUnit(const std::wstring& name) {
    // Catches "matikan tv", where a lookup of the bare word would give a less useful reply than
    // the hint on how to name a unit.
    const std::wstring key = unitNameKey(name);
    return key.empty() || key == L"tv" || key == L"unit";
}

std::optional<AssistantCommandResult> stopRequest(const std::wstring& t, const AssistantCommandInputs& in) {
    // Each prefix ends in a space, so "stopkontak" is not read as a stop command. When no prefix
    // fits, nullopt lets the later rules try the text.
    for (const wchar_t* prefix : {L"matikan ", L"stop ", L"selesaikan "}) {
        const std::wstring p = prefix;
        if (!beginsWith(t, p)) continue;
        const std::wstring name = trimWString(t.substr(p.size()));
        if (namesNoUnit(name)) return answer(kStopHint);
        auto unit = resolveUnit(name, in, L"\"matikan PS 1\"");
        if (auto* r = std::get_if<AssistantCommandResult>(&unit)) return *r;
        const AssistantUnit& u = std::get<AssistantUnit>(unit);
        // The name is the one from the unit list, not the typed spelling, and the id goes with it.
        // The 0 is the minutes field, which a stop does not need.
        return tvRequest({u.name, L"stop", 0, u.unitId});
    }
    return std::nullopt;
}

std::optional<AssistantCommandResult> extendRequest(const std::wstring& t, const AssistantCommandInputs& in) {
    for (const wchar_t* prefix : {L"tambah ", L"extend "}) {
        const std::wstring p = prefix;
        if (!beginsWith(t, p)) continue;
        const std::wstring rest = t.substr(p.size());
        // "tambah stok" and the like are not about time: they go on to the later rules.
        if (!containsAny(rest, {L"menit", L"mnt", L"min", L"jam", L"tv "}) &&
            rest.find_first_of(L"0123456789") == std::wstring::npos)
            continue;
        const std::vector<Token> k = tokens(rest);
        const std::vector<Duration> found = durations(k);
        // Exactly one duration is accepted. With none there is no amount, and with two, as in "30
        // menit ps 1 15 menit", it is unclear which one counts.
        if (found.size() != 1 || !found[0].valid) return answer(kExtendHint);
        const Duration& d = found[0];
        // A number or a joining word right next to the duration: a range, a product, a sum.
        // Only a name that comes first and ends in its number ("tambah ps 1 30 menit") may
        // put a number there.
        size_t afterBegin = d.last + 1;
        while (afterBegin < k.size() && isFiller(k[afterBegin])) ++afterBegin;
        // For "ps 1 30 menit" the tokens are ps, 1, 30, menit: the duration starts at 2 and
        // nothing follows it, so the 1 is taken as the end of the name. "2 30 menit" starts its
        // duration at 1 and fails this test, so it gets the hint.
        const bool nameFirst = d.first >= 2 && k[0].kind == Token::Word && afterBegin >= k.size();
        if (d.first > 0 && joinsNumbers(k[d.first - 1]) && !(nameFirst && k[d.first - 1].kind == Token::Number))
            return answer(kExtendHint);
        // A number is let through on this side because "30 menit 2" can name a unit by its number.
        // A symbol or a word such as "atau" straight after the duration is refused.
        if (d.last + 1 < k.size() && k[d.last + 1].kind != Token::Number && joinsNumbers(k[d.last + 1]))
            return answer(kExtendHint);
        // A typed "0 menit" is a valid duration, so it has to be stopped here.
        if (d.minutes < 1) return answer(kExtendHint);
        if (d.minutes > kMaxExtendMinutes) return answer(L"Paling lama 24 jam sekali tambah. Tidak ada yang diubah.");

        // The unit: the words before the duration or those after it. Words on both sides
        // ("tambah tv 1 30 menit 2 orang") stay together as one name, which then names no
        // unit: which one was meant is not for the interpreter to guess.
        std::wstring name;
        // With words on both sides the name is the whole rest, duration included. In "30 menit
        // untuk ps 1" the filler is skipped and "ps 1" remains. With nothing but filler after the
        // duration, no branch runs and the empty name leads to the hint below.
        if (d.first > 0 && afterBegin < k.size()) name = trimWString(rest);
        else if (d.first > 0) name = trimWString(rest.substr(0, k[d.first - 1].end));
        else if (afterBegin < k.size()) name = trimWString(rest.substr(k[afterBegin].begin));
        if (namesNoUnit(name)) return answer(kExtendHint);
        auto unit = resolveUnit(name, in, L"\"tambah 30 menit PS 1\"");
        if (auto* r = std::get_if<AssistantCommandResult>(&unit)) return *r;
        const AssistantUnit& u = std::get<AssistantUnit>(unit);
        AssistantTvRequest request{u.name, L"extend", d.minutes, u.unitId};
        // The request goes into confirmRequest while tvRequest stays unset, so applying this
        // result sends nothing. For 780 minutes the question reads "780 menit (13 jam 0 menit)".
        if (d.minutes > kConfirmAboveMinutes) {
            AssistantCommandResult r =
                answer(L"Tambah " + number(d.minutes) + L" menit (" + number(d.minutes / 60) + L" jam " +
                       number(d.minutes % 60) + L" menit) untuk " + u.name +
                       L"? Itu lebih dari 12 jam. Ketik \"ya\" untuk melanjutkan; perintah lain membatalkannya.");
            r.confirmRequest = std::move(request);
            return r;
        }
        return tvRequest(std::move(request));
    }
    return std::nullopt;
}

} // namespace

// Takes a request that extendRequest has already checked and resolved. The limits and the unit
// lookup are not repeated, so pass it the stored confirmRequest and not one built by hand.
AssistantCommandResult confirmedTvRequest(const AssistantTvRequest& request) { return tvRequest(request); }

// The whole text has to be one of these words. "ya tambah 30 menit tv 2" is therefore not a
// confirmation and is left to be read as a command of its own.
bool isConfirmation(const std::wstring& text) {
    const std::wstring t = unitNameKey(text);
    return t == L"ya" || t == L"iya" || t == L"y" || t == L"ok" || t == L"oke" || t == L"lanjut" || t == L"ya lanjut";
}

// ---- 4. The rules -----------------------------------------------------------------------

AssistantCommandResult runAssistantCommand(const std::wstring& typed, const AssistantCommandInputs& in) {
    // The rules below compare against lower-case words, and the prefix tests look at position 0,
    // so both steps must come before them.
    const std::wstring t = trimWString(toLowerW(typed));

    if (t.empty()) return answer(L"Tulis perintah dulu, mis. \"tambah 30 menit TV 1\".");

    // From here on the first matching rule returns, so the order decides between overlapping
    // words: "ringkasan unit" opens the summary and never reaches the unit questions.
    if (containsAny(t, {L"ringkasan", L"rangkuman", L"rekap hari", L"omzet", L"omset", L"pendapatan"})) {
        AssistantCommandResult r;
        r.acted = true;
        r.openDailySummary = true;
        return r;
    }
    // "tur" must be the whole text, since as a substring it would also match words such as "fitur"
    // or "turun".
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
    if (!beginsWith(t, L"tambah ") && !beginsWith(t, L"extend ") && !beginsWith(t, L"matikan") &&
        !beginsWith(t, L"stop")) {
        // Without the guard above, "tambah 30 menit unit 1" would be answered with the unit
        // counts, because it contains "unit".
        if (auto r = unitQuestion(t, in)) return *r;
    }
    if (auto r = stopRequest(t, in)) return *r;
    // Texts such as "tambah stok" come back as nullopt and go on to the page rules below.
    if (auto r = extendRequest(t, in)) return *r;

    if (contains(t, L"laporan")) return goTo(assistant_screen::kLaporan, L"Membuka laporan & insight.");
    if (containsAny(t, {L"member", L"pelanggan"}) && containsAny(t, {L"teratas", L"sering", L"paling"}))
        return goTo(assistant_screen::kLaporan, L"Lihat kartu Member Teratas di halaman Laporan.");
    // A bare "tv" opens the page only as the whole text; as a substring it would catch any
    // sentence that mentions a TV.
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

uint64_t applyAssistantCommand(const AssistantCommandResult& r, AssistantHost& host) {
    // The returned id belongs to the TV request, and 0 stands for a result without one. The answer
    // text and a pending confirmRequest are not handled here, so the caller has to deal with them.
    const uint64_t id = r.tvRequest ? host.requestTvAction(*r.tvRequest) : 0;
    if (r.openDailySummary) host.openDailySummary();
    if (r.startTour) host.startTour();
    if (!r.module.empty()) host.openModuleByName(r.module);
    // Screen ids start at 0, so a negative value means there is no page to open.
    if (r.navigateTo >= 0) host.navigate(r.navigateTo);
    if (!r.toast.empty()) host.toast(r.toast);
    return id;
}

// The badges are read once, now, while units and the security summary are fetched when a rule asks
// for them. Both callbacks hold a reference to host, so it must outlive the returned inputs.
AssistantCommandInputs assistantCommandInputs(AssistantHost& host) {
    AssistantCommandInputs in;
    in.units = [&host] { return host.tvUnits(); };
    in.badges = host.badges();
    in.securitySummary = [&host] { return host.securitySummaryText(); };
    return in;
}
