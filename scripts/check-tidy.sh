#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy, and of a folder's own .clang-tidy beneath it) over
# every tracked source of the build's compile_commands.json, one file a CPU, and fails on any
# finding, naming each. Run it after the build is configured: scripts/check-tidy.sh [BUILD_DIR]
# (default build/release). An accepted exception goes in .clang-tidy with its reason, never here.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
tidy=${CLANG_TIDY:-clang-tidy-14}
runner=${RUN_CLANG_TIDY:-run-clang-tidy-14}
for tool in "$tidy" "$runner"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -f "$build/compile_commands.json" ] || { echo "$build/compile_commands.json is missing: configure $build first" >&2; exit 1; }

# The files: those of the compile database that git tracks (a generated source under build/ is
# not ours to tidy).
root=$(pwd)
mapfile -t files < <(python3 - "$build/compile_commands.json" "$root" <<'PY'
import json, os, subprocess, sys
database, root = sys.argv[1], sys.argv[2]
tracked = set(subprocess.run(["git", "ls-files", "--", "*.cpp"], capture_output=True, text=True,
                             check=True).stdout.split())
seen = set()
for entry in json.load(open(database)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    relative = os.path.relpath(path, root)
    if relative in tracked and relative not in seen:
        seen.add(relative)
        print(relative)
PY
)
[ ${#files[@]} -gt 0 ] || { echo "no tracked sources in $build/compile_commands.json" >&2; exit 1; }

jobs=${TIDY_JOBS:-$(nproc)}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
started=$SECONDS
status=0
# The file names are anchored regular expressions for run-clang-tidy.
"$runner" -clang-tidy-binary "$(command -v "$tidy")" -p "$build" -j "$jobs" -quiet \
  "${files[@]/#/^$root/}" >"$log" 2>&1 || status=$?
# A finding is "FILE:LINE:COL: warning: TEXT [CHECK]" (an error too, when a file does not parse).
# A header is reached by the source folder and by a library's include view under the build
# folder (a link to it), and by every file that includes it: each finding is named once, by its
# path in the tree.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | python3 -c '
import os, re, sys
root = sys.argv[1]
seen = set()
for line in sys.stdin:
    m = re.match(r"([^ :]+):(\d+):(\d+): (warning|error): (.*)", line.rstrip("\n"))
    if not m:
        continue
    path = os.path.relpath(os.path.realpath(m.group(1)), root)
    finding = "%s:%s:%s: %s: %s" % (path, m.group(2), m.group(3), m.group(4), m.group(5))
    if finding not in seen:
        seen.add(finding)
        print(finding)
' "$root" | sort)
if [ -n "$findings" ]; then
  echo "clang-tidy found $(wc -l <<<"$findings") problems in ${#files[@]} files ($((SECONDS - started)) s):"
  printf '%s\n' "$findings" | sed 's/^/  /'
  exit 1
fi
if [ "$status" != 0 ]; then
  echo "clang-tidy failed without a finding; its output:"
  sed 's/\x1b\[[0-9;]*m//g' "$log" | tail -n 40
  exit "$status"
fi
echo "clang-tidy: no findings in ${#files[@]} files ($((SECONDS - started)) s)"
