#!/usr/bin/env bash
# The real window signed in as "magang", an employee without any right, against the
# standalone fake cloud and a fake Tuya plug on 127.0.0.2 (loopback ports only). Presses that
# land where only hidden buttons lie, and actions this employee may not do, change nothing:
# - the dashboard scrolled so the alert chips lie under the top bar: presses on the page's
#   title there open no module;
# - focus mode scrolled so the first row's "+30 menit" lies under the legend: presses on the
#   legend pills extend nothing;
# - the TV page's "Tambah Unit" opens no unit editor;
# - Loyalty: "+ Tambah Member" is not offered, and a row's "Reset" opens no dialog;
# - "Tuya — Perangkat": the plug's row has no switch, and a press where it would be leaves
#   the fake plug off;
# - F&B: "Tambah Menu" and a row's "Jual" open no form; "Stok & Supplier": "Buat PO" opens
#   no order dialog (the F&B right, as for "+ Stok" and "Opname" on the F&B page).
# Nothing the employee may not do reaches the service. Pictures: build/artifacts/trainee_gui_*.
source "$(dirname "$0")/lib.sh"

KEY="k3yF0rPlug#0GUI2"
DEVICE="bf00000000000000gui2"

gui_start_cloud
CONTROL="http://127.0.0.1:$CLOUD_PORT/_fake"
count() { grep -cE -- "$1" "$CLOUD_LOG" || true; }
count_above() { [ "$(count "$1")" -gt "$2" ]; }
posts() { count "^rilo-fake-cloud: POST "; }
seed() {
    curl --noproxy '*' -sf -X POST -H 'Content-Type: application/json' "$CONTROL/table?name=$1" -d "$2" |
        jq -e .ok >/dev/null || fail "could not seed $1"
}
# Alerts for the dashboard's chips, and the shop's plug, imported by the owner earlier.
seed badge_counts '{"tv_aktif":13,"booking_pending":3,"fnb_baru":2,"fnb_diproses":0,"chat_unread":1,
                    "chat_tv_unread":1,"stok_tipis":2}'
seed tuya_plugs "[{\"id\":1,\"tv_id\":4,\"device_id\":\"$DEVICE\",\"nama\":\"TV GUI\",\"local_key\":\"$KEY\",
                   \"ip_address\":\"127.0.0.2\",\"version\":\"3.4\",\"last_state\":null}]"

gui_start_fake_plug "$DEVICE" "$KEY"

gui_start_display 1600x1000
gui_new_home trainee
RILO_DEMO="" gui_start_app
read -r X Y W H < <(gui_geometry)
[ "$W" = 1360 ] && [ "$H" = 860 ] || fail "window is ${W}x${H}"
gui_key Tab
gui_type "magang"
gui_key Tab
gui_type "magang-sandi-1"
gui_key Return
wait_for 90 count_above "GET /mobile/api_native/badge_counts" 0 || fail "the sign-in did not reach the dashboard"

# ---- Dashboard: the alert chips under the top bar ----------------------------------------
# The chips' row starts 212 below the page's top (y 329 to 363); four notches (272 px) put
# "3 Booking Menunggu" (x 230 to 390) and its neighbours at y 57 to 91, under the title
# "Dasbor" and the line below it.
chips="900x34+$((X + 230))+$((Y + 329))"
gui_shot_still trainee_gui_dashboard "$chips"
xdotool mousemove --window "$APP_WIN" 700 500
for _ in 1 2 3 4; do xdotool click 5; done
gui_shot_still trainee_gui_dashboard_scrolled "$chips"
moved=$(gui_region_diff "$ARTIFACTS/trainee_gui_dashboard.png" "$ARTIFACTS/trainee_gui_dashboard_scrolled.png" "$chips")
gt "$moved" 0.02 || fail "the dashboard did not scroll (difference $moved)"
modules="GET /mobile/api_native/(booking|fnb|stock|chat|scan_tv)"
opened=$(count "$modules")
for y in 60 74 86; do
    for x in $(seq 300 40 620); do xdotool mousemove --window "$APP_WIN" "$x" "$y" click 1; done
done
title="320x50+$((X + 300))+$((Y + 40))"
gui_shot_still trainee_gui_dashboard_pressed "$title"
same=$(gui_region_diff "$ARTIFACTS/trainee_gui_dashboard_scrolled.png" "$ARTIFACTS/trainee_gui_dashboard_pressed.png" "$title")
gt 0.02 "$same" || fail "a press on the title left the dashboard (difference $same)"
[ "$(count "$modules")" = "$opened" ] || fail "a chip under the top bar opened a module: $(tail -n 3 "$CLOUD_LOG")"

# ---- Focus mode: the first row's buttons under the legend ---------------------------------
# The grid starts 44 below the page's top (y 162); its first row's buttons at y 303 to 354.
# The wheel turns this grid the other way round: five notches away from the user move it
# 204 px towards its end, which puts those buttons at y 99 to 150, above the grid's clip and
# under the legend pills (y 118 to 147).
gui_click 79 249
grid="1000x300+$((X + 240))+$((Y + 170))"
gui_shot_still trainee_gui_focus "$grid"
xdotool mousemove --window "$APP_WIN" 700 400
for _ in 1 2 3 4 5; do xdotool click 4; done
gui_shot_still trainee_gui_focus_scrolled "$grid"
moved=$(gui_region_diff "$ARTIFACTS/trainee_gui_focus.png" "$ARTIFACTS/trainee_gui_focus_scrolled.png" "$grid")
gt "$moved" 0.02 || fail "the focus grid did not scroll (difference $moved)"
before=$(posts)
for y in 126 142; do
    for x in $(seq 240 45 1250); do xdotool mousemove --window "$APP_WIN" "$x" "$y" click 1; done
done
gui_shot_still trainee_gui_focus_pressed "$grid"
[ "$(posts)" = "$before" ] || fail "a press on the legend reached a hidden button: $(grep POST "$CLOUD_LOG" | tail -n 1)"

# ---- TV page: "Tambah Unit" is the unit right's -------------------------------------------
lists=$(gui_unit_lists)
gui_key F2
wait_for 30 gui_unit_lists_at_least $((lists + 1)) || fail "the TV page did not load its units"
middle="500x300+$((X + 550))+$((Y + 300))"
gui_shot_still trainee_gui_tv "$middle"
before=$(posts)
gui_click 1232 134
gui_shot_still trainee_gui_tv_add "$middle"
same=$(gui_region_diff "$ARTIFACTS/trainee_gui_tv.png" "$ARTIFACTS/trainee_gui_tv_add.png" "$middle")
gt 0.03 "$same" || fail "\"Tambah Unit\" opened a dialog for an employee without the right (difference $same)"
[ "$(posts)" = "$before" ] || fail "\"Tambah Unit\" sent: $(grep POST "$CLOUD_LOG" | tail -n 1)"

# ---- Loyalty: members and points are not this employee's ----------------------------------
gui_key ctrl+k
gui_type "loyal"
gui_key Return
wait_for 60 count_above "GET /mobile/api_native/loyalty\?action=members" 0 || fail "the loyalty page did not load"
page="1100x400+$((X + 230))+$((Y + 200))"
gui_shot_still trainee_gui_loyalty "$page"
before=$(posts)
# "+ Tambah Member" would stand left of "Ekspor CSV" (x 1029 to 1169, y 209 to 243); the
# first member's "Reset" at the row's right end.
gui_click 1100 226
gui_click 1282 291
gui_shot_still trainee_gui_loyalty_pressed "$page"
same=$(gui_region_diff "$ARTIFACTS/trainee_gui_loyalty.png" "$ARTIFACTS/trainee_gui_loyalty_pressed.png" \
    "500x200+$((X + 450))+$((Y + 330))")
gt 0.03 "$same" || fail "a dialog opened on the loyalty page (difference $same)"
[ "$(posts)" = "$before" ] || fail "the loyalty page sent: $(grep POST "$CLOUD_LOG" | tail -n 1)"

# ---- Tuya: switching a plug by hand is the manual plug right's ----------------------------
loads=$(count "GET /mobile/api_native/tuya$")
gui_key ctrl+k
gui_type "tuya"
gui_key Return
wait_for 60 count_above "GET /mobile/api_native/tuya$" "$loads" || fail "the Tuya page did not load its list"
row="1100x60+$((X + 230))+$((Y + 264))"
gui_shot_still trainee_gui_tuya "$row"
before=$(posts)
# The owner's row has "Nyalakan" at x 1262 to 1314 (tuya_import_switch.sh), with edit and
# delete left of it: this row has none of them.
for x in 1160 1200 1240 1288 1320; do xdotool mousemove --window "$APP_WIN" "$x" 293 click 1; done
gui_shot_still trainee_gui_tuya_pressed "$row"
[ "$(posts)" = "$before" ] || fail "the Tuya page sent: $(grep POST "$CLOUD_LOG" | tail -n 1)"
! grep -q "power" "$PLUG_OUT" || fail "the plug was switched: $(cat "$PLUG_OUT")"
curl --noproxy '*' -sf "$CONTROL/table?name=tuya_plugs" | jq -e '.[0].last_state == null' >/dev/null ||
    fail "the plug's state changed: $(curl --noproxy '*' -sf "$CONTROL/table?name=tuya_plugs")"

# ---- F&B and stock: the F&B right's -------------------------------------------------------
loads=$(count "GET /mobile/api_native/fnb")
gui_key F3
wait_for 60 count_above "GET /mobile/api_native/fnb" "$loads" || fail "the F&B page did not load its menu"
gui_shot_still trainee_gui_fnb "$page"
before=$(posts)
# "Tambah Menu" left of the refresh button; the first row's "Jual" (rows from y 284, 66 apart).
gui_click 1232 220
gui_click 1136 315
gui_shot_still trainee_gui_fnb_pressed "$page"
same=$(gui_region_diff "$ARTIFACTS/trainee_gui_fnb.png" "$ARTIFACTS/trainee_gui_fnb_pressed.png" \
    "500x200+$((X + 450))+$((Y + 330))")
gt 0.03 "$same" || fail "a form opened on the F&B page (difference $same)"
gui_key ctrl+k
gui_type "stok"
gui_key Return
wait_for 60 count_above "GET /mobile/api_native/stock\?action=overview" 0 || fail "the stock page did not load"
gui_click 361 182  # "Purchase Order"
gui_shot_still trainee_gui_stock "$page"
gui_click 1232 137  # "Buat PO"
gui_shot_still trainee_gui_stock_pressed "$page"
same=$(gui_region_diff "$ARTIFACTS/trainee_gui_stock.png" "$ARTIFACTS/trainee_gui_stock_pressed.png" \
    "500x200+$((X + 450))+$((Y + 330))")
gt 0.03 "$same" || fail "the order dialog opened for an employee without the F&B right (difference $same)"
gui_key Return
[ "$(posts)" = "$before" ] || fail "the F&B or stock page sent: $(grep POST "$CLOUD_LOG" | tail -n 1)"
echo "PASS"
