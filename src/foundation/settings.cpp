// settings.json: one table of keys drives both loading (with each key's rule) and saving
// (in table order), so the two can never disagree about names or order.
#include "foundation/settings.h"

#include "foundation/format.h"

#include <algorithm>
#include <vector>

#include "foundation/json_value.h"
#include "foundation/storage.h"
#include "foundation/utf.h"
#include "platform/files.h"

namespace {

constexpr const char* kFileName = "settings.json";
// One byte less than the remembered-login limit; kept as the file has always been read.
constexpr int64_t kMaxSettingsBytes = 65535;

bool g_loaded = false;
// settings.json could not be read nor moved aside: it is never written over.
bool g_writeBlocked = false;

enum class Rule {
    Bool,          // asBool(default)
    WideNonEmpty,  // text form, only when not empty
    Pin,           // text form, only when it is a valid cashier PIN
    Int,           // asInt64(default) as 32 bits, clamped to lo..hi
    Text,          // readString
    RenderMode,    // see applyRenderMode
};

struct Key {
    const char* name;
    Rule rule;
    void* field;
    int64_t def = 0;
    int32_t lo = INT32_MIN;
    int32_t hi = INT32_MAX;
};

// The file's members, in the order they are written.
const std::vector<Key>& keys() {
    static const std::vector<Key> table = [] {
        TvOverlayLayout& o = Settings::tvOverlay;
        SignInLinks& l = Settings::signInLinks;
        return std::vector<Key>{
            {"use_idr", Rule::Bool, &Settings::useIdr, 0},
            {"receipt_footer", Rule::WideNonEmpty, &Settings::receiptFooter},
            {"cashier_pin", Rule::Pin, &Settings::cashierPin},
            {"tv_warn_min", Rule::Int, &Settings::tvWarnMin, 5, 1},
            {"tv_overlay_msg", Rule::WideNonEmpty, &Settings::tvOverlayMsg},
            {"tv_auto_off", Rule::Bool, &Settings::tvAutoOff, 1},
            {"ov_pos_timer", Rule::Text, &o.posTimer},
            {"ov_pos_tvno", Rule::Text, &o.posTvNo},
            {"ov_pos_customer", Rule::Text, &o.posCustomer},
            {"ov_pos_rental", Rule::Text, &o.posRental},
            {"ov_timer_size", Rule::Int, &o.timerSize, 64, 1, 140},
            {"ov_label_size", Rule::Int, &o.labelSize, 11, 1, 32},
            {"ov_info_size", Rule::Int, &o.infoSize, 18, 1, 48},
            {"ov_rental_size", Rule::Int, &o.rentalSize, 14, 1, 36},
            {"ov_margin", Rule::Int, &o.margin, 28, 0, 96},
            {"ov_color_normal", Rule::Text, &o.colorNormal},
            {"ov_color_warning", Rule::Text, &o.colorWarning},
            {"ov_color_danger", Rule::Text, &o.colorDanger},
            {"ov_color_openbill", Rule::Text, &o.colorOpenBill},
            {"ov_color_info", Rule::Text, &o.colorInfo},
            {"ov_color_label", Rule::Text, &o.colorLabel},
            {"ov_show_tvno", Rule::Bool, &o.showTvNo, 1},
            {"ov_show_customer", Rule::Bool, &o.showCustomer, 1},
            {"ov_show_rental", Rule::Bool, &o.showRental, 1},
            {"ov_show_label", Rule::Bool, &o.showLabel, 1},
            {"ov_hidden", Rule::Bool, &o.hidden, 0},
            {"accent", Rule::Int, &Settings::accent, 0, 0, 4},
            {"tour_done", Rule::Bool, &Settings::tourDone, 0},
            {"link_website", Rule::Text, &l.website},
            {"link_instagram", Rule::Text, &l.instagram},
            {"link_facebook", Rule::Text, &l.facebook},
            {"link_tiktok", Rule::Text, &l.tiktok},
            {"link_youtube", Rule::Text, &l.youtube},
            {"link_whatsapp", Rule::Text, &l.whatsapp},
            {"render_mode", Rule::RenderMode, &Settings::renderMode},
        };
    }();
    return table;
}

// Whole 64-bit values are cut to 32 bits first, as the file has always been read.
int32_t clampedInt(const JsonValue& v, const Key& k) {
    int32_t n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v.asInt64(k.def))));
    return std::clamp(n, k.lo, k.hi);
}

// "render_mode" wins; an older file may only say "render_software": true.
void applyRenderMode(const JsonValue& doc) {
    int32_t& mode = Settings::renderMode;
    if (doc.contains("render_mode")) {
        mode = static_cast<int32_t>(static_cast<uint32_t>(
            static_cast<uint64_t>(doc.get("render_mode").asInt64(0))));
    } else if (doc.contains("render_software") && doc.get("render_software").asBool(false)) {
        mode = 1;
    }
    if (mode < 0 || mode > 2) mode = 0;
}

void apply(const JsonValue& doc, const Key& k) {
    if (k.rule == Rule::RenderMode) {
        applyRenderMode(doc);
        return;
    }
    if (!doc.contains(k.name)) return;
    const JsonValue& v = doc.get(k.name);
    switch (k.rule) {
    case Rule::Bool:
        *static_cast<bool*>(k.field) = v.asBool(k.def != 0);
        break;
    case Rule::WideNonEmpty: {
        std::wstring w = v.asWString();
        if (!w.empty()) *static_cast<std::wstring*>(k.field) = std::move(w);
        break;
    }
    case Rule::Pin: {
        std::wstring w = v.asWString();
        if (isValidCashierPin(w)) *static_cast<std::wstring*>(k.field) = std::move(w);
        // Written so while no PIN was known: it stays unknown, never the default.
        else if (v.isString() && w.empty()) Settings::pinUnknown = true;
        break;
    }
    case Rule::Int:
        *static_cast<int32_t*>(k.field) = clampedInt(v, k);
        break;
    case Rule::Text:
        Settings::readString(doc, k.name, *static_cast<std::string*>(k.field));
        break;
    case Rule::RenderMode:
        break;
    }
}

JsonValue valueOf(const Key& k) {
    switch (k.rule) {
    case Rule::Bool:
        return JsonValue(*static_cast<bool*>(k.field));
    case Rule::Pin:
        if (Settings::pinUnknown) return JsonValue(std::wstring());
        return JsonValue(*static_cast<std::wstring*>(k.field));
    case Rule::WideNonEmpty:
        return JsonValue(*static_cast<std::wstring*>(k.field));
    case Rule::Int:
    case Rule::RenderMode:
        return JsonValue(int(*static_cast<int32_t*>(k.field)));
    case Rule::Text:
        return JsonValue(*static_cast<std::string*>(k.field));
    }
    return JsonValue();
}

} // namespace

bool isValidCashierPin(const std::wstring& pin) {
    if (pin.size() < 4 || pin.size() > 8) return false;
    return std::all_of(pin.begin(), pin.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

std::string settingsPathUtf8() {
    const std::string folder = appDataDirUtf8();
    if (folder.empty()) return {};
    platform::ensureDir(folder, 0700);
    return platform::joinPath(folder, kFileName);
}

std::wstring settingsPath() { return toWide(settingsPathUtf8()); }

void Settings::readString(const JsonValue& object, const std::string& key, std::string& target) {
    if (!object.isObject()) return;
    // The exact member name, the first one when a file repeats it (as get() does).
    const JsonValue& v = object.get(key);
    if (v.isString() && !v.text.empty()) target = v.text;
}

namespace {
void loadFile();
}

void Settings::load() {
    // Set first: a missing or broken file is never read again in this process.
    if (g_loaded) return;
    g_loaded = true;
    loadFile();
    setCurrencyLabelIdr(useIdr);
}

namespace {

// The PIN of a file that no longer parses, when its member is still whole: the members are
// written in a fixed order and the PIN comes third, so a file cut short usually keeps it.
bool recoverPin(const std::string& text, std::wstring& pin) {
    const std::string marker = "\"cashier_pin\":\"";
    const size_t at = text.find(marker);
    if (at == std::string::npos) return false;
    const size_t start = at + marker.size();
    const size_t end = text.find('"', start);
    if (end == std::string::npos || end - start > 8) return false;
    const std::wstring found = toWide(text.substr(start, end - start));
    if (!isValidCashierPin(found)) return false;
    pin = found;
    return true;
}

const char* damageText(platform::FileRead read, bool empty) {
    switch (read) {
    case platform::FileRead::NotRegular:
        return "bukan file biasa";
    case platform::FileRead::TooLarge:
        return "terlalu besar";
    case platform::FileRead::Unreadable:
    case platform::FileRead::Missing:
        return "tidak bisa dibaca";
    case platform::FileRead::Ok:
        break;
    }
    return empty ? "kosong" : "isinya rusak";
}

void keepDamagedFile(const std::string& path, platform::FileRead read, const std::string& text) {
    const char* what = damageText(read, text.empty());
    const bool pinKept = recoverPin(text, Settings::cashierPin);
    Settings::pinUnknown = !pinKept;
    // The file was there, so the shop has used the program before: no tour from the start.
    Settings::tourDone = true;
    const std::string aside = platform::moveAside(path);
    std::wstring notice = L"settings.json " + toWide(what);
    if (aside.empty()) {
        g_writeBlocked = true;
        logLine("[SETTINGS] " + path + " " + what + " dan tidak bisa dipindahkan; pengaturan bawaan dipakai, file itu "
                "tidak akan ditimpa");
        notice += L" dan tidak bisa dipindahkan. Pengaturan bawaan dipakai dan tidak disimpan";
    } else {
        logLine("[SETTINGS] " + path + " " + what + "; disimpan sebagai " + aside + ", pengaturan bawaan dipakai");
        notice += L", disimpan sebagai " + toWide(aside.substr(aside.find_last_of("/\\") + 1)) +
                  L". Pengaturan kembali ke bawaan";
    }
    notice += pinKept ? L"; PIN kasir tetap." : L"; PIN kasir tidak terbaca, kunci layar nonaktif sampai PIN diatur lagi.";
    Settings::loadProblem = std::move(notice);
}

void loadFile() {
    const std::string path = settingsPathUtf8();
    if (path.empty()) return;
    if (platform::pathKind(path) == platform::PathKind::Missing) return;
    std::string text;
    const platform::FileRead read = platform::readFileChecked(path, text, kMaxSettingsBytes);
    // Gone between the two looks: nothing to keep. A link to nowhere is kept aside all the same.
    if (read == platform::FileRead::Missing && platform::pathKind(path) == platform::PathKind::Missing) return;
    bool parsed = false;
    JsonValue doc;
    if (read == platform::FileRead::Ok && !text.empty()) doc = JsonValue::parse(text, &parsed);
    if (!parsed || !doc.isObject()) {
        keepDamagedFile(path, read, text);
        return;
    }
    for (const Key& k : keys()) apply(doc, k);
}

} // namespace

bool Settings::save() {
    // The money texts follow the record at once, whether or not the file could be written.
    setCurrencyLabelIdr(useIdr);
    const std::string path = settingsPathUtf8();
    if (path.empty()) {
        logLine("[SETTINGS] gagal menyimpan settings.json: folder data tidak diketahui");
        return false;
    }
    if (g_writeBlocked) {
        logLine("[SETTINGS] " + path + " tidak ditulis: file lama tidak terbaca dan tidak bisa dipindahkan");
        return false;
    }
    JsonValue doc = JsonValue::makeObject();
    for (const Key& k : keys()) doc.set(k.name, valueOf(k));
    // Written aside and renamed over the old file: a crash mid-save must not leave a
    // truncated file, which would silently reset the cashier PIN and everything else.
    if (!platform::atomicWriteFile(path, doc.dump())) {
        logLine("[SETTINGS] gagal menyimpan " + path + ", pengaturan lama tetap dipakai");
        return false;
    }
    return true;
}

bool Settings::usesIdr() {
    load();
    return useIdr;
}

bool Settings::setTvWarning(int32_t minutes, const std::wstring& message, bool autoOff) {
    load();
    tvWarnMin = std::max<int32_t>(1, minutes);
    if (!message.empty()) tvOverlayMsg = message;
    tvAutoOff = autoOff;
    return save();
}

void Settings::resetForTests() {
    setCurrencyLabelIdr(false);
    useIdr = false;
    receiptFooter = kDefaultReceiptFooter;
    cashierPin = kDefaultCashierPin;
    tvWarnMin = 5;
    tvOverlayMsg = kDefaultTvOverlayMsg;
    tvAutoOff = true;
    tvOverlay = TvOverlayLayout{};
    accent = 0;
    tourDone = false;
    signInLinks = SignInLinks{};
    renderMode = 0;
    loadProblem.clear();
    pinUnknown = false;
    g_loaded = false;
    g_writeBlocked = false;
}
