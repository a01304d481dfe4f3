#!/usr/bin/env bash
# Signing in and out in the real window against the standalone fake cloud on loopback: the
# login page first, the user name and password typed with the keyboard, Enter, the dashboard,
# then the sidebar's sign-out button back to the login page.
source "$(dirname "$0")/lib.sh"

cloud_saw() { grep -q -- "$1" "$GUI_TMP/cloud.log"; }
cloud_count() { grep -c -- "$1" "$GUI_TMP/cloud.log" || true; }

gui_start_display 1600x1000
gui_start_cloud
export RILO_DEMO=""  # a real sign-in: no demo session at start
gui_start_app
read -r X Y W H < <(gui_geometry)
[ "$W" = 1360 ] && [ "$H" = 860 ] || fail "window is ${W}x${H}"
sleep 1  # the card's entrance
gui_shot login_gui_start
cloud_saw "badge_counts" && fail "the login page polled the service"

# Nothing has the focus yet: Tab goes to the user name, Tab again to the password.
gui_key Tab
gui_type "owner"
gui_key Tab
gui_type "owner-sandi-1"
gui_shot login_gui_typed
gui_key Return
wait_for 20 cloud_saw "POST /mobile/api_native/auth?action=login" || fail "no sign-in request: $(cat "$GUI_TMP/cloud.log")"
# 0.85 s of success animation, then the dashboard, whose badge poll starts at once.
wait_for 20 cloud_saw "GET /mobile/api_native/badge_counts" || fail "the dashboard did not open (no badge poll)"
sleep 1
gui_shot login_gui_dashboard
spread=$(gui_spread "$ARTIFACTS/login_gui_dashboard.png")
gt "$spread" 0.03 || fail "the dashboard screenshot looks blank (spread $spread)"
# The sidebar now stands where the backdrop's brand panel was.
sidebar="190x600+$((X + 5))+$((Y + 120))"
diff=$(gui_region_diff "$ARTIFACTS/login_gui_start.png" "$ARTIFACTS/login_gui_dashboard.png" "$sidebar")
gt "$diff" 0.01 || fail "the left side did not change after signing in (difference $diff)"

# Sign out: the sidebar's button at the bottom left.
gui_click 102 $((H - 41))
# The shop has sessions running: the program asks once before signing out; Enter answers it.
if ! wait_for 3 cloud_saw "POST /mobile/api_native/auth?action=logout"; then
    gui_shot login_gui_signout_question
    gui_key Return
fi
wait_for 20 cloud_saw "POST /mobile/api_native/auth?action=logout" || fail "no sign-out request"
sleep 1.5
gui_shot login_gui_signed_out
polls=$(cloud_count "badge_counts")
sleep 6
[ "$(cloud_count "badge_counts")" = "$polls" ] || fail "the badge poll went on after signing out"
# Back on the login page: the left side shows the backdrop again, like at the start.
back=$(gui_region_diff "$ARTIFACTS/login_gui_start.png" "$ARTIFACTS/login_gui_signed_out.png" "300x60+$((X + 60))+$((Y + 40))")
gt 0.02 "$back" || fail "the login page did not come back (difference $back)"
# The session file went with the sign-out.
[ ! -e "$GUI_HOME/data/RiloBilling/session.bin" ] || fail "session.bin survived the sign-out"
echo "PASS"
