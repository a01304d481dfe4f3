#!/usr/bin/env bash
# The TV page's F&B and move dialogs in the real window against the standalone fake cloud:
# the running "PS 1" card's "+F&B" opens the menu (fetched once), a quantity above an item's
# stock is refused, the plus button and a press on a card sell two of that item onto the bill;
# the card's "Pindah" lists the free units and a press on the first of them (PS 4) moves the
# session there.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
count() { grep -cE "$1" "$GUI_TMP/cloud.log" || true; }
menu_gets() { count "GET /mobile/api_native/fnb( |\?|$)"; }
bill_sales() { count "POST /mobile/api_native/fnb\?action=jual"; }
moves() { count "POST /mobile/api_native/sewa\?action=pindah"; }

gui_open_tv_page 3
read -r X Y W H < <(gui_geometry)
gui_shot tv_gui_bill_page

# The first card is PS 1, running: its buttons sit in one row at y 370 (as in the 1360 x 860
# headless pictures): Pause, +Waktu, +F&B, Pindah, Selesai.
gui_click 410 370
wait_for 20 test "$(menu_gets)" -ge 1 || fail "the F&B dialog did not ask for the menu: $(tail -n 5 "$CLOUD_LOG")"
sleep 1.5
gui_shot tv_gui_fnb_dialog
title="500x50+$((X + 330))+$((Y + 120))"
changed=$(gui_region_diff "$ARTIFACTS/tv_gui_bill_page.png" "$ARTIFACTS/tv_gui_fnb_dialog.png" "$title")
gt "$changed" 0.03 || fail "pressing +F&B showed no dialog (difference $changed)"

# The quantity is capped and read against the stock: "5000" stops at three digits, and 500 of
# "Mie Instan Goreng" (the third card, 6 in stock) is refused with nothing sold.
gui_click 985 205
gui_type "5000"
gui_click 930 318
sleep 1
[ "$(bill_sales)" = 0 ] || fail "a quantity above the stock was sold: $(tail -n 5 "$CLOUD_LOG")"
gui_shot tv_gui_fnb_refused
gui_key BackSpace BackSpace BackSpace
gui_type "1"

# Plus once (quantity 2), then the first menu card.
gui_click 1046 201
gui_click 414 318
wait_for 20 test "$(bill_sales)" -ge 1 || fail "pressing a menu card sold nothing: $(tail -n 5 "$CLOUD_LOG")"
two_sold() {
    curl -s "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=fnb_bill_sales" | jq -e 'length == 1 and .[0].qty == 2'
}
wait_for 20 two_sold ||
    fail "the bill did not get two pieces: $(curl -s "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=fnb_bill_sales")"
sleep 1.5
gui_shot tv_gui_after_sale
closed=$(gui_region_diff "$ARTIFACTS/tv_gui_bill_page.png" "$ARTIFACTS/tv_gui_after_sale.png" "$title")
gt 0.03 "$closed" || fail "the F&B dialog stayed open after the sale (difference $closed)"

# "Pindah" of the same card: the free units, the first of them takes the session.
gui_click 476 370
sleep 1.5
gui_shot tv_gui_move_dialog
panel="440x40+$((X + 460))+$((Y + 330))"
changed=$(gui_region_diff "$ARTIFACTS/tv_gui_after_sale.png" "$ARTIFACTS/tv_gui_move_dialog.png" "$panel")
gt "$changed" 0.03 || fail "pressing Pindah showed no dialog (difference $changed)"
# Nine free units listed: the panel is 564 tall in the 860 px page, its first row at y 212.
gui_click 680 234
wait_for 20 test "$(moves)" -ge 1 || fail "pressing a free unit sent no move: $(tail -n 5 "$CLOUD_LOG")"
moved() {
    curl -s "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=tv_units" |
        jq -e '(map(select(.nama_tv == "PS 1"))[0].session == null) and
               (map(select(.nama_tv == "PS 4"))[0].session.nama_pelanggan == "Budi Santoso")'
}
wait_for 20 moved || fail "the session did not move from PS 1 to PS 4"
echo "PASS"
