#!/usr/bin/env bash
# The TV page through an outage and a crash, in the real window against the standalone fake
# cloud. While sewa.php fails, the cashier gives PS 1 "Paket 1 Jam" more (the service applies
# it but its reply is lost), ends PS 2's session paid in front and starts a new pay-later one
# there ("Selesai" then asks for the money), and types "+30 menit" for Racing Rig 3: four
# actions queued. The program is killed (kill -9) and started again while the unit list
# answers 503 as well: the page shows the units of the list kept on disk, held for the timer
# recovery. Once the service is back, the queue replays and then the recovery runs: the
# service applied each of the four actions exactly once, in order, with its amount, the
# recovery did not take PS 1's extension back, and nothing else was applied.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
cloud() { curl --noproxy '*' -sf "http://127.0.0.1:$CLOUD_PORT/_fake/$1" "${@:2}"; }
fault() { cloud fault -X POST -d "$1" >/dev/null; }
table() { cloud "table?name=$1"; }
session_of() { table tv_units | jq -c --argjson id "$1" 'map(select(.id == $id))[0].session'; }
count() { grep -cE "$1" "$CLOUD_LOG" || true; }
queued() { cat "$GUI_HOME"/data/RiloBilling/offline_queue_*.json 2>/dev/null | jq length 2>/dev/null || echo 0; }
queued_is() { [ "$(queued)" = "$1" ]; }
at_least() { [ "$(count "$1")" -ge "$2" ]; }

gui_open_tv_page 3
read -r X Y W H < <(gui_geometry)
ps1_before=$(session_of 1)
rig3_before=$(session_of 21)
vip1_before=$(session_of 13)

# ---- Outage of the rental actions: the first reply is lost, then nothing gets through -----------
fault '{"endpoint":"sewa","action":"extend","kind":"lost","times":1}'
fault '{"endpoint":"sewa","kind":"drop"}'
# PS 1 "+Waktu" (first card), then "Paket 1 Jam" in the extension dialog.
gui_click 342 369
gui_click 679 356
wait_for 20 queued_is 1 || fail "the extension of PS 1 was not queued (queue: $(queued))"
wait_for 20 at_least "POST /mobile/api_native/sewa\?action=extend" 1 || fail "the extension never reached the service"

# PS 2 (second card, paid in front): "Selesai", then "Konfirmasi & Selesaikan Sesi".
gui_click 915 369
gui_click 680 508
wait_for 10 queued_is 2 || fail "the stop of PS 2 was not queued (queue: $(queued))"
# Its "Mulai Sewa": "Paket 1 Jam", then "Mulai Sewa" with the default "Bayar Nanti".
gui_click 670 369
gui_click 680 389
gui_click 842 621
wait_for 10 queued_is 3 || fail "the new session on PS 2 was not queued (queue: $(queued))"
sleep 0.5
gui_shot tv_outage_paylater
# "Selesai" of the pay-later session asks for the money: the pay dialog with its coloured bank
# buttons (BCA, Mandiri, BNI, BRI) opens instead of an end without payment.
gui_click 915 369
gui_shot tv_outage_pay_dialog
banks=$(convert "$ARTIFACTS/tv_outage_pay_dialog.png" -crop "250x30+$((X + 554))+$((Y + 561))" -colorspace HSL \
    -channel G -separate -format "%[fx:mean]" info:)
gt "$banks" 0.5 || fail "Selesai of the new pay-later session did not open the pay dialog (saturation $banks)"
gui_key Escape
queued_is 3 || fail "Selesai of the pay-later session queued an action without payment"

# A typed command from the assistant joins the queue behind them.
gui_key ctrl+i
sleep 0.8
gui_type "tambah 30 menit racing rig 3"
gui_key Return
wait_for 20 queued_is 4 || fail "the typed extension was not queued (queue: $(queued))"

# ---- Crash while the list fails too, restart ---------------------------------------------------------
fault '{"endpoint":"tv","kind":"status","status":503}'
fault '{"endpoint":"unit_control","kind":"drop"}'
kill -9 "$APP_PID"
killed_at=$(date +%s)
wait "$APP_PID" 2>/dev/null || true
lists=$(gui_unit_lists)
RILO_DEMO="" gui_start_app
read -r X Y W H < <(gui_geometry)
# The user name is remembered; the password field has the keyboard.
gui_type "kasir-sandi-1"
gui_key Return
wait_for 30 gui_unit_lists_at_least $((lists + 1)) || fail "no list asked for after the restart"
gui_key F2
sleep 2
gui_shot tv_outage_restarted
# The kept list fills the page: the card grid is far from blank.
spread=$(convert "$ARTIFACTS/tv_outage_restarted.png" -crop "1000x400+$((X + 200))+$((Y + 250))" -colorspace Gray \
    -format "%[fx:standard_deviation]" info:)
gt "$spread" 0.08 || fail "the page shows no units after the restart (spread $spread)"
queued_is 4 || fail "the restart lost queued actions (queue: $(queued))"
[ "$(table tv_applied | jq length)" = 1 ] || fail "an action went through during the outage: $(table tv_applied)"

# ---- The service is back: replay, then the recovery ------------------------------------------------
cloud clear -X POST -d '' >/dev/null
wait_for 60 at_least "POST /mobile/api_native/unit_control\?action=recover_power" 1 ||
    fail "the recovery never ran: $(tail -n 5 "$CLOUD_LOG")"
wait_for 20 queued_is 0 || fail "the queue did not empty (queue: $(queued))"
sleep 1.5
gui_shot tv_outage_replayed

got=$(table tv_applied | jq -r '.[] | "\(.action):\(.tv_id):\(.tambah_menit)"' | tr '\n' ' ')
[ "$got" = "extend:1:0 stop:2:0 start:2:0 extend:21:30 " ] ||
    fail "the service applied '$got', expected 'extend:1:0 stop:2:0 start:2:0 extend:21:30 '"
[ "$(table tv_applied | jq '[.[].client_uid] | unique | length')" = 4 ] || fail "two applied actions share a key"

# PS 1: one hour more for Rp 10.000, still running (the recovery left it alone).
ps1=$(session_of 1)
jq -e -n --argjson a "$ps1_before" --argjson b "$ps1" \
    '$b.status == "active" and $b.target_epoch == $a.target_epoch + 3600 and $b.total_bayar == $a.total_bayar + 10000' \
    >/dev/null || fail "PS 1 is not its extension once: before $ps1_before, now $ps1"
# PS 2: the paid session closed with what was paid in front, the new one owes its package.
paid=$(table tv_transactions | jq -c 'map(select(.tv_id == 2))')
jq -e -n --argjson t "$paid" '$t | length == 1 and .[0].total_bayar == 27000' >/dev/null ||
    fail "PS 2's closed sessions: $paid"
ps2=$(session_of 2)
jq -e -n --argjson s "$ps2" '$s.payment_status == "unpaid" and $s.total_bayar == 10000 and $s.nama_paket == "Paket 1 Jam"' \
    >/dev/null || fail "the new session on PS 2 is not an unpaid Paket 1 Jam: $ps2"
# Racing Rig 3: half an hour at its package's rate (Simulator 30 Menit, Rp 15.000), not undone.
rig3=$(session_of 21)
jq -e -n --argjson a "$rig3_before" --argjson b "$rig3" \
    '$b.status == "active" and $b.target_epoch == $a.target_epoch + 1800 and $b.total_bayar == $a.total_bayar + 15000' \
    >/dev/null || fail "Racing Rig 3 is not its typed extension once: before $rig3_before, now $rig3"
# VIP 1, untouched: recovered paused with the time it had when the program died, not with the
# time it had when the outage began (snapshots went on while actions were queued).
vip1=$(session_of 13)
jq -e -n --argjson a "$vip1_before" --argjson b "$vip1" --argjson at "$killed_at" \
    '$b.status == "paused" and $b.paused_left <= $a.target_epoch - $at + 3' >/dev/null ||
    fail "VIP 1 came back with more time than it had at the crash: before $vip1_before, now $vip1, killed at $killed_at"
echo "PASS"
