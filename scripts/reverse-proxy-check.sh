#!/usr/bin/env bash
# Two skyhop-serve instances behind nginx with a shared cache, as the README's "Several instances
# behind a reverse proxy" sets them up, checked once on loopback: the HamClock band matrix and a
# map pair through the proxy are the instances' own replies, byte for byte, with the headers the
# client reads; the second ask is the proxy's cache's; with one instance stopped the other answers.
# Not part of ./test (it needs nginx: apt-get install nginx-light). Usage:
#   scripts/reverse-proxy-check.sh [path/to/skyhop-serve]
# KEEP=1 leaves the work folder (the instances' and nginx's logs) in /tmp.
# Prints PASS or FAIL per check, then "reverse proxy check: N passed, M failed"; status 1 on a failure.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
serve="${1:-$here/build/release/skyhop-serve}"
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
[ -x "$serve" ] || { echo "no $serve: build first (cmake --build build/release)"; exit 2; }
[ -x "$nginx_bin" ] || { echo "nginx is not installed: apt-get install nginx-light"; exit 2; }
command -v curl >/dev/null || { echo "curl is not installed"; exit 2; }

work="$(mktemp -d /tmp/skyhop-proxy.XXXXXX)"
pids=()
cleanup() {
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "${KEEP:-}" ] && trap - EXIT

passed=0 failed=0
check() {  # check NAME COMMAND...
  local name="$1"; shift
  if "$@"; then echo "PASS $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

# An instance in a folder of its own holding the data files, on a free port; sets $port.
start_instance() {
  local dir="$work/$1"
  mkdir -p "$dir"
  cp "$here"/data/{SKYHOP.DEF,SKYHOP.ATL,PREFIX.ATL,SEA-MAP.DAT,WORLD.ALL,SUNSPOT.TBL} "$dir"/
  (cd "$dir" && exec "$serve" --listen 127.0.0.1:0 >"$dir/out" 2>"$dir/err") &
  pids+=($!)
  for _ in $(seq 100); do
    port="$(sed -n 's|^skyhop serve: listening on http://127.0.0.1:\([0-9]*\)/$|\1|p' "$dir/out")"
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "instance $1 did not start: $(cat "$dir/err")"; exit 2
}
start_instance a; port_a=$port; pid_a=${pids[-1]}
start_instance b; port_b=$port

proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$work/cache" "$work/tmp"
# Run as root (the release check's way), nginx's workers would take another user, who cannot enter
# the private work folder: they stay root.
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat >"$work/nginx.conf" <<EOF
$user_line
pid $work/nginx.pid;
error_log $work/error.log;
worker_processes auto;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/tmp;
  proxy_temp_path $work/tmp;
  fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp;
  scgi_temp_path $work/tmp;
  upstream skyhop {
    server 127.0.0.1:$port_a;
    server 127.0.0.1:$port_b;
  }
  proxy_cache_path $work/cache keys_zone=skyhop:16m max_size=512m inactive=20m;
  server {
    listen 127.0.0.1:$proxy_port;
    location / {
      proxy_pass http://skyhop;
      # The instances answer only their own names unless --public: each is asked as 127.0.0.1.
      proxy_set_header Host 127.0.0.1;
      proxy_cache skyhop;
      proxy_cache_key \$request_uri;
      proxy_cache_lock on;
      add_header X-Proxy-Cache \$upstream_cache_status;
    }
  }
}
EOF
"$nginx_bin" -c "$work/nginx.conf" -p "$work" || { echo "nginx did not start: $(cat "$work/error.log")"; exit 2; }
sleep 0.3

matrix="/ham/HamClock/fetchBandConditions.pl?YEAR=2026&MONTH=12&RXLAT=40.7&RXLNG=-74&TXLAT=51.5&TXLNG=-0.1&UTC=16&PATH=0&POW=100&MODE=19&TOA=3"
map="/ham/HamClock/fetchVOACAPArea.pl?YEAR=2026&MONTH=12&UTC=16&TXLAT=51.5&TXLNG=-0.1&PATH=0&WATTS=100&WIDTH=660&HEIGHT=330&MHZ=14.10&TOA=3.0&MODE=19"
# HamClock's own form of request: HTTP/1.0, the head in one write.
fetch() {  # fetch PORT TARGET NAME: head in NAME.head, body in NAME.body
  curl -s -0 -D "$work/$3.head" -o "$work/$3.body" "http://127.0.0.1:$1$2"
}
header() { tr -d '\r' <"$work/$1.head" | sed -n "s/^$2: //Ip" | head -1; }

fetch "$proxy_port" "$matrix" m1
fetch "$port_a" "$matrix" m_direct
check "band matrix through the proxy: 200" grep -q "^HTTP/1.[01] 200" "$work/m1.head"
check "band matrix: 26 lines, the instance's own" cmp -s "$work/m1.body" "$work/m_direct.body"
check "band matrix: Content-Length of the body" test "$(header m1 Content-Length)" = "$(stat -c %s "$work/m1.body")"
check "band matrix: the connection closed" test "$(header m1 Connection)" = "close"
check "band matrix: 26 lines" test "$(wc -l <"$work/m1.body")" -eq 26
fetch "$proxy_port" "$matrix" m2
check "band matrix asked again: from the proxy's cache" test "$(header m2 X-Proxy-Cache)" = "HIT"

fetch "$proxy_port" "$map" p1
fetch "$port_b" "$map" p_direct
check "map pair through the proxy: 200" grep -q "^HTTP/1.[01] 200" "$work/p1.head"
check "map pair: the instance's own bytes" cmp -s "$work/p1.body" "$work/p_direct.body"
lengths="$(header p1 X-2Z-lengths)"
sum=-1
[[ "$lengths" =~ ^[0-9]+\ [0-9]+$ ]] && sum=$(( ${lengths% *} + ${lengths#* } ))
check "map pair: X-2Z-lengths passed on and adding up" test "$sum" = "$(stat -c %s "$work/p1.body")"
fetch "$proxy_port" "$map" p2
check "map pair asked again: from the proxy's cache" test "$(header p2 X-Proxy-Cache)" = "HIT"

# One instance stopped: a question not yet cached is answered by the other.
kill "$pid_a"; sleep 0.3
fetch "$proxy_port" "${matrix/UTC=16/UTC=17}" m3
check "one instance stopped: the other answers" grep -q "^HTTP/1.[01] 200" "$work/m3.head"

echo "reverse proxy check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
