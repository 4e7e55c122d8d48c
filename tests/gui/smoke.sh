#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program in a virtual X server from a folder of its own, checks the window's
# title as the X server holds it, lets the program press Exit, and checks the settings file.
# A copy outside its build tree with no Velmora.ini beside it is an installed one: its settings
# and work areas go to the XDG folders (here inside the test's folder), and what an earlier
# version left in the data folder moves there.
#   smoke.sh PATH_TO_VELMORA
# With VELMORA_SMOKE_WM=openbox the session runs under that window manager, and the program
# also opens the help and the work directory chooser: both must lie on the screen, the
# chooser centred on the main window and offering neither minimise nor maximise.
# VELMORA_SMOKE_SCREEN sets the virtual screen's size (1280x1024 unless told).
# Exit code 77 (skipped) only when Xvfb (or the window manager asked for) is not installed.
set -uo pipefail

program="$1"
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: skipped"
  exit 77
fi

wm="${VELMORA_SMOKE_WM:-}"
if [ -n "$wm" ] && ! command -v "$wm" >/dev/null 2>&1; then
  echo "$wm is not installed: skipped"
  exit 77
fi

folder="$(mktemp -d)"
here="$(cd "$(dirname "$0")" && pwd)"
# In a sanitizer build, leaks of the desktop's system libraries are not ours to report.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/velmora"
mkdir -p "$folder/data/Velmora" "$folder/home/bluewave"
echo "left by an earlier version" > "$folder/data/Velmora/notes.txt"
# The help goes with the earlier version's files, so it is found in the state folder after the move.
for help in helpeng.html helpita.html; do
  [ -f "$(dirname "$program")/$help" ] && cp "$(dirname "$program")/$help" "$folder/data/Velmora/"
done

# Inside the X server: start the program, look for its window by title (with xwininfo when
# present), then wait for the program, which presses Exit after a few seconds.
cat > "$folder/inside.sh" <<'INSIDE'
set -u
cd "$1"
wm="$2"
exit_ms=3000
if [ -n "$wm" ]; then
  # Managing once it has named itself on the root window. On a loaded machine the manager
  # now and then fails to open a display that already answers: it is started again.
  for _ in 1 2 3; do
    "$wm" --sm-disable >> wm.txt 2>&1 &
    wm_pid=$!
    managing=no
    for _ in $(seq 1 100); do
      if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        managing=yes
        break
      fi
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ "$managing" = yes ] && break
    kill "$wm_pid" 2>/dev/null
    sleep 0.5
  done
  echo "window manager: $(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1)" >> checks.txt
  export VELMORA_SMOKE_DIALOGS=1500
  exit_ms=11000
fi
VELMORA_SMOKE_EXIT_MS=$exit_ms ./velmora > output.txt 2>&1 &
pid=$!
if [ -n "$wm" ]; then
  # What the window manager offers on the chooser while it is open.
  for _ in $(seq 1 40); do
    if xprop -name Velmora _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q 'ACTION_MOVE'; then
      xprop -name Velmora _NET_WM_ALLOWED_ACTIONS _MOTIF_WM_HINTS |
        sed 's/^_MOTIF_WM_HINTS/chooser &/' >> checks.txt 2>&1
      break
    fi
    sleep 0.1
  done
fi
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
  env -u QT_QPA_PLATFORM Xvfb -displayfd 3 -screen 0 "${VELMORA_SMOKE_SCREEN:-1280x1024}x24" -nolisten tcp \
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
  env -u QT_QPA_PLATFORM DISPLAY="$display" LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8 HOME="$folder/home" \
    XDG_CONFIG_HOME="$folder/config" XDG_STATE_HOME="$folder/state" XDG_DATA_HOME="$folder/data" \
    timeout 90 bash "$folder/inside.sh" "$folder" "$wm"
  status=$?
  grep -q 'could not connect to display' "$folder/output.txt" 2>/dev/null || break
  echo "attempt $attempt: the program found no display at $display"
done
stop_server
[ -f "$folder/checks.txt" ] || { echo "FAIL: no session in a virtual X server"; exit 1; }

fail() {
  echo "FAIL: $*"; echo "--- program output"; cat "$folder/output.txt" 2>/dev/null
  if [ -n "$wm" ]; then echo "--- $wm"; cat "$folder/wm.txt" 2>/dev/null; fi
  exit 1
}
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
if [ -n "$wm" ]; then
  # The windows that belong to the main window: on the screen, the chooser centred on it.
  inside() {  # NAME X Y W H
    [ "$2" -ge "$sx" ] && [ "$3" -ge "$sy" ] && [ $(($2 + $4)) -le $((sx + sw)) ] &&
      [ $(($3 + $5)) -le $((sy + sh)) ] || fail "the $1 ($2,$3 ${4}x$5) is not inside the screen"
  }
  read -r mx my mw mh < <(sed -n 's/^main: //p' "$folder/output.txt")
  read -r hx hy hw hh < <(sed -n 's/^help: //p' "$folder/output.txt")
  read -r cx cy cw ch < <(sed -n 's/^chooser: //p' "$folder/output.txt")
  [ -n "${mx:-}" ] && [ -n "${hx:-}" ] && [ -n "${cx:-}" ] || fail "the program reported no dialogs"
  inside help "$hx" "$hy" "$hw" "$hh"
  inside chooser "$cx" "$cy" "$cw" "$ch"
  # Every other dialog too, the file dialog and a box with its details open included.
  for dialog in destination purge "file dialog" details "add dialog"; do
    read -r dx dy dw dh < <(sed -n "s/^$dialog: //p" "$folder/output.txt")
    [ -n "${dx:-}" ] || fail "the program reported no $dialog"
    inside "$dialog" "$dx" "$dy" "$dw" "$dh"
    echo "$dialog $dx,$dy ${dw}x$dh on the screen"
  done
  off_x=$(( (cx + cw / 2) - (mx + mw / 2) )); off_y=$(( (cy + ch / 2) - (my + mh / 2) ))
  [ "${off_x#-}" -le 4 ] && [ "${off_y#-}" -le 4 ] ||
    fail "the chooser ($cx,$cy ${cw}x$ch) is not centred on the window ($mx,$my ${mw}x$mh)"
  grep -qx 'help title: Velmora – Help' "$folder/output.txt" || fail "the help's title is wrong"
  # The chooser asks for a title and a border only, no buttons (the manager may still offer
  # to minimise it from its menu, but not to maximise it).
  grep -q '^chooser _MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0$' \
    "$folder/checks.txt" || fail "the chooser's hints: $(grep '^chooser' "$folder/checks.txt")"
  actions="$(grep '^_NET_WM_ALLOWED_ACTIONS' "$folder/checks.txt")"
  [ -n "$actions" ] || fail "the window manager told nothing of the chooser"
  case "$actions" in
    *MAXIMIZE*) fail "the chooser may be maximised: $actions" ;;
  esac
  echo "help $hx,$hy ${hw}x$hh and chooser $cx,$cy ${cw}x$ch on the screen, chooser centred"
fi
settings="$folder/config/velmora/Velmora.ini"
state="$folder/state/velmora"
[ ! -e "$folder/Velmora.ini" ] || fail "Exit wrote Velmora.ini beside the program"
[ -f "$settings" ] || fail "Exit wrote no $settings"
# The first start's work directory: where the packets are (~/bluewave here), padded to its
# field's 80 characters.
expected="$(printf '[Velmora]\nLingua=Inglese\nPercorso=%-80s\nDestinazione=*' "$folder/home/bluewave")"
[ "$(cat "$settings")" = "$expected" ] || fail "Velmora.ini holds: $(cat "$settings")"
[ "$(cat "$state/notes.txt" 2>/dev/null)" = "left by an earlier version" ] ||
  fail "the earlier version's files did not move to $state"
[ ! -e "$folder/data/Velmora" ] || fail "the earlier version's folder is still there"
echo "smoke test passed"
