#!/usr/bin/env bash
# The TV page's F&B and move dialogs in the real window against the standalone fake cloud:
# the running "PS 1" card's "+F&B" opens the menu (fetched once), a quantity above an item's
# stock is refused, the plus button and a press on a card sell two of that item onto the bill;
# the card's "Pindah" lists the free units and a press on the first of them (PS 4) moves the
# session there.
# While either dialog is open it owns the window: a press on the dimmed sidebar's
# "Transaksi", on the top bar's search or on the assistant's bubble leaves the page, opens
# nothing and sends nothing (it closes the dialog as Esc does). With 21 free units the move
# dialog fits the window and its list scrolls by wheel, keys and scrollbar.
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

posts() { count "^rilo-fake-cloud: POST "; }
histories() { count "GET /mobile/api_native/riwayat"; }
# A press at ($3, $4) outside an open dialog: nothing sent, the page stays, the dialog closes
# as with Esc (the region $2 shows the page again, as in the picture $5).
press_outside() {
    local before_posts before_histories shut
    before_posts=$(posts)
    before_histories=$(histories)
    gui_click "$3" "$4"
    gui_shot_still "$1" "$2"
    [ "$(posts)" = "$before_posts" ] || fail "$1: a press outside the dialog sent $(grep POST "$CLOUD_LOG" | tail -n 1)"
    [ "$(histories)" = "$before_histories" ] || fail "$1: the sidebar under the dialog opened Transaksi"
    shut=$(gui_region_diff "$ARTIFACTS/${5:-tv_gui_bill_page}.png" "$ARTIFACTS/$1.png" "$2")
    gt 0.03 "$shut" || fail "$1: the page does not show again (difference $shut)"
}
press_outside tv_gui_fnb_sidebar "$title" 72 293
gui_click 410 370
gui_shot_still tv_gui_fnb_dialog "$title"
changed=$(gui_region_diff "$ARTIFACTS/tv_gui_bill_page.png" "$ARTIFACTS/tv_gui_fnb_dialog.png" "$title")
gt "$changed" 0.03 || fail "+F&B did not open the dialog again (difference $changed)"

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

# Twelve more free units: 21 in all, more than the window holds at 50 px a row. Leaving the
# page and coming back loads them.
units="$(curl -s "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=tv_units" | jq -c '. + [range(1; 13) as $i |
    {id: (100 + $i), nama_tv: ("Cadangan " + ($i | tostring)), kategori_id: 1, tv_brand: "Android TV",
     ip_address: ("127.0.0.1:" + (17200 + $i | tostring)), has_plug: false, foto_url: "", pairing_token: "",
     session: null}]')"
curl -s -X POST -H 'Content-Type: application/json' "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=tv_units" \
    -d "$units" | jq -e .ok >/dev/null || fail "could not add the free units"
lists=$(gui_unit_lists)
gui_key F1
gui_key F2
wait_for 20 gui_unit_lists_at_least $((lists + 1)) || fail "coming back did not reload the units"
gui_shot_still tv_gui_after_sale "700x200+$((X + 230))+$((Y + 240))"

# "Pindah" of the same card: the free units in a panel as tall as the window allows (from
# y 21 to 840), its title on screen, the list scrolling under it with a scrollbar at x 880.
gui_click 476 370
list="360x600+$((X + 480))+$((Y + 100))"
gui_shot_still tv_gui_move_dialog "$list"
heading="200x30+$((X + 470))+$((Y + 30))"
changed=$(gui_region_diff "$ARTIFACTS/tv_gui_after_sale.png" "$ARTIFACTS/tv_gui_move_dialog.png" "$heading")
gt "$changed" 0.03 || fail "the move dialog's title is not on screen (difference $changed)"
# The picture $1 of the list, which must differ from the picture $2 (the list moved, or the
# dialog came back over the page).
changed_from() {
    local d
    gui_shot_still "$1" "$list"
    d=$(gui_region_diff "$ARTIFACTS/$2.png" "$ARTIFACTS/$1.png" "$list")
    gt "$d" 0.01 || fail "$1: the list did not change (difference $d)"
}
xdotool mousemove --window "$APP_WIN" 680 400
for _ in 1 2 3; do xdotool click 5; done
changed_from tv_gui_move_wheel tv_gui_move_dialog
gui_key End
changed_from tv_gui_move_end tv_gui_move_wheel
gui_key Home
changed_from tv_gui_move_home tv_gui_move_end
top=$(gui_region_diff "$ARTIFACTS/tv_gui_move_dialog.png" "$ARTIFACTS/tv_gui_move_home.png" "$list")
gt 0.01 "$top" || fail "Home did not bring the list back to its top (difference $top)"
# The scrollbar's thumb dragged to the bottom shows the end, as End did.
xdotool mousemove --window "$APP_WIN" 880 200 mousedown 1
for y in 300 400 500 600 700; do xdotool mousemove --window "$APP_WIN" 880 "$y"; done
xdotool mouseup 1
changed_from tv_gui_move_dragged tv_gui_move_home
end=$(gui_region_diff "$ARTIFACTS/tv_gui_move_end.png" "$ARTIFACTS/tv_gui_move_dragged.png" "$list")
gt 0.01 "$end" || fail "dragging the thumb down did not reach the end (difference $end)"
gui_key Home

# The bubble's "+30 menit" (lower right, when a session nears its end) and the top bar's
# search lie outside the panel: neither acts while it is open.
press_outside tv_gui_move_bubble "$list" 1068 780 tv_gui_after_sale
gui_click 476 370
changed_from tv_gui_move_dialog tv_gui_move_bubble
press_outside tv_gui_move_topbar "$list" 1060 50 tv_gui_after_sale
gui_click 476 370
changed_from tv_gui_move_dialog tv_gui_move_topbar
# The first row (PS 4) at the list's top, y 87 to 127.
gui_click 680 107
wait_for 20 test "$(moves)" -ge 1 || fail "pressing a free unit sent no move: $(tail -n 5 "$CLOUD_LOG")"
moved() {
    curl -s "http://127.0.0.1:$CLOUD_PORT/_fake/table?name=tv_units" |
        jq -e '(map(select(.nama_tv == "PS 1"))[0].session == null) and
               (map(select(.nama_tv == "PS 4"))[0].session.nama_pelanggan == "Budi Santoso")'
}
wait_for 20 moved || fail "the session did not move from PS 1 to PS 4"
echo "PASS"
