// Plugs the sales records into the shell: called once by the program's entry point (and by
// tests that open the pages), before the application object is made.
#pragma once

// Makes the screen factory open RiwayatScreen for the history page (ScreenRiwayat, 3),
// PaketScreen for the package page (ScreenPaket, 4) and ShiftScreen for the cashier shift
// page (ScreenShift, 8). What runs after a shift was closed (the daily summary) is set apart
// with setShiftClosedHook (shift_screen.h).
void registerSalesSubsystem();
