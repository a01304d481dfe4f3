// Remote-key commands ("KEY_HOME", "KEY_VOLUP" ...) and the RA Rerada action each one
// presses on a unit's TV.
#pragma once
#include <string>

// The action for a command, compared without regard to ASCII case; a command outside the
// table goes as itself, upper-cased.
std::string remoteKeyAction(const std::string& command);
