#!/usr/bin/env bash
# The unit editor in the real window against the standalone fake cloud: the owner searches
# the TV page down to one unit, presses its card's edit button, which opens the editor on
# that unit; erasing the name, typing a new one and Enter save it, and the fake cloud's unit
# carries the new name. Presses on the dimmed sidebar's "Transaksi" and the top bar's search
# while the editor is open act on nothing under it.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
unit_lists() { grep -cE "GET /mobile/api_native/tv( |\?|$)" "$GUI_TMP/cloud.log" || true; }
lists_at_least() { [ "$(unit_lists)" -ge "$1" ]; }
saves() { grep -cE "POST /mobile/api_native/tv\?action=save" "$GUI_TMP/cloud.log" || true; }
unit_name() {
    curl -s "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=tv_units" |
        python3 -c 'import json,sys; print(next(u["nama_tv"] for u in json.load(sys.stdin) if u["id"] == 4))'
}
renamed() { [ "$(unit_name)" = "Konsol Depan" ]; }

gui_start_display 1600x1000
gui_new_home online
RILO_DEMO="" gui_start_app
gui_key Tab
gui_type "owner"
gui_key Tab
gui_type "owner-sandi-1"
gui_key Return
wait_for 20 lists_at_least 1 || fail "no unit list after signing in: $(cat "$GUI_TMP/cloud.log")"
sleep 1.5
gui_key F2
wait_for 20 lists_at_least 2 || fail "opening the page did not reload the units"
sleep 3
[ "$(unit_name)" = "PS 4" ] || fail "the shop's unit 4 is not PS 4 to begin with"

# One card left; its edit button is the last of its header, 24 px in from the card's right.
gui_click 350 135
gui_type "ps 4 "
sleep 1
gui_shot tv_gui_editor_before
gui_click 564 221
sleep 1
gui_shot tv_gui_unit_editor
read -r X Y W H < <(gui_geometry)
card="400x60+$((X + 460))+$((Y + 110))"
changed=$(gui_region_diff "$ARTIFACTS/tv_gui_editor_before.png" "$ARTIFACTS/tv_gui_unit_editor.png" "$card")
gt "$changed" 0.03 || fail "the edit button showed no editor (difference $changed)"
gui_shot_still tv_gui_unit_editor "$card"
for press in "sidebar 72 293" "topbar 1060 50"; do
    read -r name x y <<<"$press"
    if ! gui_press_outside_dialog "tv_gui_editor_$name" "$x" "$y" "$card" tv_gui_unit_editor; then
        gui_click 564 221
        gui_shot_still tv_gui_unit_editor "$card"
    fi
done
[ "$(saves)" = 0 ] || fail "a press outside the editor saved the unit"

# The name field holds the keyboard with its caret after "PS 4".
for _ in 1 2 3 4; do gui_key BackSpace; done
gui_type "Konsol Depan"
gui_key Return
wait_for 20 renamed || fail "the service's unit was not renamed: $(unit_name); saves $(saves): $(tail -n 5 "$GUI_TMP/cloud.log")"
[ "$(saves)" = 1 ] || fail "expected one save request, saw $(saves)"
echo "PASS"
