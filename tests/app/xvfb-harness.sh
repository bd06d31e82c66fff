#!/usr/bin/env bash
# The screenshot harness: runs a program on a virtual X display of its own,
# photographs it and stops everything it started. Every test that runs a
# program under X goes through here, so that any number of them can run side
# by side:
#
# - the display cannot collide: Xvfb picks a free display itself and reports
#   it (-displayfd), instead of the caller guessing one from lock files;
# - the display has its own authority (a fresh cookie), so a test's programs
#   talk only to their own server;
# - every process started here runs in a process group of its own and is
#   ended (TERM, then KILL) with its whole group when the harness exits, by
#   success, failure, timeout or signal.
#
#   xvfb-harness.sh --out DIR [options] -- PROGRAM [ARGUMENTS...]
#
#   --out DIR        where the photographs (NAME.png) and the geometry of the
#                    program's window (NAME.geometry: "WxH+X+Y", the client
#                    window's size and its place on the screen) are written;
#                    the harness's own files (authority, checkpoints, the
#                    programs' settings) live in DIR/.harness while it runs,
#                    so that even a harness killed outright leaves nothing
#                    outside DIR
#   --shots A,B,...  the program announces the states worth photographing
#                    itself, in this order (see "Checkpoints" below); the
#                    harness photographs each one
#   --title REGEX    without --shots: wait for a window whose title matches
#                    (xwininfo's quoted name, default '"FPS:', the title the
#                    host shows once frames run), then photograph it once as
#                    "window"
#   --match REFERENCE ALLOWED
#                    with --title: the program settles in its own time (its
#                    first scene and first render can take seconds on a busy
#                    machine, while the title shows from the first frame), so
#                    the photograph is retaken once a second until it matches
#                    REFERENCE (tests/app/compare-photo.sh, up to ALLOWED
#                    pixels) or the time is up; the last one is kept either way
#   --match-shots PREFIX ALLOWED
#                    with --shots: each state NAME that has a reviewed picture
#                    PREFIXNAME.png is retaken every half second, while the
#                    program holds the state, until it matches (up to ALLOWED
#                    pixels) or the retake time has passed (--retake,
#                    default 20 s); the last one is kept, and where it matched,
#                    so is the comparison's report, as NAME.match beside it
#                    (compare-photo.sh --each reports that rather than
#                    comparing the same pictures again). The
#                    program announces a state when its frame is drawn, but on
#                    a loaded machine the X server can show it later than the
#                    settle time, and a photograph of the previous frame would
#                    fail a test whose program did nothing wrong
#   --crop           each photograph holds only the measured window (its
#                    geometry cut out of the screen), for programs whose
#                    states are windows of their own (dialogs); --match-shots
#                    then compares the cut-out pictures
#   --wm             run a window manager (openbox) on the display first
#   --screen WxHxD   the virtual screen (default 1024x768x24)
#   --settle S       seconds between a state being ready and its photograph
#                    (default 0.5)
#   --wait-exit      after the last photograph, wait for the program to end
#                    by itself and fail unless it ends with 0; otherwise the
#                    harness ends it
#   --timeout S      each step done within S seconds (default 60), times
#                    OC_TEST_TIME_SCALE when that is set (a whole number: the
#                    allowance for a sanitized build). A step is the display
#                    (and window manager) coming up, the program reaching its
#                    window or its next checkpoint, and its end: every step
#                    made renews the allowance, so that a long script on a
#                    loaded machine, which only goes slower, never runs out of
#                    time, and only a program that stops making progress does
#   --retake S       how long --match-shots retakes an unlike photograph
#                    (times OC_TEST_TIME_SCALE)
#   --data-home DIR  the programs' data folder (XDG_DATA_HOME: model lists);
#                    default: one in the harness's folder, gone at the end
#   --keep-settings FILE
#                    when the harness ends, the program's settings file (if
#                    it wrote one) is copied to FILE before the harness's
#                    files go
#
# Exit status: 0 when every photograph was taken (and, with --wait-exit, the
# program ended well), 77 (skipped) when a tool is missing, 1 otherwise.
#
# Checkpoints: the harness gives the program a folder in OC_HARNESS_DIR. A
# program that reaches a state to photograph writes NAME.ready there (its
# content, when there is any, is the X window to measure) and holds that
# state until the harness has written NAME.done; tests/app/SampleProgram.h
# does this for the sample programs. A test can so drive the program through
# a script of input and photograph it at several points.
set -euo pipefail
# This script's folder (compare-photo.sh and the leak suppressions lie beside it).
case $0 in
  */*) here=$(cd "${0%/*}" && pwd) ;;
  *) here=$PWD ;;
esac

out=""
shots=()
title='"FPS:'
wm=0
screen=1024x768x24
settle=0.5
wait_exit=0
timeout_s=60
keep_settings=""
data_home=""
match_reference=""
match_allowed=0
shots_prefix=""
shots_allowed=0
retake_s=20
crop=0
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --shots) IFS=, read -r -a shots <<<"$2"; shift 2 ;;
    --title) title=$2; shift 2 ;;
    --wm) wm=1; shift ;;
    --crop) crop=1; shift ;;
    --screen) screen=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --wait-exit) wait_exit=1; shift ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --keep-settings) keep_settings=$2; shift 2 ;;
    --data-home) data_home=$2; shift 2 ;;
    --match) match_reference=$2; match_allowed=$3; shift 3 ;;
    --match-shots) shots_prefix=$2; shots_allowed=$3; shift 3 ;;
    --retake) retake_s=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "xvfb-harness: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -z "$out" ] || [ $# -eq 0 ]; then
  echo "usage: xvfb-harness.sh --out DIR [options] -- PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi

scale=${OC_TEST_TIME_SCALE:-1}
if ! [[ "$scale" =~ ^[1-9][0-9]?$ ]] || ! [[ "$timeout_s" =~ ^[0-9]+$ ]] || ! [[ "$retake_s" =~ ^[0-9]+$ ]]; then
  echo "xvfb-harness: --timeout, --retake and OC_TEST_TIME_SCALE take whole seconds" >&2
  exit 2
fi
timeout_s=$((timeout_s * scale))
retake_s=$((retake_s * scale))

tools=(Xvfb xauth import xwininfo xprop setsid timeout)
[ "$wm" -eq 0 ] || tools+=(openbox)
[ "$crop" -eq 0 ] || tools+=(convert)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

mkdir -p "$out"
work="$(realpath "$out")/.harness"
rm -rf "$work"
mkdir "$work"

# The polling loops below wait a twentieth or a tenth of a second at a time,
# many times a second in every test that runs side by side: a sleep process
# each time cost about a third of the processor time of all those tests.
# nap waits as a read with a time limit on a pipe of the harness's own, held
# open for reading and writing, which nothing writes to: no process, and the
# read can only time out.
mkfifo "$work/nap"
exec {napfd}<>"$work/nap"
nap() { read -r -t "$1" -u "$napfd" _ || true; }
deadline=$((SECONDS + timeout_s))
# A step made: the next one has the whole allowance.
progressed() { deadline=$((SECONDS + timeout_s)); }

# --- Processes: each in a group of its own, ended with it -------------------

groups=()  # the process groups started, in order
program_pid=""

stop_all() {
  local status=$? i pid waited
  trap - EXIT INT TERM HUP
  # Newest first, each group gone before the next is asked: the program, then
  # the window manager, then the server they talk to.
  for ((i = ${#groups[@]} - 1; i >= 0; --i)); do
    pid=${groups[i]}
    kill -TERM -- "-$pid" 2>/dev/null || true
    waited=0
    while kill -0 -- "-$pid" 2>/dev/null && [ "$waited" -lt 30 ]; do
      nap 0.1
      waited=$((waited + 1))
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "$keep_settings" ] && [ -f "$work/config/outlinecrafter/outlinecrafter.ini" ]; then
    cp -- "$work/config/outlinecrafter/outlinecrafter.ini" "$keep_settings" || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap stop_all EXIT
trap 'echo "xvfb-harness: interrupted"; exit 1' INT TERM HUP

# Starts a command in a new session (and so a new process group) whose id is
# the command's own process id: a background job of a shell without job
# control is no group leader, so setsid makes the session in place, without
# a fork of its own. The harness's nap pipe stays with the harness.
start() {
  setsid "$@" {napfd}<&- &
  groups+=("$!")
}

expired() { [ "$SECONDS" -ge "$deadline" ]; }

fail() {
  echo "xvfb-harness: $*"
  exit 1
}

program_alive() { kill -0 "$program_pid" 2>/dev/null; }

# Ends the harness when the program has ended before it should have.
check_program() {
  if ! program_alive; then
    local status=0
    wait "$program_pid" || status=$?
    program_pid=""
    fail "the program ended (status $status) before $1"
  fi
}

# --- The display -------------------------------------------------------------

# The server reads every cookie of its authority file whatever display the
# entry names; the clients look theirs up by display, so they get an entry
# once the number is known.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$work/server.auth"
: >"$work/client.auth"
xauth -q -f "$work/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
export XAUTHORITY="$work/client.auth"

# Starts the server and sets `display` to the number it reports. -nopn: a
# display where any of its sockets is taken counts as taken. By default the
# server settles for some of them, and two servers that start together may
# then both take the same number (one on the abstract socket, the other on
# the socket file, which it takes over).
start_server() {
  rm -f "$work/displayfd"
  mkfifo "$work/displayfd"
  # Held open for reading and writing, so that opening it never blocks.
  exec {displayfd}<>"$work/displayfd"
  start Xvfb -displayfd 3 -nopn -screen 0 "$screen" -auth "$work/server.auth" -nolisten tcp -noreset \
    3>"$work/displayfd" 2>"$work/xvfb.log"
  server=${groups[-1]}
  display=""
  local part
  # A server that has not reported within 20 s (seen once on a machine
  # loaded with two test suites; times the allowance's scale) is ended and
  # another started.
  local limit=$((SECONDS + 20 * scale))
  # The number and its line end may come in two writes: a read that times
  # out between them keeps what it read in `part`.
  until IFS= read -r -t 0.5 -u "$displayfd" part; do
    display+=$part
    if ! kill -0 "$server" 2>/dev/null; then
      cat "$work/xvfb.log" >&2 || true
      fail "Xvfb did not start"
    fi
    expired && fail "Xvfb reported no display within ${timeout_s} s"
    if [ "$SECONDS" -ge "$limit" ]; then
      echo "xvfb-harness: Xvfb reported no display within $((20 * scale)) s ($(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')); starting another"
      kill -TERM -- "-$server" 2>/dev/null || true
      wait "$server" 2>/dev/null || true
      exec {displayfd}<&-
      return 1
    fi
  done
  display+=$part
  exec {displayfd}<&-
  [[ "$display" =~ ^[0-9]+$ ]] || fail "Xvfb reported '$display' as its display"
}

# The display must answer to this harness's cookie: a server of another
# test on the same number would refuse it.
for attempt in 1 2 3; do
  if ! start_server; then
    [ "$attempt" -lt 3 ] || fail "no display after three servers"
    continue
  fi
  xauth -q -f "$XAUTHORITY" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie"
  if timeout $((10 * scale)) xprop -display ":$display" -root >/dev/null 2>"$work/check.log"; then
    break
  fi
  echo "xvfb-harness: display :$display is not this harness's ($(head -n1 "$work/check.log")); starting again"
  kill -TERM -- "-$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  [ "$attempt" -lt 3 ] || fail "no display of its own after three servers"
done
export DISPLAY=":$display"
echo "xvfb-harness: display $DISPLAY"
progressed

# Settings, data and run-time files of everything on the display stay in the
# harness's folder (the data where the caller asked).
[ -n "$data_home" ] || data_home="$work/data"
mkdir -p "$work/config" "$work/runtime" "$work/checkpoints" "$data_home"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_DATA_HOME
XDG_DATA_HOME=$(realpath "$data_home")

if [ "$wm" -eq 1 ]; then
  start openbox --sm-disable
  # Ready once it has claimed the screen.
  until timeout $((5 * scale)) xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    kill -0 "${groups[-1]}" 2>/dev/null || fail "openbox did not start"
    expired && fail "openbox did not start within ${timeout_s} s"
    nap 0.1
  done
  progressed
fi

# --- The program ---------------------------------------------------------------

# Under LeakSanitizer, what the system's libraries keep to the end (listed in
# x11-leaks.supp) is not the program's leak.
lsan="suppressions=$here/x11-leaks.supp"
OC_HARNESS_DIR="$work/checkpoints" QT_QPA_PLATFORM=xcb LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}$lsan" \
  start "$@"
program_pid=${groups[-1]}

window=""
# The window to measure: the one the checkpoint names, or else the first whose
# title matches.
find_window() {
  local ready=$1
  if [ -n "$ready" ] && [ -s "$ready" ]; then
    IFS= read -r window <"$ready" || true
    return 0
  fi
  [ -n "$window" ] && return 0
  window=$(timeout $((5 * scale)) xwininfo -root -tree 2>/dev/null | grep -E -- "$title" | awk 'NR == 1 { print $1 }' || true)
  [ -n "$window" ]
}

# Photographs the screen and measures the window as NAME. (Read by the shell
# itself: on a virtual machine every process the harness starts costs tens of
# milliseconds of processor time, and a test takes dozens of photographs.)
photograph() {
  local name=$1 info line x=0 y=0 w=0 h=0 geometry
  nap "$settle"
  timeout $((20 * scale)) import -window root "$out/$name.png" || fail "could not photograph $name"
  info=$(timeout $((5 * scale)) xwininfo -id "$window") || fail "the window $window is gone at $name"
  while read -r line; do
    case $line in
      "Absolute upper-left X:"*) x=${line##* } ;;
      "Absolute upper-left Y:"*) y=${line##* } ;;
      "Width:"*) w=${line##* } ;;
      "Height:"*) h=${line##* } ;;
    esac
  done <<<"$info"
  printf -v geometry '%dx%d%+d%+d' "$w" "$h" "$x" "$y"
  printf '%s\n' "$geometry" >"$out/$name.geometry"
  if [ "$crop" -eq 1 ]; then
    timeout $((20 * scale)) convert "$out/$name.png" -crop "$geometry" +repage "$out/$name.png" ||
      fail "could not cut the window out of $name"
  fi
  echo "xvfb-harness: $name: window $geometry, photograph $out/$name.png"
}

if [ ${#shots[@]} -eq 0 ]; then
  until find_window ""; do
    check_program "its window showed a title matching $title"
    expired && fail "no window showed a title matching $title within ${timeout_s} s"
    nap 0.1
  done
  photograph window
  progressed
  if [ -n "$match_reference" ]; then
    until bash "$here/compare-photo.sh" "$out/window.png" "$match_reference" "$match_allowed" >/dev/null; do
      check_program "it settled into the reviewed picture"
      [ $((deadline - SECONDS)) -ge 2 ] || break
      nap 0.5
      photograph window
    done
  fi
else
  for name in "${shots[@]}"; do
    ready="$work/checkpoints/$name.ready"
    until [ -e "$ready" ]; do
      check_program "it reached $name"
      expired && fail "the program did not reach $name within ${timeout_s} s"
      nap 0.05
    done
    until find_window "$ready"; do
      check_program "its window showed a title matching $title"
      expired && fail "no window to measure at $name"
      nap 0.1
    done
    photograph "$name"
    reference="$shots_prefix$name.png"
    if [ -n "$shots_prefix" ] && [ -f "$reference" ]; then
      retake_until=$((SECONDS + retake_s))
      until bash "$here/compare-photo.sh" "$out/$name.png" "$reference" "$shots_allowed" >"$out/$name.match"; do
        rm -f "$out/$name.match"
        check_program "it held $name"
        [ "$SECONDS" -lt "$retake_until" ] && [ $((deadline - SECONDS)) -ge 2 ] || break
        nap 0.5
        photograph "$name"
      done
    fi
    : >"$work/checkpoints/$name.done"
    progressed
  done
fi

if [ "$wait_exit" -eq 1 ]; then
  while program_alive; do
    expired && fail "the program did not end by itself within ${timeout_s} s"
    nap 0.1
  done
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
fi
exit 0
