#!/usr/bin/env bash
# Times the real skyhop-predict over the work the throughput targets name, as whole processes: a
# 1000-line --batch of 24-hour tables (three bands, every line its own path) and the 1-degree
# --area map on three bands as CSV and with --png, each on 1, 2, 4, 8 and 15 threads (--threads N)
# and on the default count. Prints each median wall time over RUNS runs (default 7) with bash's
# clock, and for each program given (several: compared, as an older build against this one; a
# build without --threads is run with its default count only). Run by hand, on an idle machine.
# Usage: scripts/bench-predict-batch.sh [RUNS [SKYHOP-PREDICT...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs="${1:-7}"
shift || true
programs=("$@")
[ ${#programs[@]} -eq 0 ] && programs=("$root/build/release/skyhop-predict")
for i in "${!programs[@]}"; do programs[$i]=$(realpath "${programs[$i]}"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  echo "id,home,dx"
  for ((i = 0; i < 1000; i++)); do echo "p$i,FN20,\"$((-60 + (i * 7) % 120)),$((-180 + (i * 37) % 360))\""; done
} >"$work/lines.csv"
shared=(--date 06-15 --ssn 100 --method 1 --band 7.1,10,H,0,10,H,0 --band 14.2,10,H,0,10,H,0
        --band 28.5,10,H,0,10,H,0)
cd "$root/data"  # SEA-MAP.DAT and WORLD.ALL are found in the current folder first

# The median of RUNS wall times of one command, in milliseconds, after one run not counted.
median_ms() {
  "$@" >/dev/null 2>&1 || return 1
  local times=() start end
  for ((r = 0; r < runs; r++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'
}

for p in "${programs[@]}"; do
  echo "$p"
  counts=(default)
  "$p" --help | grep -q -- --threads && counts+=(1 2 4 8 15)
  for n in "${counts[@]}"; do
    threads=()
    [ "$n" != default ] && threads=(--threads "$n")
    batch=$(median_ms "$p" --batch "$work/lines.csv" "${shared[@]}" "${threads[@]}")
    area=$(median_ms "$p" --home 40,-75 --local 14:00 "${shared[@]}" --area --format csv "${threads[@]}")
    png=$(median_ms "$p" --home 40,-75 --local 14:00 "${shared[@]}" --area --png "$work/map.png" "${threads[@]}")
    printf '  threads %-7s batch %8s ms   area csv %8s ms   area --png %8s ms\n' "$n" "$batch" "$area" "$png"
  done
done
