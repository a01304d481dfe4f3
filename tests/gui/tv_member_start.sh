#!/usr/bin/env bash
# A rental paid from a member's time balance, in the real window against the standalone fake
# cloud: on the free "PS 4" card's start dialog the cashier picks "Paket 1 Jam", then "Pakai
# Saldo Waktu Member", highlights Budi and types "Rina" into the member search. Budi is no
# longer listed, so "Mulai Sewa" starts nothing (neither before nor after the search's reply)
# and asks for a member; once Rina is highlighted, the start charges Rina (pelanggan_id 2).
source "$(dirname "$0")/lib.sh"

gui_start_cloud
count() { grep -cE "$1" "$GUI_TMP/cloud.log" || true; }
member_lists() { count "GET /mobile/api_native/pelanggan"; }
rina_searches() { count "GET /mobile/api_native/pelanggan\?.*q=Rina"; }
starts() { count "POST /mobile/api_native/sewa\?action=start"; }
ps4_session() {
    curl -s "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=tv_units" | jq -c 'map(select(.nama_tv == "PS 4"))[0].session'
}

gui_open_tv_page 3
gui_shot tv_gui_member_page

# PS 4 is the first card of the second row; its "Mulai Sewa" button.
gui_click "${PS4_START_X:-297}" "${PS4_START_Y:-581}"
wait_for 20 test "$(member_lists)" -ge 1 || fail "the start dialog asked for no members: $(tail -n 5 "$CLOUD_LOG")"
sleep 1
gui_shot tv_gui_member_packages
# "Paket 1 Jam", the first of the four PlayStation packages (panel 480 x 392 at 440, 234).
gui_click 680 389
# "Pakai Saldo Waktu Member", the third option of the payment step (panel 500 x 448 at 430, 206).
gui_click 680 421
sleep 1
gui_shot tv_gui_member_list
# Four members listed (panel 500 x 654 at 430, 103): Budi Santoso is the first row.
gui_click 680 421
# The member search field above the rows, then the name.
gui_click 680 373
gui_type "Rina"
sleep 0.4
gui_shot tv_gui_member_rina
# One member listed now (panel 500 x 516 at 430, 172): "Mulai Sewa" at its bottom right.
gui_click 843 656
sleep 1
gui_shot tv_gui_member_refused
[ "$(starts)" -eq 0 ] || fail "a start went out for a member who was not listed"
wait_for 20 test "$(rina_searches)" -ge 1 || fail "the member search never reached the service: $(tail -n 5 "$CLOUD_LOG")"
sleep 1
gui_click 843 656
sleep 1.5
[ "$(starts)" -eq 0 ] || fail "after the search's reply a start went out for Budi"

# Rina highlighted, then the start.
gui_click 680 490
sleep 0.4
gui_shot tv_gui_member_rina_picked
gui_click 843 656
wait_for 20 test "$(starts)" -ge 1 || fail "the start for Rina never went out: $(tail -n 5 "$CLOUD_LOG")"
charged() { ps4_session | jq -e '.pelanggan_id == 2 and .payment_method == "Potong Saldo Waktu"'; }
wait_for 20 charged || fail "PS 4 was not started on Rina's balance: $(ps4_session)"
sleep 1.5
gui_shot tv_gui_member_started
echo "PASS"
