#!/usr/bin/env bash
# The transaction history in the real window, signed in as the shop owner against the
# standalone fake cloud: F4 lists the last 30 days; a row's Struk opens the receipt, Salin
# puts its text on the desktop clipboard and Esc closes it; Void clicked twice on a row
# posts one void and the page loads the list again; typing in the search field narrows the
# rows without asking the service; a range from a day that does not exist (2026-02-31) is
# refused. Pictures: build/artifacts/sales_gui_*.png.
source "$(dirname "$0")/lib.sh"

gui_start_cloud

count() { grep -cE -- "$1" "$GUI_TMP/cloud.log" || true; }
list_loads() { count "GET /mobile/api_native/riwayat(\.php)?\?page="; }
at_least() { [ "$(eval "$1")" -ge "$2" ]; }

gui_start_display 1600x1000
gui_new_home owner
# The guided tour would take the first clicks of a new installation.
mkdir -p "$GUI_HOME/data/RiloBilling"
echo '{"tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json"
RILO_DEMO="" gui_start_app
read -r X Y W H < <(gui_geometry)
gui_key Tab
gui_type "owner"
gui_key Tab
gui_type "owner-sandi-1"
gui_key Return
sleep 2

# ---- The list ----------------------------------------------------------------------------
gui_key F4
wait_for 30 at_least list_loads 1 || fail "F4 did not load the history: $(tail -n 20 "$GUI_TMP/cloud.log")"
grep -qE "riwayat(\.php)?\?page=1&limit=50&dari=[0-9]{4}-[0-9]{2}-[0-9]{2}&sampai=[0-9]{4}-[0-9]{2}-[0-9]{2}" \
    "$GUI_TMP/cloud.log" || fail "the list query is not page, limit, dari, sampai"
sleep 2.5
gui_shot sales_gui_list
spread=$(gui_spread "$ARTIFACTS/sales_gui_list.png")
gt "$spread" 0.05 || fail "the history looks blank (spread $spread)"

# Layout of the page (logical pixels = window pixels here): rows start at y 308, 64 apart;
# the row buttons end 34 pixels from the window's right edge.
row_y() { echo $((308 + $1 * 64 + 32)); }
struk_x=$((W - 179))
void_x=$((W - 125))

# ---- The receipt of the newest rental (row 0) ----------------------------------------------
gui_click "$struk_x" "$(row_y 0)"
wait_for 30 at_least "count 'GET /mobile/api_native/struk(\.php)?\?trx_id=1060&jenis=sewa'" 1 ||
    fail "Struk did not ask for the receipt: $(tail -n 5 "$GUI_TMP/cloud.log")"
sleep 1.5
gui_shot sales_gui_receipt
# Salin: the box is 430 wide and 400 high (no F&B lines), centred; Salin is its first button.
mx=$(((W - 430) / 2))
my=$(((H - 400) / 2))
gui_click $((mx + 20 + 40)) $((my + 400 - 52 + 18))
clip() { xclip -o -selection clipboard 2>/dev/null | grep -q "=== Rilo Game Center ==="; }
wait_for 10 clip ||
    fail "Salin did not put the receipt on the clipboard: $(xclip -o -selection clipboard 2>&1 | head -3)"
xclip -o -selection clipboard | grep -q "No. Trx : #1060" || fail "the clipboard holds another receipt"
gui_key Escape
sleep 0.8

# ---- Void on a finished rental (row 5, #1055): two clicks, one post, a fresh list --------------
loads=$(list_loads)
gui_click "$void_x" "$(row_y 5)"
gui_click "$void_x" "$(row_y 5)"
wait_for 30 at_least "count 'POST /mobile/api_native/riwayat(\.php)?\?action=void'" 1 || fail "no void was posted"
wait_for 30 at_least list_loads $((loads + 1)) || fail "the list was not loaded again after the void"
sleep 2
[ "$(count 'POST /mobile/api_native/riwayat(\.php)?\?action=void')" = 1 ] || fail "more than one void was posted"
gui_shot sales_gui_voided

# ---- Search narrows the rows at once ---------------------------------------------------------
loads=$(list_loads)
gui_click 330 201
gui_type "Nadia"
sleep 1
gui_shot sales_gui_search
[ "$(list_loads)" = "$loads" ] || fail "typing in the search asked the service"
# The rows below the first matches are gone: the table's lower part is mostly empty now.
before=$(gui_region_diff "$ARTIFACTS/sales_gui_voided.png" "$ARTIFACTS/sales_gui_search.png" \
    "600x300+$((X + 240))+$((Y + 500))")
gt "$before" 0.005 || fail "the search did not change the table (difference $before)"

# ---- A day its month does not have is refused, nothing asked ---------------------------------
loads=$(list_loads)
gui_click 330 253      # "Dari"
gui_key End
for _ in $(seq 12); do xdotool key --clearmodifiers BackSpace; done
gui_type "2026-02-31"
gui_click 647 244      # "Terapkan"
sleep 1
[ "$(list_loads)" = "$loads" ] || fail "a range from 2026-02-31 was asked for"
gui_shot sales_gui_bad_date
echo "PASS"
