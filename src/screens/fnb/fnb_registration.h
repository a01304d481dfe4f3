// Plugs the food-and-beverage subsystem into the shell: called once by the program's entry
// point (and by tests that open the page), before the application object is made.
#pragma once

// Makes the screen factory open FnbScreen for the F&B page code (ScreenFnb, 5) and
// StockScreen for the module entry "Stok & Supplier".
void registerFnbSubsystem();
