#!/usr/bin/env bash
# The README's library example: its 24-hour table for DL1ABC must be skyhop-predict's for the same
# call, row for row (MUF and LUF to 0.01 MHz, Prcv to 0.1 dB, the closed mark), under its heading.
# Usage: example_test.sh EXAMPLE SKYHOP_PREDICT
set -euo pipefail
example=$1 predict=$2
got=$("$example" DL1ABC)
[ "$(sed -n 1p <<<"$got")" = "DL Fed. Rep. of Germany  6355 km" ] || { echo "heading: $(sed -n 1p <<<"$got")"; exit 1; }
want=$("$predict" --home 40,-75 --dx DL1ABC --date 06-15 --format csv |
  awk -F, 'NR > 1 { printf "%4.1f UTC  MUF %5.2f  LUF %5.2f  %6.1f dB%s\n", $1, $5, $6, $14, ($15 == 1 ? "" : " closed") }')
if [ "$(sed 1d <<<"$got")" != "$want" ]; then
  diff <(sed 1d <<<"$got") <(echo "$want") || true
  exit 1
fi
[ "$(wc -l <<<"$want")" -eq 25 ] || { echo "expected 25 hours"; exit 1; }
# A call the atlas does not hold: status 2 and one line.
set +e
err=$("$example" QQ1ABC 2>&1 >/dev/null); status=$?
set -e
[ "$status" -eq 2 ] && [ "$err" = "predict_path: not in the atlas" ] || { echo "unknown call: $status $err"; exit 1; }
echo "example agrees with skyhop-predict"
