#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program in a virtual X server from a folder of its own, checks the window's
# title as the X server holds it, lets the program press Exit, and checks the settings file.
# A copy outside its build tree with no Velmora.ini beside it is an installed one: its settings
# and work areas go to the XDG folders (here inside the test's folder), and what an earlier
# version left in the data folder moves there.
#   smoke.sh PATH_TO_VELMORA
# Exit code 77 (skipped) only when Xvfb is not installed.
set -uo pipefail

program="$1"
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: skipped"
  exit 77
fi

folder="$(mktemp -d)"
here="$(cd "$(dirname "$0")" && pwd)"
# In a sanitizer build, leaks of the desktop's system libraries are not ours to report.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/velmora"
mkdir -p "$folder/data/Velmora"
echo "left by an earlier version" > "$folder/data/Velmora/notes.txt"

# Inside the X server: start the program, look for its window by title (with xwininfo when
# present), then wait for the program, which presses Exit after a few seconds.
cat > "$folder/inside.sh" <<'INSIDE'
set -u
cd "$1"
VELMORA_SMOKE_EXIT_MS=3000 ./velmora > output.txt 2>&1 &
pid=$!
if command -v xwininfo >/dev/null 2>&1; then
  found=no
  for _ in $(seq 1 50); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Velmora - 32Bit"'; then found=yes; break; fi
    sleep 0.1
  done
  echo "window found: $found" >> checks.txt
fi
if command -v xprop >/dev/null 2>&1; then
  xprop -name "Velmora - 32Bit" _MOTIF_WM_HINTS >> checks.txt 2>&1
fi
wait "$pid"
echo "exit code: $?" >> checks.txt
INSIDE

# Our own X server on a display number it picks itself (-displayfd), which it writes once it
# accepts connections. Such servers take no lock file, so another one started at the same
# moment elsewhere on the machine can still unsettle the number: the program starts only once
# the display answers, and a session whose program found no display is tried afresh.
xvfb=
stop_server() {
  [ -n "$xvfb" ] || return 0
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; xvfb=
}
trap 'stop_server; rm -rf "$folder"' EXIT
start_server() {
  rm -f "$folder/display"
  env -u QT_QPA_PLATFORM Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$folder/display" >"$folder/xvfb.txt" 2>&1 &
  xvfb=$!
  for _ in $(seq 1 300); do
    [ -s "$folder/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$folder/display" ] || return 1
  display=":$(head -n1 "$folder/display")"
  command -v xwininfo >/dev/null 2>&1 || return 0
  for _ in $(seq 1 50); do
    DISPLAY="$display" xwininfo -root >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
for attempt in 1 2 3; do
  stop_server
  rm -f "$folder/checks.txt" "$folder/output.txt"
  if ! start_server; then
    echo "attempt $attempt: the virtual X server did not start"; cat "$folder/xvfb.txt"
    continue
  fi
  env -u QT_QPA_PLATFORM DISPLAY="$display" LC_ALL= LC_MESSAGES= LANG=C.UTF-8 \
    XDG_CONFIG_HOME="$folder/config" XDG_STATE_HOME="$folder/state" XDG_DATA_HOME="$folder/data" \
    timeout 90 bash "$folder/inside.sh" "$folder"
  status=$?
  grep -q 'could not connect to display' "$folder/output.txt" 2>/dev/null || break
  echo "attempt $attempt: the program found no display at $display"
done
stop_server
[ -f "$folder/checks.txt" ] || { echo "FAIL: no session in a virtual X server"; exit 1; }

fail() { echo "FAIL: $*"; echo "--- program output"; cat "$folder/output.txt" 2>/dev/null; exit 1; }
[ "$status" -eq 0 ] || fail "the session in the X server ended with $status"
cat "$folder/checks.txt"
grep -q '^exit code: 0$' "$folder/checks.txt" || fail "the program did not end cleanly"
if grep -q '^window found:' "$folder/checks.txt"; then
  grep -q '^window found: yes$' "$folder/checks.txt" || fail "no window titled \"Velmora - 32Bit\""
fi
grep -qx 'title: Velmora - 32Bit' "$folder/output.txt" || fail "the window's title is wrong"
# Window manager hints: may be moved; no resizing, no close, minimise or maximise button.
if grep -q '^_MOTIF_WM_HINTS' "$folder/checks.txt"; then
  grep -q '^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0$' "$folder/checks.txt" ||
    fail "window manager hints: $(grep '^_MOTIF_WM_HINTS' "$folder/checks.txt")"
fi
# The whole frame on the screen's free area, at whatever QT_SCALE_FACTOR the test runs with.
read -r fx fy fw fh < <(sed -n 's/^frame: //p' "$folder/output.txt")
read -r sx sy sw sh < <(sed -n 's/^screen: //p' "$folder/output.txt")
[ -n "${fx:-}" ] && [ -n "${sx:-}" ] || fail "the program reported no geometry"
if [ "$fx" -lt "$sx" ] || [ "$fy" -lt "$sy" ] || [ $((fx + fw)) -gt $((sx + sw)) ] ||
   [ $((fy + fh)) -gt $((sy + sh)) ]; then
  fail "the window ($fx,$fy ${fw}x$fh) is not inside the screen ($sx,$sy ${sw}x$sh)"
fi
echo "window $fx,$fy ${fw}x$fh inside screen $sx,$sy ${sw}x$sh (scale ${QT_SCALE_FACTOR:-1})"
settings="$folder/config/velmora/Velmora.ini"
state="$folder/state/velmora"
[ ! -e "$folder/Velmora.ini" ] || fail "Exit wrote Velmora.ini beside the program"
[ -f "$settings" ] || fail "Exit wrote no $settings"
expected="$(printf '[Velmora]\nLingua=Inglese\nPercorso=%s\nDestinazione=*' "$state")"
[ "$(cat "$settings")" = "$expected" ] || fail "Velmora.ini holds: $(cat "$settings")"
[ "$(cat "$state/notes.txt" 2>/dev/null)" = "left by an earlier version" ] ||
  fail "the earlier version's files did not move to $state"
[ ! -e "$folder/data/Velmora" ] || fail "the earlier version's folder is still there"
echo "smoke test passed"
