#!/usr/bin/env bash
# A clean clone is never served an object compiled from other contents: a
# scratch copy whose source, or a header it reads, changes while its build
# compiles it (a slip planted or taken back beside the clean checkout, through
# the same compiler cache) leaves nothing in the cache that the clean copy is
# then given. Each copy is compiled as scripts/build compiles the tree: its
# cache settings (scripts/cache-env) and launcher (scripts/cache-compile),
# with a compiler that makes the change at the moment it runs.
set -euo pipefail
src="$1"
command -v ccache >/dev/null || { echo "ccache is not installed (scripts/install-deps installs it)" >&2; exit 1; }
t="$(mktemp -d)"
trap 'rm -rf "$t"' EXIT
export CCACHE_DIR="$t/cache"
mkdir -p "$t/bin"
# The compiler: before it compiles, or after it has read its files, runs the
# change it is given (the developer's edit landing mid-compile).
cat >"$t/bin/cxx" <<'CXX'
#!/bin/sh
[ -z "${EDIT_BEFORE:-}" ] || sh -c "$EDIT_BEFORE"
rc=0
c++ "$@" || rc=$?
[ -z "${EDIT_AFTER:-}" ] || sh -c "$EDIT_AFTER"
exit $rc
CXX
chmod +x "$t/bin/cxx"
copy() {   # folder: the clean checkout of the fixture, a source and a header
  mkdir -p "$1/app"
  printf '#pragma once\n#define LEVEL 3\n' >"$1/app/level.h"
  printf '#include "app/level.h"\nint main() { return LEVEL + 0; }\n' >"$1/app/main.cpp"
}
compile() {   # folder: compiled as the tree's build compiles, and run; prints its exit code
  (
    root="$1"
    # shellcheck source=/dev/null
    . "$src/scripts/cache-env"
    cd "$root"
    # As CMake's Ninja build compiles: the headers read listed by the
    # compiler (the cache's depend mode keys on them).
    "$src/scripts/cache-compile" ccache "$t/bin/cxx" -I. -MD -MT app/main.o -MF app/main.o.d -o app/main.o -c app/main.cpp 2>/dev/null
    c++ app/main.o -o app/main
    rc=0
    ./app/main || rc=$?
    echo "$rc"
  )
}
hits() { ccache --print-stats | awk '$1 == "direct_cache_hit" { print $2 }'; }
failures=0
expect() {   # what, got, wanted
  if [ "$2" != "$3" ]; then
    echo "FAILED: $1: got $2, wanted $3" >&2
    failures=$((failures + 1))
  fi
}
# Without a change the clean clone is served from the cache: the cases below
# are of a cache that serves.
copy "$t/served1"; copy "$t/served2"
sleep 1
expect "the first copy's program" "$(compile "$t/served1")" 3
h="$(hits)"
expect "the clone's program" "$(compile "$t/served2")" 3
expect "the clone served from the cache" "$(( $(hits) - h ))" 1

# The cases: what changes, and when.
while IFS='|' read -r what before after; do
  rm -rf "$CCACHE_DIR" "$t/scratch" "$t/clean"
  copy "$t/scratch"; copy "$t/clean"
  s="$t/scratch/app"
  # A slip planted before the build, taken back while it compiles.
  [ "$what" = "header put back" ] && sed -i 's/LEVEL 3/LEVEL 4/' "$s/level.h"
  [ "$what" = "source put back" ] && sed -i 's/+ 0/+ 1/' "$s/main.cpp"
  sleep 1
  EDIT_BEFORE="${before//@/$s}" EDIT_AFTER="${after//@/$s}" compile "$t/scratch" >/dev/null
  expect "$what: the clean clone's program" "$(compile "$t/clean")" 3
done <<'CASES'
source edited|sed -i 's/+ 0/+ 1/' @/main.cpp|
header edited|sed -i 's/LEVEL 3/LEVEL 4/' @/level.h|
source put back||sed -i 's/+ 1/+ 0/' @/main.cpp
header put back||sed -i 's/LEVEL 4/LEVEL 3/' @/level.h
CASES
[ "$failures" -eq 0 ] || exit 1
echo "no object compiled while its source or a header changed is served to a clean clone"
