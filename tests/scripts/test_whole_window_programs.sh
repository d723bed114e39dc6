#!/usr/bin/env bash
# scripts/test-whole runs the window programs after the rest, one at a time;
# a pass that selects nothing else (only window programs, or one program
# beside them) must run each selected program once and report no program it
# did not run. Checked over a stand-in ctest and stand-in test programs that
# write down that they ran.
set -euo pipefail
src="$1"
t="$(mktemp -d)"
trap 'rm -rf "$t"' EXIT
mkdir -p "$t/bin" "$t/build/tests/integration/windows" "$t/build/tests/app"
stub() {   # name, then the shell lines of its body
  local file="$1"
  shift
  printf '#!/bin/sh\n%s\n' "$@" >"$file"
  chmod +x "$file"
}
windows="$t/build/tests/integration/windows/test_window_places"
plain="$t/build/tests/app/test_core"
# Each writes down how many arguments it was given: none, as ctest gives none
# beyond the filter a whole run leaves out.
stub "$windows" 'echo "places $#" >>"$LOG"'
stub "$plain" 'echo "core $#" >>"$LOG"'
entry() {   # program, filter
  printf '{"name":"%s","command":["%s","--gtest_filter=%s"],"properties":[{"name":"WORKING_DIRECTORY","value":"%s"}]}' \
    "$(basename "$1")_$2" "$1" "$2" "$t/build"
}
printf '{"tests":[%s,%s,%s]}' "$(entry "$windows" "A.*")" "$(entry "$windows" "B.*")" "$(entry "$plain" "C.*")" \
  >"$t/tests.json"
stub "$t/bin/ctest" "cat '$t/tests.json'"
export LOG="$t/log" PATH="$t/bin:$PATH" ORBALYX_BUILD_DIR="$t/build" ORBALYX_JOBS=2

check() {   # programs filter, expected log, programs that must be reported passed
  : >"$LOG"
  local out
  if ! out="$(ORBALYX_WHOLE_PROGRAMS="$1" bash "$src/scripts/test-whole" 2>&1)"; then
    printf 'scripts/test-whole failed selecting %s:\n%s\n' "$1" "$out" >&2
    exit 1
  fi
  if grep -q FAILED <<<"$out"; then
    printf 'scripts/test-whole reported a failure selecting %s:\n%s\n' "$1" "$out" >&2
    exit 1
  fi
  diff -u - "$LOG" <<<"$2"
  local name
  for name in $3; do
    if ! grep -qx "whole: $name passed" <<<"$out"; then
      printf 'scripts/test-whole did not report %s passed:\n%s\n' "$name" "$out" >&2
      exit 1
    fi
  done
}
check '^test_window_places$' 'places 0' test_window_places
check '.' "$(printf 'core 0\nplaces 0')" 'test_core test_window_places'
echo "scripts/test-whole runs only window programs, and them beside others, each once"
