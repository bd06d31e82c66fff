#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite, then builds and
# runs it again with AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
# clang builds the sanitizer tree; its sanitizer run-time libraries are a
# package of their own on Debian 12, which clang only recommends.
oc_install_missing locales libclang-rt-14-dev

# Documents must read the same whatever the process locale: one test reads
# numbers under a decimal-comma locale, which a fresh machine may lack.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "de_DE.UTF-8 not available: the locale test will be skipped"
fi

# An include from a higher layer fails at once, before the builds.
bash scripts/check-layers.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export QT_QPA_PLATFORM=offscreen
start=$SECONDS

# Both trees are compiled by clang. For the optimised build that is what run.sh
# builds and starts too: on two processors clang compiles it in about half
# GCC's processor time, the test code (unoptimised, where clang's warnings
# lose nothing) in about a third, and the kernels and editor run as fast.
# The sanitizer build runs the same checks in about a third of GCC's time.
# Debug information is the slowest part of the build: none in the optimised
# build, line tables only (enough for sanitizer stack traces) in the other.

# The compilers' heap on huge pages, never handed back: clang faults its memory
# in page by page otherwise, about a twentieth of the sanitizer build's
# processor time in the kernel, and as much again in the misses of its
# address translations.
compiler_tunables="glibc.malloc.hugetlb=1:glibc.malloc.trim_threshold=4294967295:glibc.malloc.mmap_threshold=1073741824"
build_tree() {
  GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}$compiler_tunables" cmake --build "$1" -j "$jobs"
}
oc_clang_tree . build "${oc_release_options[@]}"
oc_clang_tree . build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DOC_SANITIZE=ON
# The optimised tree's "all" holds the benchmarks (OC_BENCH in
# oc_release_options): they are built here so that one that no longer
# compiles fails the tests, and never run.
build_tree build
release_built=$SECONDS

# The optimised build's suite runs while the sanitizer build compiles: it
# waits much of its time for the virtual displays of the screenshot and
# acceptance tests, which the compiler fills, and the end of each build,
# where a last long step leaves processors idle, overlaps with tests. Its
# output is kept and printed when everything has ended. The sanitizer suite
# runs twice as many tests at a time as there are processors, for the same
# reason.
release_log=build/test-suite.log
# Half an hour per test only ends a test that hangs: no passing run, however
# loaded the machine, comes near it.
ctest --test-dir build -j "$jobs" --timeout 1800 >"$release_log" 2>&1 &
release_pid=$!
trap 'kill "$release_pid" 2>/dev/null || true' EXIT

build_tree build-asan
built=$SECONDS

echo "== Test suite with AddressSanitizer + UndefinedBehaviorSanitizer =="
asan_status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$((2 * jobs))" --timeout 1800 || asan_status=$?

release_status=0
wait "$release_pid" || release_status=$?
trap - EXIT
echo "== Test suite =="
cat "$release_log"

echo "== Optimised build $((release_built - start)) s, sanitizer build $((built - release_built)) s" \
  "(beside the optimised suite), sanitizer suite $((SECONDS - built)) s: $((SECONDS - start)) s in all =="
if [ "$release_status" -ne 0 ] || [ "$asan_status" -ne 0 ]; then
  [ "$release_status" -eq 0 ] || echo "The test suite failed."
  [ "$asan_status" -eq 0 ] || echo "The test suite with the sanitizers failed."
  exit 1
fi
