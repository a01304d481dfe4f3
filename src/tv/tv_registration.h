// The rental subsystem's one registration call: the program's entry point makes it once,
// before the application object exists, so the shell makes the persistent TV control page
// from this subsystem.
#pragma once

void registerTvSubsystem();
