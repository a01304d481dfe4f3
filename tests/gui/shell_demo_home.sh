#!/usr/bin/env bash
# Demo mode at home, in the real window, from a first start on a data folder where FIFOs
# stand in place of the daily target and the floor plan's layout:
# - the program starts, shows its page and names the skipped file on screen;
# - F11 reaches the window through the first-run tour (full screen and back);
# - the sample TVs stay online through the first heartbeat (30 s in) and a "Reconnect";
#   "Cari IP (LAN)" is refused, a remote key says it was not sent;
# - "Kirim ke WhatsApp" on a desktop without an opener says it could not open WhatsApp;
# - "Keluar" and closing the window while rentals run ask first, naming the count;
# - `demo` signs in as the demo cashier ("Operator"), `admin_demo` as the owner;
# - a second close while asked is the answer: the program ends.
# Pictures: build/artifacts/shell_demo_*.png.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000
GUI_TOUR=fresh gui_new_home demo
data="$GUI_HOME/data/RiloBilling"
mkdir -p "$data"
mkfifo "$data/target_harian.txt" "$data/denah.json"
# No desktop opener for the program: a WhatsApp link goes nowhere.
mkdir -p "$GUI_TMP/no-opener"
GUI_APP_PATH="$GUI_TMP/no-opener" gui_start_app
started=$SECONDS
read -r X Y W H < <(gui_geometry)
gui_shot shell_demo_skipped
gui_log | grep -q "target_harian.txt dilewati: bukan file biasa (FIFO)" || fail "no line for the skipped target file"
gt "$(gui_spread "$ARTIFACTS/shell_demo_skipped.png")" 0.03 || fail "the first page looks blank"

# The tour lets F11 through: full screen, then back, the tour still open.
gui_key F11
sleep 1
read -r _ _ fw fh < <(gui_geometry)
[ "$fw" = 1600 ] && [ "$fh" = 1000 ] || fail "F11 under the tour did not fill the screen (${fw}x${fh})"
gui_shot shell_demo_tour_fullscreen
gui_key F11
sleep 1
read -r _ _ fw fh < <(gui_geometry)
[ "$fw" = "$W" ] && [ "$fh" = "$H" ] || fail "the second F11 did not bring the window back (${fw}x${fh})"
read -r X Y W H < <(gui_geometry)
gui_key Escape  # ends the tour
gui_key Escape  # closes the announcement

# The TV page; "RA Rerada: 5/6 online" at the right of the chips row.
gui_key F2
sleep 2
online="150x26+$((X + 1010))+$((Y + 160))"
gui_shot shell_demo_tv
gui_click 720 134  # "Reconnect": a heartbeat round at once
sleep 2.5
gui_shot shell_demo_reconnect
same=$(gui_region_diff "$ARTIFACTS/shell_demo_tv.png" "$ARTIFACTS/shell_demo_reconnect.png" "$online")
gt 0.01 "$same" || fail "the sample TVs changed state on Reconnect (difference $same)"

# PS 1's editor: "Cari IP (LAN)" is refused, "Wake" is not sent.
gui_click 564 221
sleep 1
gui_click 704 537
gui_shot shell_demo_lan_search
gui_click 515 537
gui_shot shell_demo_remote_key
gui_key Escape

# The daily summary's WhatsApp button with no opener on the desktop.
gui_key ctrl+i
gui_type "ringkasan"
gui_key Return
sleep 1.5
gui_click 835 598
gui_shot shell_demo_whatsapp
gui_key Escape

# Past the first heartbeat (30 s after start): the sample TVs are still online.
while [ $((SECONDS - started)) -lt 33 ]; do sleep 1; done
gui_key F2
sleep 1
gui_shot shell_demo_after_heartbeat
same=$(gui_region_diff "$ARTIFACTS/shell_demo_tv.png" "$ARTIFACTS/shell_demo_after_heartbeat.png" "$online")
gt 0.01 "$same" || fail "the sample TVs changed state after the heartbeat (difference $same)"

# "Keluar" and the window's close button while rentals run: each asks, Esc stays. A question
# fades in and out: the pictures are taken once the middle of the window has changed (or
# changed back), however slowly the program draws.
middle="500x240+$((X + 430))+$((Y + 310))"
gui_shot_still shell_demo_stayed "$middle"
middle_is() {  # picture name, "asks" or "stays": its middle against the page without a question
    gui_shot "$1"
    local d
    d=$(gui_region_diff "$ARTIFACTS/shell_demo_stayed.png" "$ARTIFACTS/$1.png" "$middle")
    if [ "$2" = asks ]; then gt "$d" 0.02; else ! gt "$d" 0.02; fi
}
gui_click 102 $((H - 41))
wait_for 20 middle_is shell_demo_signout_question asks || fail "Keluar asked nothing"
gui_key Escape
wait_for 20 middle_is shell_demo_signout_stayed stays || fail "Esc did not keep the cashier signed in"
gui_key alt+F4
wait_for 20 middle_is shell_demo_close_question asks || fail "closing the window asked nothing"
gui_key Escape
wait_for 20 middle_is shell_demo_close_stayed stays || fail "Esc did not keep the window open"
kill -0 "$APP_PID" || fail "the program closed without asking"

# The role under the name in the sidebar's operator card: "Administrator" at the demo start.
role="120x18+$((X + 62))+$((Y + H - 98))"
gui_shot shell_demo_owner_start
sign_in() {  # user, password: "Keluar", the question answered, then the login page
    gui_shot_still shell_demo_stayed "$middle"
    gui_click 102 $((H - 41))
    wait_for 20 middle_is shell_demo_signout_question asks || fail "Keluar asked nothing"
    gui_key Return
    sleep 2
    gui_key Tab
    gui_type "$1"
    gui_key Tab
    gui_type "$2"
    gui_key Return
    sleep 3
    gui_key Escape  # the announcement, if any
}
sign_in demo demo
gui_shot shell_demo_cashier
gt "$(gui_region_diff "$ARTIFACTS/shell_demo_owner_start.png" "$ARTIFACTS/shell_demo_cashier.png" "$role")" 0.02 ||
    fail "demo signed in with the owner's role"
sign_in admin_demo 904718
gui_shot shell_demo_owner
gt 0.01 "$(gui_region_diff "$ARTIFACTS/shell_demo_owner_start.png" "$ARTIFACTS/shell_demo_owner.png" "$role")" ||
    fail "admin_demo did not sign in as the owner"

# Closing twice: the second close is the answer.
gui_key alt+F4
gui_key alt+F4
wait_for 30 sh -c "! kill -0 $APP_PID" || fail "the program did not end on the second close"
echo "PASS"
