// Self-update.
//
// Index
//   Versions and small labels
//   Release description (applyUpdateManifest and its pieces)
//   Check (frame, checkForUpdate, takeCheckReply)
//   Download and its checks (startUpdateDownload, finishUpdateDownload)
//   Install (installUpdate)
//   Input
//   Dialog texts and animation
//
// Why the install looks the way it does: the new program file is verified (https manifest,
// SHA-256, ELF x86-64) and staged in a folder only this user can enter, then written beside
// the running program and renamed over it, which is atomic on one file system. A failure at
// any step before the rename leaves the old program exactly as it was; only after the rename
// does the application close and start the new file in its own process.
#include "app/updater.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "foundation/api_client.h"
#include "foundation/safe_text.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "platform/http_transport.h"
#include "platform/program_file.h"
#include "ui/ui_kit.h"

namespace {

// ---- Texts the operator reads ----
// Release notes and descriptions are wrapped over several lines of the dialog.
constexpr size_t kNotesMaxChars = 600;
const wchar_t* const kNoUrl = L"URL update tidak tersedia.";
const wchar_t* const kDownloadFailed = L"Gagal mengunduh file update. Coba lagi nanti.";
const wchar_t* const kInsecureUrl = L"Alamat file update tidak aman (bukan https). Update dibatalkan.";
const wchar_t* const kNoHash = L"Manifest update tidak memiliki hash keamanan. Update dibatalkan.";
const wchar_t* const kHashMismatch = L"Hash file update tidak cocok. Update dibatalkan demi keamanan.";
const wchar_t* const kSaveFailed = L"Gagal menyimpan file update.";
const wchar_t* const kWriteFailed = L"Gagal menulis file update.";
const wchar_t* const kUnsigned =
    L"File update tidak memiliki tanda tangan digital yang sah. Update dibatalkan.";
const wchar_t* const kNoOwnPath = L"Gagal menemukan lokasi aplikasi.";
const wchar_t* const kStagedBroken =
    L"File update yang sudah diunduh rusak atau hilang. Tekan Coba Lagi untuk mengunduh ulang.";
const wchar_t* const kInstallFailed =
    L"Gagal memasang pembaruan: folder aplikasi tidak bisa ditulisi. Aplikasi lama tidak diubah.";
const wchar_t* const kRestartFailed =
    L"Pembaruan sudah terpasang, tetapi aplikasi gagal dijalankan ulang. "
    L"Tutup lalu buka kembali Rilo Billing.";

const char* const kStagedName = "RiloBilling_update";
// The HTTP client's reply cap; a staged file can never legitimately be larger.
constexpr int64_t kMaxProgramBytes = 33554432;

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// White space as the notes may carry it; independent of the process locale.
bool isWideSpace(wchar_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// atoi of a short byte run: leading blanks, an optional sign, digits; 0 when none.
int leadingInt(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
    return neg ? -v : v;
}

// strtod of a text: leading blanks and a '+' allowed, 0 when no character was used.
double leadingDouble(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    if (i < s.size() && s[i] == '+') ++i;
    double v = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

// "%.1f" in the C locale with the decimal point turned into a comma.
std::wstring oneDecimalComma(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
    std::replace(s.begin(), s.end(), '.', ',');
    return std::wstring(s.begin(), s.end());
}

std::wstring decimal(int64_t v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::wstring(buf, r.ptr);
}

// A text from the release description as one log line: control characters (a line break
// that would forge a line of its own) become '?'.
std::string forLog(const std::wstring& text) {
    std::string s = toUtf8(text);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return s;
}

// Published hex digest against the computed one, without regard to letter case.
bool hashMatches(const std::string& expected, const std::string& actual) {
    if (actual.empty() || expected.size() != actual.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (asciiLower(expected[i]) != asciiLower(actual[i])) return false;
    return true;
}

// A release description is trusted only when it comes over https (the HTTP client always
// verifies the certificate and never follows https to http); plain http only from a
// loopback test service.
bool manifestSourceTrusted(const std::string& url) {
    platform::UrlParts parts;
    if (!platform::splitUrl(url, parts)) return false;
    if (parts.scheme == "https") return true;
    return parts.scheme == "http" && platform::isLoopbackHost(parts.host);
}

} // namespace

// ---- Versions and small labels ------------------------------------------------------------

std::vector<int> parseVersion(const std::wstring& text) {
    std::vector<int> parts;
    int value = 0;
    bool digits = false;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            // Parts beyond what an int holds stop growing instead of overflowing.
            value = value > (INT32_MAX - 9) / 10 ? INT32_MAX : value * 10 + int(c - L'0');
            digits = true;
        } else if (c == L'.') {
            parts.push_back(digits ? value : 0);
            value = 0;
            digits = false;
        }
    }
    parts.push_back(digits ? value : 0);
    return parts;
}

int compareVersions(const std::wstring& a, const std::wstring& b) {
    std::vector<int> pa = parseVersion(a), pb = parseVersion(b);
    size_t n = std::max(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i) {
        int x = i < pa.size() ? pa[i] : 0;
        int y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

int classifyHighlightType(const std::string& text) {
    std::string t = text;
    for (char& c : t) c = asciiLower(c);
    if (t == "baru" || t == "new" || t == "fitur") return 0;
    if (t == "perbaikan" || t == "fix" || t == "bug") return 2;
    if (t == "keamanan" || t == "security") return 3;
    return 1;
}

std::wstring formatMegabytes(int64_t bytes) {
    return oneDecimalComma(double(bytes) / 1048576.0) + L" MB";
}

void appendCountLabel(std::wstring& text, int n, const std::wstring& label) {
    if (n <= 0) return;
    if (!text.empty()) text += L"  \u2022  ";
    text += decimal(n) + L" " + label;
}

// ---- Release description ------------------------------------------------------------------

Updater::Updater(UpdaterOptions options) : options_(std::move(options)) {}

void Updater::applyUpdateManifest(const JsonValue& m) {
    version = m.get("version").asWString();
    notes = safeShownParagraphs(m.get("notes").asWString(), kNotesMaxChars);
    url = m.get("url").asWString();
    sha256 = m.get("sha256").asWString();
    mandatory = m.get("mandatory").asBool(false);

    highlights.clear();
    const JsonValue& list = m.get("highlights");
    if (list.isArray()) {
        for (const JsonValue& item : list.items) {
            UpdateHighlight h;
            if (item.isString()) {
                h.type = 1;
                h.title = safeShownText(item.asWString());
            } else {
                const JsonValue& type = item.get("type");
                h.type = classifyHighlightType(type.isString() ? type.text : std::string());
                h.title = safeShownText(item.get("title").asWString());
                h.desc = safeShownParagraphs(item.get("desc").asWString(), kNotesMaxChars);
            }
            if (!h.title.empty()) highlights.push_back(std::move(h));
        }
    }

    if (highlights.empty() && !notes.empty()) {
        std::wstring sentence;
        auto close = [&] {
            size_t b = 0, e = sentence.size();
            while (b < e && isWideSpace(sentence[b])) ++b;
            while (e > b && isWideSpace(sentence[e - 1])) --e;
            if (e - b > 2) highlights.push_back({1, sentence.substr(b, e - b), L""});
            sentence.clear();
        };
        for (size_t i = 0; i < notes.size(); ++i) {
            wchar_t c = notes[i];
            sentence += c;
            if ((c == L'.' || c == L'!') && (i + 1 == notes.size() || notes[i + 1] == L' '))
                close();
        }
        close();
    }

    released.clear();
    const JsonValue& rel = m.get("released");
    if (rel.isString() && rel.text.size() >= 10) {
        static const wchar_t* const months[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"Mei", L"Jun",
                                                  L"Jul", L"Agu", L"Sep", L"Okt", L"Nov", L"Des"};
        int month = leadingInt(rel.text.substr(5, 2));
        int day = leadingInt(rel.text.substr(8, 2));
        if (month >= 1 && month <= 12 && day >= 1)
            released = decimal(day) + L" " + months[month - 1] + L" " + toWide(rel.text.substr(0, 4));
    }

    sizeText.clear();
    const JsonValue& size = m.get("size_mb");
    double mb = 0;
    if (size.isNumber()) mb = size.number;
    else if (size.isBool()) mb = size.boolean ? 1 : 0;
    else if (size.isString() && !size.text.empty()) mb = leadingDouble(size.text);
    if (mb > 0) sizeText = oneDecimalComma(mb) + L" MB";

    scroll = scrollTarget = 0;
    appear = 0;
    state = int(UpdateState::Available);
    logLine("[UPDATE] versi " + forLog(version) + " tersedia" + (mandatory ? " (wajib)" : ""));
}

// ---- Check ----------------------------------------------------------------------------------

void Updater::frame(float dt, const std::wstring& sessionToken) {
    if (!checkStarted) {
        checkDelay -= dt;
        if (checkDelay <= 0) {
            checkStarted = true;
            checkForUpdate(sessionToken);
        }
    }
    if (checkRequest && checkRequest->done.load()) {
        HttpResult r = checkRequest->result();
        checkRequest.reset();
        takeCheckReply(r);
    }
    if (download && download->done.load()) {
        HttpResult r = download->result();
        download.reset();
        finishUpdateDownload(r);
    }
}

void Updater::checkForUpdate(const std::wstring& sessionToken) {
    // A file staged by an earlier run is never installed by a later one.
    platform::removeFile(platform::joinPath(stagingDir(), kStagedName));

    if (sessionToken == L"demo") {
        state = int(UpdateState::None);
        std::optional<std::string> path;
        if (options_.environment) {
            path = options_.environment("RILO_DEMO_UPDATE");
        } else if (const char* v = std::getenv("RILO_DEMO_UPDATE")) {
            path = v;
        }
        if (!path || path->empty()) return;
        std::string text;
        if (!platform::readFile(*path, text, 65536)) return;
        if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF) text.erase(0, 3);
        bool ok = false;
        JsonValue doc = JsonValue::parse(text, &ok);
        if (ok) applyUpdateManifest(doc);
        return;
    }

    ParamList query{{"platform", platform::updatePlatform()}};
    if (!manifestSourceTrusted(apiUrl("update.php", query))) {
        logLine("[UPDATE] cek pembaruan dilewati: alamat server bukan https");
        state = int(UpdateState::None);
        return;
    }
    state = int(UpdateState::Checking);
    checkRequest = apiGet("update.php", query, L"");
}

void Updater::takeCheckReply(const HttpResult& result) {
    ApiResponse reply = parseApiResponse(result);
    if (reply.ok) {
        std::wstring v = reply.data.get("version").asWString();
        if (!v.empty() && compareVersions(v, kRunningVersion) > 0) applyUpdateManifest(reply.data);
    }
    if (state == int(UpdateState::Checking)) state = int(UpdateState::None);
}

// ---- Download and its checks ----------------------------------------------------------------

void Updater::fail(const std::wstring& message) {
    logLine("[UPDATE] gagal: " + toUtf8(message));
    error = message;
    state = int(UpdateState::Failed);
}

std::string Updater::stagingDir() const {
    if (!options_.stagingDir.empty()) return options_.stagingDir;
    std::string data = platform::dataDir();
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    return data + "-update";
}

std::string Updater::programPath() const {
    return options_.programPath.empty() ? platform::ownProgramPath() : options_.programPath;
}

void Updater::startUpdateDownload() {
    if (url.empty()) {
        fail(kNoUrl);
        return;
    }
    // The file is trusted because its SHA-256 came in the release description, so it must come
    // as safely: over https with a verified certificate, or plain http from a loopback test
    // service that no redirect may leave.
    const std::string target = toUtf8(url);
    platform::UrlParts parts;
    const bool parsed = platform::splitUrl(target, parts);
    if (!parsed || !manifestSourceTrusted(target)) {
        logLine("[UPDATE] unduhan ditolak: alamat file bukan https (" + parts.scheme + "://" + parts.host + ")");
        fail(kInsecureUrl);
        return;
    }
    state = int(UpdateState::Downloading);
    progress = 0;
    HttpRequestOptions options;
    options.sameOriginRedirects = parts.scheme != "https";
    download = startHttpRequest("GET", target, ParamList{}, std::string(), std::string(), options);
}

void Updater::finishUpdateDownload(const HttpResult& result) {
    const std::string& body = result.body;
    if (!result.ok() || body.size() < kMinUpdateBytes) {
        fail(kDownloadFailed);
        return;
    }
    std::string expected = toUtf8(sha256);
    if (expected.empty()) {
        fail(kNoHash);
        return;
    }
    if (!hashMatches(expected, sha256Hex(body))) {
        fail(kHashMismatch);
        return;
    }
    if (!platform::isNativeProgram(body)) {
        fail(L"File update bukan program " + toWide(platform::nativeProgramKind()) +
             L". Update dibatalkan demi keamanan.");
        return;
    }

    // Never a fixed name in a shared temporary folder: another local user could swap it.
    std::string dir = stagingDir();
    if (!platform::makePrivateDir(dir)) {
        logLine("[UPDATE] folder unduhan tidak bisa dibuat: " + dir);
        fail(kSaveFailed);
        return;
    }
    std::string path = platform::joinPath(dir, kStagedName);
    if (!platform::atomicWriteFile(path, body, true, 0600)) {
        logLine("[UPDATE] file update tidak bisa ditulis: " + path);
        fail(kWriteFailed);
        return;
    }

    // A signed running program accepts only a signed file; an unsigned one (every Linux
    // build) leaves the decision to the hash alone.
    std::string own = programPath();
    if (!own.empty() && hasValidSignature(toWide(own).c_str()) &&
        !hasValidSignature(toWide(path).c_str())) {
        platform::removeFile(path);
        fail(kUnsigned);
        return;
    }

    filePath = path;
    state = int(UpdateState::Ready);
    logLine("[UPDATE] file versi " + forLog(version) + " lolos pemeriksaan, siap dipasang");
}

// ---- Install -----------------------------------------------------------------------------

void Updater::installUpdate() {
    if (filePath.empty()) return;
    std::string own = programPath();
    if (own.empty() || !platform::fileExists(own)) {
        fail(kNoOwnPath);
        return;
    }

    // The staged copy is checked again: it is what actually lands on the program's place.
    std::string bytes;
    if (!platform::readFile(filePath, bytes, kMaxProgramBytes) || bytes.size() < kMinUpdateBytes ||
        !hashMatches(toUtf8(sha256), sha256Hex(bytes)) || !platform::isNativeProgram(bytes)) {
        logLine("[UPDATE] file update di folder unduhan tidak lolos pemeriksaan ulang");
        filePath.clear();  // "Coba Lagi" downloads again
        fail(kStagedBroken);
        return;
    }

    // The program's path names either the whole old file or the whole new one, never a
    // partial copy.
    if (!platform::replaceProgramFile(own, bytes)) {
        logLine("[UPDATE] program tidak bisa diganti: " + own);
        fail(kInstallFailed);
        return;
    }
    logLine("[UPDATE] versi " + forLog(version) + " terpasang, aplikasi dimulai ulang");

    if (options_.beforeRestart) options_.beforeRestart();
    std::vector<std::string> args = options_.restartArgs;
    if (args.empty()) args.push_back(own);
    bool started = options_.exec ? options_.exec(own, args) : platform::restartProgram(own, args);
    if (!started) {
        // The new program is already in place; "Coba Lagi" writes the same staged file again
        // and retries the start. The next run's check removes the staged copy.
        logLine("[UPDATE] program baru gagal dijalankan: " + own);
        if (options_.afterFailedRestart) options_.afterFailedRestart();
        fail(kRestartFailed);
    }
}

// ---- Input ------------------------------------------------------------------------------

void Updater::onKey(int vk) {
    if (vk != 0x1B || mandatory) return;
    if (state == int(UpdateState::Available) || state == int(UpdateState::Ready) ||
        state == int(UpdateState::Failed))
        state = int(UpdateState::None);
}

void Updater::onButton(UpdateButton button) {
    switch (UpdateState(state)) {
    case UpdateState::Available:
    case UpdateState::Ready:
        if (button == UpdateButton::Primary) {
            if (state == int(UpdateState::Available)) startUpdateDownload();
            else installUpdate();
        } else if (button == UpdateButton::Later && hasLaterButton()) {
            state = int(UpdateState::None);
        }
        break;
    case UpdateState::Failed:
        if (button == UpdateButton::Close) state = int(UpdateState::None);
        else if (button == UpdateButton::Primary) {
            if (!filePath.empty()) installUpdate();
            else startUpdateDownload();
        }
        break;
    default:
        break;  // downloading: every press ends in the dialog
    }
}

void Updater::onWheel(int delta) { scrollBy(-68.0f * (float(delta) / 120.0f)); }

void Updater::scrollBy(float pixels) {
    if (!dialogShown()) return;
    scrollTarget = std::clamp(scrollTarget + pixels, 0.0f, scrollMax);
}

// ---- Dialog texts and animation ------------------------------------------------------------

bool Updater::hasPrimaryButton() const {
    return state == int(UpdateState::Available) || state == int(UpdateState::Ready) ||
           state == int(UpdateState::Failed);
}

bool Updater::hasLaterButton() const {
    return !mandatory && (state == int(UpdateState::Available) || state == int(UpdateState::Ready));
}

bool Updater::hasCloseButton() const { return state == int(UpdateState::Failed); }

std::wstring Updater::primaryButtonText() const {
    switch (UpdateState(state)) {
    case UpdateState::Available: return L"Update Sekarang";
    case UpdateState::Ready: return L"Restart & Pasang";
    case UpdateState::Failed: return L"Coba Lagi";
    default: return L"";
    }
}

std::wstring Updater::title() const {
    switch (UpdateState(state)) {
    case UpdateState::Available: return L"Pembaruan Tersedia";
    case UpdateState::Downloading: return L"Mengunduh Pembaruan";
    case UpdateState::Ready: return L"Pembaruan Siap Dipasang";
    case UpdateState::Failed: return L"Pembaruan Gagal";
    default: return L"";
    }
}

std::wstring Updater::subtitle() const {
    switch (UpdateState(state)) {
    case UpdateState::Available: return L"Versi baru Rilo Billing untuk Linux siap dipasang.";
    case UpdateState::Downloading: return L"Mohon jangan tutup aplikasi selama proses unduh.";
    case UpdateState::Ready: return L"File sudah diunduh dan lolos verifikasi keamanan.";
    case UpdateState::Failed: return L"Tidak ada perubahan pada aplikasi Anda.";
    default: return L"";
    }
}

std::wstring Updater::footerNote() const {
    switch (UpdateState(state)) {
    case UpdateState::Available:
        return L"Data transaksi & pengaturan tetap aman. Aplikasi akan restart otomatis (\u00B110 detik).";
    case UpdateState::Ready:
        return L"Simpan pekerjaan yang sedang berjalan. Timer TV tetap berjalan di server.";
    case UpdateState::Failed:
        return error.empty() ? L"Terjadi kesalahan saat memperbarui." : error;
    default: return L"";
    }
}

UpdateTone Updater::tone() const {
    if (state == int(UpdateState::Failed)) return UpdateTone::Red;
    if (state == int(UpdateState::Ready)) return UpdateTone::Green;
    return UpdateTone::Accent;
}

int Updater::badgeIcon() const {
    if (state == int(UpdateState::Failed)) return 18;
    if (state == int(UpdateState::Ready)) return 17;
    return 9;
}

int Updater::footerIcon() const {
    if (state == int(UpdateState::Failed)) return 18;
    if (state == int(UpdateState::Ready)) return 17;
    return 16;
}

std::wstring Updater::metaLine() const {
    std::wstring line;
    auto add = [&](const std::wstring& part) {
        if (!line.empty()) line += L"  \u2022  ";
        line += part;
    };
    if (!released.empty()) add(L"Rilis " + released);
    if (!sizeText.empty()) add(sizeText);
    if (mandatory) add(L"Wajib");
    return line;
}

std::wstring Updater::countsLine() const {
    int added = 0, improved = 0, fixed = 0;
    for (const auto& h : highlights) {
        if (h.type == 0) ++added;
        else if (h.type == 2) ++fixed;
        else ++improved;
    }
    std::wstring text;
    appendCountLabel(text, added, L"fitur baru");
    appendCountLabel(text, improved, L"peningkatan");
    appendCountLabel(text, fixed, L"perbaikan");
    return text;
}

std::wstring Updater::progressTitle() const { return L"Mengunduh versi " + version + L"..."; }

int64_t Updater::bytesReceived() const { return download ? download->bytesReceived.load() : 0; }
int64_t Updater::bytesTotal() const { return download ? download->bytesTotal.load() : 0; }

static double fractionOf(int64_t received, int64_t total) {
    if (total < 1) return 0.0;
    return std::clamp(double(received) / double(total), 0.0, 1.0);
}

float Updater::progressFraction() const { return float(fractionOf(bytesReceived(), bytesTotal())); }

std::wstring Updater::progressLabel() const { return progressLabel(bytesReceived(), bytesTotal()); }

std::wstring Updater::progressLabel(int64_t received, int64_t total) {
    if (total <= 0) return formatMegabytes(received);
    int64_t percent = int64_t(std::floor(fractionOf(received, total) * 100.0 + 0.5));
    return formatMegabytes(received) + L" / " + formatMegabytes(total) + L"   " + decimal(percent) + L"%";
}

std::wstring Updater::tagText(int type) {
    switch (type) {
    case 0: return L"BARU";
    case 2: return L"PERBAIKAN";
    case 3: return L"KEAMANAN";
    default: return L"PENINGKATAN";
    }
}

void Updater::stepAnimations(float dt) {
    // The dialog may open with nobody at the counter: its fade, scroll and progress bar
    // still move at the normal pace.
    if (dt > 0 && (appear < 1.0f || std::fabs(scrollTarget - scroll) > 0.5f ||
                   (state == int(UpdateState::Downloading) && std::fabs(progressFraction() - progress) > 0.001f)))
        noteUiMotion();
    appear = std::min(appear + dt * 3.2f, 1.0f);
    scrollTarget = std::clamp(scrollTarget, 0.0f, scrollMax);
    scroll += (scrollTarget - scroll) * std::min(dt * 14.0f, 1.0f);
    if (state == int(UpdateState::Downloading))
        progress += (progressFraction() - progress) * std::min(dt * 8.0f, 1.0f);
}

void Updater::setScrollLimit(float contentHeight, float visibleHeight) {
    scrollMax = std::max(contentHeight - visibleHeight, 0.0f);
    scrollTarget = std::clamp(scrollTarget, 0.0f, scrollMax);
}

void handOverInstanceLock(UpdaterOptions& options, platform::SingleInstance& instance, std::string lockDir) {
    options.beforeRestart = [&instance] { instance.release(); };
    options.afterFailedRestart = [&instance, lockDir] {
        // A copy started in the short gap would now own the lock; this one still goes on, as
        // its window holds the work in progress, and says so in the log.
        if (instance.acquire(lockDir) == platform::SingleInstance::Role::Second)
            logLine("[UPDATE] kunci satu-aplikasi sudah dipegang salinan lain");
    };
}
