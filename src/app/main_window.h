// The process entry's work: the single-instance rule, the crash logger, the main window and
// its event loop driving App::frame. main() registers the subsystems' pages and calls it.
#pragma once

// Returns the process's exit code: 0 after a normal close or when another copy runs,
// 1 when no window or no renderer could be made.
int runApplication(int argc, char** argv);

// Window size for a work area: 1360 x 860, or the work area less 16 pixels when smaller;
// 1360 x 860 when the work area is unknown (a side of 0 or less).
void mainWindowSize(int workWidth, int workHeight, int& width, int& height);
