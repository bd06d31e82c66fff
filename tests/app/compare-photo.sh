#!/usr/bin/env bash
# Compares a photograph with its reviewed picture: passes when at most ALLOWED
# pixels differ by more than 2 % (ImageMagick's absolute-error count).
#
#   compare-photo.sh PHOTO.png REFERENCE.png ALLOWED
#   compare-photo.sh --each FOLDER PREFIX ALLOWED NAME...
#                    FOLDER/NAME.png with PREFIXNAME.png for every NAME; a
#                    missing reviewed picture fails, naming the photograph to
#                    review. All are compared before the result. Where the
#                    harness has already found the photograph like the same
#                    picture within the same allowance (FOLDER/NAME.match, the
#                    report of that comparison), that report stands.
set -euo pipefail
if [ "$1" = --each ]; then
  folder=$2 prefix=$3 allowed=$4
  shift 4
  failed=0
  for name in "$@"; do
    if [ ! -f "$prefix$name.png" ]; then
      echo "no reviewed picture $prefix$name.png; review $folder/$name.png"
      failed=1
      continue
    fi
    # A photograph its harness has already found like this picture keeps the
    # report of that comparison (NAME.match, see xvfb-harness.sh), unless it
    # was taken again after it: ImageMagick's start and comparison cost a
    # few tenths of a second of processor time each.
    if [ -f "$folder/$name.match" ] && ! [ "$folder/$name.png" -nt "$folder/$name.match" ] &&
      IFS= read -r report <"$folder/$name.match" && [[ $report == *"(allowed $allowed);"* ]]; then
      echo "$report"
      continue
    fi
    bash "$0" "$folder/$name.png" "$prefix$name.png" "$allowed" || failed=1
  done
  exit "$failed"
fi
photo=$1
reference=$2
allowed=$3

differing=$(compare -metric AE -fuzz 2% "$reference" "$photo" null: 2>&1 || true)
echo "pixels differing from the reviewed picture: $differing (allowed $allowed); photograph: $photo"
[[ "$differing" =~ ^[0-9]+$ ]] && [ "$differing" -le "$allowed" ]
