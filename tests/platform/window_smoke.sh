#!/usr/bin/env bash
# Window smoke test: starts a private Xvfb server, opens the SDL2 window with the test card, checks
# the window's pixels against the framebuffer, then closes the window as the operator would.
# Exit 77 (skipped) only when no Xvfb server can be started.
set -u
card="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
command -v Xvfb >/dev/null || { echo "Xvfb not installed"; exit 77; }
work="$(mktemp -d)"
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
xvfb_pid=""
for display in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$display" ]; then
    break
  fi
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "Xvfb could not start"; cat "$work/xvfb.log"; exit 77; }
cd "$work"
DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$card" --check-window --printer "$work/p.prn"
status=$?
echo "test card window check: status $status"
exit $status
