// The assistant subsystem's one registration function; the program's entry calls it before
// the application object is made.
#pragma once

void registerAssistantSubsystem();
