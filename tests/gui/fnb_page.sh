#!/usr/bin/env bash
# The F&B page in the real window against the standalone fake cloud, signed in as the owner:
# F3 opens it, "Es Teh Manis" is sold at the counter for exact cash, the order that sale puts
# into the kitchen queue is moved through its three stages; the add, edit and sale forms read
# typed prices, stocks and quantities whole or refuse them, keep a sale made elsewhere meanwhile
# and stay open when the service refuses; and the QR-menu modal saves its
# code as a PNG through the real save dialog, which zbar must read back as the TV's link.
# Presses outside the open sale form act on nothing under it.
# The service itself is asked afterwards what it holds.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
API="$GUI_API_BASE"
cloud_count() { grep -c -- "$1" "$CLOUD_LOG" || true; }
cloud_count_above() { [ "$(cloud_count "$1")" -gt "$2" ]; }

TOKEN=$(curl --noproxy '*' -sf -X POST -H 'Content-Type: application/json' \
    -d '{"username":"owner","password":"owner-sandi-1"}' "$API/auth?action=login" | jq -r .data.token)
[ -n "$TOKEN" ] && [ "$TOKEN" != null ] || fail "no session for the checks"
service() { curl --noproxy '*' -sf -H "Authorization: Bearer $TOKEN" "$API/$1"; }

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

gui_key F3
wait_for 90 cloud_count_above "GET /mobile/api_native/fnb?action=qr_orders" 0 ||
    fail "the F&B page did not load its queue: $(tail -n 5 "$CLOUD_LOG")"
sleep 2
gui_shot fnb_gui_page
spread=$(gui_spread "$ARTIFACTS/fnb_gui_page.png")
gt "$spread" 0.05 || fail "the F&B page looks blank (spread $spread)"

# The content starts at (230, 118), 1104 wide. Rows sorted by name from y 284, 66 apart:
# "Air Mineral 600ml", then "Es Teh Manis", whose "Jual" button is centred at (1136, 381).
gui_click 1136 381
sleep 0.5
gui_shot fnb_gui_sale
# While the form is open it owns the window: the dimmed sidebar's "Transaksi" and the
# mascot act on nothing under it (at most the press closes the form as Esc does).
form="400x60+$((X + 480))+$((Y + 220))"
gui_shot_still fnb_gui_sale "$form"
for press in "sidebar 72 293" "mascot 1303 800"; do
    read -r name x y <<<"$press"
    if ! gui_press_outside_dialog "fnb_gui_sale_$name" "$x" "$y" "$form" fnb_gui_sale; then
        gui_click 1136 381
        gui_shot_still fnb_gui_sale "$form"
    fi
done
# The sale form (500 x 440 in the middle): quantity 1 with the focus; "Uang Pas" chip, Enter.
gui_click 506 399
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/fnb?action=jual" 0 || fail "no sale was sent"
service "fnb" | jq -e '[.data[] | select(.id == 1) | .stok] == [41]' >/dev/null ||
    fail "the stock did not fall at the service: $(service fnb)"
service "fnb?action=qr_orders" | jq -e '.data[0] | .id == 203 and .status == "baru" and .nama_pemesan == "Cash"' \
    >/dev/null || fail "the sale's order is not in the queue: $(service 'fnb?action=qr_orders')"
sleep 1

# The kitchen queue; the sale's order (newest) heads each column it reaches. The stage buttons
# of the first card of columns 1, 2 and 3 sit at x 515, 887 and 1260, y 385.
loads=$(cloud_count "fnb?action=qr_orders")
gui_click 1097 221
wait_for 90 cloud_count_above "fnb?action=qr_orders" "$loads" || fail "opening the queue did not load it"
sleep 1
gui_shot fnb_gui_kitchen
stage=0
for x in 515 887 1260; do
    loads=$(cloud_count "fnb?action=qr_orders")
    gui_click "$x" 385
    stage=$((stage + 1))
    wait_for 90 cloud_count_above "POST /mobile/api_native/fnb?action=qr_order_proses" $((stage - 1)) ||
        fail "stage button $stage sent nothing"
    wait_for 90 cloud_count_above "fnb?action=qr_orders" "$loads" || fail "the queue did not reload after stage $stage"
    sleep 1
done
gui_shot fnb_gui_kitchen_done
service "fnb?action=qr_orders" | jq -e '[.data[] | select(.id == 203)] == []' >/dev/null ||
    fail "the order was not delivered at the service: $(service 'fnb?action=qr_orders')"
gui_click 1097 221    # back to the catalogue
sleep 0.5

# ---- The forms: every number read whole or refused; a press focuses the field it lands on ----
menu_loads() { grep -cE "GET /mobile/api_native/fnb( |$)" "$CLOUD_LOG" || true; }
menu_loads_above() { [ "$(menu_loads)" -gt "$1" ]; }
saves() { cloud_count "POST /mobile/api_native/fnb?action=save"; }
sales() { cloud_count "POST /mobile/api_native/fnb?action=jual"; }
holds() { service fnb | jq -e "$1" >/dev/null; }
# A sale at another counter of the shop, under the checks' own session.
sell_elsewhere() {
    curl --noproxy '*' -sf -H "Authorization: Bearer $TOKEN" -H 'Content-Type: application/json' \
        -d "{\"id\":$1,\"qty\":$2,\"bayar_sekarang\":true,\"payment_method\":\"Cash\"}" "$API/fnb?action=jual" \
        >/dev/null || fail "the sale elsewhere was refused"
}
# "Tambah Menu": the name has the focus; the form's fields are 60 apart from y 210.
gui_click 1232 221
gui_type "Teh Tarik"
gui_click 680 270
gui_type "Minuman"
gui_click 680 330
gui_type "12.500,00"
gui_click 680 390
gui_type "15.000,50"
gui_click 680 450
gui_type "20"
gui_click 680 510
gui_type "5"
gui_key Return
sleep 1
[ "$(saves)" = 0 ] || fail "a price of \"15.000,50\" was sent"
gui_shot fnb_gui_price_refused
gui_click 680 390
for _ in $(seq 9); do xdotool key --clearmodifiers BackSpace; done
gui_type "1.500.000,00"
loads=$(menu_loads)
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/fnb?action=save" 0 || fail "the new item was not sent"
wait_for 90 menu_loads_above "$loads" || fail "the menu was not loaded again after adding"
holds '[.data[] | select(.nama_barang == "Teh Tarik" and .kategori == "Minuman" and .harga_beli == 12500
    and .harga_jual == 1500000 and .stok == 20 and .stok_minimum == 5)] | length == 1' ||
    fail "the service does not hold the new item: $(service fnb | jq -c '.data[-1]')"
sleep 1

# The edit of "Kopi Susu Gula Aren" (stock 18, fourth row): an emptied stock is refused, not
# sent as 0; a sale elsewhere while the form is open is kept when only the price changes, and
# the price field entered by a press has its number selected, so "16.000" replaces it.
gui_click 1092 513
gui_click 680 459
gui_key BackSpace
gui_key Return
sleep 1
[ "$(saves)" = 1 ] || fail "an emptied stock was sent"
gui_shot fnb_gui_stock_refused
gui_type "18"
sell_elsewhere 2 2
gui_click 680 399
gui_type "16.000"
loads=$(menu_loads)
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/fnb?action=save" 1 || fail "the price change was not sent"
wait_for 90 menu_loads_above "$loads" || fail "the menu was not loaded again after the edit"
holds '[.data[] | select(.id == 2) | [.harga_jual, .stok]] == [[16000, 16]]' ||
    fail "the edit did not keep the stock sold meanwhile: $(service fnb | jq -c '.data[] | select(.id == 2)')"
sleep 1

# A counter sale of "Mie Instan Goreng" (stock 6, fifth row): 7 is refused in the form; 5,
# refused by the service after a sale elsewhere left 3, keeps the form open with what was
# typed, so 3 can go out from it.
sold=$(sales)
gui_click 1136 579
gui_type "7"
gui_key Return
sleep 1
[ "$(sales)" = "$sold" ] || fail "a sale above the stock was sent"
gui_shot fnb_gui_sale_above_stock
gui_key BackSpace
gui_type "5"
sell_elsewhere 3 3
gui_click 506 399
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/fnb?action=jual" $((sold + 1)) || fail "the sale of 5 was not sent"
sleep 1
gui_shot fnb_gui_sale_refused_by_service
gui_click 680 297
gui_type "3"
gui_click 506 399
loads=$(menu_loads)
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/fnb?action=jual" $((sold + 2)) ||
    fail "the sale form did not stay open after the service refused"
wait_for 90 menu_loads_above "$loads" || fail "the menu was not loaded again after the sale"
holds '[.data[] | select(.id == 3) | .stok] == [0]' ||
    fail "the sale of 3 did not go out: $(service fnb | jq -c '.data[] | select(.id == 3)')"
sleep 1

# The QR modal: the first TV is chosen once the list is in; "Simpan PNG" at (596, 725).
gui_click 1255 256
wait_for 90 cloud_count_above "GET /mobile/api_native/qr_menu?action=token&type=tv&id=1" 0 ||
    fail "the first TV's link was not asked for: $(tail -n 5 "$CLOUD_LOG")"
sleep 1.5
gui_shot fnb_gui_qr_modal
OUT="$GUI_TMP/qr_menu_tv1.png"
gui_click 596 725
wid=""
end=$((SECONDS + 90))
while [ -z "$wid" ]; do
    [ $SECONDS -lt $end ] || fail "no save dialog appeared"
    wid=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -1 || true)
    [ -n "$wid" ] || sleep 0.3
done
sleep 1
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" || true
xdotool key ctrl+a
xdotool type --delay 40 "$OUT"
sleep 0.5
xdotool key Return
wait_for 90 test -s "$OUT" || fail "no PNG was written"
sleep 1
gui_shot fnb_gui_qr_saved
cp "$OUT" "$ARTIFACTS/fnb_gui_qr_menu.png"
[ "$(identify -format '%w x %h' "$OUT")" = "$(identify -format '%w x %h' "$OUT" | awk '{print $1 " x " $1}')" ] ||
    fail "the PNG is not square"
link=$(zbarimg --quiet --raw "$OUT" | tr -d '\r\n')
[ "$link" = "https://menu.rilo.test/mobile/api_mobile/qr_menu.php?t=tv_1_9c21" ] || fail "the PNG reads as '$link'"
echo "PASS"
