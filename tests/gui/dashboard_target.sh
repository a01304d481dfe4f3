#!/usr/bin/env bash
# The dashboard in the real window, signed in as a cashier against the standalone fake
# cloud: F1 loads today's figures from dashboard.php; "Atur Target" opens the target
# dialog, a typed target is saved to target_harian.txt and the header's target line and
# progress change with it. Pictures: build/artifacts/dashboard_gui_*.png.
source "$(dirname "$0")/lib.sh"

gui_start_cloud

count() { grep -cE -- "$1" "$GUI_TMP/cloud.log" || true; }
loads() { count "GET /mobile/api_native/dashboard(\.php)?"; }
at_least() { [ "$(eval "$1")" -ge "$2" ]; }

gui_start_display 1600x1000
gui_new_home kasir
mkdir -p "$GUI_HOME/data/RiloBilling"
echo '{"tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json"
RILO_DEMO="" gui_start_app
read -r X Y W H < <(gui_geometry)
gui_key Tab
gui_type "kasir"
gui_key Tab
gui_type "kasir-sandi-1"
gui_key Return
sleep 2

# ---- F1: today's figures ----------------------------------------------------------------------
before=$(loads)
gui_key F2
sleep 1
gui_key F1
wait_for 30 at_least loads $((before + 1)) || fail "F1 did not load dashboard.php: $(tail -n 20 "$GUI_TMP/cloud.log")"
# The announcement poll may put a banner over the page; Esc puts it away.
sleep 2
gui_key Escape
sleep 1.5
gui_shot dashboard_gui_loaded
spread=$(gui_spread "$ARTIFACTS/dashboard_gui_loaded.png")
gt "$spread" 0.05 || fail "the dashboard looks blank (spread $spread)"

# Layout (logical pixels = window pixels): the header card starts at (230, 118); its target
# box at (254, 244), 520 wide, with "Atur Target" 86 x 20 at its top right.
target_box="500x40+$((X + 260))+$((Y + 246))"
gui_click 719 261
sleep 0.8
gui_shot dashboard_gui_dialog
# The field opens with the current target selected: the first digit typed replaces it, and
# the amount is read whole with its thousands dots.
gui_type "2.500.000"
# "Simpan": 94 x 38 at (panel right - 116, panel top + 220); the panel is 440 x 276, centred.
px=$((W / 2 + 220))
py=$((H / 2 - 138))
gui_click $((px - 116 + 47)) $((py + 220 + 19))
wait_for 10 grep -qx "2500000" "$GUI_HOME/data/RiloBilling/target_harian.txt" ||
    fail "the target file holds: $(cat "$GUI_HOME/data/RiloBilling/target_harian.txt" 2>&1)"
sleep 3.8  # past the toast
gui_shot dashboard_gui_saved
diff=$(gui_region_diff "$ARTIFACTS/dashboard_gui_loaded.png" "$ARTIFACTS/dashboard_gui_saved.png" "$target_box")
gt "$diff" 0.002 || fail "the target line did not change (difference $diff)"
echo "PASS"
