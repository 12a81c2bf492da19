#!/usr/bin/env bash
# scripts/install-deps.sh is complete: every file the build found (given as arguments) belongs to
# a Debian package that the script installs, or that one of those depends on, so a fresh machine
# that runs it builds the same. Status 77 (skipped) only on a machine without dpkg.
# Usage: deps_test.sh SOURCE_DIR FILE...
set -euo pipefail
src=$1
shift
command -v dpkg-query >/dev/null || { echo "no dpkg on this machine"; exit 77; }
listed=$(sed -n '/^packages=(/,/)/p' "$src/scripts/install-deps.sh" | sed 's/packages=(//; s/)//' | tr -s ' \n' '\n' | sed '/^$/d')
[ -n "$listed" ] || { echo "no package list in install-deps.sh"; exit 1; }
# Every installed package with what it depends on (alternatives and virtual packages included).
closure=$(dpkg-query -W -f='${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n' | awk -F'\t' -v roots="$listed" '
  function names(text, out,   n, parts, i, name) {
    gsub(/\([^)]*\)/, "", text); gsub(/\|/, ",", text)
    n = split(text, parts, ",")
    for (i = 1; i <= n; i++) { name = parts[i]; gsub(/[ ]|:any|:native/, "", name); if (name != "") out[name] = 1 }
  }
  {
    deps[$1] = $2
    delete p; names($3, p); for (v in p) providers[v] = providers[v] " " $1
  }
  END {
    n = split(roots, queue, "\n"); head = 1
    for (i = 1; i <= n; i++) seen[queue[i]] = 1
    while (head <= n) {
      pkg = queue[head++]
      delete d; names(deps[pkg], d)
      split(providers[pkg], via, " "); for (v in via) if (via[v] != "") d[via[v]] = 1
      for (name in d) if (!(name in seen)) { seen[name] = 1; queue[++n] = name }
    }
    for (name in seen) print name
  }')
status=0
for file in "$@"; do
  real=$(readlink -f "$file")
  owner=$(dpkg-query -S "$real" 2>/dev/null | head -1 | cut -d: -f1) || true
  if [ -z "$owner" ]; then
    echo "$file: no Debian package holds it"
    status=1
  elif ! grep -qx "$owner" <<<"$closure"; then
    echo "$file: from $owner, which install-deps.sh does not install"
    status=1
  fi
done
[ $status -eq 0 ] && echo "install-deps.sh installs all $# files the build used"
exit $status
