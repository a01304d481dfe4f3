// ShiftScreen: the cashier shift page, screen id 8. The running shift's takings by payment
// method as the service computed them, who is on duty, the last closed shifts; going on or
// off duty, closing the shift with a count of the cash drawer, the printed recap and the
// CSV. A new page object is made at every visit.
//
// Index (and where each part lives)
//   State, loading, replies, on-duty toggle, close request, demo data ... shift_screen.cpp
//   Closing dialog: two presses, fields, quick buttons, cash status .... shift_close.cpp
//   Recap text and CSV ................................................. shift_recap.cpp
//   Page drawing ....................................................... shift_screen_draw.cpp
//   Pointer, keys, wheel ............................................... shift_screen_input.cpp
//
// Cash fields. Every cash field is read in one way, by parseCashInput, for the live status
// line, the quick buttons and the request alike, so what the cashier sees is what is sent:
// "1.500.000", "Rp 1.500.000" and "1500000" all read 1500000. A text that is not one whole
// amount (letters, a decimal part, a sign) is not read at all: the status line says so and
// the close is refused until the field is fixed, rather than sending a number the cashier
// never typed. Amounts are capped at kShiftCashMax, so no sum or difference can overflow.
//
// UI thread only. The requests run on the HTTP client's workers; update polls them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

inline constexpr const char* kShiftEndpoint = "shift.php";
// A first press on "Tutup Shift" arms it for this long.
inline constexpr float kShiftArmSeconds = 3.0f;
// The largest amount a cash field takes: a thousand trillion rupiah less one, far above any
// drawer, and far enough below the 64-bit limit that sums and differences stay exact.
inline constexpr int64_t kShiftCashMax = 999'999'999'999'999;
// Characters a cash field takes ("Rp 999.999.999.999.999" and some blanks).
inline constexpr size_t kShiftCashFieldChars = 26;
inline constexpr const wchar_t* kShiftCsvName = L"Rekap_Shift_Kasir.csv";

struct ShiftHistoryRow {
    int64_t id = 0;
    std::wstring namaKasir;
    std::wstring mulai;    // display text
    std::wstring selesai;  // display text
    int64_t totalOmset = 0;
    int64_t kasFisik = 0;
    int64_t selisihKas = 0;  // counted minus expected; negative when short
    bool adaSelisih = false;
    int64_t jumlahTransaksi = 0;
    std::wstring catatan;
};

// One element of the closed-shift list; anything that is not an object gives an empty row.
ShiftHistoryRow shiftHistoryRowFromJson(const JsonValue& v);

// The three states of the cash status line, and the fourth of a field that does not read.
enum class CashState { Pas, Lebih, Kurang, TidakTerbaca, BelumDihitung };
struct CashStatus {
    CashState state = CashState::Pas;
    int64_t difference = 0;  // counted minus system cash
    std::wstring text;
    uint32_t colour = 0;  // 0xRRGGBB
};
// The status of `counted` (nullopt: the field does not read) against the system cash.
CashStatus cashStatusOf(std::optional<int64_t> counted, int64_t systemCash);

// What runs after a shift was closed successfully (online or in demo mode): the shell opens
// the daily summary there. Empty (the default) does nothing; the program's entry installs it
// once the daily summary can be shown.
void setShiftClosedHook(std::function<void(App&)> hook);

class ShiftScreen : public Screen {
public:
    // ---- Lifecycle and requests (shift_screen.cpp) ----------------------------------------
    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    // Starts a load (nothing while one runs; after a successful action it follows the one
    // running); demo mode fills the sample figures at once.
    void muatShift(App& app);
    void ubahJaga(App& app);
    // Sends the close with the dialog's fields, or records it locally in demo mode. A cash
    // field that does not read refuses the close with a toast and keeps the dialog open.
    void tutupShift(App& app);
    // The value of a cash field: 0 for an empty text, nullopt for one that does not read as
    // a whole amount of rupiah between 0 and kShiftCashMax.
    static std::optional<int64_t> parseCashInput(const TextInput& field);
    // The close request's body, or nullopt when a filled cash field does not read (`bad`
    // then names it).
    std::optional<JsonValue> closeBody(std::wstring* bad = nullptr) const;

    // ---- Closing dialog (shift_close.cpp) --------------------------------------------------
    // A press on the close-shift button: the permission, then the two-press rule.
    void tekanTutupShift(App& app);
    void bukaDialog();
    void tekanTombolCepat(App& app, int index);
    CashStatus statusKas() const;
    void drawDialog(App& app, Renderer& r, float dt);
    bool onDialogMouseDown(App& app, Vec2 p);

    // ---- Recap and CSV (shift_recap.cpp) ---------------------------------------------------
    std::wstring teksRekap(App& app) const;
    std::wstring teksCsv() const;
    void cetakRekap(App& app);
    void eksporCsv(App& app);

    // ---- Drawing and input (shift_screen_draw.cpp, shift_screen_input.cpp) ---------------
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t ch) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override { return dialogOpen; }
    bool modalOpen() const override { return dialogOpen; }

    // ---- State -------------------------------------------------------------------------------
    bool loading = false;
    std::wstring errorText;
    std::shared_ptr<HttpRequest> currentRequest;
    std::shared_ptr<HttpRequest> jagaRequest;
    std::shared_ptr<HttpRequest> riwayatRequest;
    std::shared_ptr<HttpRequest> actionRequest;
    int64_t totalTunai = 0;
    int64_t totalQris = 0;
    int64_t totalTransfer = 0;
    int64_t totalSemua = 0;
    int64_t jumlahTransaksi = 0;
    std::wstring namaKasir;
    std::wstring mulai;
    bool hasCurrentShift = false;
    bool onDuty = false;
    std::wstring onDutyName;
    std::wstring onDutySince;
    std::vector<ShiftHistoryRow> history;
    float clock = 0;
    ButtonAnim closeAnim, dutyAnim, refreshAnim, cancelAnim, printAnim, csvAnim;
    Rect closeRect, dutyRect, refreshRect, cancelRect, submitRect, printRect, csvRect;
    std::array<Rect, 5> quickRects{};
    std::array<Rect, 4> fieldRects{};  // by focus index: catatan, kas fisik, kas awal, kas setor
    bool dialogOpen = false;
    TextInput catatanInput;   // focus 0
    TextInput kasFisikInput;  // focus 1
    TextInput kasAwalInput;   // focus 2
    TextInput kasSetorInput;  // focus 3
    int32_t focusIndex = 0;
    float closeArmTimer = 0;
    float scrollY = 0;
    float scrollTarget = 0;
    float contentHeight = 0;

    // Which POST `actionRequest` is: only a successful close opens the daily summary.
    enum class Action { None, Jaga, Close };
    Action pendingAction = Action::None;
    // A successful action arrived while a load was running: load again once it ends, so the
    // page never keeps the figures from before the close.
    bool reloadAfterLoad = false;
    // The last close was refused by the service: the next opening brings back what was sent
    // (note, counted cash, opening float, cash handed over), so the cashier does not count
    // the drawer again.
    bool keepFieldsOnOpen = false;
    std::array<std::wstring, 4> sentFields;

    TextInput& fieldAt(int index);
    void applyFocus();

private:
    void takeCurrentReply(App& app);
    void takeJagaReply();
    void takeRiwayatReply();
    void takeActionReply(App& app);
    void fillDemo();
};
