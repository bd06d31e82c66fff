#!/usr/bin/env bash
# The object dialogs (dialogs_sample): the real program opens the object
# properties dialog, the object selection dialog (its preview showing), the
# dependency list and the bulk-add dialog (three files dropped on it) with
# the toolkit, one after the other; each is photographed alone (cut out of
# the screen) and compared with its reviewed picture data/dialogs-NAME.png.
# The sample itself fails when a dialog does not show what it should (the
# proposed name, the preview's size, the dependencies, the dropped files) or
# a message box comes up. The texts are glyphs of the installed fonts, so
# the test is skipped (77) where the interface face covers no Japanese;
# kAllowed leaves room only for a few glyph edges.
#
#   dialogs-screenshot.sh PROGRAM DATA-FOLDER OUTPUT-FOLDER
#
# OUTPUT-FOLDER is made anew: work/ is the program's working folder (the
# dropped files are copied there), photos/ holds the photographs. A missing
# reviewed picture fails with the path of the photograph to review.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
data=$(realpath "$2")
out=$3
kAllowed=60
shots=(objects select depend bulkadd)

if ! command -v compare >/dev/null || ! command -v convert >/dev/null; then
  echo "SKIP: ImageMagick is not installed"
  exit 77
fi
status=0
"$program" --face-check || status=$?
[ "$status" -eq 0 ] || exit "$status"

rm -rf "$out"
mkdir -p "$out/work" "$out/photos"
out=$(realpath "$out")
cp -- "$data/objects-one.png" "$data/objects-two.png" "$data/objects-other.qdx" "$out/work/"

(cd "$out/work" && bash "$here/xvfb-harness.sh" --out "$out/photos" --crop \
  --shots "$(IFS=,; echo "${shots[*]}")" --match-shots "$data/dialogs-" "$kAllowed" --timeout 90 --wait-exit -- "$program")

exec bash "$here/compare-photo.sh" --each "$out/photos" "$data/dialogs-" "$kAllowed" "${shots[@]}"
