// The modal dialogs the TV control page opens over its units, one at a time (the int kept
// in TvScreen's dialog state).
#pragma once

enum class UnitDialogKind : int {
    None = 0,
    StartPackage = 1,   // "Pilih Paket Sewa", with the open-billing card
    PaymentStep = 2,    // "Pilih Waktu Pembayaran"
    ExtendPackage = 3,  // "Tambah Waktu"
    MoveUnit = 4,       // "Pindah Unit"
    FinishPay = 5,      // finish and pay
    AddFnb = 6,         // "Tambah F&B ke Tagihan"
};
