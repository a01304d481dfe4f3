// Owner security alerts: the anomaly poll and what the mascot says about it, the security
// summary, the once-a-day target celebration and the rule that decides whether the mascot
// may show in a frame.
//
// Index
//   Reading and remembering notes .... parseOwnerAlerts, ownerAlertKey, rememberOwnerAlerts
//   Texts ............................ messages, ownerSecuritySummary, demoOwnerAlerts
//   App operations ................... pollOwnerAlerts, resetOwnerAlerts, securitySummaryText,
//                                      celebrateDailyTarget, canShowAssistant
#include "app/owner_alerts.h"

#include <algorithm>
#include <charconv>

#include "app/sounds.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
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

// ---- App operations -----------------------------------------------------------------------

void App::pollOwnerAlerts(float step) {
    if (sessionToken.empty() || operatorInfo.username.empty()) return;
    // The notes name staff members and what they did; they are fetched only for the owner,
    // the one person they are shown to.
    if (!isAdminRole(operatorInfo.role)) return;

    if (sessionToken == L"demo") {
        if (!alertsLoaded) {
            alertsLoaded = true;
            ownerAlerts = demoOwnerAlerts();
        }
        return;
    }

    if (!alertRequest) {
        alertPollTimer -= step;
        if (alertPollTimer > 0) return;
        alertPollTimer = kOwnerAlertPollInterval;
        alertRequest = apiGet("rilo_ai.php", {paramAction("anomali")}, sessionToken);
        return;
    }
    if (!alertRequest->done.load()) return;

    HttpResult result = alertRequest->result();
    alertRequest.reset();
    ApiResponse reply = parseApiResponse(result);
    if (!reply.ok) return;

    std::vector<OwnerAlert> notes = parseOwnerAlerts(reply.data);
    std::vector<bool> fresh = rememberOwnerAlerts(seenAlertKeys, notes);
    auto firstNew = std::find(fresh.begin(), fresh.end(), true);
    if (firstNew != fresh.end()) {
        if (!alertsLoaded) {
            assistant.say(ownerAlertCountMessage(notes.size()), kAssistantKindSecurity, Palette::amber(), IconWarning,
                          true);
        } else {
            const OwnerAlert& note = notes[static_cast<size_t>(firstNew - fresh.begin())];
            assistant.say(ownerAlertNoteMessage(note), kAssistantKindSecurity, ownerAlertColour(note), IconWarning, true);
            playSound(SoundAlert, muted);
        }
    }
    ownerAlerts = std::move(notes);
    alertsLoaded = true;
}

void App::resetOwnerAlerts() {
    ownerAlerts.clear();
    seenAlertKeys.clear();
    alertRequest.reset();  // a reply still on its way lands in a record nobody reads
    alertPollTimer = kOwnerAlertFirstPoll;
    alertsLoaded = false;
}

std::wstring App::securitySummaryText() const {
    return ownerSecuritySummary(operatorInfo.role, alertsLoaded, ownerAlerts);
}

void App::celebrateDailyTarget() {
    std::wstring today = formatTodayLong();
    if (targetCelebratedDate == today) return;
    targetCelebratedDate = today;
    burstConfetti(-1, -1);
    assistant.reaction = 1;
    toast(kTargetReachedToast, false);
}

bool App::canShowAssistant() const {
    if (currentScreenId == ScreenDashboard && hasUnseenBanner()) return false;
    if (summaryPanelOpen || tourStep >= 0) return false;
    if (sessionToken.empty() || operatorInfo.username.empty()) return false;
    if (currentScreenId == ScreenLogin || currentScreenId == ScreenRegister) return false;
    if (aiChatOpen && !aiChatMinimised) return false;
    if (paletteOpen || lockActive) return false;
    return !updateDialogShown();
}
