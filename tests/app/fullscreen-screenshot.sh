#!/usr/bin/env bash
# The window after full screen (fullscreen_sample) under a real window
# manager (openbox): the sample goes to full screen and back four times, as a
# user would, and stops at a checkpoint after each step. At every "normalN"
# the window must have exactly the size and place it had at "start" (a
# restore that takes the frame for part of the window grows it by the frame
# and moves it each time), at every "fullN" it must cover the screen, and
# the client area must show the same picture at the end as at the start.
# Then the window manager maximises the window, and full screen and back
# must give the maximised window again ("back5" as "maximised": a restore
# that forgets the maximised state leaves a plain window of that size),
# which the window manager restores to the place and size of "start".
# In every state the window's normal rectangle (what the program saves at
# its end, and places the window at when it starts again) must be the one
# it had at "start".
#
#   fullscreen-screenshot.sh PROGRAM OUTPUT-FOLDER
set -euo pipefail
here=$(dirname "$0")
program=$1
out=$2
kScreen=1024x768

if ! command -v convert >/dev/null || ! command -v compare >/dev/null; then
  echo "SKIP: ImageMagick is not installed"
  exit 77
fi

rm -rf "$out"
shots=start,full1,normal1,full2,normal2,full3,normal3,full4,normal4,maximised,full5,back5,restored
mkdir -p "$out"
bash "$here/xvfb-harness.sh" --wm --screen "${kScreen}x24" --settle 0.2 --timeout 100 --out "$out" \
  --shots "$shots" --wait-exit -- "$program" --quit-after 5 | tee "$out/run.log"

start=$(cat "$out/start.geometry")
echo "start: $start"
failed=0
[[ "$start" != "$kScreen+0+0" ]] || { echo "the window starts covering the screen"; failed=1; }
for n in 1 2 3 4; do
  full=$(cat "$out/full$n.geometry")
  normal=$(cat "$out/normal$n.geometry")
  echo "round trip $n: full screen $full, back $normal"
  [ "$full" = "$kScreen+0+0" ] || { echo "  full screen $n does not cover the $kScreen screen"; failed=1; }
  [ "$normal" = "$start" ] || { echo "  after round trip $n the window is $normal, not $start"; failed=1; }
done
maximised=$(cat "$out/maximised.geometry")
full=$(cat "$out/full5.geometry")
back=$(cat "$out/back5.geometry")
restored=$(cat "$out/restored.geometry")
echo "maximised $maximised, full screen $full, back $back, restored $restored"
[[ "$maximised" == "${kScreen%x*}x"* ]] || { echo "  the maximised window does not span the screen"; failed=1; }
[ "$full" = "$kScreen+0+0" ] || { echo "  full screen from the maximised window does not cover the screen"; failed=1; }
[ "$back" = "$maximised" ] || { echo "  back from full screen the window is $back, not the maximised $maximised"; failed=1; }
[ "$restored" = "$start" ] || { echo "  restored the window is $restored, not $start"; failed=1; }

# The normal rectangle, as the sample reports it at each checkpoint.
normal_at() { sed -n "s/^fullscreen_sample: $1: .* normal window //p" "$out/run.log"; }
first=$(normal_at start)
for name in ${shots//,/ }; do
  at=$(normal_at "$name")
  [ -n "$at" ] && [ "$at" = "$first" ] || { echo "  at $name the normal window is '$at', not $first"; failed=1; }
done

# The window's own pixels (menu bar and client area), at the start and at the
# end: the same picture, where the window manager's title (the frame rate)
# does not reach.
crop() { convert "$out/$1.png" -crop "$start" +repage "$out/$1-window.png"; }
crop start
crop normal4
crop restored
bash "$here/compare-photo.sh" "$out/normal4-window.png" "$out/start-window.png" 0 || failed=1
bash "$here/compare-photo.sh" "$out/restored-window.png" "$out/start-window.png" 0 || failed=1
exit "$failed"
