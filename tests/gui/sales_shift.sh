#!/usr/bin/env bash
# The cashier shift page in the real window, signed in as the shop owner against the
# standalone fake cloud: the sidebar's "Tutup Shift" loads the running shift; a rental is
# stopped at the shop meanwhile and the reload button shows its cash; two presses on "Tutup
# Shift" open the dialog, where the counted cash (empty until counted) is typed with grouping
# dots and a note is written after Tab; the close goes out once with that very number, the
# page loads the next shift and the daily summary comes up with today's figures. Pictures:
# build/artifacts/shift_gui_*.png.
source "$(dirname "$0")/lib.sh"

gui_start_cloud

count() { grep -cE -- "$1" "$GUI_TMP/cloud.log" || true; }
at_least() { [ "$(eval "$1")" -ge "$2" ]; }
current_loads() { count "GET /mobile/api_native/shift(\.php)?\?action=current"; }
api() { curl -s --max-time 10 -H "Authorization: Bearer $1" -H "Content-Type: application/json" "${@:2}"; }
dots() {
    local n=$1 out=""
    while [ ${#n} -gt 3 ]; do
        out=".${n: -3}$out"
        n=${n:0:${#n}-3}
    done
    echo "$n$out"
}
table() { curl -s --max-time 10 "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=$1"; }

gui_start_display 1600x1000
gui_new_home owner
mkdir -p "$GUI_HOME/data/RiloBilling"
echo '{"tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json"
RILO_DEMO="" gui_start_app
read -r X Y W H < <(gui_geometry)
gui_key Tab
gui_type "owner"
gui_key Tab
gui_type "owner-sandi-1"
gui_key Return
# Signed in once the shell polls its badges; then past the page's entrance.
wait_for 60 at_least 'count "GET /mobile/api_native/badge_counts"' 1 || fail "the sign-in did not reach the dashboard"
sleep 1.5

# ---- The page ----------------------------------------------------------------------------------
gui_click 77 338
wait_for 30 at_least current_loads 1 || fail "the sidebar did not open the shift page: $(tail -n 20 "$GUI_TMP/cloud.log")"
grep -qE "shift(\.php)?\?action=riwayat&limit=15" "$GUI_TMP/cloud.log" || fail "the closed shifts were not asked for"
sleep 2
gui_shot shift_gui_page
spread=$(gui_spread "$ARTIFACTS/shift_gui_page.png")
gt "$spread" 0.05 || fail "the shift page looks blank (spread $spread)"

# A rental paid in cash is stopped at the shop (the owner's second session does it), and the
# reload button brings it into the shift's cash.
token=$(curl -s --max-time 10 -H "Content-Type: application/json" \
    -d '{"username":"owner","password":"owner-sandi-1"}' \
    "$GUI_API_BASE/auth.php?action=login" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || fail "no second session for the shop"
api "$token" -d '{"tv_id":1,"payment_method":"Cash"}' "$GUI_API_BASE/sewa.php?action=stop" | grep -q '"success":true' ||
    fail "the rental could not be stopped"
bill=$(table tv_transactions | sed -n 's/.*"total_bayar":\([0-9]*\).*/\1/p' | tail -n1)
cash=$((350000 + bill))
loads=$(current_loads)
gui_click $((W - 26 - 19)) 137
wait_for 30 at_least current_loads $((loads + 1)) || fail "the reload button did not load the shift again"
sleep 1.5

# ---- Close: two presses, the count typed with dots, a note after three Tabs ---------------------
gui_click 325 413
gui_click 325 413
sleep 1
counted=$((cash - 5000))
dotted=$(dots "$counted")
# The count starts empty (nothing counted yet): the typed amount is the whole of it.
gui_type "$dotted"
gui_key Tab
gui_key Tab
gui_key Tab
gui_type "Kurang 5rb"
sleep 0.8
gui_shot shift_gui_dialog
dw=520
dx=$(((W - dw) / 2))
dy=$(((H - 472) / 2))
summaries=$(count "GET /mobile/api_native/dashboard")
gui_click $((dx + dw - 22 - 58)) $((dy + 420 + 19))
wait_for 30 at_least "count 'POST /mobile/api_native/shift(\.php)?\?action=close'" 1 || fail "no close was posted"
closes=$(table sales_shift_closes)
echo "$closes" | grep -q "\"kas_fisik\":$counted[,}]" || fail "the close did not carry $counted ($dotted): $closes"
echo "$closes" | grep -q '"catatan":"Kurang 5rb"' || fail "the note was not sent: $closes"
wait_for 30 at_least current_loads $((loads + 2)) || fail "the page did not load the next shift"
sleep 2
[ "$(count 'POST /mobile/api_native/shift(\.php)?\?action=close')" = 1 ] || fail "more than one close was posted"
table sales_shift_history | grep -q "\"selisih_kas\":-5000" || fail "the service did not record the difference"
wait_for 30 at_least "count 'GET /mobile/api_native/dashboard'" $((summaries + 1)) ||
    fail "closing the shift did not bring up the daily summary"
sleep 2
gui_shot shift_gui_closed
echo "PASS"
