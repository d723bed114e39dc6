#!/usr/bin/env bash
# The Help's pictures are held to their manifest: the tree's own pictures pass,
# as the package check runs it, and each fault the check is there for, planted
# in a copy, is refused with its reason.
set -euo pipefail
src="$1"
build="$2"
check="$src/scripts/help-pictures-check"
t="$(mktemp -d)"
trap 'rm -rf "$t"' EXIT
failures=0

# The tree's pictures, with the paths of this checkout and its build forbidden.
"$check" --forbid "$src" --forbid "$build" "$src/doc/help" ||
  { echo "FAILED: the tree's Help pictures do not pass" >&2; failures=$((failures + 1)); }

# A good copy to plant each fault in: two pictures, installed beside.
good="$t/good"
mkdir -p "$good/help" "$good/installed"
for p in a.png b.png; do
  printf 'png' >"$good/help/$p"
  printf 'png' >"$good/installed/$p"
done
printf '%s\n' "# made by the picture maker" \
  $'picture\ta.png\tscreen=1280x800\ticon=orbalyx (share/orbalyx/icons/orbalyx-48.png)' \
  $'title\ta.png\torbalyx\tOrbalyx' \
  $'title\ta.png\torbalyx\tJob Display - /home/alex/.local/share/orbalyx/Jobs/KNTK.fmj' \
  $'path\ta.png\t/home/alex/.local/share/orbalyx/Jobs/KNTK.fmj' \
  $'picture\tb.png\tscreen=1280x800\ticon=orbalyx (share/orbalyx/icons/orbalyx-48.png)' \
  $'title\tb.png\torbalyx\tCoverage Key' >"$good/help/pictures.manifest"

refused() {   # name, expected reason, then the planting lines
  local name="$1" reason="$2" copy="$t/$1" out
  shift 2
  cp -r "$good" "$copy"
  (cd "$copy" && eval "$@")
  if out="$("$check" --forbid /work/src --forbid /work/objects "$copy/help" "$copy/installed" 2>&1)"; then
    echo "FAILED: $name: the check passed" >&2
    failures=$((failures + 1))
  elif ! grep -qF -- "$reason" <<<"$out"; then
    echo "FAILED: $name: refused for another reason: $out (wanted: $reason)" >&2
    failures=$((failures + 1))
  fi
}

if ! "$check" --forbid /work/src "$good/help" "$good/installed" >/dev/null; then
  echo "FAILED: the good copy is refused" >&2
  failures=$((failures + 1))
fi
refused no-manifest "no manifest" 'rm help/pictures.manifest'
refused listed-missing "b.png is listed but not in" 'rm help/b.png'
refused not-installed "is listed but not in $t/not-installed/installed" 'rm installed/b.png'
refused not-listed "c.png is not in the manifest" 'printf png >help/c.png'
refused installed-not-listed "installed/c.png is not in the manifest" 'printf png >installed/c.png'
refused temporary-title "shows the path /tmp" \
  "sed -i 's|/home/alex/.local/share/orbalyx/Jobs|/tmp/w55win-pics/data/orbalyx/Jobs|' help/pictures.manifest"
refused build-path "shows the path /work/objects" \
  "sed -i 's|^path\ta.png\t.*|path\ta.png\t/work/objects/data/Jobs|' help/pictures.manifest"
refused source-path "shows the path /work/src" \
  "sed -i 's|Coverage Key|Key of /work/src/data/x|' help/pictures.manifest"
# A forbidden folder that ends a title or a path, nothing after it.
refused temporary-title-end "shows the path /tmp" \
  "sed -i 's|orbalyx\tCoverage Key|orbalyx\tSaved in /tmp|' help/pictures.manifest"
refused build-path-end "shows the path /work/objects" \
  "sed -i 's|^path\ta.png\t.*|path\ta.png\t/work/objects|' help/pictures.manifest"
refused source-title-end "shows the path /work/src" \
  "sed -i 's|Job Display - /home/alex/.local/share/orbalyx/Jobs/KNTK.fmj|Job Display - /work/src|' help/pictures.manifest"
# A folder whose name only begins with a forbidden one is a user's.
planted="$t/longer-name"
cp -r "$good" "$planted"
sed -i 's|orbalyx\tCoverage Key|orbalyx\tSaved in /tmpfiles and /work/srcs|' "$planted/help/pictures.manifest"
if ! out="$("$check" --forbid /work/src "$planted/help" "$planted/installed" 2>&1)"; then
  echo "FAILED: a folder only beginning with a forbidden name is refused: $out" >&2
  failures=$((failures + 1))
fi
refused default-icon 'the window "Coverage Key" carries no program icon' \
  "sed -i 's|orbalyx\tCoverage Key|other\tCoverage Key|' help/pictures.manifest"
refused no-icon "names no program icon" "sed -i 's|icon=orbalyx|icon=none|' help/pictures.manifest"
refused no-screen "gives no screen size" "sed -i 's|screen=1280x800|screen=|' help/pictures.manifest"
refused untitled "b.png: the manifest gives no window's title" "sed -i '/Coverage Key/d' help/pictures.manifest"
refused not-remade "not remade as a user sees them: b.png" \
  "sed -i '/\tb.png\t/d' help/pictures.manifest && printf 'notremade\tb.png\tits scene failed\n' >>help/pictures.manifest"
[ "$failures" -eq 0 ]
