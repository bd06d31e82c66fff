#!/usr/bin/env bash
# Installs what is missing, builds the Release program and starts it. The
# build folder is test.sh's Release build, so a second run (or a run after the
# tests) rebuilds nothing and starts at once. The build is the checkout's, but
# the program starts in the caller's folder with the arguments as given, so
# that `cd ~/pictures && ~/outlinecrafter/run.sh picture.qdx` opens
# ~/pictures/picture.qdx (the program finds its pictures beside itself).
set -euo pipefail
checkout=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
. "$checkout/scripts/deps.sh"
oc_install_missing

# Compiled by clang, as test.sh compiles it.
if [ ! -f "$checkout/build/build.ninja" ] || oc_other_compiler "$checkout/build"; then
  oc_clang_tree "$checkout" "$checkout/build" "${oc_release_options[@]}"
fi
cmake --build "$checkout/build" -j "$(nproc)" --target outlinecrafter
# Documents of many objects are tens of thousands of small heap blocks; with
# huge pages behind the heap, opening one costs a page fault per 2 MB instead of
# one per 4 KB (in a virtual machine most of the load). bench/editor_open_bench
# starts the program with the same setting.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
exec "$checkout/build/app/outlinecrafter" "$@"
