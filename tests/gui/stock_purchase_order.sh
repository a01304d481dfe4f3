#!/usr/bin/env bash
# The stock page in the real window against the standalone fake cloud: signed in as the owner,
# the page is opened from the command palette, a purchase order is made with the mouse and the
# keyboard (supplier and item chips, quantity, Enter) and then received with two clicks on
# "Terima". The service itself is asked afterwards what it holds: the order, then the stock.
# Presses outside the open order dialog act on nothing under it. Then a supplier named with
# blanks is refused, and a stock below zero is counted from empty.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
API="$GUI_API_BASE"
cloud_count() { grep -c -- "$1" "$CLOUD_LOG" || true; }
cloud_count_above() { [ "$(cloud_count "$1")" -gt "$2" ]; }

# What the service holds, read with a session of its own.
TOKEN=$(curl --noproxy '*' -sf -X POST -H 'Content-Type: application/json' \
    -d '{"username":"owner","password":"owner-sandi-1"}' "$API/auth?action=login" | jq -r .data.token)
[ -n "$TOKEN" ] && [ "$TOKEN" != null ] || fail "no session for the checks"
overview() { curl --noproxy '*' -sf -H "Authorization: Bearer $TOKEN" "$API/stock?action=overview"; }
service_has() { overview | jq -e "$1" >/dev/null; }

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

# The module entry through the palette.
gui_key ctrl+k
gui_type "stok"
gui_key Return
wait_for 90 cloud_count_above "GET /mobile/api_native/stock?action=overview" 0 ||
    fail "the stock page did not load its overview: $(tail -n 5 "$GUI_TMP/cloud.log")"
sleep 1.5
gui_shot stock_gui_suppliers
spread=$(gui_spread "$ARTIFACTS/stock_gui_suppliers.png")
gt "$spread" 0.05 || fail "the stock page looks blank (spread $spread)"

# Content starts at (230, 118): tabs at y 166..198, the action button at the top right, and
# the order dialog (500 x 560) in the middle of the window.
gui_click 361 182      # "Purchase Order"
gui_click 1232 137     # "Buat PO"
# While the dialog is open it owns the window: the dimmed sidebar's "Transaksi" and the
# top bar's search act on nothing under it (at most the press closes it as Esc does).
order="400x60+$((X + 480))+$((Y + 160))"
gui_shot_still stock_gui_order_open "$order"
for press in "sidebar 72 293" "topbar 1060 50"; do
    read -r name x y <<<"$press"
    if ! gui_press_outside_dialog "stock_gui_order_$name" "$x" "$y" "$order" stock_gui_order_open; then
        gui_click 1232 137
        gui_shot_still stock_gui_order_open "$order"
    fi
done
gui_click 743 225      # supplier chip "Toko Grosir Makmur"
gui_click 519 341      # item chip "Air Mineral 600ml  (0)"
gui_key BackSpace      # the quantity starts as "1" with the focus
# A quantity that is no whole count is refused as typed, never read as its digits (450050).
gui_type "4.500,50"
gui_key Return
sleep 1
[ "$(cloud_count "action=create_po")" = 0 ] || fail "a quantity of \"4.500,50\" was sent"
gui_shot stock_gui_order_refused
gui_key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
gui_type "24"
gui_shot stock_gui_order_dialog
loads=$(cloud_count "stock?action=overview")
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/stock?action=create_po" 0 || fail "no order was sent"
wait_for 90 cloud_count_above "stock?action=overview" "$loads" || fail "the page did not reload after the order"
service_has '.data.purchase_orders[0] | .supplier_nama == "Toko Grosir Makmur" and .fnb_id == 4 and .qty == 24
    and .harga_beli == 3000 and .status == "ordered"' ||
    fail "the service does not hold the order: $(overview)"
sleep 1
gui_shot stock_gui_ordered

# "Terima" of the newest order (the first row): once to arm, once to receive.
loads=$(cloud_count "stock?action=overview")
gui_click 1155 240
sleep 0.5
[ "$(cloud_count "action=receive_po")" = 0 ] || fail "one click received the order"
gui_click 1155 240
wait_for 90 cloud_count_above "POST /mobile/api_native/stock?action=receive_po" 0 || fail "the order was not received"
wait_for 90 cloud_count_above "stock?action=overview" "$loads" || fail "the page did not reload after receiving"
service_has '(.data.purchase_orders[0].status == "received") and
    ([.data.items[] | select(.id == 4) | .stok] == [24])' ||
    fail "the stock did not rise at the service: $(overview)"
sleep 1
gui_shot stock_gui_received
moved=$(gui_region_diff "$ARTIFACTS/stock_gui_ordered.png" "$ARTIFACTS/stock_gui_received.png" "300x40+$((X + 1000))+$((Y + 220))")
gt "$moved" 0.005 || fail "the order's row did not change after receiving (difference $moved)"

# A supplier named with blanks only is refused, nothing sent.
gui_click 265 182      # "Supplier"
gui_click 1232 137     # "Tambah Supplier": the name has the focus
gui_type "   "
gui_click 680 405
gui_type "0812"
gui_key Return
sleep 1
[ "$(cloud_count "action=save_supplier")" = 0 ] || fail "a supplier without a name was sent"
gui_shot stock_gui_supplier_refused
gui_key Escape

# A system stock below zero (-2, as the shop's sales may leave it): the count dialog names the
# item and starts empty, so nothing is sent until a count is typed, and then that count.
curl --noproxy '*' -sf "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=fnb_menu" |
    jq -c 'map(if .id == 4 then .stok = -2 else . end)' >"$GUI_TMP/menu.json"
curl --noproxy '*' -sf -X POST --data-binary @"$GUI_TMP/menu.json" \
    "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=fnb_menu" >/dev/null || fail "the stock could not be set"
loads=$(cloud_count "stock?action=overview")
gui_click 1313 137     # reload
wait_for 90 cloud_count_above "stock?action=overview" "$loads" || fail "the reload button did not load the overview"
gui_click 557 182      # "Stok Opname": items in the service's order, the fourth is Air Mineral
sleep 0.5
gui_click 1268 423     # its "Hitung Fisik"
gui_key Return
sleep 1
[ "$(cloud_count "action=opname")" = 0 ] || fail "a count was sent before one was typed"
gui_shot stock_gui_count_below_zero
gui_type "5"
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/stock?action=opname" 0 || fail "the count was not sent"
service_has '[.data.items[] | select(.id == 4) | .stok] == [5]' || fail "the count did not reach the service: $(overview)"
echo "PASS"
