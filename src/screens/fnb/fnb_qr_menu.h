// FnbQrMenu: the QR-menu modal of the F&B page — which link the guests scan (the whole
// rental or one TV unit), fetching that link from qr_menu.php, its QR matrix, and the three
// ways out: a PNG through the save dialog, a print page opened in the browser, and the link
// on the clipboard.
//
// Index
//   htmlEscape, qrPrintPage ........ the print page as one line of HTML
//   qrPngSide, qrPngPixels ......... the PNG's picture: 12 px a module, 4-module margin
//   qrPngFileName .................. the name the save dialog proposes
//   FnbQrMenu ...................... muatDaftarTv, mintaTokenQr, takeReplies, simpanQrPng,
//                                    cetakQr, salinLinkQr
//
// UI thread only. Both requests run on the HTTP client's workers and are looked at once per
// frame by takeReplies; a target chosen anew drops the request of the one before, so only
// the latest link ever shows.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/http_client.h"
#include "screens/fnb/qr_encoder.h"

class App;

inline constexpr const char* kQrMenuEndpoint = "qr_menu.php";
// The web host that serves the QR-menu pages; the demo links point at it.
inline constexpr const char* kQrMenuDemoOrigin = "https://rilobilling.id";
// The most TV chips the modal shows after "Umum Rental".
inline constexpr size_t kQrMaxTvChips = 18;

// "&", "<", ">" and the double quote as entities; every other byte (the apostrophe too) as is.
std::string htmlEscape(const std::string& utf8);

// The print page of `matrix` (size above 0): brand (empty = "RILO RENTAL"), caption and link,
// the code as an SVG with a 4-module margin, and a print call of its own.
std::string qrPrintPage(const QrMatrix& matrix, const std::wstring& shopName, const std::wstring& label,
                        const std::wstring& link);

// Side in pixels of the saved PNG: 12 per module and a 48-pixel margin each side.
inline constexpr int kQrPngModule = 12;
inline constexpr int kQrPngMargin = 48;
int qrPngSide(const QrMatrix& matrix);
// Opaque white with each dark module a 12 x 12 black square, 0xAARRGGBB row by row.
std::vector<uint32_t> qrPngPixels(const QrMatrix& matrix);

// "qr_menu_" + the TV's name with every character that is not a letter or digit made "_",
// or "umum_rental" for an empty name, + ".png"; at most 259 characters.
std::wstring qrPngFileName(const std::wstring& tvName);

struct QrTvEntry {
    int64_t id = 0;
    std::wstring name;
};

class FnbQrMenu {
public:
    FnbQrMenu() = default;
    FnbQrMenu(const FnbQrMenu&) = delete;
    FnbQrMenu& operator=(const FnbQrMenu&) = delete;

    // Opens the modal; the first TV is chosen whenever the list is known.
    void muatDaftarTv(App& app);
    // Chooses target `index` (0 = the whole rental, i = the i-th TV) and fetches its link.
    void mintaTokenQr(App& app, int index);
    // Takes the TV list and the link once their replies are in.
    void takeReplies(App& app);
    // Closes the modal and drops both requests (the page was entered anew).
    void reset();

    void simpanQrPng(App& app);
    void cetakQr(App& app);
    void salinLinkQr(App& app);

    bool hasMatrix() const { return qrMatrix.size > 0; }
    // The name of the chosen target's TV, empty for the whole rental.
    std::wstring targetTvName() const;

    // Tests put their own clipboard in place (empty = the desktop's).
    using ClipboardWriter = std::function<bool(const std::string& utf8)>;
    static void setClipboardWriterForTests(ClipboardWriter writer);
    // Where the print page goes: <data folder>/cetak, private to the user.
    static std::string printFolder();

    bool qrModalOpen = false;
    std::vector<QrTvEntry> tvList;
    int qrTargetIndex = 0;
    std::shared_ptr<HttpRequest> tvRequest;
    std::shared_ptr<HttpRequest> tokenRequest;
    bool qrLoading = false;
    std::wstring qrError;
    std::wstring qrLink;
    std::wstring qrLabel;
    std::wstring qrShopName;
    QrMatrix qrMatrix;

private:
    void takeTvList(App& app);
    void takeToken();
};
