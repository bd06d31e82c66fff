#!/usr/bin/env bash
# The keys of a Japanese and a US keyboard (keys_sample): the real window and
# editor under the screenshot harness, the X server's layout switched to
# Japanese and then to US with setxkbmap; the sample presses the grid key and
# its neighbours as the toolkit reports them under each layout and ends with
# 0 only when each went down as the key code Windows gives it there and
# switched the grid (or opened its settings) exactly where it should. Skipped
# (77) without setxkbmap or the harness's tools.
#
#   keys-layout.sh PROGRAM OUTPUT-FOLDER
set -euo pipefail
program=$1
out=$2

if ! command -v setxkbmap >/dev/null; then
  echo "SKIP: setxkbmap is not installed (x11-xkb-utils)"
  exit 77
fi
rm -rf "$out"
exec bash "$(dirname "$0")/xvfb-harness.sh" --out "$out" --shots done --wait-exit -- "$program"
