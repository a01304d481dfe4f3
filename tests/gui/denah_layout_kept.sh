#!/usr/bin/env bash
# The floor plan in the real window, demo mode: in arrange mode a card dragged with the
# mouse (and let go) is written to denah.json together with the grid places of the other
# units, also when the button is let go outside the window; after a restart the plan shows
# the cards where they were dropped. "+30 menit" in a
# running unit's popover is carried out by the TV page: the unit's time grows by half an
# hour. Pictures: build/artifacts/denah_gui_*.png.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000  # room around the window: a drop may end outside it
gui_new_home denah
LAYOUT="$GUI_HOME/data/RiloBilling/denah.json"

# Geometry of the 1360 x 860 window (logical pixels = window pixels): the page area starts
# at (230, 118) and is 1104 x 742; the plan's panel is (230, 162, 1104, 684), so its
# placement area is 888 x 512 from (250, 198). Six sample units: 4 columns 296 px apart,
# rows 150 px apart.
open_plan() {
    gui_click 83 206  # the sidebar's "Denah Rental"
    sleep 1.5
}
card_at() { echo "176x120+$((X + $1))+$((Y + $2))"; }

RILO_DEMO=1 gui_start_app
read -r X Y W H < <(gui_geometry)
[ "$W" = 1360 ] && [ "$H" = 860 ] || fail "the window is $W x $H, the geometry above expects 1360 x 860"
open_plan
gui_shot denah_gui_grid
spread=$(gui_spread "$ARTIFACTS/denah_gui_grid.png")
gt "$spread" 0.05 || fail "the plan looks blank (spread $spread)"

# Arrange mode, then drag "PS 1" (first card, at (250, 198)) by its middle to (800, 600).
gui_click 1259 133
xdotool mousemove --window "$APP_WIN" 338 258 mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$APP_WIN" $((338 + step * 57)) $((258 + step * 42))
    sleep 0.1
done
xdotool mousemove --window "$APP_WIN" 800 600 mouseup 1
wait_for 10 test -s "$LAYOUT" || fail "the drop wrote no denah.json"
layout=$(cat "$LAYOUT")
# The card's corner went to (712, 540): x = 462 / 888, y = 342 / 512.
echo "$layout" | grep -q '"1":"0\.520[0-9],0\.66[0-9][0-9]"' || fail "unit 1 was not stored where it was dropped: $layout"
for id in 2 3 4 5 6; do
    echo "$layout" | grep -q "\"$id\":\"" || fail "unit $id kept no grid place: $layout"
done
echo "$layout" | grep -q '"2":"0\.3333,0\.0000"' || fail "unit 2 is not at its grid place: $layout"
# "PS 4" (top right, at (1138, 198)) let go outside the window, below and right of it: the
# window still gets the release and the card lands in the placement area's corner.
xdotool mousemove --window "$APP_WIN" 1226 258 mousedown 1
for step in 1 2 3 4; do
    xdotool mousemove --window "$APP_WIN" $((1226 + step * 48)) $((258 + step * 160))
    sleep 0.1
done
xdotool mousemove --window "$APP_WIN" 1420 900 mouseup 1
stored_corner() { grep -q '"4":"1\.0000,1\.0000"' "$LAYOUT"; }
wait_for 10 stored_corner || fail "a release outside the window did not drop the card: $(cat "$LAYOUT")"
layout=$(cat "$LAYOUT")
gui_click 1259 133  # "Selesai mengatur"
sleep 3.6           # past the toast
gui_shot denah_gui_arranged

kill "$APP_PID"
program_gone() { [ ! -e "/proc/$APP_PID" ] || grep -q '^State:.*Z' "/proc/$APP_PID/status"; }
wait_for 20 program_gone || fail "the program did not end"
wait "$APP_PID" 2>/dev/null || true

# ---- Restart: the same home, the plan as it was left ------------------------------------------
RILO_DEMO=1 gui_start_app
read -r X Y W H < <(gui_geometry)
open_plan
gui_shot denah_gui_restart
[ "$(cat "$LAYOUT")" = "$layout" ] || fail "opening the plan changed denah.json: $(cat "$LAYOUT")"
new_place=$(card_at 712 540)
old_place=$(card_at 250 198)
kept=$(gui_region_diff "$ARTIFACTS/denah_gui_arranged.png" "$ARTIFACTS/denah_gui_restart.png" "$new_place")
moved_in=$(gui_region_diff "$ARTIFACTS/denah_gui_grid.png" "$ARTIFACTS/denah_gui_restart.png" "$new_place")
moved_out=$(gui_region_diff "$ARTIFACTS/denah_gui_grid.png" "$ARTIFACTS/denah_gui_restart.png" "$old_place")
gt "$moved_in" 0.03 || fail "no card at the dropped place after the restart (difference $moved_in)"
gt "$moved_out" 0.03 || fail "the card is still at its grid place after the restart (difference $moved_out)"
gt "$moved_in" "$(awk -v k="$kept" 'BEGIN { print 3 * k }')" ||
    fail "the dropped place looks unlike before the restart ($kept against $moved_in)"

# ---- "+30 menit" on "Racing Rig" (index 5: column 1, row 1, 4:20 left at the start) --------------
gui_click 634 408
sleep 1
gui_shot denah_gui_popover
# The popover stands at the right (its card is left of the middle): (1028, 178); the time
# is at (1046, 244) and its first digit is the tens of minutes.
tens="20x34+$((X + 1046))+$((Y + 246))"
gui_click 1107 357
sleep 1.5
gui_shot denah_gui_extended
grown=$(gui_region_diff "$ARTIFACTS/denah_gui_popover.png" "$ARTIFACTS/denah_gui_extended.png" "$tens")
gt "$grown" 0.05 || fail "the unit's time did not grow by half an hour (difference $grown)"
echo "PASS"
