#!/usr/bin/env bash
# Measures the CPU the window takes while SKYHOP waits, screen by screen: the credits' key wait,
# the option screen, the map with the menu bar and a line-input prompt (F3). Runs the program in a
# private Xvfb server (xvfb and xdotool must be installed), types its keys with xdotool and
# reads the process's user and system time from /proc over SECONDS (default 5) on each screen.
# Usage: scripts/idle-cpu.sh [SECONDS [SKYHOP [WIDTHxHEIGHT]]]
set -u
seconds="${1:-5}"
bin="$(realpath "${2:-build/release/skyhop}")"
screen="${3:-1024x768}"
data="$(cd "$(dirname "$0")/.." && pwd)/data"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (apt-get install xvfb xdotool)" >&2; exit 1; }
done
work="$(mktemp -d)"
xvfb_pid=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for display in $(seq 150 199); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
  Xvfb ":$display" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done
  [ -e "/tmp/.X11-unix/X$display" ] && break
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "Xvfb could not start" >&2; exit 1; }
export DISPLAY=":$display"
cp "$data"/{SKYHOP.DEF,SKYHOP.ATL,PREFIX.ATL,WORLD.ALL,SEA-MAP.DAT} "$work"/
cd "$work"
"$bin" --printer "$work/SKYHOP.PRN" >"$work/out.txt" 2>&1 &
pid=$!
window=""
for _ in $(seq 1 50); do
  window="$(xdotool search --name '^SKYHOP$' 2>/dev/null | head -1)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no SKYHOP window"; cat "$work/out.txt"; exit 1; }
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz="$(getconf CLK_TCK)"
measure() {
  sleep 2   # the screen settles (the atlas loads, the map is built)
  local before after
  before="$(ticks)"
  sleep "$seconds"
  after="$(ticks)"
  awk -v label="$1" -v t="$((after - before))" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-12s %5.2f %% of a core (%d ticks in %d s)\n", label, 100 * t / hz / s, t, s }'
}
keys() { xdotool key --window "$window" "$@"; }
measure credits
keys x
measure options
keys x
sleep 3
measure menu
keys F3
measure line-input
keys 5 0 Return 1 0 Return
sleep 1
keys F9 2>/dev/null
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not reach the menu's Quit: the figures above may not be of the screens named"
  exit 1
fi
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || { echo "skyhop ended with status $status"; cat "$work/out.txt"; exit 1; }
