#!/usr/bin/env bash
# The window's place over three sessions of the real program (the acceptance
# driver, program_driver, as main runs it) on one display under a real window
# manager (openbox): start, let it settle, quit through the close box, start
# again. The program places its outer window (the window manager's frame)
# at the position the settings give and saves the frame's position at the
# end, so every session must find the frame exactly where the first was put,
# and save that same position again. The frame is read from the X server:
# the window manager's frame window, the client window's ancestor below the
# root.
#
#   window-place-cycles.sh DRIVER OUTPUT-FOLDER
#
# The script runs itself under the screenshot harness (a display and
# openbox of its own); inside, it plays the harness's part for each session
# of the program: it waits for the session's checkpoint, reads the frame,
# then lets the session go on to its quit. The third session's checkpoint is
# also passed on to the harness, which photographs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Where the settings put the window: the frame's left and top, and a client
# area no smaller than the program's start-up minimum (640 x 600), so that
# the start-up scene leaves it in place. The frame fits the 1024 x 768
# screen below and right of it.
kX=137
kY=98
kWidth=640
kHeight=600
kSessions=3

# --- Inside the harness: the sessions --------------------------------------

if [ "${1:-}" = --sessions ]; then
  driver=$2
  out=$3
  scale=${OC_TEST_TIME_SCALE:-1}
  settings="$XDG_CONFIG_HOME/outlinecrafter/outlinecrafter.ini"
  mkdir -p "${settings%/*}"
  # The pause is off: a session whose window the window manager left
  # inactive would otherwise run no frames to its checkpoint.
  printf 'WndX=%d\nWndY=%d\nWndSize=%d\nWndSizeY=%d\nPauseEnable=false\n' "$kX" "$kY" "$kWidth" "$kHeight" \
    >"$settings"
  work="$out/sessions"
  rm -rf "$work"
  mkdir -p "$work"
  printf 'frames 30\nphoto placed\nquit\n' >"$work/session.script"

  # The frame window of a client window: its ancestor just below the root.
  frame_of() {
    local window=$1 parent info
    while :; do
      info=$(xwininfo -children -id "$window") || return 1
      parent=$(sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$info")
      grep -q '^ *Parent window id: .*(the root window)' <<<"$info" && break
      [ -n "$parent" ] || return 1
      window=$parent
    done
    printf '%s\n' "$window"
  }
  # A window's place on the screen and size: "WxH+X+Y".
  geometry_of() {
    local info x y w h
    info=$(xwininfo -id "$1") || return 1
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    printf '%dx%d%+d%+d\n' "$w" "$h" "$x" "$y"
  }
  setting() { sed -n "s/^$1=//p" "$settings"; }

  : >"$out/sessions.txt"
  for session in $(seq "$kSessions"); do
    checkpoints="$work/$session"
    mkdir -p "$checkpoints"
    before="WndX=$(setting WndX) WndY=$(setting WndY) WndSize=$(setting WndSize) WndSizeY=$(setting WndSizeY)"
    OC_HARNESS_DIR="$checkpoints" "$driver" "$work/session.script" >"$work/$session.log" 2>&1 &
    pid=$!
    deadline=$((SECONDS + 60 * scale))
    until [ -e "$checkpoints/placed.ready" ]; do
      kill -0 "$pid" 2>/dev/null || { cat "$work/$session.log"; echo "session $session ended early"; exit 1; }
      [ "$SECONDS" -lt "$deadline" ] || { echo "session $session reached no checkpoint"; exit 1; }
      sleep 0.1
    done
    window=$(cat "$checkpoints/placed.ready")
    # The window manager answers in its own time: the frame counts once it
    # has kept its place for a second.
    frame="" last="" steady=0
    while [ "$steady" -lt 10 ]; do
      [ "$SECONDS" -lt "$deadline" ] || { echo "session $session: the frame never settled"; exit 1; }
      sleep 0.1
      frame=$(frame_of "$window") && geometry=$(geometry_of "$frame") || continue
      if [ "$geometry" = "$last" ]; then steady=$((steady + 1)); else steady=0; last=$geometry; fi
    done
    client=$(geometry_of "$window")
    if [ "$session" -eq "$kSessions" ]; then
      # The last session is photographed by the harness.
      printf '%s\n' "$window" >"$OC_HARNESS_DIR/window.partial"
      mv "$OC_HARNESS_DIR/window.partial" "$OC_HARNESS_DIR/window.ready"
      until [ -e "$OC_HARNESS_DIR/window.done" ]; do sleep 0.1; done
    fi
    : >"$checkpoints/placed.done"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/$session.log"; echo "session $session ended with status $status"; exit 1; }
    after="WndX=$(setting WndX) WndY=$(setting WndY) WndSize=$(setting WndSize) WndSizeY=$(setting WndSizeY)"
    printf 'session %d: settings at the start %s; frame %s, client window %s; settings saved %s\n' \
      "$session" "$before" "$last" "$client" "$after" | tee -a "$out/sessions.txt"
  done
  exit 0
fi

# --- Outside: the harness, then the comparison -------------------------------

driver=$1
out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
bash "$here/xvfb-harness.sh" --wm --screen 1024x768x24 --settle 0.2 --timeout 120 --out "$out" \
  --shots window --wait-exit -- bash "$here/window-place-cycles.sh" --sessions "$driver" "$out"

failed=0
expected_settings="WndX=$kX WndY=$kY WndSize=$kWidth WndSizeY=$kHeight"
sessions=0
while IFS= read -r line; do
  sessions=$((sessions + 1))
  frame=$(sed -n 's/.*; frame \([^,]*\),.*/\1/p' <<<"$line")
  saved=${line##*settings saved }
  # The frame's place must be the settings' to the pixel (its size is the
  # window manager's business: title and borders around the client area).
  place=$(sed 's/^[0-9]*x[0-9]*//' <<<"$frame")
  [ "$place" = "+$kX+$kY" ] || { echo "session $sessions: the frame is at $place, not +$kX+$kY"; failed=1; }
  [ "$saved" = "$expected_settings" ] || { echo "session $sessions saved $saved, not $expected_settings"; failed=1; }
done <"$out/sessions.txt"
[ "$sessions" -eq "$kSessions" ] || { echo "$sessions sessions ran, not $kSessions"; failed=1; }
exit "$failed"
