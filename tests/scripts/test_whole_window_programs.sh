#!/usr/bin/env bash
# scripts/test-whole over a stand-in ctest and stand-in test programs that
# write down that they ran: a pass runs each selected program whole and
# reports no program it did not run; a program the last run's times show
# long is split into parts, each run once, together every case; a test that
# is no test program is run through ctest by its exact name; a failing part
# fails the pass and is named.
set -euo pipefail
src="$1"
t="$(mktemp -d)"
trap 'rm -rf "$t"' EXIT
mkdir -p "$t/bin" "$t/build/tests/integration/windows" "$t/build/tests/app" "$t/build/Testing/Temporary"
stub() {   # name, then the shell lines of its body
  local file="$1"
  shift
  printf '#!/bin/sh\n%s\n' "$@" >"$file"
  chmod +x "$file"
}
windows="$t/build/tests/integration/windows/test_window_places"
plain="$t/build/tests/app/test_core"
# Each lists its cases (a disabled one among them, which a whole run leaves
# out), and writes down what it was asked to run: its filter, or "every case"
# (as ctest gives no argument beyond the filter a whole run leaves out), and
# whether GoogleTest's sharding was set, which a case's own child would obey.
list='[ "$1" != --gtest_list_tests ] || { printf "A.\n  two  # GetParam() = 2\n  one\nDISABLED_C.\n  four\nB.\n  three\n"; exit 0; }'
said='echo "$NAME ${1:-every case}${GTEST_TOTAL_SHARDS:+ sharded}" >>"$LOG"'
stub "$windows" "$list" "NAME=places; $said" '[ -z "${FAIL_CASE:-}" ] || ! echo "$1" | grep -q "$FAIL_CASE"'
stub "$plain" "$list" "NAME=core; $said" '[ -z "${FAIL_CORE:-}" ]'
entry() {   # program, filter, name
  printf '{"name":"%s","command":["%s","--gtest_filter=%s"],"properties":[{"name":"WORKING_DIRECTORY","value":"%s"}]}' \
    "$3" "$1" "$2" "$t/build"
}
# Three entries of the window program (two of them the same cases under
# another screen), one of the plain program, and a check that is a script.
# The plain program's tests hold a lock (a resource of the machine they share).
locked="$(entry "$plain" "D.*" core_D | sed 's/}]}$/},{"name":"RESOURCE_LOCK","value":["a-server"]}]}/')"
printf '{"tests":[%s,%s,%s,%s,%s]}' "$(entry "$windows" "A.*" places_A)" "$(entry "$windows" "B.*" places_B)" \
  "$(entry "$windows" "B.*" places_B_small)" "$locked" \
  '{"name":"Check.Script(1)","command":["/bin/sh","-c","true"],"properties":[]}' >"$t/tests.json"
# The stand-in ctest lists the tests, or writes down the one it was asked to run.
stub "$t/bin/ctest" 'case "$1" in --show-only=*) cat "'"$t"'/tests.json" ;; *) echo "ctest $*" >>"$LOG" ;; esac'
export LOG="$t/log" PATH="$t/bin:$PATH" ORBALYX_BUILD_DIR="$t/build" ORBALYX_JOBS=2

check() {   # programs filter, expected log (in any order), runs that must be reported passed, expected status
  : >"$LOG"
  local out rc=0
  out="$(ORBALYX_WHOLE_PROGRAMS="$1" bash "$src/scripts/test-whole" 2>&1)" || rc=$?
  if [ "$rc" -ne "${4:-0}" ]; then
    printf 'scripts/test-whole exited %s (not %s) selecting %s:\n%s\n' "$rc" "${4:-0}" "$1" "$out" >&2
    exit 1
  fi
  diff -u <(sort <<<"$2") <(sort "$LOG") >&2 || exit 1
  local name
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    if ! grep -qE "^whole: $name passed in [0-9]+ s$" <<<"$out"; then
      printf 'scripts/test-whole did not report "%s" passed:\n%s\n' "$name" "$out" >&2
      exit 1
    fi
  done <<<"$3"
  printf '%s\n' "$out"
}
# No times of an earlier run: each program in one piece.
check '^test_window_places$' 'places every case' test_window_places >/dev/null
check '.' "$(printf 'core every case\nplaces every case\nctest --output-on-failure -R ^Check\\.Script\\(1\\)$')" \
  "$(printf 'test_core\ntest_window_places\nCheck\\.Script\\(1\\)')" >/dev/null
# The window program took 400 s in all (A.* 100 s; B.* under two screens,
# taken once at the longer, 300 s), the plain one 3 s: the first runs as two
# parts, B.three alone and the two cases of A (A.two, then A.one) together, each
# part its cases in the program's order.
printf 'places_A 1 100\nplaces_B 1 300\nplaces_B_small 1 250\ncore_D 1 3\n---\n' \
  >"$t/build/Testing/Temporary/CTestCostData.txt"
out="$(check '.' "$(printf 'core every case\nplaces --gtest_filter=B.three\nplaces --gtest_filter=A.two:A.one\nctest --output-on-failure -R ^Check\\.Script\\(1\\)$')" \
  "$(printf 'test_core\ntest_window_places \\(part 1 of 2\\)\ntest_window_places \\(part 2 of 2\\)')")"
# The longest runs are named at the end, the split program's parts first.
grep -qE '^    [0-9]+ s  test_window_places \(part [12] of 2\)$' <<<"$out" ||
  { printf 'the longest runs were not named:\n%s\n' "$out" >&2; exit 1; }
# A part that fails fails the pass, by its part's name.
out="$(FAIL_CASE=A.two check '^test_window_places$' "$(printf 'places --gtest_filter=B.three\nplaces --gtest_filter=A.two:A.one')" '' 1)"
grep -q '^whole: test_window_places (part 2 of 2) FAILED' <<<"$out" ||
  { printf 'the failing part was not named:\n%s\n' "$out" >&2; exit 1; }
# A locked program that fails fails the pass too.
out="$(FAIL_CORE=1 check '^test_core$' 'core every case' '' 1)"
grep -q '^whole: test_core FAILED' <<<"$out" || { printf 'the failing locked program was not named:\n%s\n' "$out" >&2; exit 1; }
echo "scripts/test-whole runs each selected program whole or in parts of its cases, and the other tests through ctest"
