// RiwayatScreen: the transaction history page, screen id 3. One page (50 rows) of the shop's
// transactions for a date range, filtered on the spot by type, status group and search
// text; the receipt of a rental or F&B sale (copy, print again, share through WhatsApp);
// the CSV export of the loaded page; voiding and deleting a transaction, each armed by a
// first click and done by a second one on the same button within 4 s. A new page object is
// made at every visit, so demo changes last as long as the visit.
//
// Index (and where each part lives)
//   State, loading, filter, update ......... riwayat_screen.cpp
//   Drawing ................................ riwayat_screen_draw.cpp
//   Pointer, keys, wheel ................... riwayat_screen_input.cpp
//   Receipt view and its three outputs ..... riwayat_receipt.cpp
//   CSV export, void and delete ............ riwayat_corrections.cpp
//
// UI thread only. The three requests (list, receipt, correction) run on the HTTP client's
// workers and are independent of each other; update takes each reply once it is done.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "screens/sales/riwayat_item.h"
#include "screens/sales/struk_data.h"
#include "ui/date_range_filter.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

inline constexpr const char* kRiwayatEndpoint = "riwayat.php";
inline constexpr const char* kStrukEndpoint = "struk.php";
// How long a first Void or Hapus click waits for the confirming second one.
inline constexpr float kRiwayatConfirmSeconds = 4.0f;
inline constexpr const wchar_t* kRiwayatCsvName = L"Riwayat_Transaksi_RiloBilling.csv";

// The row buttons.
enum RowActionKind : int32_t { RowActionStruk = 1, RowActionVoid = 2, RowActionHapus = 3 };

// One pressable row button of the last draw, its box cut to the visible list.
struct RowActionHit {
    Rect rect;
    int32_t kind = RowActionStruk;
    int64_t id = 0;
    std::wstring jenis;
};

class RiwayatScreen : public Screen {
public:
    RiwayatScreen() = default;
    ~RiwayatScreen() override = default;
    RiwayatScreen(const RiwayatScreen&) = delete;
    RiwayatScreen& operator=(const RiwayatScreen&) = delete;

    // ---- Lifecycle and list (riwayat_screen.cpp) --------------------------------------
    // Page 1 of the last 30 days; filters and search stay as they were.
    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    // Loads `page` of the date range; the sample rows in demo mode. While a load runs for
    // the same page and range nothing more is sent; for another one, it follows the load.
    void muatRiwayat(App& app);
    // Both dates valid: put in order, page 1, load. Otherwise the banner asks for the format.
    void terapkanTanggal(App& app);
    bool cocokFilter(const RiwayatItem& row, const std::wstring& query) const;
    // The next page exists by the service's count.
    bool adaHalamanBerikutnya() const;

    // ---- Drawing and input (riwayat_screen_draw.cpp, riwayat_screen_input.cpp) -------
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t ch) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override;
    bool modalOpen() const override { return receiptOpen; }

    // ---- Receipt (riwayat_receipt.cpp) ------------------------------------------------
    // Rentals and F&B sales only; others get an info toast.
    void bukaStruk(App& app, int64_t id, const std::wstring& jenis);
    std::wstring teksStruk() const;
    void salinStruk(App& app);
    void cetakStruk(App& app);
    void kirimWhatsApp(App& app);

    // ---- Export and corrections (riwayat_corrections.cpp) -----------------------------
    // Every loaded row in list order, whatever the filters show.
    std::wstring teksCsv() const;
    void eksporCsv(App& app);
    void voidTransaksi(App& app, int64_t id, const std::wstring& jenis);
    void hapusRiwayat(App& app, int64_t id, const std::wstring& jenis);
    // Which rows offer the two corrections.
    static bool bisaVoid(const RiwayatItem& row);
    static bool bisaHapus(const RiwayatItem& row, bool mayDelete);

    // ---- State ------------------------------------------------------------------------
    bool loading = false;
    std::wstring errorText;  // the banner; empty = none
    std::shared_ptr<HttpRequest> listRequest;
    std::shared_ptr<HttpRequest> receiptRequest;
    std::shared_ptr<HttpRequest> actionRequest;  // the one void or delete in flight
    std::vector<RiwayatItem> rows;               // the loaded page, in reply order
    int64_t total = 0;                           // transactions of the whole range
    int32_t page = 1;
    int32_t limit = 50;
    int32_t typeFilter = TypeAll;
    std::vector<ButtonAnim> typeChipAnims;
    std::vector<Rect> typeChipRects;
    int32_t statusFilter = StatusAll;
    ButtonAnim statusChipAnims[4];
    Rect statusChipRects[4];
    TextInput search;
    Rect searchRect;
    DateRangeFilter dateRange;
    std::vector<RowActionHit> rowActions;
    int32_t hoveredAction = -1;
    int64_t pendingVoidId = 0;
    int64_t pendingDeleteId = 0;
    std::wstring pendingJenis;
    float confirmTimer = 0;
    bool receiptOpen = false;
    bool receiptLoading = false;
    StrukData receipt;
    ButtonAnim modalButtonAnims[4];  // Salin, Cetak Ulang, Tutup, WhatsApp
    Rect modalButtonRects[4];
    float shimmerClock = 0;
    ButtonAnim toolbarAnims[4];  // refresh, CSV, previous page, next page
    Rect toolbarRects[4];
    float scroll = 0;
    float scrollTarget = 0;
    float contentHeight = 0;

    // The page and range the list request in flight asks for, and whether another load
    // must follow it (the data changed, or another page or range was asked for meanwhile).
    struct ListQuery {
        int32_t page = 0;
        std::wstring from, to;
        bool operator==(const ListQuery&) const = default;
    };
    ListQuery loadingQuery;
    bool reloadAfterLoad = false;
    // The page and range of the rows shown (set by a load that came back); a load that
    // fails puts the pager and the range back to them, so they always say what the rows are.
    ListQuery shownQuery;
    bool haveShownQuery = false;

private:
    ListQuery currentQuery() const;
    // Each returns true when it signed the operator out (the frame ends there).
    bool takeListReply(App& app);
    void takeReceiptReply(App& app);
    void takeActionReply(App& app);

    void drawSummaryCard(Renderer& r, const Rect& card, int icon, const Color& colour, const std::wstring& title,
                         const std::wstring& value, const std::wstring& subtitle);
    void drawToolbar(Renderer& r, const RiwayatRingkasan& sum, float x, float ty, float w, float dt);
    void drawTable(Renderer& r, const RiwayatRingkasan& sum, float x, float top, float w, float lh, bool mayDelete);
    void drawRow(Renderer& r, const RiwayatItem& row, int k, const Rect& box, const Rect& listArea,
                 const RiwayatRingkasan& sum, bool mayDelete);
    void drawRowAction(Renderer& r, const Rect& box, const std::wstring& caption, uint32_t colour, bool pressable,
                       int32_t kind, const RiwayatItem& row, const Rect& listArea);
    void drawPager(Renderer& r, float x, float py);
    void drawReceiptView(App& app, Renderer& r);
    void drawStrukRow(Renderer& r, const std::wstring& label, const std::wstring& value, bool highlighted, float mx,
                      float mw, float& cy);
};
