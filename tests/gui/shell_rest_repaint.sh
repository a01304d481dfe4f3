#!/usr/bin/env bash
# Drawing through the GPU path, the program rests after 30 quiet seconds and presents only
# pictures that changed. The resting window still shows the page, and after a minimise and
# restore it shows it again, not a blank.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000
gui_new_home rest
mkdir -p "$GUI_HOME/data/RiloBilling"
echo '{"render_mode": 2, "tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json"
gui_start_app
# Drawing through the GPU asks for a window made for it: the program may have replaced the
# first one.
APP_WIN=$(xdotool search --onlyvisible --class rilo-billing | tail -n1)
gui_log | grep -q "mode=hardware" || fail "the program did not draw through the GPU path: $(gui_log | grep RENDER | tail -n 3)"
# Esc closes whatever announcement the demo shows; then nobody touches it for 35 s.
gui_key Escape
sleep 35
read -r x y w h < <(gui_geometry)
region="${w}x${h}+${x}+${y}"
gui_shot rest_before
gt "$(gui_spread "$ARTIFACTS/rest_before.png")" 0.03 || fail "the resting window looks blank"

xdotool windowminimize --sync "$APP_WIN"
sleep 1.5
xdotool windowactivate --sync "$APP_WIN" >/dev/null 2>&1 || xdotool windowmap --sync "$APP_WIN"
sleep 2
gui_shot rest_after
# The picture is back; only the clocks may have moved on.
diff=$(gui_region_diff "$ARTIFACTS/rest_before.png" "$ARTIFACTS/rest_after.png" "$region")
gt 0.02 "$diff" || fail "the restored window does not show the page again (difference $diff)"
