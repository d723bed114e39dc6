#!/usr/bin/env bash
# scripts/run asks the build for the program and what it uses (not the tests
# or benchmarks) and starts the program with its arguments; scripts/test asks
# for everything and runs the tests. Each build ends with the include check,
# on the objects built when only some targets were asked for. Checked over stand-ins for cmake, ninja,
# ctest and the program that write down what they were asked.
set -euo pipefail
src="$1"
t="$(mktemp -d)"
trap 'rm -rf "$t"' EXIT
mkdir -p "$t/root/scripts" "$t/bin" "$t/build/app/shell"
cp "$src/scripts/run" "$src/scripts/build" "$src/scripts/cache-env" "$src/scripts/test" "$t/root/scripts/"
touch "$t/build/build.ninja"   # configured already
stub() {   # name, then the shell lines of its body
  local file="$1"
  shift
  printf '#!/bin/sh\n%s\n' "$@" >"$file"
  chmod +x "$file"
}
stub "$t/root/scripts/install-deps" ':'
stub "$t/bin/cmake" 'echo "cmake $*" >>"$LOG"'
# This build has the program and the base-map data; the helper programs are
# not in it yet.
stub "$t/bin/ninja" 'case "$*" in *"-t query orbalyx" | *"-t query basemap_data") exit 0 ;; *"-t query"*) exit 1 ;; esac' \
  'echo "ninja $*" >>"$LOG"'
stub "$t/bin/ctest" 'echo "ctest $*" >>"$LOG"'
stub "$t/build/app/shell/orbalyx" 'echo "orbalyx $*" >>"$LOG"'
# The jobs asked of ctest follow from ORBALYX_JOBS alone: a count the caller set
# for its own run is not this check's.
unset ORBALYX_TEST_JOBS
export LOG="$t/log" PATH="$t/bin:$PATH" ORBALYX_BUILD_DIR="$t/build" ORBALYX_JOBS=2

"$t/root/scripts/run" START=TV
diff -u - "$LOG" <<EOF
cmake --build $t/build --target orbalyx --target basemap_data -- -j2
cmake -DBUILD=$t/build -DONLY_BUILT=ON -P $t/root/cmake/IncludeCheck.cmake
orbalyx START=TV
EOF

: >"$LOG"
out="$("$t/root/scripts/test" -R Jobs)"
diff -u - "$LOG" <<EOF
cmake --build $t/build -- -j2
cmake -DBUILD=$t/build -P $t/root/cmake/IncludeCheck.cmake
ctest --output-on-failure -j2 --timeout 600 -R Jobs
EOF
# It ends by saying how long each of its stages took.
for stage in install build tests; do
  grep -qE "^   $stage +[0-9]+ s$" <<<"$out" || { printf 'scripts/test did not say the time of its %s:\n%s\n' "$stage" "$out" >&2; exit 1; }
done
echo "scripts/run and scripts/test ask for the targets they should"
