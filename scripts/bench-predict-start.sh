#!/usr/bin/env bash
# Times skyhop-predict from process start to one printed 24-hour table (three bands, CSV, the sea
# mask of data/): the median wall time over RUNS runs (default 1000). With hyperfine installed
# (apt-get install hyperfine; not needed to build or test) it runs hyperfine without a shell;
# otherwise a loop times each run with bash's clock. Run by hand, on an idle machine.
# Usage: scripts/bench-predict-start.sh [RUNS [SKYHOP-PREDICT...]]   several programs: compared
# SHELL_LOOP=1 takes the loop even where hyperfine is installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs="${1:-1000}"
shift || true
programs=("$@")
[ ${#programs[@]} -eq 0 ] && programs=("$root/build/release/skyhop-predict")
for i in "${!programs[@]}"; do programs[$i]=$(realpath "${programs[$i]}"); done
args=(--home 40,-75 --dx 51.5,0 --date 06-15 --band 7.1,10,H,0,10,H,0 --band 14.2,10,H,0,10,H,0
      --band 28.5,10,V,0,10,V,0 --format csv)
cd "$root/data"  # SEA-MAP.DAT is found in the current folder first

if [ -z "${SHELL_LOOP:-}" ] && command -v hyperfine >/dev/null; then
  commands=()
  for p in "${programs[@]}"; do commands+=("$p ${args[*]}"); done
  json=$(mktemp)
  trap 'rm -f "$json"' EXIT
  hyperfine -N --warmup 50 --runs "$runs" --export-json "$json" "${commands[@]}" >/dev/null
  python3 - "$json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"{r['command'].split()[0]}: median {r['median'] * 1e3:.3f} ms, mean {r['mean'] * 1e3:.3f} ms, "
          f"min {r['min'] * 1e3:.3f} ms over {len(r['times'])} runs")
PY
  exit 0
fi

for p in "${programs[@]}"; do
  times=()
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    "$p" "${args[@]}" >/dev/null
    end=$EPOCHREALTIME
    times+=("$(( (${end/./} - ${start/./}) ))")  # microseconds
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  printf '%s: median %d.%03d ms over %d runs (shell loop)\n' "$p" $((median / 1000)) $((median % 1000)) "$runs"
done
