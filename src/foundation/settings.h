// The per-PC settings (settings.json in the data folder): one process-wide record whose
// fields everybody reads directly, loaded once, and written whole by Settings::save.
#pragma once
#include <cstdint>
#include <string>

struct JsonValue;

// Layout of the timer overlay that the TVs draw. Corner codes and colours are passed
// through to the TVs unchecked.
struct TvOverlayLayout {
    std::string posTimer = "BL";
    std::string posTvNo = "TL";
    std::string posCustomer = "TR";
    std::string posRental = "BR";
    int32_t timerSize = 64;   // 1..140
    int32_t labelSize = 11;   // 1..32
    int32_t infoSize = 18;    // 1..48
    int32_t rentalSize = 14;  // 1..36
    int32_t margin = 28;      // 0..96
    std::string colorNormal = "#00FF9D";
    std::string colorWarning = "#FFD84D";
    std::string colorDanger = "#FF4D6A";
    std::string colorOpenBill = "#00E5FF";
    std::string colorInfo = "#FFFFFF";
    std::string colorLabel = "#CCFFFFFF";
    bool showTvNo = true;
    bool showCustomer = true;
    bool showRental = true;
    bool showLabel = true;
    bool hidden = false;
};

// Texts that start out in the record (and come back in tests).
inline constexpr const wchar_t* kDefaultReceiptFooter = L"Terima kasih telah bermain di rental kami!";
// The shop changes it on the profile page; the lock screen compares against it.
inline constexpr const wchar_t* kDefaultCashierPin = L"5826";
inline constexpr const wchar_t* kDefaultTvOverlayMsg =
    L"Waktu sewa hampir habis, hubungi kasir untuk +Waktu";

// Where the six link buttons of the sign-in pages lead, in their order: the product's web
// site, its Instagram, Facebook, TikTok and YouTube pages and a WhatsApp chat link (UTF-8).
struct SignInLinks {
    std::string website = "https://rilobilling.id";
    std::string instagram = "https://www.instagram.com/rilobilling";
    std::string facebook = "https://www.facebook.com/rilobilling";
    std::string tiktok = "https://www.tiktok.com/@rilobilling";
    std::string youtube = "https://www.youtube.com/@rilobilling";
    std::string whatsapp = "https://wa.me/message/RILOBILLING";
};

struct Settings {
    static inline bool useIdr = false;
    static inline std::wstring receiptFooter = kDefaultReceiptFooter;
    static inline std::wstring cashierPin = kDefaultCashierPin;
    static inline int32_t tvWarnMin = 5;
    static inline std::wstring tvOverlayMsg = kDefaultTvOverlayMsg;
    static inline bool tvAutoOff = true;
    static inline TvOverlayLayout tvOverlay;
    static inline int32_t accent = 0;      // 0..4
    static inline bool tourDone = false;
    static inline SignInLinks signInLinks;
    static inline int32_t renderMode = 0;  // 0 automatic, 1 software, 2 hardware

    // What the last load found wrong with settings.json, for a notice to the cashier; empty
    // when the file was read or did not exist.
    static inline std::wstring loadProblem;
    // No cashier PIN is known: settings.json could not be read and no PIN could be recovered
    // from it, or the file says so (an empty "cashier_pin", written while unknown). The lock
    // screen then refuses to lock rather than open with the default PIN everybody can read.
    static inline bool pinUnknown = false;

    // Reads settings.json on the first call of the process only; a missing file leaves the
    // defaults. A file that exists but cannot be read (cut, empty, not JSON, too large, no
    // permission, not a regular file) is never written over: it is moved aside to
    // "settings.json.bad" (see platform::moveAside), the log and `loadProblem` say so, its
    // cashier PIN is recovered when it can still be read, and the tour is not offered again.
    // When it cannot be moved aside, save() refuses for the rest of the run.
    static void load();
    // Rewrites the whole file atomically; false (and a log line) when it could not.
    static bool save();
    static bool usesIdr();
    // Minutes raised to at least 1; an empty message keeps the current one. Saves.
    static bool setTvWarning(int32_t minutes, const std::wstring& message, bool autoOff);
    // Copies a non-empty JSON string member into `target`; anything else leaves it.
    static void readString(const JsonValue& object, const std::string& key, std::string& target);

    // Tests only: every field back to its default and the next load reads the file again.
    static void resetForTests();
};

// 4 to 8 characters, each an ASCII digit.
bool isValidCashierPin(const std::wstring& pin);

// settings.json in the data folder, which is created on the way.
std::wstring settingsPath();
std::string settingsPathUtf8();
