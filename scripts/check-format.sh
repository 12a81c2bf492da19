#!/usr/bin/env bash
# Fails when a tracked C++ source is not laid out as .clang-format says, naming each such file and
# its first differing line. Only the files git tracks are read (git ls-files), so a build folder's
# generated sources and a scratch file are never checked. Fix a file with: clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format-14}
command -v "$format" >/dev/null || { echo "$format is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || { echo "no tracked C++ sources found" >&2; exit 1; }
status=0
report=$("$format" --style=file --dry-run -Werror "${files[@]}" 2>&1) || status=$?
if [ "$status" != 0 ]; then
  # Each difference is "FILE:LINE:COL: error: code should be clang-formatted"; one line per file.
  mapfile -t firsts < <(sed -n 's/^\([^:]*\):\([0-9]*\):[0-9]*: error: .*/\1:\2/p' <<<"$report" | awk -F: '!seen[$1]++')
  if [ ${#firsts[@]} -eq 0 ]; then
    printf '%s\n' "$report" >&2
    exit "$status"
  fi
  echo "${#firsts[@]} of ${#files[@]} tracked sources are not formatted (clang-format-14 -i FILE fixes one):"
  printf '  %s\n' "${firsts[@]}"
  exit 1
fi
echo "All ${#files[@]} tracked sources are formatted"
