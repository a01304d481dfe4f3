#!/usr/bin/env bash
# A text field in the real window, used the way a cashier uses one. xdotool types into it:
# the characters the US layout lacks (an accented letter, the dash, a game-controller sign
# beyond the 16-bit range) are bound to spare keycodes with xmodmap first, so no key is
# remapped while it is being typed. Ctrl+V pastes what xclip put on the clipboard, the
# editing keys (and the keypad's, with Num Lock off) move and delete, and Return makes
# rilo-text-field-probe write the field's text, which must come back byte for byte. The
# window is saved to build/artifacts/text_field.png. Runs on its own X server; every
# process it starts is stopped by its id when the script ends.
set -euo pipefail
BUILD=${RILO_BUILD_DIR:?RILO_BUILD_DIR must point at the build folder}
PROBE="$BUILD/tests/rilo-text-field-probe"
[ -x "$PROBE" ] || { echo "missing $PROBE"; exit 1; }
mkdir -p "$BUILD/artifacts"
SHOT="$BUILD/artifacts/text_field.png"
rm -f "$SHOT"
export SDL_AUDIODRIVER=dummy

work=$(mktemp -d /tmp/rilo-text-field-XXXXXX)
mkdir -p "$work/home"
pids=()
cleanup() {
  local i
  # Newest first: the probe and xclip before the window manager, the X server last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL - $*"
  for f in probe.log probe.err xvfb.log openbox.log; do
    [ -s "$work/$f" ] && { echo "--- $f"; tail -n 20 "$work/$f"; }
  done
  exit 1
}
ok() { echo "ok   - $*"; }

# Runs the command every 0.1 s until it succeeds; false after `seconds`. Waits here are
# generous because the machine may be busy; none of them is a fixed sleep.
wait_for() {
  local seconds=$1 end
  shift
  end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}
alive() { kill -0 "$1" 2>/dev/null; }

# xdotool reads the text to type as multibyte characters of the current locale.
xdo() { LC_ALL=C.UTF-8 xdotool "$@"; }

# ---- X server on a display it picks itself, with its own cookie ----
export XAUTHORITY="$work/Xauthority"
cookie=$(mcookie)
: >"$XAUTHORITY"
# The server takes every cookie in the file whatever its display number.
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -auth "$XAUTHORITY" \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
display_ready() { alive "$xvfb" && grep -qs '^[0-9][0-9]*$' "$work/display"; }
wait_for 60 display_ready || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
wait_for 30 xset q >/dev/null 2>&1 || fail "no connection to $DISPLAY"
# A key held past the repeat delay by a stalled xdotool must not type twice.
xset r off

HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
pids+=("$wm")
# The probe's window must open under the window manager: one that arrives later reparents
# it, and the focus can go with that.
wm_ready() { alive "$wm" && xdotool get_num_desktops >/dev/null 2>&1; }
wait_for 60 wm_ready || fail "openbox did not start"

# ---- Keys for the characters the US layout lacks, bound before the probe starts ----
mapfile -t spare < <(xmodmap -pke | awk '$1 == "keycode" && NF == 3 { print $2 }' | sort -rn)
((${#spare[@]} >= 3)) || fail "no spare keycodes"
xmodmap -e "keycode ${spare[0]} = eacute Eacute" -e "keycode ${spare[1]} = emdash" -e "keycode ${spare[2]} = U1F3AE"
bound() {
  local map
  map=$(xmodmap -pke)
  grep -q "^keycode *${spare[0]} = eacute Eacute" <<<"$map" && grep -q "^keycode *${spare[1]} = emdash" <<<"$map" &&
    grep -q "^keycode *${spare[2]} = U0*1F3AE" <<<"$map"
}
wait_for 10 bound || fail "xmodmap did not bind eacute, emdash and U1F3AE: $(xmodmap -pke | grep -E "^keycode *(${spare[0]}|${spare[1]}|${spare[2]}) ")"
ok "eacute on keycode ${spare[0]}, emdash on ${spare[1]}, U+1F3AE on ${spare[2]}"

# ---- The clipboard: a line break, a tab and a character beyond the 16-bit range ----
printf '\xf0\x9f\x95\xb9 Rp 15.000\r\n\t Lunas' >"$work/clip.txt"
xclip -quiet -selection clipboard -i "$work/clip.txt" >"$work/xclip.log" 2>&1 &
pids+=($!)
clip_ready() { xclip -o -selection clipboard >"$work/clip.check" 2>/dev/null && cmp -s "$work/clip.txt" "$work/clip.check"; }
wait_for 30 clip_ready || fail "xclip does not offer the clipboard"
ok "clipboard offered by xclip"

# ---- The probe's window, focused ----
"$PROBE" "$work/out.txt" >"$work/probe.log" 2>"$work/probe.err" &
probe=$!
pids+=("$probe")
wid=$(timeout 60 xdotool search --sync --onlyvisible --name 'uji kolom teks' 2>/dev/null | head -n 1) || true
[ -n "$wid" ] || fail "the probe's window did not appear"
has_focus() { [ "$(grep -E '^(focus|blur)$' "$work/probe.log" | tail -n 1)" = focus ]; }
focus_window() {
  alive "$probe" || return 0
  timeout 10 xdotool windowactivate --sync "$wid" >/dev/null 2>&1 ||
    timeout 10 xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
  wait_for 3 has_focus
}
wait_for 60 focus_window && alive "$probe" || fail "the probe's window did not get the keyboard focus"
ok "window $wid has the focus"

# Waits until the last frame the probe presented shows exactly `want`.
shown() { [ "$(grep '^shown ' "$work/probe.log" | tail -n 1)" = "shown $1" ]; }
expect_shown() {
  local want=$1 what=$2
  if wait_for 30 shown "$want"; then
    ok "$what: $want"
  else
    fail "$what: want \"$want\", last shown \"$(grep '^shown ' "$work/probe.log" | tail -n 1 | cut -c7-)\""
  fi
}
expect_shown "" "empty field drawn"

xdo type --delay 40 -- "xKafé Rilo — PS5 🎮 @ 2 jam"
expect_shown "xKafé Rilo — PS5 🎮 @ 2 jam" "typed"

# Backspace at the start does nothing; Delete takes the stray first letter.
xdo key --delay 40 Home BackSpace Delete
expect_shown "Kafé Rilo — PS5 🎮 @ 2 jam" "Home, BackSpace, Delete"

# Pasting drops CR, LF and TAB and keeps everything else.
xdo key --delay 40 End
xdo type --delay 40 -- ", "
xdo key --delay 40 ctrl+v
expect_shown "Kafé Rilo — PS5 🎮 @ 2 jam, 🕹 Rp 15.000 Lunas" "pasted"

# Editing in the middle: six steps left is just after "15.000".
xdo key --delay 40 Left Left Left Left Left Left BackSpace BackSpace BackSpace
xdo type --delay 40 -- "500"
expect_shown "Kafé Rilo — PS5 🎮 @ 2 jam, 🕹 Rp 15.500 Lunas" "Left, BackSpace, typed in the middle"

# Ctrl+A puts the caret at the end (there is no selection to replace).
xdo key --delay 40 Home ctrl+a
xdo type --delay 40 -- "!"
expect_shown "Kafé Rilo — PS5 🎮 @ 2 jam, 🕹 Rp 15.500 Lunas!" "Ctrl+A, typed at the end"

# With Num Lock off the keypad keys are the navigation keys printed on them, as on Windows.
[[ $(xset q) =~ Num\ Lock:\ *off ]] || fail "Num Lock is on in the fresh X server"
xdo key --delay 40 KP_Home KP_Delete
xdo type --delay 40 -- "C"
final="Café Rilo — PS5 🎮 @ 2 jam, 🕹 Rp 15.500 Lunas!"
expect_shown "$final" "keypad Home and Delete"

import -window "$wid" "$SHOT" 2>"$work/import.log" || fail "import could not save the window: $(cat "$work/import.log")"
size=$(identify -format '%wx%h' "$SHOT")
[ "$size" = 720x150 ] || fail "screenshot is $size, not the 720x150 window"
ok "window saved to $SHOT"

xdo key Return
exited() { ! alive "$probe"; }
wait_for 60 exited || fail "the probe did not exit after Return"
rc=0
wait "$probe" || rc=$?
[ "$rc" -eq 0 ] || fail "the probe exited with $rc"
printf '%s' "$final" >"$work/expected.txt"
if cmp -s "$work/expected.txt" "$work/out.txt"; then
  ok "the written text is byte for byte what was typed and pasted"
else
  echo "expected: $(od -An -tx1 "$work/expected.txt" | tr -s ' \n' ' ')"
  echo "written:  $(od -An -tx1 "$work/out.txt" 2>/dev/null | tr -s ' \n' ' ')"
  fail "the written text differs"
fi
