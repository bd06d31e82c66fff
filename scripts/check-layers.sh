#!/usr/bin/env bash
# Fails when a source includes a header of a higher layer. The layers, bottom up:
#   platform < foundation < raster < imagefiles < document < prediction < host
#   < windows < editor < app
# A layer may include its own headers and those of the layers below it.
# tests/<layer>/ may include what <layer> may, the tests of those layers and
# tests/support/; bench/ and fuzz/ may include every layer. Every target sees
# the whole tree through one include root, so without this check an upward
# include would build and go unnoticed.
#
# Qt stays in the window glue: only platform/qt/, app/, their tests
# (tests/app/) and the presentation benchmark include Qt headers or the glue's
# own (platform/qt/); every other layer, its tests, the other benchmarks and
# the fuzz targets are free of Qt.
#
#   check-layers.sh [TREE]     check TREE (default: this repository)
#   check-layers.sh --self-test
#                              run the checker over small trees made for each
#                              rule and compare its verdicts with the expected
set -euo pipefail

kOrder="platform foundation raster imagefiles document prediction host windows editor app"
# Where Qt may be included: folders (ending in /) and single files.
kQtAllowed="platform/qt/ app/ tests/app/ bench/host_present_bench.cpp"

check_tree() {
  local root=$1
  (
    cd "$root"
    local folders=() d
    for d in $kOrder tests bench fuzz; do
      [ -d "$d" ] && folders+=("$d")
    done
    [ ${#folders[@]} -gt 0 ] || exit 0
    find "${folders[@]}" \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inc' \) -type f | sort |
    awk -v order="$kOrder" -v qtAllowed="$kQtAllowed" '
BEGIN {
    n = split(order, layers, " ")
    for (i = 1; i <= n; ++i) rank[layers[i]] = i
    nq = split(qtAllowed, qtPlaces, " ")
}
# Pass 1 (standard input): the files of the tree.
FILENAME == "-" || FILENAME == "" { exists[$0] = 1; files[++count] = $0; next }
END {
    bad = 0
    for (f = 1; f <= count; ++f) {
        file = files[f]
        lineno = 0
        while ((getline line < file) > 0) {
            ++lineno
            if (line !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) continue
            path = line
            sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", path)
            sub(/[">].*$/, "", path)
            quoted = line ~ /include[ \t]*"/
            target = resolve(file, path, quoted)
            if (target == "") {
                if (!quoted && isQt(path) && !qtMayBeUsed(file)) {
                    printf "%s:%d: includes <%s>: Qt is used only by platform/qt/, app/ and their tests\n", file, lineno, path
                    bad = 1
                }
                continue
            }
            why = refused(file, target)
            if (why != "") {
                printf "%s:%d: includes %s: %s\n", file, lineno, target, why
                bad = 1
            }
        }
        close(file)
    }
    if (bad) {
        print "Layer order: " join(layers, n, " < ") "."
        print "A layer includes only itself and the layers below it; so do its tests (and tests/support)."
        print "Qt headers and platform/qt/ are included only by platform/qt/, app/ and their tests."
        exit 1
    }
}

function join(a, k, sep,    i, s) {
    s = a[1]
    for (i = 2; i <= k; ++i) s = s sep a[i]
    return s
}

# A Qt header: <QWidget>, <QtCore>, <QtWidgets/qwidget.h> and the like.
function isQt(path) { return path ~ /^Q[A-Za-z0-9_]*(\/|$)/ }

function qtMayBeUsed(file,    i, place) {
    for (i = 1; i <= nq; ++i) {
        place = qtPlaces[i]
        if (place ~ /\/$/ ? index(file, place) == 1 : file == place) return 1
    }
    return 0
}

# The tree path an include names, or "" for a header outside the tree.
function resolve(from, path, quoted,    dir, candidate) {
    if (quoted) {
        dir = from
        sub(/[^\/]*$/, "", dir)
        candidate = normal(dir path)
        if (candidate in exists) return candidate
    }
    candidate = normal(path)
    return (candidate in exists) ? candidate : ""
}

function normal(path,    parts, k, i, out, m) {
    k = split(path, parts, "/")
    m = 0
    for (i = 1; i <= k; ++i) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == ".." && m > 0) { --m; continue }
        out[++m] = parts[i]
    }
    path = ""
    for (i = 1; i <= m; ++i) path = path (i > 1 ? "/" : "") out[i]
    return path
}

function top(path) { sub(/\/.*/, "", path); return path }

# Why `from` may not include `target`, or "" when it may.
function refused(from, target,    layer, want) {
    # The window glue is Qt: it counts as a Qt header wherever it is included.
    if (target ~ /^platform\/qt\// && !qtMayBeUsed(from))
        return "the window glue (Qt) is used only by platform/qt/, app/ and their tests"
    layer = top(from)
    want = top(target)
    if (layer == "bench" || layer == "fuzz") return ""
    if (layer == "tests") {
        layer = top(substr(from, 7))
        if (want == "tests") {
            if (target ~ /^tests\/support\//) return ""
            want = top(substr(target, 7))
        }
        if (!(layer in rank)) return ""
    }
    if (want == "tests" || want == "bench" || want == "fuzz") return "a library does not include " want "/"
    if (!(want in rank) || !(layer in rank)) return ""
    if (want == layer) return ""
    if (rank[want] < rank[layer]) return ""
    return want " is above " layer
}
' -
  )
}

# Each case: a file, the line it holds, and whether the checker lets it
# pass (ok) or reports it (refused). The cases share one small tree, each
# file under a name of its own; an include of the tree finds an empty header.
self_test() {
  local cases=(
    # The order, around the layers that moved or are new.
    'prediction/a.cpp|#include "document/x.h"|ok'
    'prediction/a.cpp|#include "host/x.h"|refused'
    'host/a.cpp|#include "prediction/x.h"|ok'
    'document/a.cpp|#include "prediction/x.h"|refused'
    'windows/a.cpp|#include "editor/x.h"|refused'
    'editor/a.cpp|#include "windows/x.h"|ok'
    'editor/a.cpp|#include "prediction/x.h"|ok'
    'prediction/a.cpp|#include "editor/x.h"|refused'
    'editor/a.cpp|#include "app/x.h"|refused'
    'app/a.cpp|#include "editor/x.h"|ok'
    'tests/editor/a.cpp|#include "tests/windows/x.h"|ok'
    'tests/prediction/a.cpp|#include "tests/host/x.h"|refused'
    'tests/host/a.cpp|#include "tests/support/x.h"|ok'
    'editor/a.cpp|#include "tests/support/x.h"|refused'
    'bench/a.cpp|#include "app/x.h"|ok'
    # Relative includes resolve against the including file.
    'editor/sub/a.cpp|#include "../../windows/x.h"|ok'
    'host/sub/a.cpp|#include "../../editor/x.h"|refused'
    # Qt: only the glue, the program and their tests.
    'platform/qt/a.cpp|#include <QWidget>|ok'
    'app/a.cpp|#include <QApplication>|ok'
    'tests/app/a.cpp|#include <QtWidgets/qwidget.h>|ok'
    'bench/host_present_bench.cpp|#include <QApplication>|ok'
    'platform/a.cpp|#include <QString>|refused'
    'host/a.cpp|#include <QtCore>|refused'
    'editor/a.cpp|#include <QtWidgets/QWidget>|refused'
    'windows/a.h|  #  include <QPainter>|refused'
    'tests/windows/a.cpp|#include <QApplication>|refused'
    'bench/other_bench.cpp|#include <QImage>|refused'
    'fuzz/a.cpp|#include <QString>|refused'
    'host/a.cpp|#include "platform/qt/x.h"|refused'
    'tests/host/a.cpp|#include "platform/qt/x.h"|refused'
    'app/a.cpp|#include "platform/qt/x.h"|ok'
    # Not Qt, though the names begin alike.
    'editor/a.cpp|#include <queue>|ok'
    'host/a.cpp|#include <quadmath.h>|ok'
  )
  local scratch failed=0 entry file line expect got output n=0 included header i
  local names=() dirs=() lines=() headers=()
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' RETURN
  local include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
  for entry in "${cases[@]}"; do
    IFS='|' read -r file line expect <<<"$entry"
    # A name of its own, except where the name itself is the point.
    [ "$file" = bench/host_present_bench.cpp ] || file="${file%/*}/case$((++n))_${file##*/}"
    names+=("$file")
    lines+=("$line")
    dirs+=("$scratch/tree/${file%/*}")
    if [[ "$line" =~ $include_re ]]; then
      included=${BASH_REMATCH[1]}
      # "../" names a header beside the file; anything else one from the root.
      header=$included
      if [[ "$included" == ../* ]]; then
        header=${file%/*}/$included
        while [[ "$header" =~ ^(.*/)?[^/.][^/]*/\.\./(.*)$ ]]; do header=${BASH_REMATCH[1]}${BASH_REMATCH[2]}; done
      fi
      headers+=("$scratch/tree/$header")
      dirs+=("$scratch/tree/${header%/*}")
    fi
  done
  mkdir -p "${dirs[@]}"
  for i in "${!names[@]}"; do printf '%s\n' "${lines[i]}" >"$scratch/tree/${names[i]}"; done
  for header in "${headers[@]}"; do : >"$header"; done
  output=$(check_tree "$scratch/tree" 2>&1 || true)
  for i in "${!cases[@]}"; do
    IFS='|' read -r file line expect <<<"${cases[i]}"
    if grep -qF -- "${names[i]}:1: " <<<"$output"; then got=refused; else got=ok; fi
    if [ "$got" != "$expect" ]; then
      echo "FAIL: $file: '$line': expected $expect, got $got"
      failed=1
    fi
  done
  if [ "$failed" -ne 0 ]; then
    echo "The checker said:"
    sed 's/^/    /' <<<"$output"
    return 1
  fi
  echo "check-layers self-test: ${#cases[@]} cases pass"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
else
  check_tree "${1:-$(dirname "$0")/..}"
fi
