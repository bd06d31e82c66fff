#!/usr/bin/env bash
# run.sh builds in the checkout but starts the program where the user stands,
# with the arguments exactly as given: `cd ~/pictures && ~/oc/run.sh a.qdx`
# opens ~/pictures/a.qdx. Checked on a copy of run.sh in a made-up checkout
# whose set-up script installs nothing, whose cmake only records how it was
# called and whose program only records its folder, arguments and tunables.
#
#   run-start-test.sh RUN_SH
set -euo pipefail

run_sh=$(realpath "$1")
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT

checkout="$work/check out"
mkdir -p "$checkout/scripts" "$checkout/build/app" "$work/bin" "$work/pictures/sub"
cp "$run_sh" "$checkout/run.sh"
# The checkout's own set-up script, which installs nothing here.
cp "$(dirname "$run_sh")/scripts/deps.sh" "$checkout/scripts/deps.sh"
echo 'oc_install_missing() { :; }' >>"$checkout/scripts/deps.sh"
# The configured tree already exists, as after a first run.
: >"$checkout/build/build.ninja"
# cmake records the folders it was given (-S, -B, --build), resolved from the
# folder it was called in.
cat >"$work/bin/cmake" <<EOF
#!/usr/bin/env bash
previous=
for a in "\$@"; do
  case "\$previous" in -S | -B | --build) printf '%s %s\n' "\$previous" "\$(realpath -m -- "\$a")" ;; esac
  previous=\$a
done >>"$work/cmake.log"
EOF
cat >"$checkout/build/app/outlinecrafter" <<EOF
#!/usr/bin/env bash
{
  printf 'cwd=%s\n' "\$PWD"
  printf 'argc=%s\n' "\$#"
  for a in "\$@"; do printf 'arg=%s\n' "\$a"; done
  printf 'tunables=%s\n' "\${GLIBC_TUNABLES-}"
} >"$work/program.log"
EOF
chmod +x "$work/bin/cmake" "$checkout/build/app/outlinecrafter"

failures=0
expect() {  # expect DESCRIPTION WANTED ACTUAL
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n  wanted: %s\n  got:    %s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# Called by a relative path from another folder, with a relative document, a
# name with a space and an empty argument.
(cd "$work/pictures/sub" && PATH="$work/bin:$PATH" GLIBC_TUNABLES= \
  bash "../../check out/run.sh" picture.qdx "two words.qdx" "")

expect "the program starts in the caller's folder" "cwd=$work/pictures/sub" "$(grep '^cwd=' "$work/program.log")"
expect "the arguments arrive as given" $'argc=3\narg=picture.qdx\narg=two words.qdx\narg=' \
  "$(grep -E '^(argc|arg)=' "$work/program.log")"
expect "the heap's tunable is set" "tunables=glibc.malloc.hugetlb=1" "$(grep '^tunables=' "$work/program.log")"
# The build is the checkout's: never a build folder in the caller's folder.
while read -r option folder; do
  case "$option" in
    -S) expect "cmake's source is the checkout" "$checkout" "$folder" ;;
    *) expect "cmake's build folder ($option) is the checkout's" "$checkout/build" "$folder" ;;
  esac
done <"$work/cmake.log"
expect "the program is built once" "1" "$(grep -c -- '^--build ' "$work/cmake.log")"
[ ! -e "$work/pictures/sub/build" ] || expect "nothing is built in the caller's folder" "" "build"

# A first run configures the build tree too; a tunable the user set is kept in
# front of ours.
rm "$checkout/build/build.ninja" "$work/cmake.log"
(cd "$work/pictures" && PATH="$work/bin:$PATH" GLIBC_TUNABLES=glibc.malloc.check=3 "$checkout/run.sh" a.qdx)
expect "the user's tunables are kept" "tunables=glibc.malloc.check=3:glibc.malloc.hugetlb=1" \
  "$(grep '^tunables=' "$work/program.log")"
expect "an absolute call starts in the caller's folder too" "cwd=$work/pictures" "$(grep '^cwd=' "$work/program.log")"
expect "a first run configures the checkout into its build folder" \
  $'-S '"$checkout"$'\n-B '"$checkout/build"$'\n--build '"$checkout/build" "$(cat "$work/cmake.log")"

[ "$failures" -eq 0 ] || exit 1
echo "run.sh starts the program where it was called"
