#!/usr/bin/env bash
# Typed commands in the real window against the standalone fake cloud: signed in as the
# cashier, the assistant's chat takes three extensions of units whose names collide with
# others (PS 1 next to PS 12, "vip1" for VIP 1, a racing rig) and one that names no single
# unit ("tv 1": PS 1, VIP 1 and Racing Rig 1 all end in 1). The service receives exactly the
# three extensions, each for its unit with its minutes, and nothing for the fourth.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
unit_lists() { grep -cE "GET /mobile/api_native/tv( |\?|$)" "$GUI_TMP/cloud.log" || true; }
lists_at_least() { [ "$(unit_lists)" -ge "$1" ]; }
# The extensions the service applied, one "tv_id:minutes" per line, in order.
extensions() {
    curl --noproxy '*' -sf "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=tv_applied" |
        jq -r '.[] | select(.action == "extend") | "\(.tv_id):\(.tambah_menit)"'
}
extensions_at_least() { [ "$(extensions | wc -l)" -ge "$1" ]; }

gui_start_display 1600x1000
gui_new_home online
RILO_DEMO="" gui_start_app
gui_key Tab
gui_type "kasir"
gui_key Tab
gui_type "kasir-sandi-1"
gui_key Return
# The TV page is made on the first frame after the sign-in and loads the units.
wait_for 20 lists_at_least 1 || fail "no unit list after signing in: $(cat "$GUI_TMP/cloud.log")"
sleep 2

# One command through the chat panel: Ctrl+I restores it (a carried-out command minimises
# it; one that is only answered leaves it open with its field focused), then the text.
command() {
    if [ "${2:-}" != open ]; then
        gui_key ctrl+i
        sleep 0.8
    fi
    gui_type "$1"
    gui_key Return
}

command "tambah 30 menit ps 1"
wait_for 20 extensions_at_least 1 || fail "the first extension never reached the service: $(gui_log | tail -n 5)"
sleep 1
command "tambah 1 jam vip1"
wait_for 20 extensions_at_least 2 || fail "the second extension never reached the service"
sleep 1
# Names three units: answered with the candidates, nothing sent.
command "tambah 30 menit tv 1"
sleep 3
gui_shot assistant_typed_ambiguous
command "extend 45 menit racing rig 3" open
wait_for 20 extensions_at_least 3 || fail "the third extension never reached the service"
# Time for anything else the commands might have sent.
sleep 3
gui_shot assistant_typed_done

got=$(extensions | tr '\n' ' ')
# PS 1 is unit 1, VIP 1 unit 13, Racing Rig 3 unit 21 in the fake shop.
[ "$got" = "1:30 13:60 21:45 " ] || fail "the service received extensions '$got', expected '1:30 13:60 21:45 '"
echo "PASS"
