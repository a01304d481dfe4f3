// OwnerAlerts: the anomaly poll for the shop owner (rilo_ai.php "anomali" every 180 s, the
// first 20 s of signed-in time after sign-in), what the mascot is told about new notes, and
// the security summary. The notes name staff members and what they did, so only an
// administrator's session asks for them. This header also holds the pieces that need no
// application object: reading the reply's notes, the memory of notes already counted, the
// announcement texts and the summary.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/polled_request.h"
#include "app/shell_feature.h"
#include "foundation/json_value.h"

// One security note for the shop owner.
struct OwnerAlert {
    std::wstring tipe, level, judul, pesan, waktu;
};

// The first request comes this long (application clock, signed in) after sign-in; each
// later one this long after the previous reply.
inline constexpr float kOwnerAlertFirstPoll = 20.0f;
inline constexpr float kOwnerAlertPollInterval = 180.0f;
// The seen-key memory: past kSeenAlertKeysMax keys, the oldest kSeenAlertKeysDrop go.
inline constexpr size_t kSeenAlertKeysMax = 300;
inline constexpr size_t kSeenAlertKeysDrop = 100;
// Notes listed one by one in the summary.
inline constexpr size_t kSummaryNoteLines = 7;

inline constexpr const wchar_t* kSummaryNotAdmin = L"Pantauan keamanan hanya bisa dilihat akun admin/owner.";
inline constexpr const wchar_t* kSummaryStillChecking = L"Rilo masih memeriksa data keamanan. Coba lagi sebentar lagi.";
inline constexpr const wchar_t* kSummaryAllClear = L"Aman! Tidak ada pola mencurigakan dalam 7 hari terakhir.";
inline constexpr const wchar_t* kTargetReachedToast = L"Target omzet harian tercapai! Mantap!";

// data.items of the reply, in order; each field read as JsonValue::asWString reads it.
// A missing or non-array "items" gives an empty list.
std::vector<OwnerAlert> parseOwnerAlerts(const JsonValue& data);

// tipe | judul | the first 13 characters of waktu: two sendings of one note whose times
// differ only in the seconds count as one.
std::wstring ownerAlertKey(const OwnerAlert& alert);

// Appends the key of every note not yet in `seen` and returns, per note, whether it was new
// (a note repeated inside one list counts once). Then trims the memory, oldest first, in
// steps of 100 until it holds at most 300 keys.
std::vector<bool> rememberOwnerAlerts(std::vector<std::wstring>& seen, const std::vector<OwnerAlert>& alerts);

// The mascot's message of the first reply after sign-in, counting the whole reply.
std::wstring ownerAlertCountMessage(size_t noteCount);
// The mascot's message about one new note.
std::wstring ownerAlertNoteMessage(const OwnerAlert& alert);
// Red for a "danger" note, amber for anything else.
Color ownerAlertColour(const OwnerAlert& alert);

// The summary as the assistant shows it, for an operator of `role`.
std::wstring ownerSecuritySummary(const std::wstring& role, bool loaded, const std::vector<OwnerAlert>& alerts);

// The four sample notes of demo mode.
std::vector<OwnerAlert> demoOwnerAlerts();

class OwnerAlerts : public ShellFeature {
public:
    // The summary as the assistant shows it, for the signed-in operator.
    std::wstring summaryText(const App& app) const;

    const char* name() const override { return "alerts"; }
    int rank() const override { return RankOwnerAlerts; }
    // Sign-out returns everything to the start: a new sign-in counts every note again.
    void onSignOut(App& app) override;
    // The poll: its timer runs only while an administrator is signed in and stands still
    // while a request is in flight. Demo mode shows the sample notes without asking.
    void update(App& app, float dt) override;
    // One step of the poll after `seconds` of real time.
    void step(App& app, float seconds);

    std::vector<OwnerAlert> notes;
    std::vector<std::wstring> seenKeys;
    PolledRequest poll{{.interval = kOwnerAlertPollInterval,
                        .firstDelay = kOwnerAlertFirstPoll,
                        .waitsWhileInFlight = true,
                        // A failed poll changes nothing; pages that get a 401 sign out.
                        .signsOutOnExpiry = false}};
    bool loaded = false;
};
