#!/usr/bin/env bash
# The overlay settings dialog in the real window against the standalone fake cloud: the
# toolbar's "Overlay TV" opens it and loads the shop's expiry media; typed minutes, the
# "Warna & Tampilan" tab with the master hide switch, then "Simpan" stores both in the
# settings file and sends the media choice to the service. A press on the top bar's "Suara"
# or the dimmed sidebar while the dialog is open acts on nothing under it.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
unit_lists() { grep -cE "GET /mobile/api_native/tv( |\?|$)" "$CLOUD_LOG" || true; }
lists_at_least() { [ "$(unit_lists)" -ge "$1" ]; }
media_loads() { grep -cE "GET /mobile/api_native/tv_media" "$CLOUD_LOG" || true; }
media_saves() { grep -cE "POST /mobile/api_native/tv_media(\.php)?\?action=save" "$CLOUD_LOG" || true; }

gui_start_display 1600x1000
gui_new_home online
RILO_DEMO="" gui_start_app
gui_key Tab
gui_type "owner"
gui_key Tab
gui_type "owner-sandi-1"
gui_key Return
wait_for 20 lists_at_least 1 || fail "no unit list after signing in: $(cat "$CLOUD_LOG")"
sleep 1.5
gui_key F2
wait_for 20 lists_at_least 2 || fail "opening the page did not reload the units"
sleep 3
read -r X Y W H < <(gui_geometry)
gui_shot tv_gui_overlay_page

# "Overlay TV" in the toolbar (as in the 1360 x 860 headless pictures).
loads_before=$(media_loads)
gui_click 921 135
sleep 1
gui_shot tv_gui_overlay_open
title="560x60+$((X + 380))+$((Y + 160))"
changed=$(gui_region_diff "$ARTIFACTS/tv_gui_overlay_page.png" "$ARTIFACTS/tv_gui_overlay_open.png" "$title")
gt "$changed" 0.03 || fail "Overlay TV showed no dialog (difference $changed)"
loads_grew() { [ "$(media_loads)" -gt "$loads_before" ]; }
wait_for 20 loads_grew || fail "the dialog did not load the media settings: $(tail -n 5 "$CLOUD_LOG")"
gui_shot_still tv_gui_overlay_open "$title"
for press in "topbar 673 50" "sidebar 72 293"; do
    read -r name x y <<<"$press"
    if ! gui_press_outside_dialog "tv_gui_overlay_$name" "$x" "$y" "$title" tv_gui_overlay_open; then
        # "Suara" still reads as before (the press did not mute the program).
        sound="80x30+$((X + 633))+$((Y + 35))"
        same=$(gui_region_diff "$ARTIFACTS/tv_gui_overlay_page.png" "$ARTIFACTS/tv_gui_overlay_$name.png" "$sound")
        gt 0.03 "$same" || fail "$name: the top bar under the dialog changed (difference $same)"
        gui_click 921 135
        gui_shot_still tv_gui_overlay_open "$title"
        changed=$(gui_region_diff "$ARTIFACTS/tv_gui_overlay_page.png" "$ARTIFACTS/tv_gui_overlay_open.png" "$title")
        gt "$changed" 0.03 || fail "Overlay TV did not open the dialog again (difference $changed)"
    fi
done

# The minutes field has the keyboard: letters do not get in, digits do.
gui_key BackSpace
gui_type "x9"
# "Warna & Tampilan", then the master hide switch.
gui_click 874 227
gui_click 680 330
gui_shot tv_gui_overlay_colours
saves_before=$(media_saves)
gui_click 908 678
saves_grew() { [ "$(media_saves)" -gt "$saves_before" ]; }
wait_for 20 saves_grew || fail "Simpan sent no media save: $(tail -n 5 "$CLOUD_LOG")"
sleep 1
gui_shot tv_gui_overlay_saved
settings="$GUI_HOME/data/RiloBilling/settings.json"
grep -qE '"ov_hidden": *true' "$settings" || fail "the master switch was not stored: $(cat "$settings")"
grep -qE '"tv_warn_min": *9([^0-9]|$)' "$settings" || fail "the minutes were not stored: $(cat "$settings")"
gone=$(gui_region_diff "$ARTIFACTS/tv_gui_overlay_page.png" "$ARTIFACTS/tv_gui_overlay_saved.png" "$title")
gt 0.03 "$gone" || fail "the dialog stayed open after the save (difference $gone)"
echo "PASS"
