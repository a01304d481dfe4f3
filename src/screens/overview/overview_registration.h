// Plugs the overview screens into the shell: called once by the program's entry point (and
// by tests that open the pages), before the application object is made.
#pragma once

// Makes the screen factory open DashboardScreen for the home page code (ScreenDashboard, 1).
void registerOverviewSubsystem();
