// Owner security alerts: reading and remembering notes, their texts, and the poll.
//
// Index
//   Reading and remembering notes .... parseOwnerAlerts, ownerAlertKey, rememberOwnerAlerts
//   Texts ............................ messages, ownerSecuritySummary, demoOwnerAlerts
//   The poll ......................... OwnerAlerts::update, onSignOut, summaryText
#include "app/owner_alerts.h"

#include <algorithm>
#include <charconv>

#include "app/app.h"
#include "app/sounds.h"
#include "foundation/api_client.h"
#include "foundation/safe_text.h"

namespace {

constexpr int kAssistantKindSecurity = 11;  // a click on the bubble opens the summary
constexpr size_t kAlertTimeKeyChars = 13;   // "2025-03-07 09" keeps the hour, drops the rest
constexpr size_t kAlertMessageMaxChars = 400;  // a note's text is wrapped over a few lines

// Plain decimal digits, whatever the process locale.
std::wstring decimalText(size_t v) {
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::wstring(buf, end);
}

bool isAdminRole(const std::wstring& role) { return role == L"admin"; }

// The stand-in staff member of the demo notes.
constexpr const wchar_t* kDemoStaffName = L"Dimas";

} // namespace

// ---- Reading and remembering notes --------------------------------------------------------

std::vector<OwnerAlert> parseOwnerAlerts(const JsonValue& data) {
    std::vector<OwnerAlert> out;
    const JsonValue& items = data.get("items");
    if (!items.isArray()) return out;
    out.reserve(items.items.size());
    for (const JsonValue& item : items.items) {
        OwnerAlert a;
        a.tipe = safeShownText(item.get("tipe").asWString());
        a.level = safeShownText(item.get("level").asWString());
        a.judul = safeShownText(item.get("judul").asWString());
        a.pesan = safeShownText(item.get("pesan").asWString(), kAlertMessageMaxChars);
        a.waktu = safeShownText(item.get("waktu").asWString());
        out.push_back(std::move(a));
    }
    return out;
}

std::wstring ownerAlertKey(const OwnerAlert& alert) {
    return alert.tipe + L"|" + alert.judul + L"|" + alert.waktu.substr(0, kAlertTimeKeyChars);
}

std::vector<bool> rememberOwnerAlerts(std::vector<std::wstring>& seen, const std::vector<OwnerAlert>& alerts) {
    std::vector<bool> fresh;
    fresh.reserve(alerts.size());
    for (const OwnerAlert& a : alerts) {
        std::wstring key = ownerAlertKey(a);
        bool known = std::find(seen.begin(), seen.end(), key) != seen.end();
        if (!known) seen.push_back(std::move(key));
        fresh.push_back(!known);
    }
    // A reply with many new notes could leave more than one step's worth; the memory stays
    // bounded whatever the server sends.
    while (seen.size() > kSeenAlertKeysMax)
        seen.erase(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(kSeenAlertKeysDrop));
    return fresh;
}

// ---- Texts --------------------------------------------------------------------------------

std::wstring ownerAlertCountMessage(size_t noteCount) {
    return L"Pantauan keamanan: ada " + decimalText(noteCount) +
           L" catatan dalam 7 hari terakhir. Klik untuk melihat.";
}

std::wstring ownerAlertNoteMessage(const OwnerAlert& alert) {
    return L"Peringatan keamanan: " + alert.judul + L". " + alert.pesan;
}

Color ownerAlertColour(const OwnerAlert& alert) {
    return alert.level == L"danger" ? Palette::red() : Palette::amber();
}

std::wstring ownerSecuritySummary(const std::wstring& role, bool loaded, const std::vector<OwnerAlert>& alerts) {
    if (!isAdminRole(role)) return kSummaryNotAdmin;
    if (!loaded) return kSummaryStillChecking;
    if (alerts.empty()) return kSummaryAllClear;
    std::wstring text = L"Catatan keamanan (" + decimalText(alerts.size()) + L"):";
    const size_t listed = std::min(alerts.size(), kSummaryNoteLines);
    for (size_t i = 0; i < listed; ++i) {
        const OwnerAlert& a = alerts[i];
        text += L"\n";
        text += a.level == L"danger" ? L"\u25B2 " : L"\u2022 ";
        text += a.judul + L": " + a.pesan;
    }
    if (alerts.size() > kSummaryNoteLines)
        text += L"\n\u2022 ... dan " + decimalText(alerts.size() - kSummaryNoteLines) +
                L" lainnya (lihat Log Aktivitas).";
    text += L"\nPeringatan penting juga dikirim ke email rental (owner).";
    return text;
}

std::vector<OwnerAlert> demoOwnerAlerts() {
    const std::wstring name = kDemoStaffName;
    return {
        {L"owner_void_berulang", L"danger", L"Void berulang oleh " + name, L"3x void hari ini.", L""},
        {L"owner_tv_nyala", L"danger", L"PS 4 menyala tanpa transaksi", L"Colokan ON sekitar 25 menit tanpa sesi sewa.",
         L""},
        {L"owner_jeda_berulang", L"warning", L"PS 3 sering dijeda", L"Sesi berjalan ini sudah dijeda 4x.", L""},
        {L"owner_diskon_besar", L"warning", L"Diskon besar diberikan",
         L"PS 2 mendapat diskon Rp 30.000 (50% dari Rp 60.000). (" + name + L")", L""},
    };
}

// ---- The poll -----------------------------------------------------------------------------

// The poll's intervals are real time: the frame's own step is clamped for animations and
// would run the poll at half speed while the program idles.
void OwnerAlerts::update(App& app, float) { step(app, app.clockDt); }

void OwnerAlerts::step(App& app, float seconds) {
    const float dt = seconds;
    const Session& session = app.session;
    if (!session.signedIn()) return;
    if (!isAdminRole(session.operatorInfo.role)) return;

    if (session.isDemo()) {
        if (!loaded) {
            loaded = true;
            notes = demoOwnerAlerts();
        }
        return;
    }

    if (poll.tick(dt, [&] { return apiGet("rilo_ai.php", {paramAction("anomali")}, session.token); })) return;

    ApiResponse reply;
    if (poll.take(app, reply) != PolledRequest::Reply::Taken || !reply.ok) return;

    std::vector<OwnerAlert> fresh = parseOwnerAlerts(reply.data);
    std::vector<bool> isNew = rememberOwnerAlerts(seenKeys, fresh);
    auto firstNew = std::find(isNew.begin(), isNew.end(), true);
    if (firstNew != isNew.end()) {
        if (!loaded) {
            app.assistant().say(ownerAlertCountMessage(fresh.size()), kAssistantKindSecurity, Palette::amber(),
                                IconWarning, true);
        } else {
            const OwnerAlert& note = fresh[static_cast<size_t>(firstNew - isNew.begin())];
            app.assistant().say(ownerAlertNoteMessage(note), kAssistantKindSecurity, ownerAlertColour(note),
                                IconWarning, true);
            playSound(SoundAlert, app.muted);
        }
    }
    notes = std::move(fresh);
    loaded = true;
}

void OwnerAlerts::onSignOut(App&) {
    notes.clear();
    seenKeys.clear();
    poll.restart();  // a reply still on its way lands in a record nobody reads
    loaded = false;
}

std::wstring OwnerAlerts::summaryText(const App& app) const {
    return ownerSecuritySummary(app.session.operatorInfo.role, loaded, notes);
}
