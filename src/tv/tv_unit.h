// TvUnit: one rentable unit (a console in front of a TV) as the unit list of tv.php
// describes it, with the session running on it and the values derived from the clocks:
// the countdown of a fixed session, the elapsed time and running bill of open billing, and
// what the customer still has to pay.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct JsonValue;

struct TvUnit {
    int64_t tvId = 0;              // "id"
    std::wstring name;             // "nama_tv"; "TV" when empty
    std::wstring category;         // "nama_kategori"
    std::wstring status;           // "available", "active" or "paused"; "available" when empty
    std::wstring package;          // "nama_paket"; "Open Billing" for open billing without one
    std::wstring customer;         // "nama_pelanggan"
    std::wstring ip;               // "ip_address": RA Rerada app on the LAN, maybe "host:port"
    std::wstring brand;            // "tv_brand"; "non-android" = controlled by its plug alone
    std::wstring pairingCode;      // "pairing_token"
    int64_t categoryId = 0;        // "kategori_id"
    int64_t total = 0;             // "total_bayar", rupiah, as the service reports it
    int32_t secondsLeft = 0;       // "sisa_detik" at the time of the reply
    bool hasPlug = false;          // "has_plug"
    bool bridgeOnline = false;     // RA Rerada answered lately; kept across lists by tvId
    double syncTick = 0;           // tickSeconds() when the row was read: base of the countdown
    int64_t openStart = 0;         // "start_time_epoch", service clock
    int64_t tariffPerMin = 0;      // "tarif_per_menit", rupiah per whole minute
    int64_t secondsAtPause = 0;    // "sisa_detik_pause": open billing time frozen at the pause
    bool open = false;             // "jenis_paket" is exactly "open"
    bool overlayHidden = false;    // countdown overlay hidden on the TV; false in a fresh list
    std::wstring fnbSummary;       // "fnb_summary"
    int64_t fnbTotal = 0;          // "fnb_total", rupiah
    int64_t trxId = 0;             // "trx_id"
    int64_t targetEpoch = 0;       // "target_selesai_epoch", service clock
    int64_t startEpoch = 0;        // "start_time_epoch", service clock
    int64_t revision = 0;          // "recovery_revision"
    std::wstring payStatus;        // "payment_status", e.g. "paid"
    std::wstring payTiming;        // "payment_timing"
    std::wstring payMethod;        // "payment_method"
    bool hasPrepaid = false;       // the row carries "dibayar_depan" at all
    int64_t prepaid = 0;           // "dibayar_depan", rupiah
    std::wstring photoUrl;         // "foto_url"

    // One element of the tv.php list, read leniently (a missing key gives the default).
    // bridgeOnline is left false: the list keeps it from the previous list itself.
    static TvUnit fromJson(const JsonValue& row, double syncTick);

    // A running fixed session counts down from secondsLeft since syncTick, never below 0;
    // any other status shows secondsLeft as stored.
    int32_t remainingSeconds() const;
    // Open billing: seconds played on the service's clock (frozen while paused); 0 otherwise.
    int32_t openElapsed() const;
    // The bill so far: total, plus for open billing the tariff per whole minute played.
    int64_t runningBill() const;
    // What is still to pay: the bill less the prepaid amount; nothing for a paid session
    // without F&B; never below 0.
    int64_t amountDue() const;
    // The session is over: a free unit without package, customer, bill, clocks, payment,
    // prepaid amount, F&B or transaction.
    void endSession();
    // A session started here that the service has not confirmed yet: its payment as the
    // start asked for it. Paid in front or from a member's time balance, `price` counts as
    // prepaid (nothing is due but later F&B); otherwise all of it is due at the end. The
    // F&B and the transaction of any earlier session are gone.
    void takeLocalPayment(bool paidInFront, bool memberBalance, const std::wstring& method, int64_t price);
    // Both the RA Rerada address and the pairing code are known.
    bool bridgeConfigured() const { return !ip.empty() && !pairingCode.empty(); }
};

// The page's "Tagihan Berjalan": the running bills of every unit in session (active or
// paused), open-billing minutes included; the assistant's "tagihan berjalan" adds up the
// same summaries the same way.
int64_t runningBillSum(const std::vector<TvUnit>& units);
