#!/usr/bin/env bash
# The soak run: the real program, headless, through seven simulated days. Every simulated hour is
# three {WAIT 1200} steps (the timed redraw every 20 minutes of the shipped SKYHOP.DEF) and then a
# path report through an F3 position entry, to a DX position that changes from hour to hour.
# A snapshot before each report marks the hour; the sampler stops the program whenever a new one
# appears, reads its resident memory (VmRSS) and lets it go on. It passes when the program ends
# cleanly, every hour shows its redrawn status line and the previous hour's report, and resident
# memory after the first hour grows by less than 1 MB. Not part of ./test or CI.
#
#   scripts/soak.sh [DAYS [BUILD]]   default 7 days and build/release; the figures go to standard
#                                    output. With the sanitizer build (build/asan) a leak or a fault
#                                    ends the program with an error, which fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
days=${1:-7}
hours=$((days * 24))
limit_kb=1024

build=$(cd "$root" && realpath -m "${2:-build/release}")
if [ ! -x "$build/skyhop" ]; then
  "$root/scripts/install-deps.sh"
  sanitize=OFF
  [ "$(basename "$build")" = asan ] && sanitize=ON
  cmake -S "$root" -B "$build" -DSKYHOP_SANITIZE=$sanitize >/dev/null
  cmake --build "$build" -j8 --target skyhop >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/skyhop-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
for f in SKYHOP.DEF SKYHOP.ATL PREFIX.ATL WORLD.ALL SEA-MAP.DAT; do
  if [ -f "$root/data/$f" ]; then
    cp "$root/data/$f" "$work/"
  elif [ "$f" != SEA-MAP.DAT ]; then
    echo "soak: data/$f is missing" >&2
    exit 1
  fi
done

# DX positions as the operator types them: latitude north positive, longitude WEST positive.
positions=("51.5 0" "-33.9 -18.4" "35.7 -139.7" "-34.6 58.4" "64.1 21.9" "0 180" "-77.8 -166.7"
           "19.4 99.1" "1.3 -103.8" "-41.3 -174.8" "60.2 -24.9" "-22.9 43.2")
{
  printf '\n\n'   # the credits key, then accept the option screen
  for ((h = 1; h <= hours; h++)); do
    printf '{WAIT 1200}{WAIT 1200}{WAIT 1200}'
    printf '{SNAP h%03d}' "$h"
    read -r lat lon <<<"${positions[$((h % ${#positions[@]}))]}"
    printf '{F3}%s\n%s\n' "$lat" "$lon"
  done
  printf '{WAIT 1200}{SNAP end}{F9}'
} >"$work/soak.keys"

cd "$work"
start_ns=$(date +%s%N)
"$build/skyhop" --headless --keys soak.keys --clock "06-15-2026 14:00:00" --printer SKYHOP.PRN \
  >stdout.txt 2>stderr.txt &
pid=$!

# Samples: "hour rss_kb", one per simulated hour reached while the program runs.
: >samples.txt
last=-1
rss_of() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status" 2>/dev/null; }
while kill -0 "$pid" 2>/dev/null; do
  newest=$(ls h[0-9][0-9][0-9].txt 2>/dev/null | tail -1 || true)
  if [ -n "$newest" ]; then
    hour=$((10#${newest:1:3}))
    if [ "$hour" -ne "$last" ] && kill -STOP "$pid" 2>/dev/null; then
      # Stopped: the newest snapshot now tells exactly which hour the program has reached.
      newest=$(ls h[0-9][0-9][0-9].txt 2>/dev/null | tail -1)
      hour=$((10#${newest:1:3}))
      rss=$(rss_of "$pid")
      kill -CONT "$pid" 2>/dev/null || true
      [ -n "$rss" ] && echo "$hour $rss" >>samples.txt
      last=$hour
    fi
  fi
  sleep 0.005
done
status=0
wait "$pid" || status=$?
end_ns=$(date +%s%N)

# ---- checks -----------------------------------------------------------------------------------------
fail=0
problem() { echo "FAIL: $*"; fail=1; }
[ "$status" -eq 0 ] || problem "skyhop ended with status $status"
if [ -s stderr.txt ]; then
  grep -v '^SEA-MAP.DAT not found' stderr.txt >stderr.other || true
  [ -s stderr.other ] && problem "skyhop wrote on stderr: $(head -3 stderr.other)"
fi
reports=0
for ((h = 1; h <= hours; h++)); do
  snap=$(printf 'h%03d.txt' "$h")
  [ -f "$snap" ] || { problem "no snapshot for hour $h"; continue; }
  want=$(date -u -d "2026-06-15 14:00 UTC + $h hours" +%H:00)
  sed -n 3p "$snap" | grep -q "$want Local" || problem "hour $h: status line $(sed -n 3p "$snap") wants $want"
  if [ "$h" -gt 1 ]; then
    if sed -n 2p "$snap" | grep -q 'Fmuf='; then reports=$((reports + 1)); else problem "hour $h: no report of hour $((h - 1))"; fi
  fi
done
[ -f end.txt ] && sed -n 2p end.txt | grep -q 'Fmuf=' && reports=$((reports + 1))
[ "$reports" -eq "$hours" ] || problem "$reports path reports shown of $hours"

samples=$(wc -l <samples.txt)
[ "$samples" -ge 10 ] || problem "only $samples memory samples"
# Growth after the first hour: from the first sample at hour 1 or later to the largest after it.
read -r base_hour base_kb < <(awk '$1 >= 1 { print; exit }' samples.txt)
read -r max_hour max_kb < <(awk -v b="$base_hour" '$1 >= b && $2 >= m { m = $2; h = $1 } END { print h, m }' samples.txt)
read -r final_hour final_kb < <(tail -1 samples.txt)
growth_kb=$((max_kb - base_kb))
[ "$growth_kb" -lt "$limit_kb" ] || problem "resident memory grew by $growth_kb kB after hour $base_hour"

# ---- figures ----------------------------------------------------------------------------------------
printf 'soak: %d simulated days, %d timed redraws, %d path reports, %.1f s wall time, status %d\n' \
  "$days" $((hours * 3 + 1)) "$reports" "$(awk -v a="$start_ns" -v b="$end_ns" 'BEGIN { print (b - a) / 1e9 }')" "$status"
printf 'VmRSS samples: %d (one per simulated hour reached while sampling)\n' "$samples"
printf '%8s %10s\n' hour VmRSS_kB
awk 'NR == 1 || $1 % 12 == 0 { print }' samples.txt | sort -n -u | awk '{ printf "%8d %10d\n", $1, $2 }'
printf 'first hour sample (hour %d): %d kB; largest after it (hour %d): %d kB; last (hour %d): %d kB\n' \
  "$base_hour" "$base_kb" "$max_hour" "$max_kb" "$final_hour" "$final_kb"
printf 'growth after the first hour: %d kB (limit %d kB)\n' "$growth_kb" "$limit_kb"
if [ "$fail" -eq 0 ]; then echo "soak: PASS"; else echo "soak: FAIL"; exit 1; fi
