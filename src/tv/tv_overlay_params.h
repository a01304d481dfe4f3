// The overlay block of the RA Rerada timer messages: how and where the TV draws the countdown,
// and what it shows when time runs out. It rides on every message that (re)starts or restores
// a timer, so a TV that was off or reinstalled always draws the shop's current layout.
#pragma once
#include <string>

#include "tv/ra_rerada.h"

// "TIMER", "RESUME", "SETTINGS" and "RESTORE_PAUSED" carry the block; no other message does.
bool carriesOverlaySettings(const std::string& action);

// Appends the 22 overlay parameters in their fixed order: the expiry medium, the layout of the
// settings record, and the hide flag, which is set when the shop hides every overlay or the
// unit hides its own (`unitHidden`).
void appendOverlaySettings(TvBridgeParams& params, bool unitHidden);
