#!/usr/bin/env bash
# The generic module page in the real window against the standalone fake cloud: signed in as
# the owner, "Voucher" is opened from the command palette, its list drawn, a voucher added
# through the form with the keyboard (Tab between fields, Enter saves), and the service is
# asked afterwards whether it holds the new voucher. Then a member is added with a package's
# balance and topped up with minutes typed grouped.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
API="$GUI_API_BASE"
cloud_count() { grep -c -- "$1" "$CLOUD_LOG" || true; }
cloud_count_above() { [ "$(cloud_count "$1")" -gt "$2" ]; }

TOKEN=$(curl --noproxy '*' -sf -X POST -H 'Content-Type: application/json' \
    -d '{"username":"owner","password":"owner-sandi-1"}' "$API/auth?action=login" | jq -r .data.token)
[ -n "$TOKEN" ] && [ "$TOKEN" != null ] || fail "no session for the checks"
vouchers() { curl --noproxy '*' -sf -H "Authorization: Bearer $TOKEN" "$API/voucher"; }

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
gui_type "voucher"
gui_key Return
wait_for 90 cloud_count_above "GET /mobile/api_native/voucher" 0 ||
    fail "the module page did not load its list: $(tail -n 5 "$CLOUD_LOG")"
sleep 1.5
gui_shot module_gui_list
spread=$(gui_spread "$ARTIFACTS/module_gui_list.png")
gt "$spread" 0.05 || fail "the module page looks blank (spread $spread)"

# Content starts at (230, 118) and ends at x 1334; "Tambah Data" sits left of "Ekspor CSV"
# on the toolbar row 66 below the page's top.
gui_click 1121 201
gui_type "GUI50"
# Tab passes over the type chips (they take no typing) to the value; money is typed the way
# it is written here, with thousands dots.
gui_key Tab
gui_type "15.000"
gui_key Tab
gui_type "10"
gui_key Tab
gui_type "Uji layar"
sleep 0.5
gui_shot module_gui_form
loads=$(cloud_count "GET /mobile/api_native/voucher")
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/voucher?action=save" 0 || fail "no voucher was sent"
wait_for 90 cloud_count_above "GET /mobile/api_native/voucher" "$loads" || fail "the page did not reload after saving"
vouchers | jq -e '[.data[] | select(.kode == "GUI50" and .tipe == "diskon_nominal" and .nilai == 15000
    and .kuota == 10 and .keterangan == "Uji layar")] | length == 1' >/dev/null ||
    fail "the service does not hold the voucher: $(vouchers)"
sleep 1
gui_shot module_gui_saved

# An edit saved untouched sends back what it loaded: HEMAT10K keeps its 10.000 and quota 50
# (the form shows them grouped, "10.000", and reads them back whole). Its edit button is the
# first row's, at the right end of the table.
saves=$(cloud_count "POST /mobile/api_native/voucher?action=save")
gui_click 1259 293
sleep 1
gui_shot module_gui_edit
# While the form is open the assistant's bubble beside it takes no press: its "+30 menit"
# (lower right, when a session nears its end) extends nothing.
posts=$(cloud_count "POST ")
gui_click 1068 780
sleep 1
[ "$(cloud_count "POST ")" = "$posts" ] || fail "a press outside the open form reached the page: $(tail -n 3 "$CLOUD_LOG")"
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/voucher?action=save" "$saves" || fail "the edit was not sent"
sleep 1
vouchers | jq -e '[.data[] | select(.kode == "HEMAT10K" and .nilai == 10000 and .kuota == 50)] | length == 1' \
    >/dev/null || fail "the untouched edit changed the voucher: $(vouchers | jq -c '.data[0]')"
# With the form closed the same press is the bubble's again (so the check above pressed it).
posts=$(cloud_count "POST ")
gui_click 1068 780
wait_for 30 cloud_count_above "POST " "$posts" || fail "the bubble's button was not where the check pressed"

# "Member & Saldo": the add form's opening balance is the package chips, which Tab passes by;
# the form grows with the eight packages' chip lines, so a press on the right end of "Poin
# awal" reaches the field (the buttons lie below it). The top-up reads grouped minutes whole.
member_log() { curl --noproxy '*' -sf "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=admin_member_log"; }
gui_key ctrl+k
gui_type "member"
gui_key Return
wait_for 90 cloud_count_above "GET /mobile/api_native/pelanggan" 0 || fail "the member page did not load its list"
sleep 1.5
pakets=$(cloud_count "GET /mobile/api_native/paket")
gui_click 1121 201
wait_for 90 cloud_count_above "GET /mobile/api_native/paket" "$pakets" || fail "the add form did not load the packages"
gui_type "Uji Layar"
gui_key Tab
gui_type "081299900011"
gui_key Tab
gui_type "25"
gui_click 664 364      # "Paket 1 Jam - 60m (Rp 10.000)"
gui_click 890 544      # the right end of "Poin awal"
gui_type "5"
sleep 0.5
gui_shot module_gui_member_form
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/member?action=create_member" 0 || fail "no member was sent"
member_log | jq -e '.[-1].body | .nama_lengkap == "Uji Layar" and .saldo_menit == 60 and .nominal_bayar == 10000
    and .poin_awal == 255' >/dev/null || fail "the new member is not what was chosen: $(member_log | jq -c '.[-1]')"
sleep 1.5
# "Top up" of the first row (Budi Santoso): 1.500 minutes, paid Rp 150.000.
gui_click 1220 294
gui_type "1.500"
gui_click 680 424
gui_type "150.000"
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/member?action=topup" 0 || fail "no top-up was sent"
member_log | jq -e '.[-1].body | .menit == 1500 and .nominal_bayar == 150000' >/dev/null ||
    fail "the top-up is not what was typed: $(member_log | jq -c '.[-1]')"
echo "PASS"
