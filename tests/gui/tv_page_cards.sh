#!/usr/bin/env bash
# The TV control page in the real window against the standalone fake cloud: F2 shows the
# shop's units as cards; a press on the search field and typing narrows them to one unit
# while the field holds the keyboard (F1 does not leave the page); a press on that card's
# "Mulai Sewa" brings up the start dialog, which asks for the vouchers and the members, and
# sends the service no rental action by itself. While it, and then PS 1's payment dialog, is
# open, presses on the dimmed sidebar's "Transaksi", the mascot and the top bar's search act
# on nothing under it.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
rental_posts() { grep -cE "POST /mobile/api_native/sewa" "$GUI_TMP/cloud.log" || true; }

gui_open_tv_page 3
# The signed-in window's client area; the page lies as in the 1360 x 860 headless pictures.
read -r X Y W H < <(gui_geometry)
gui_shot tv_gui_cards
spread=$(gui_spread "$ARTIFACTS/tv_gui_cards.png")
gt "$spread" 0.05 || fail "the page looks blank (spread $spread)"

# The page: search field at x 230, y 118; cards from y 198, three columns 358 px wide.
second_card="300x180+$((X + 620))+$((Y + 205))"
first_card_head="280x36+$((X + 235))+$((Y + 202))"

# Search for one free unit; the trailing blank keeps "PS 4" from matching "PS 40".
gui_click 350 135
gui_type "ps 4 "
sleep 1
gui_shot tv_gui_search
gone=$(gui_region_diff "$ARTIFACTS/tv_gui_cards.png" "$ARTIFACTS/tv_gui_search.png" "$second_card")
gt "$gone" 0.02 || fail "the search did not narrow the cards (difference $gone)"

# The field holds the keyboard: F1 stays on this page.
gui_key F1
sleep 1
gui_shot tv_gui_search_f1
kept=$(gui_region_diff "$ARTIFACTS/tv_gui_search.png" "$ARTIFACTS/tv_gui_search_f1.png" "$first_card_head")
gt 0.02 "$kept" || fail "F1 left the TV page while the search field had the keyboard (difference $kept)"

# "Mulai Sewa" of the one card left (clicks are relative to the window): the start dialog
# opens over the middle of the page and fetches what its payment step offers.
dialog_catalogs() { grep -cE "GET /mobile/api_native/(voucher|pelanggan)" "$GUI_TMP/cloud.log" || true; }
posts_before=$(rental_posts)
catalogs_before=$(dialog_catalogs)
gui_click 298 370
sleep 1
gui_shot tv_gui_start
title="400x60+$((X + 400))+$((Y + 200))"
changed=$(gui_region_diff "$ARTIFACTS/tv_gui_search_f1.png" "$ARTIFACTS/tv_gui_start.png" "$title")
gt "$changed" 0.03 || fail "pressing Mulai Sewa showed no dialog (difference $changed)"
catalogs_grew() { [ "$(dialog_catalogs)" -ge $((catalogs_before + 2)) ]; }
wait_for 20 catalogs_grew || fail "the start dialog did not ask for vouchers and members: $(tail -n 5 "$GUI_TMP/cloud.log")"
[ "$(rental_posts)" = "$posts_before" ] || fail "a start press sent a rental action without the dialog"

gui_shot_still tv_gui_start "$title"
if gui_press_outside_dialog tv_gui_start_sidebar 72 293 "$title" tv_gui_start; then gui_key Escape; fi
# PS 1 alone: its "Selesai" (x 542 in the card's button row) opens the payment dialog.
gui_click 350 135
gui_key End BackSpace BackSpace BackSpace BackSpace BackSpace
gui_type "ps 1 "
gui_shot_still tv_gui_search_ps1 "$first_card_head"
gui_click 542 370
gui_shot_still tv_gui_pay "$title"
changed=$(gui_region_diff "$ARTIFACTS/tv_gui_search_ps1.png" "$ARTIFACTS/tv_gui_pay.png" "$title")
gt "$changed" 0.03 || fail "pressing Selesai showed no payment dialog (difference $changed)"
for press in "mascot 1303 800" "topbar 1060 50"; do
    read -r name x y <<<"$press"
    if ! gui_press_outside_dialog "tv_gui_pay_$name" "$x" "$y" "$title" tv_gui_pay; then
        gui_click 542 370
        gui_shot_still tv_gui_pay "$title"
    fi
done
[ "$(rental_posts)" = "$posts_before" ] || fail "a press outside the payment dialog sent a rental action"
echo "PASS"
