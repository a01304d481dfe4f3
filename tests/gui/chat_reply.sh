#!/usr/bin/env bash
# The customer chat in the real window against the standalone fake cloud: signed in as the
# owner, "Chat Pelanggan" is opened from the command palette, the second conversation is
# picked from the thread list, a reply typed and sent with Enter, and the service is asked
# afterwards whether that customer's thread holds the reply as the shop's message.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
API="$GUI_API_BASE"
cloud_count() { grep -c -- "$1" "$CLOUD_LOG" || true; }
cloud_count_above() { [ "$(cloud_count "$1")" -gt "$2" ]; }

TOKEN=$(curl --noproxy '*' -sf -X POST -H 'Content-Type: application/json' \
    -d '{"username":"owner","password":"owner-sandi-1"}' "$API/auth?action=login" | jq -r .data.token)
[ -n "$TOKEN" ] && [ "$TOKEN" != null ] || fail "no session for the checks"
thread_of() {
    curl --noproxy '*' -sf -H "Authorization: Bearer $TOKEN" "$API/chat?action=messages&customer_id=$1"
}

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

gui_key ctrl+k
gui_type "chat pelanggan"
gui_key Return
wait_for 90 cloud_count_above "action=threads" 0 ||
    fail "the chat page did not load its threads: $(tail -n 5 "$CLOUD_LOG")"
sleep 2
gui_shot chat_gui_threads
spread=$(gui_spread "$ARTIFACTS/chat_gui_threads.png")
gt "$spread" 0.05 || fail "the chat page looks blank (spread $spread)"

# The thread list starts at the content's top left; the second row is Dewi Lestari's.
loads=$(cloud_count "action=messages")
gui_click 330 280
wait_for 90 cloud_count_above "action=messages" "$loads" || fail "the second conversation was not opened"
sleep 1
gui_type "Siap kak, jam 7 kami siapkan"
gui_key Return
wait_for 90 cloud_count_above "POST /mobile/api_native/chat?action=send" 0 ||
    fail "no reply was sent: $(tail -n 5 "$CLOUD_LOG")"
wait_for 30 sh -c "curl --noproxy '*' -sf -H 'Authorization: Bearer $TOKEN' \
    '$API/chat?action=messages&customer_id=12' | jq -e '.data | last | .sender_type == \"tenant\"
    and .message == \"Siap kak, jam 7 kami siapkan\"'" ||
    fail "the service does not hold the reply: $(thread_of 12)"
thread_of 11 | jq -e '[.data[] | select(.sender_type == "tenant")] | length == 1' >/dev/null ||
    fail "the reply reached another conversation: $(thread_of 11)"
sleep 1.5
gui_shot chat_gui_replied
echo "PASS"
