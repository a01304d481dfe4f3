#!/usr/bin/env bash
# A new shop in the real window against the standalone fake cloud: the registration page
# reached from the login card, the five fields typed with Tab between them, back on the
# login page; the new account signs in and out; then its password is forgotten, reset with
# the one-time code the service "mails" (the fake cloud prints it), and the new password
# signs in.
source "$(dirname "$0")/lib.sh"

cloud_count() { grep -c -- "$1" "$GUI_TMP/cloud.log" || true; }
# Waits until the service has seen more than $2 requests matching $1.
wait_requests() { wait_for 20 sh -c "[ \$(grep -c -- '$1' '$GUI_TMP/cloud.log') -gt $2 ]"; }

# Places on the 1360 x 860 login card (split layout: the card is 404 wide from x ≈ 812,
# 470 high from y = 195; the pointer's parallax moves it by a few pixels at most).
REGISTER_LINK="1013 587"
FORGOT_LINK="1125 470"
SIGN_OUT="102 819"

sign_in() {  # user password: from a login page where no field has the focus
    local before
    before=$(cloud_count "badge_counts")
    gui_key Tab
    gui_type "$1"
    gui_key Tab
    gui_type "$2"
    gui_key Return
    wait_requests "badge_counts" "$before" || fail "$1 did not reach the dashboard: $(tail -5 "$GUI_TMP/cloud.log")"
}

sign_out() {
    local before
    before=$(cloud_count "auth?action=logout")
    # shellcheck disable=SC2086
    gui_click $SIGN_OUT
    # With sessions running the program asks once before signing out; Enter answers it.
    if ! [ "$(cloud_count "auth?action=logout")" -gt "$before" ]; then
        sleep 2
        [ "$(cloud_count "auth?action=logout")" -gt "$before" ] || gui_key Return
    fi
    wait_requests "auth?action=logout" "$before" || fail "no sign-out request"
    sleep 1.5
}

gui_start_display 1600x1000
gui_start_cloud
export RILO_DEMO=""
gui_start_app
read -r X Y W H < <(gui_geometry)
[ "$W" = 1360 ] && [ "$H" = 860 ] || fail "window is ${W}x${H}"
sleep 1

# ---- Registration ----
# shellcheck disable=SC2086
gui_click $REGISTER_LINK
sleep 1  # the slide and the card's entrance; the shop name has the focus
gui_type "Rental Maju Jaya"
gui_key Tab
gui_type "majujaya"
gui_key Tab
gui_type "owner@majujaya.id"
gui_key Tab
gui_type "rahasia-1"
gui_key Tab
gui_type "+62 812-3456-7890"
gui_shot login_gui_register_filled
gui_key Return
wait_requests "auth?action=register" 0 || fail "no registration request"
sleep 1
gui_shot login_gui_registered
# Back on the login page: the registration card's header is gone.
head_region="300x60+$((X + 780))+$((Y + 170))"
diff=$(gui_region_diff "$ARTIFACTS/login_gui_register_filled.png" "$ARTIFACTS/login_gui_registered.png" "$head_region")
gt "$diff" 0.01 || fail "still on the registration page (difference $diff)"

sign_in majujaya rahasia-1
sleep 1
gui_shot login_gui_new_shop_dashboard
sign_out

# ---- Password recovery ----
# shellcheck disable=SC2086
gui_click $FORGOT_LINK
sleep 0.6
gui_type "majujaya"
gui_key Return
wait_requests "auth?action=forgot_password" 0 || fail "no code request"
wait_for 20 grep -q "kode OTP untuk majujaya" "$GUI_TMP/cloud.log" || fail "the service sent no code"
code=$(sed -n 's/.*kode OTP untuk majujaya: \([0-9]*\).*/\1/p' "$GUI_TMP/cloud.log" | tail -n1)
sleep 0.6  # the code field has the focus now
gui_type "$code"
gui_key Tab
gui_type "sandi-baru-9"
gui_shot login_gui_recovery_code
gui_key Return
wait_requests "auth?action=reset_password" 0 || fail "no reset request"
sleep 1
gui_shot login_gui_recovered

# The user name came back from the panel; Tab twice reaches the password.
before=$(cloud_count "badge_counts")
gui_key Tab
gui_key Tab
gui_type "sandi-baru-9"
gui_key Return
wait_requests "badge_counts" "$before" || fail "the new password did not sign in"
sleep 1
gui_shot login_gui_recovered_dashboard
echo "PASS"
