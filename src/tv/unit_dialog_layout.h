// Where everything of the unit dialogs sits, computed from the window size and the open
// animation's eased value alone. Drawing and the press handlers both ask here, so a press
// always lands on what was drawn, even before the first draw of a freshly opened dialog.
// Also the dialog frame every unit dialog shares and the cash reading of the cashier.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/renderer.h"
#include "ui/ui_kit.h"

struct TvUnit;

// The panel of a dialog w x h: centred, sliding up 14 px while it opens.
Rect dialogPanel(float w, float h, float screenW, float screenH, float eased);

// The package list of a start ("Pilih Paket Sewa", with the open-billing card) or of an
// extension ("Tambah Waktu").
struct PackageListLayout {
    Rect panel;
    int columns = 1;
    int rows = 1;
    Rect openBilling;    // start list only; empty otherwise
    float rowsTop = 0;
    float rowWidth = 0;
    Rect row(size_t i) const;
};
PackageListLayout packageListLayout(size_t count, bool startList, float screenW, float screenH, float eased);

// The payment step of a start.
struct PaymentStepLayout {
    Rect panel;
    Rect cards[3];        // pay later, pay now, member balance
    Rect methodLabel;     // pay now
    Rect methodChips[4];  // pay now
    Rect memberSearch;    // member balance
    Rect memberNote;      // member balance with nobody to list
    float memberRowsTop = 0;
    Rect voucherField;    // pay later and pay now
    Rect voucherBox;      // under the field while a code is typed
    Rect startButton;
    Rect backButton;
    Rect memberRow(size_t i) const;
};
// `membersShown` counts the member rows listed (only with the member balance).
PaymentStepLayout paymentStepLayout(int timing, size_t membersShown, bool voucherBoxShown, float screenW,
                                    float screenH, float eased);

// The finish-and-pay dialog: the short confirmation of a settled session, or the cashier.
struct FinishPayLayout {
    Rect panel;
    Rect button;  // "Konfirmasi & Selesaikan Sesi" or the thermal-print button
    // Cashier only.
    Rect cashField;
    Rect quickCash[4];
    Rect changeLine;
    Rect methodRows[4];
    Rect qrisPill;
    Rect bankLabel;
    Rect bankChips[4];
};
FinishPayLayout finishPayLayout(bool shortVariant, float screenW, float screenH, float eased);

// The cash the cashier typed, read as the stop reads it ("50000", "50.000", "Rp 50.000");
// a blank field is 0 and an unreadable text -1.
int64_t cashFieldAmount(const std::wstring& text);

// How long a session has run: open billing's counted seconds, a fixed session's time since its
// start on the service's clock; -1 when the list does not tell.
int64_t sessionSecondsPlayed(const TvUnit& unit);
// "kurang dari 1 menit", "45 menit", "1 jam 5 menit", "2 jam"; "-" for -1.
std::wstring playedTimeText(int64_t seconds);

// The change line under the cash field.
struct CashChangeLine {
    std::wstring text;
    bool enough = false;  // green; red otherwise
};
CashChangeLine cashChangeLine(const std::wstring& cashText, int64_t due);

// The frame every unit dialog shares: the backdrop, the panel with its border and top strip.
void drawDialogFrame(Renderer& r, const Rect& panel, float eased, Color colour, float borderAlpha, float borderWidth);
// The pulsing icon box of the start flow and the short finish dialog.
void drawDialogIconBox(Renderer& r, const Rect& box, Color colour, IconId icon, Color iconColour, float stroke);
// "<title> — <unit name>", or the title alone without a unit.
std::wstring titleForUnit(const std::wstring& title, const TvUnit* unit);
