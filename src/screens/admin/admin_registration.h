// Plugs the administration pages into the shell: called once by the program's entry point
// (and by tests that open the pages), before the application object is made.
#pragma once

// Hands the shell the module catalogue (its sidebar, badges, top bar and factory read it)
// and makes the factory open ListScreen for every module without a page of its own.
void registerAdminSubsystem();
