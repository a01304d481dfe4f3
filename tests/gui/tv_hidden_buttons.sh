#!/usr/bin/env bash
# The TV control page in the real window while its list cannot be loaded: the red banner
# pushes the cards down, and with the list scrolled a row of card buttons ("Pause" ...
# "Selesai") lies hidden under the banner. Presses on the banner reach none of them: the
# service gets no rental action and no dialog opens.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
# Every POST the program sends once signed in (the sign-in itself is one).
posts() { grep -cE "^POST /mobile/api_native/" "$GUI_TMP/cloud.log" || true; }

gui_open_tv_page 2
read -r X Y W H < <(gui_geometry)
gui_shot tv_gui_hidden_before

# From now on the unit list fails: leaving the page and coming back reloads it, the cards
# stay and the banner shows above them.
curl -s -X POST "http://127.0.0.1:$CLOUD_PORT/_fake/fault" \
    -d '{"endpoint":"tv","kind":"status","status":503,"message":"Server sedang sibuk"}' >/dev/null
lists=$(gui_unit_lists)
gui_key F1
sleep 1.5
gui_key F2
wait_for 20 gui_unit_lists_at_least $((lists + 1)) || fail "coming back did not reload the units"
sleep 2

# Three notches down: the first row's buttons (158 px below its card's top, which starts
# under the banner at y 246) lie at y 200..228, under the banner (y 198..236).
xdotool mousemove --window "$APP_WIN" 700 600
for _ in 1 2 3; do
    xdotool click 5
    sleep 0.3
done
sleep 1.5
gui_shot tv_gui_hidden_banner
banner="600x30+$((X + 300))+$((Y + 203))"
shown=$(gui_region_diff "$ARTIFACTS/tv_gui_hidden_before.png" "$ARTIFACTS/tv_gui_hidden_banner.png" "$banner")
gt "$shown" 0.03 || fail "no banner over the list (difference $shown)"

# Presses all along the banner, where the hidden buttons of the first row lie.
before=$(posts)
for x in $(seq 250 28 1560); do
    xdotool mousemove --window "$APP_WIN" "$x" 215 click 1
    sleep 0.15
done
sleep 2
gui_shot tv_gui_hidden_after
[ "$(posts)" = "$before" ] || fail "a press on the banner sent: $(grep -E '^POST' "$GUI_TMP/cloud.log" | tail -n 3)"
# No dialog opened: the middle of the page looks as before the presses.
middle="500x300+$((X + 550))+$((Y + 350))"
same=$(gui_region_diff "$ARTIFACTS/tv_gui_hidden_banner.png" "$ARTIFACTS/tv_gui_hidden_after.png" "$middle")
gt 0.03 "$same" || fail "a dialog opened under the banner presses (difference $same)"
echo "PASS"
