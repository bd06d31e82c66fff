#!/usr/bin/env bash
# The program as a user sees it: started on a virtual X screen of its own (on
# X, whatever QT_QPA_PLATFORM the test run sets for the other tests) by the
# screenshot harness, photographed once and compared with a reviewed picture.
# For the program itself: a white client area under a menu bar, centred on a
# 1024 x 768 screen, photographed once the title shows the frame rate and
# again until it settles into the reviewed picture (on a busy machine the
# title can show before the start-up scene's frames and the first render are
# done).
#
#   screenshot.sh [--shot NAME] PROGRAM REFERENCE.png [OUTPUT.png [ALLOWED]]
#
# --shot NAME: a sample program (tests/app/SampleProgram.h), which says itself
# when it is ready (the checkpoint NAME, see xvfb-harness.sh); it is run with
# --quit-after and must then end by itself, with status 0.
#
# Exits 77 (skipped) without Xvfb or ImageMagick. The menu title's glyphs
# depend on the installed fonts, so up to ALLOWED pixels (default kAllowed)
# may differ.
set -euo pipefail
here=$(dirname "$0")
shot=""
if [ "${1:-}" = "--shot" ]; then
  shot=$2
  shift 2
fi
program=$1
reference=$2
output=${3:-$(mktemp --suffix=.png)}
[[ "$output" == *.png ]] || { echo "screenshot.sh: OUTPUT must end in .png"; exit 2; }
kAllowed=${4:-1500}

if ! command -v compare >/dev/null; then
  echo "SKIP: compare (ImageMagick) is not installed"
  exit 77
fi

# The harness's folder beside the photograph.
photos="${output%.png}.photos"
rm -rf "$photos"
if [ -n "$shot" ]; then
  bash "$here/xvfb-harness.sh" --out "$photos" --shots "$shot" --wait-exit -- "$program" --quit-after 5
  cp "$photos/$shot.png" "$output"
else
  bash "$here/xvfb-harness.sh" --out "$photos" --match "$reference" "$kAllowed" -- "$program"
  cp "$photos/window.png" "$output"
fi
bash "$here/compare-photo.sh" "$output" "$reference" "$kAllowed"
