#!/usr/bin/env bash
# The assistant in the real window (demo mode): the mascot greets in the corner; Ctrl+I opens
# the chat panel over the page, a typed question gets its answer in the panel, and a typed
# "tambah 30 menit TV 1" extends PS 1 on the TV control page.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000
gui_start_app
read -r X Y W H < <(gui_geometry)
# The panel's place in a window of this size: at most 430 x 640, 20 px from the corner.
PW=$(( W - 40 < 430 ? W - 40 : 430 ))
PH=$(( H - 110 < 640 ? H - 110 : 640 ))
panel="${PW}x${PH}+$((X + W - PW - 20))+$((Y + H - PH - 20))"
# The message list of the panel, below its header and above the suggestions.
list="$((PW - 40))x$((PH - 240))+$((X + W - PW))+$((Y + H - PH + 50))"

# The mascot has grown in and greeted by now.
sleep 2
gui_shot assistant_gui_page
gui_key ctrl+i
sleep 1
gui_shot assistant_gui_open
diff=$(gui_region_diff "$ARTIFACTS/assistant_gui_page.png" "$ARTIFACTS/assistant_gui_open.png" "$panel")
gt "$diff" 0.05 || fail "Ctrl+I showed no chat panel (difference $diff)"

gui_type "status unit"
gui_key Return
# The reply comes after a short typing pause.
sleep 2.5
gui_shot assistant_gui_answer
diff=$(gui_region_diff "$ARTIFACTS/assistant_gui_open.png" "$ARTIFACTS/assistant_gui_answer.png" "$list")
gt "$diff" 0.01 || fail "the question got no visible answer (difference $diff)"

# Esc minimises the panel to its bubble; the page shows again.
gui_key Escape
sleep 0.8
gui_shot assistant_gui_minimised
diff=$(gui_region_diff "$ARTIFACTS/assistant_gui_page.png" "$ARTIFACTS/assistant_gui_minimised.png" "$list")
gt 0.05 "$diff" || fail "Esc left the panel over the page (difference $diff)"

# A typed command goes to the TV control page, which extends the unit (PS 1 in demo mode).
gui_key F2
sleep 2
gui_shot assistant_gui_tv_before
gui_key ctrl+i
sleep 0.8
gui_type "tambah 30 menit TV 1"
gui_key Return
sleep 3
gui_shot assistant_gui_tv_after
# The bill lines of the first two cards: PS 1's bill grew by the extension, PS 2's did not.
ps1="80x16+$((X + 310))+$((Y + 288))"
ps2="80x16+$((X + 683))+$((Y + 288))"
grew=$(gui_region_diff "$ARTIFACTS/assistant_gui_tv_before.png" "$ARTIFACTS/assistant_gui_tv_after.png" "$ps1")
gt "$grew" 0.01 || fail "PS 1 was not extended (difference $grew)"
same=$(gui_region_diff "$ARTIFACTS/assistant_gui_tv_before.png" "$ARTIFACTS/assistant_gui_tv_after.png" "$ps2")
gt 0.005 "$same" || fail "PS 2 changed as well (difference $same)"
echo "PASS"
