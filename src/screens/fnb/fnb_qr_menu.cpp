#include "screens/fnb/fnb_qr_menu.h"

#include <string>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/storage.h"
#include "foundation/utf.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/open_url.h"
#include "platform/clipboard.h"
#include "screens/fnb/fnb_data.h"

namespace {

FnbQrMenu::ClipboardWriter& clipboardWriter() {
    static FnbQrMenu::ClipboardWriter writer;
    return writer;
}

bool asciiAlnum(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// The one style sheet of the print page, rule after rule.
constexpr const char* kPrintStyle =
    "body{font-family:'Segoe UI',Arial,sans-serif;background:#f3f4f6;margin:0;padding:24px;display:flex;"
    "justify-content:center;}"
    ".card{background:#fff;border:2px solid #111827;border-radius:16px;padding:28px 32px;max-width:360px;"
    "text-align:center;box-shadow:0 8px 24px rgba(0,0,0,.08);}"
    ".brand{font-size:13px;font-weight:800;letter-spacing:1.5px;color:#4f46e5;text-transform:uppercase;"
    "margin-bottom:6px;}"
    "h1{font-size:20px;margin:0 0 6px;color:#111827;}"
    ".sub{font-size:13px;color:#4b5563;margin:0 0 18px;}"
    "svg{width:240px;height:240px;display:block;margin:0 auto 14px;border:1px solid #e5e7eb;"
    "border-radius:10px;background:#fff;}"
    ".scan{font-size:14px;font-weight:700;color:#111827;margin-bottom:6px;}"
    ".url{font-size:10px;color:#6b7280;word-break:break-all;margin-bottom:16px;}"
    ".btn{background:#4f46e5;color:#fff;border:none;border-radius:8px;padding:10px 20px;font-size:14px;"
    "font-weight:700;cursor:pointer;}"
    "@media print{body{background:#fff;padding:0;}.btn{display:none;}.card{box-shadow:none;margin:24px auto;}}";

} // namespace

// ---- Outputs ----------------------------------------------------------------------------

std::string htmlEscape(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string qrPrintPage(const QrMatrix& matrix, const std::wstring& shopName, const std::wstring& label,
                        const std::wstring& link) {
    const std::string brand = htmlEscape(toUtf8(shopName.empty() ? std::wstring(L"RILO RENTAL") : shopName));
    const std::string sub = htmlEscape(toUtf8(label));
    const std::string url = htmlEscape(toUtf8(link));
    const int n = matrix.size;
    const std::string m = std::to_string(n + 8);

    std::string page;
    page.reserve(4096 + size_t(n) * size_t(n) * 40);
    page += "<!DOCTYPE html><html lang=\"id\"><head><meta charset=\"utf-8\"><title>Cetak QR Menu F&amp;B</title>";
    page += "<style>";
    page += kPrintStyle;
    page += "</style></head><body><div class=\"card\"><div class=\"brand\">" + brand + "</div>";
    page += "<h1>Scan untuk Pesan F&amp;B</h1><p class=\"sub\">" + sub + "</p>";
    page += "<svg viewBox=\"0 0 " + m + " " + m + "\" shape-rendering=\"crispEdges\">";
    page += "<rect width=\"" + m + "\" height=\"" + m + "\" fill=\"#ffffff\"/>";
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (matrix.dark(r, c))
                page += "<rect x=\"" + std::to_string(c + 4) + "\" y=\"" + std::to_string(r + 4) +
                        "\" width=\"1\" height=\"1\" fill=\"#000000\"/>";
    page += "</svg><div class=\"scan\">Arahkan kamera HP ke QR Code ini</div><div class=\"url\">" + url + "</div>";
    page += "<button class=\"btn\" onclick=\"window.print()\">Cetak / Print</button></div>";
    page += "<script>setTimeout(function(){window.print();},350);</script></body></html>";
    return page;
}

int qrPngSide(const QrMatrix& matrix) { return matrix.size * kQrPngModule + 2 * kQrPngMargin; }

std::vector<uint32_t> qrPngPixels(const QrMatrix& matrix) {
    const int side = qrPngSide(matrix);
    std::vector<uint32_t> pixels(size_t(side) * size_t(side), 0xFFFFFFFFu);
    for (int r = 0; r < matrix.size; ++r)
        for (int c = 0; c < matrix.size; ++c) {
            if (!matrix.dark(r, c)) continue;
            const int x0 = kQrPngMargin + kQrPngModule * c;
            const int y0 = kQrPngMargin + kQrPngModule * r;
            for (int y = y0; y < y0 + kQrPngModule; ++y)
                for (int x = x0; x < x0 + kQrPngModule; ++x) pixels[size_t(y) * size_t(side) + size_t(x)] = 0xFF000000u;
        }
    return pixels;
}

std::wstring qrPngFileName(const std::wstring& tvName) {
    std::wstring stem = tvName.empty() ? std::wstring(L"umum_rental") : tvName;
    // Only plain letters and digits stay, so the name is good on every file system.
    if (!tvName.empty())
        for (wchar_t& c : stem)
            if (!asciiAlnum(c)) c = L'_';
    std::wstring name = L"qr_menu_" + stem + L".png";
    if (name.size() > 259) name.resize(259);
    return name;
}

// ---- Modal ------------------------------------------------------------------------------

std::wstring FnbQrMenu::targetTvName() const {
    if (qrTargetIndex < 1 || size_t(qrTargetIndex) > tvList.size()) return {};
    return tvList[size_t(qrTargetIndex) - 1].name;
}

void FnbQrMenu::reset() {
    qrModalOpen = false;
    tvRequest.reset();
    tokenRequest.reset();
    qrLoading = false;
}

void FnbQrMenu::muatDaftarTv(App& app) {
    qrModalOpen = true;
    qrError.clear();
    qrLink.clear();
    qrMatrix = QrMatrix();
    qrTargetIndex = 0;
    if (tvList.empty()) {
        if (fnbDemoMode(app))
            tvList = {{1, L"TV 1"}, {2, L"TV 2"}, {3, L"VIP Room"}};
        else if (!tvRequest)
            tvRequest = apiGet("tv.php", {}, app.session.token);
    }
    mintaTokenQr(app, tvList.empty() ? 0 : 1);
}

void FnbQrMenu::mintaTokenQr(App& app, int index) {
    if (index < 0 || size_t(index) > tvList.size()) return;
    qrTargetIndex = index;
    qrError.clear();
    qrLink.clear();
    qrMatrix = QrMatrix();
    const QrTvEntry* tv = index > 0 ? &tvList[size_t(index) - 1] : nullptr;
    qrLabel = tv ? L"QR Menu F&B \u2014 " + tv->name : std::wstring(L"QR Menu F&B (Umum Rental)");
    if (fnbDemoMode(app)) {
        qrLoading = false;
        tokenRequest.reset();
        qrShopName = L"RILO RENTAL DEMO";
        std::string link = std::string(kQrMenuDemoOrigin) + "/mobile/api_mobile/qr_menu.php?t=";
        link += tv ? "demo_tv_" + std::to_string(tv->id) : std::string("demo_rental");
        qrLink = toWide(link);
        qrMatrix = encodeQr(link);
        return;
    }
    qrLoading = true;
    ParamList params = {{"action", "token"}};
    if (tv) {
        params.emplace_back("type", "tv");
        params.emplace_back("id", std::to_string(tv->id));
    } else {
        params.emplace_back("type", "rental");
    }
    // The request of an earlier target goes with its handle: its reply is never read.
    tokenRequest = apiGet(kQrMenuEndpoint, params, app.session.token);
}

void FnbQrMenu::takeReplies(App& app) {
    takeTvList(app);
    takeToken();
}

void FnbQrMenu::takeTvList(App& app) {
    if (!tvRequest || !tvRequest->done.load()) return;
    const ApiResponse reply = parseApiResponse(tvRequest->result());
    tvRequest.reset();
    if (!reply.ok || !reply.data.isArray()) return;
    tvList.clear();
    for (const JsonValue& v : reply.data.items) {
        QrTvEntry tv;
        tv.id = v.get("id").asInt64();
        tv.name = v.get("nama_tv").asWString();
        if (tv.name.empty()) tv.name = v.get("nama").asWString();
        if (tv.id > 0 && !tv.name.empty()) tvList.push_back(std::move(tv));
    }
    if (qrModalOpen && !tvList.empty() && qrTargetIndex == 0) mintaTokenQr(app, 1);
}

void FnbQrMenu::takeToken() {
    if (!tokenRequest || !tokenRequest->done.load()) return;
    const ApiResponse reply = parseApiResponse(tokenRequest->result());
    tokenRequest.reset();
    qrLoading = false;
    if (!reply.ok || !reply.data.isObject()) {
        // A success without a link object says nothing useful ("OK" would read as an error
        // text that is no error): our own words then.
        qrError = reply.ok || reply.message.empty() ? std::wstring(L"Gagal mengambil token QR.") : reply.message;
        return;
    }
    qrLink = reply.data.get("url").asWString();
    if (qrLink.empty()) qrLink = reply.data.get("qr_url").asWString();
    const std::wstring label = reply.data.get("label").asWString();
    if (!label.empty()) qrLabel = label;
    const std::wstring shop = reply.data.get("nama_rental").asWString();
    if (!shop.empty()) qrShopName = shop;
    if (qrLink.empty()) {
        qrError = L"URL QR kosong dari server.";
        return;
    }
    qrMatrix = encodeQr(toUtf8(qrLink));
    if (qrMatrix.size == 0) qrError = L"Gagal membentuk matriks QR.";
}

// ---- Outputs of the modal ---------------------------------------------------------------

void FnbQrMenu::simpanQrPng(App& app) {
    if (!hasMatrix()) return;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Kind::Save;
    request.defaultName = toUtf8(qrPngFileName(targetTvName()));
    request.filters = {{"PNG Image (*.png)", {"*.png"}}};
    request.defaultExtension = "png";
    request.confirmOverwrite = true;
    std::string path;
    const platform::FileDialogOutcome outcome = platform::showFileDialog(request, path);
    if (outcome == platform::FileDialogOutcome::Cancelled) return;
    if (outcome == platform::FileDialogOutcome::Unavailable) {
        logLine("Dialog simpan PNG tidak bisa dibuka: " + path);
        app.toast(L"Gagal menyimpan file PNG.", true);
        return;
    }
    const int side = qrPngSide(qrMatrix);
    std::vector<uint8_t> png;
    if (!platform::encodePng(qrPngPixels(qrMatrix), uint32_t(side), uint32_t(side), png)) {
        app.toast(L"Gagal menginisialisasi encoder PNG.", true);
        return;
    }
    // Written beside the target and renamed over it: a failure leaves the old file whole.
    if (!platform::atomicWriteFile(path, std::string(png.begin(), png.end()), true, 0644)) {
        logLine("Gagal menulis PNG QR: " + path);
        app.toast(L"Gagal menyimpan file PNG.", true);
        return;
    }
    app.toast(L"QR Menu berhasil disimpan sebagai PNG.", false);
}

std::string FnbQrMenu::printFolder() { return platform::joinPath(platform::dataDir(), "cetak"); }

void FnbQrMenu::cetakQr(App& app) {
    if (!hasMatrix()) return;
    // A folder of our own, not the shared temporary one: nobody else can put a link or
    // another page in place of ours before the browser reads it.
    const std::string folder = printFolder();
    const std::string path = platform::joinPath(folder, "rilo_qr_fnb.html");
    if (!platform::ensureDir(folder, 0700) ||
        !platform::atomicWriteFile(path, qrPrintPage(qrMatrix, qrShopName, qrLabel, qrLink), false, 0600)) {
        logLine("Gagal menulis halaman cetak QR: " + path);
        app.toast(L"Gagal membuat halaman cetak QR.", true);
        return;
    }
    if (!platform::openFile(path)) app.toast(L"Halaman cetak QR tidak bisa dibuka di browser.", true);
}

void FnbQrMenu::salinLinkQr(App& app) {
    if (qrLink.empty()) return;
    const std::string utf8 = toUtf8(qrLink);
    const ClipboardWriter& writer = clipboardWriter();
    const bool copied = writer ? writer(utf8) : platform::setClipboardText(utf8);
    if (!copied) {
        app.toast(L"Gagal menyalin link QR ke clipboard.", true);
        return;
    }
    app.toast(L"Link QR Menu disalin ke Clipboard!", false);
}

void FnbQrMenu::setClipboardWriterForTests(ClipboardWriter writer) { clipboardWriter() = std::move(writer); }
