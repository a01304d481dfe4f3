// Plugs the sales records into the shell: called once by the program's entry point (and by
// tests that open the pages), before the application object is made.
#pragma once

// Makes the screen factory open RiwayatScreen for the history page code (ScreenRiwayat, 3).
void registerSalesSubsystem();
