// Test seam of the program replacement: fail the step with this number as if the system
// had refused it (1 = write the new file, 2 = rename the running one aside, 3 = move the
// new one in place); 0 = none.
#pragma once

namespace platform::win32 {

void failProgramReplaceStepForTests(int step);

} // namespace platform::win32
