#!/usr/bin/env bash
# The TV control page in the real window: signed in against the standalone fake cloud, the
# shop's units are shown as cards on F2 and their timers run; then a demo session shows the six
# sample units on F2 and asks the service for none of it.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
list_requests() { grep -cE "GET /mobile/api_native/(tv|paket|kategori|voucher)( |\?|$)" "$GUI_TMP/cloud.log" || true; }
unit_lists() { grep -cE "GET /mobile/api_native/tv( |\?|$)" "$GUI_TMP/cloud.log" || true; }
lists_at_least() { [ "$(unit_lists)" -ge "$1" ]; }

gui_start_display 1600x1000

# ---- Signed in: the shop's units with live timers ---------------------------------------------
gui_new_home online
RILO_DEMO="" gui_start_app
read -r X Y W H < <(gui_geometry)
gui_key Tab
gui_type "kasir"
gui_key Tab
gui_type "kasir-sandi-1"
gui_key Return
# The page is made on the first frame after the sign-in, before anyone opens it.
wait_for 20 lists_at_least 1 ||
    fail "no unit list after signing in: $(cat "$GUI_TMP/cloud.log")"
sleep 1.5
gui_key F2
wait_for 20 lists_at_least 2 ||
    fail "opening the page did not reload the units"
# Past the rows' entrance, which takes longer on a busy machine (each frame steps it by at
# most 0.05 s).
sleep 4
gui_shot tv_gui_list
spread=$(gui_spread "$ARTIFACTS/tv_gui_list.png")
gt "$spread" 0.05 || fail "the unit list looks blank (spread $spread)"
sleep 2.2
gui_shot tv_gui_list_later
# The countdown of the first card (PS 1, running): it moved on.
timers="130x34+$((X + 244))+$((Y + 250))"
moved=$(gui_region_diff "$ARTIFACTS/tv_gui_list.png" "$ARTIFACTS/tv_gui_list_later.png" "$timers")
gt "$moved" 0.0005 || fail "the timers did not run (difference $moved)"
# Its name did not.
names="120x20+$((X + 250))+$((Y + 208))"
still=$(gui_region_diff "$ARTIFACTS/tv_gui_list.png" "$ARTIFACTS/tv_gui_list_later.png" "$names")
gt 0.0005 "$still" || fail "the unit names changed (difference $still)"
kill "$APP_PID"
program_gone() { [ ! -e "/proc/$APP_PID" ] || grep -q '^State:.*Z' "/proc/$APP_PID/status"; }
wait_for 20 program_gone || fail "the program did not end"
wait "$APP_PID" 2>/dev/null || true

# ---- Demo: the six sample units, nothing asked of the service ------------------------------------
before=$(list_requests)
gui_new_home demo
RILO_DEMO=1 gui_start_app
gui_key F2
sleep 1.5
gui_shot tv_gui_demo
spread=$(gui_spread "$ARTIFACTS/tv_gui_demo.png")
gt "$spread" 0.05 || fail "the demo unit list looks blank (spread $spread)"
sleep 2
[ "$(list_requests)" = "$before" ] || fail "the demo session asked the service for units or catalogs"
echo "PASS"
