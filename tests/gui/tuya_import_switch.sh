#!/usr/bin/env bash
# The Tuya devices module in the real window: the owner opens "Tuya — Perangkat", enters the
# Tuya Cloud credentials (the secret stays masked), scans the cloud, the LAN match finds the
# fake plug on 127.0.0.2 through its UDP announcement (loopback ports only), the plug is
# imported with Enter and switched on with the row's "Nyalakan" pill until the fake plug
# reports its switch on. Neither the secret nor the plug's key may reach the program's log.
source "$(dirname "$0")/lib.sh"

SECRET="rahasia-gui-7c1d"
KEY="k3yF0rPlug#0GUI1"
DEVICE="bf00000000000000gui1"

gui_start_cloud
API="$GUI_API_BASE"
CONTROL="http://127.0.0.1:$CLOUD_PORT/_fake"
cloud_count() { grep -c -- "$1" "$CLOUD_LOG" || true; }
cloud_count_above() { [ "$(cloud_count "$1")" -gt "$2" ]; }
curl --noproxy '*' -sf -X POST -H 'Content-Type: application/json' "$CONTROL/table?name=tuya_cloud_devices" \
    -d "[{\"name\":\"TV GUI\",\"id\":\"$DEVICE\",\"local_key\":\"$KEY\",\"mac\":\"02:00:00:00:9a:01\",
          \"product_name\":\"Smart Plug\",\"online\":true}]" >/dev/null || fail "could not seed the cloud devices"

gui_start_fake_plug "$DEVICE" "$KEY"

gui_start_display 1600x1000
export RILO_DEMO=""
gui_start_app
read -r X Y W H < <(gui_geometry)
[ "$W" = 1360 ] && [ "$H" = 860 ] || fail "window is ${W}x${H}"
sleep 1
gui_key Tab
gui_type "owner"
gui_key Tab
gui_type "owner-sandi-1"
gui_key Return
wait_for 90 cloud_count_above "GET /mobile/api_native/badge_counts" 0 || fail "the sign-in did not reach the dashboard"
sleep 1.5

gui_key ctrl+k
gui_type "tuya"
gui_key Return
wait_for 90 cloud_count_above "GET /mobile/api_native/tuya$" 0 ||
    fail "the module page did not load its list: $(tail -n 5 "$CLOUD_LOG")"
sleep 1.5
gui_shot tuya_gui_page

# "Tuya Cloud IoT" sits left of "Scan Tuya", both left of the refresh button.
gui_click 859 201
wait_for 60 cloud_count_above "tuya?action=cloud_settings" 0 || fail "the settings were not loaded"
sleep 0.8
gui_type "akses-gui"
gui_key Tab
gui_type "$SECRET"
sleep 0.5
gui_shot tuya_gui_settings
gui_key Return
wait_for 60 cloud_count_above "POST /mobile/api_native/tuya?action=cloud_settings_save" 0 || fail "the settings were not saved"
curl --noproxy '*' -sf "$CONTROL/table?name=tuya_cloud_settings" | jq -e ".access_secret == \"$SECRET\" and .region == \"sg\"" \
    >/dev/null || fail "the service does not hold the credentials"
sleep 1

loads=$(cloud_count "GET /mobile/api_native/tuya$")
gui_click 997 201
wait_for 60 cloud_count_above "tuya?action=cloud_devices" 0 || fail "no cloud scan"
sleep 4   # the LAN match ends once the one plug has answered
gui_shot tuya_gui_scan
gui_key Return
wait_for 60 cloud_count_above "POST /mobile/api_native/tuya?action=import" 0 || fail "nothing was imported"
wait_for 60 cloud_count_above "GET /mobile/api_native/tuya$" "$loads" || fail "the page did not reload after the import"
curl --noproxy '*' -sf "$CONTROL/table?name=tuya_plugs" |
    jq -e "[.[] | select(.device_id == \"$DEVICE\" and .ip_address == \"127.0.0.2\" and .version == \"3.4\")] | length == 1" \
    >/dev/null || fail "the service does not hold the imported plug: $(curl --noproxy '*' -sf "$CONTROL/table?name=tuya_plugs")"
sleep 1.5
gui_shot tuya_gui_imported

# The row's "Nyalakan" pill, right of the edit and delete buttons.
gui_click 1288 293
wait_for 60 grep -q "power on" "$PLUG_OUT" || fail "the plug was not switched on: $(gui_log | tail -n 5)"
wait_for 60 cloud_count_above "tuya?action=lan_report" 0 || fail "the switch was not reported"
sleep 1.5
gui_shot tuya_gui_switched

for secret in "$SECRET" "$KEY"; do
    ! gui_log | grep -qF -- "$secret" || fail "a secret reached the log"
    ! grep -qF -- "$secret" "$GUI_TMP"/app-*.log || fail "a secret reached the program's output"
done
echo "PASS"
