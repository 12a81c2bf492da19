#!/usr/bin/env bash
# The release check: the .deb of this tree installed on a bare Debian system, and the upgrade to it
# from the 1.0.0 package with an operator's working folder in use. Run as root, by hand, before a
# release; not part of ./test.
#
#   scripts/release-check.sh [--keep-roots]
#
# 1. Builds the .deb of the working tree (build/release-check/current) and the 1.0.0 .deb from the
#    tag v1.0.0 (its commit when the tag is missing) in an export of that commit, both with cpack;
#    the 1.0.0 package is kept in build/release-check/cache, keyed by its commit.
# 2. Makes a minimal Debian root of the host's own release with debootstrap, from the mirror the
#    host's apt configuration names, and keeps it as a tarball in build/release-check/cache, so
#    later runs only unpack it. Downloaded packages are kept there as well.
# 3. In one fresh root: installs the new package with its dependencies and checks both programs,
#    skyhop-predict's moment, area and batch forms, the Python module and a headless session of a
#    new user. In a second fresh root: installs 1.0.0, lets a user seed and hand-edit a working
#    folder, upgrades, starts the program again and checks what the upgrade kept and brought.
#
# Each check prints "PASS name" or "FAIL name: why", then a summary line; the exit status is 1 when
# a check failed. The roots are deleted at the end (--keep-roots leaves them, unmounted, for a look
# inside; remove them with rm -rf). Delete build/release-check/cache to start from nothing.
set -euo pipefail

keep_roots=0
for arg in "$@"; do
  case $arg in
    --keep-roots) keep_roots=1 ;;
    -h | --help)
      sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "release-check: unknown argument $arg (try --help)" >&2
      exit 2
      ;;
  esac
done

src=$(cd "$(dirname "$0")/.." && pwd)
out=$src/build/release-check
cache=$out/cache
logs=$out/logs
old_tag=v1.0.0
old_fallback=3a8633f
start_time=$SECONDS

progress() { printf -- '-- [%4ds] %s\n' $((SECONDS - start_time)) "$*"; }
die() {
  echo "release-check: $*" >&2
  exit 2
}

[ "$(id -u)" = 0 ] || die "run as root (it makes and enters Debian roots)"
mkdir -p "$cache" "$logs"
# Two runs at once would share the build folders and the cache.
exec 9>"$out/lock"
flock -n 9 || die "another release check is running ($out/lock)"

passed=0
failed=0
pass() {
  echo "PASS $1"
  passed=$((passed + 1))
}
fail() {
  echo "FAIL $1: $2"
  failed=$((failed + 1))
}
summary_and_exit() {
  progress "finished"
  echo "release check: $passed passed, $failed failed"
  exit $((failed > 0))
}

# A step's long output goes to its log; when it fails, its end is shown.
run_logged() {
  local log=$logs/$1.log
  shift
  if "$@" >"$log" 2>&1; then return 0; fi
  echo "   (the end of $log:)"
  tail -n 15 "$log" | sed 's/^/   | /'
  return 1
}

# --- Host tools ------------------------------------------------------------------------------

. /etc/os-release
codename=${VERSION_CODENAME:-}
[ "${ID:-}" = debian ] && [ -n "$codename" ] || die "the host is not Debian (/etc/os-release): the root is made of the host's own release"
arch=$(dpkg --print-architecture)
command -v cmake >/dev/null && command -v cpack >/dev/null || die "cmake is missing: run scripts/install-deps.sh"
host_missing=()
command -v debootstrap >/dev/null || host_missing+=(debootstrap)
command -v dpkg-shlibdeps >/dev/null || host_missing+=(dpkg-dev)
command -v zstd >/dev/null || host_missing+=(zstd)
if [ ${#host_missing[@]} -gt 0 ]; then
  progress "installing on the host: ${host_missing[*]}"
  run_logged host-apt sh -c "apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${host_missing[*]}" ||
    die "could not install ${host_missing[*]}"
fi

# --- The host's mirrors ----------------------------------------------------------------------

# Every "deb" source of the host's apt configuration as "URI SUITE COMPONENTS...", from the
# one-line form (sources.list, *.list) and the deb822 form (*.sources).
host_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # Options in brackets may hold blanks ("[ arch=amd64 signed-by=... ]").
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" && NF >= 4 { $1 = ""; print substr($0, 2) }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush(   n, m, i, j, u, s) {
        if (types ~ /(^| )deb( |$)/ && enabled != "no") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j], comps
        }
        types = uris = suites = comps = key = ""; enabled = "yes"
      }
      BEGIN { enabled = "yes" }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }   # the continuation of a multi-line field (an inline key)
      {
        key = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", value)
        if (key == "types") types = value; else if (key == "uris") uris = value
        else if (key == "suites") suites = value; else if (key == "components") comps = value
        else if (key == "enabled") enabled = tolower(value)
      }
      END { flush() }' "$f"
  done
}

# The root's sources: the host's release, its updates and its security suite, main only, from the
# host's own mirrors; the mirror debootstrap uses is the one serving the release itself.
root_sources=$(host_sources | awk -v rel="$codename" '
  ($2 == rel || $2 == rel "-updates" || $2 == rel "-security") && $1 ~ /^(https?|file):/ {
    for (i = 3; i <= NF; i++) if ($i == "main") { if (!seen[$1 " " $2]++) print "deb " $1 " " $2 " main"; break }
  }')
mirror=$(awk -v rel="$codename" '$3 == rel { print $2; exit }' <<<"$root_sources")
[ -n "$mirror" ] || die "no apt source of the host serves $codename main (/etc/apt/sources.list, /etc/apt/sources.list.d)"

# --- The packages ----------------------------------------------------------------------------

# One way of building for both packages: an optimised build with the install prefix of a Debian
# package (so the compiled-in data folder is /usr/share/skyhop), without tests or benchmarks where
# the tree knows those switches.
build_deb() { # SOURCE BUILD LOGNAME
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DSKYHOP_BENCHMARKS=OFF -DSKYHOP_FUZZ_TARGETS=OFF &&
    cmake --build "$2" -j "$(nproc)" &&
    rm -f "$2"/skyhop_*.deb &&
    (cd "$2" && cpack -G DEB)
}

new_version=$(sed -n 's/^project(skyhop VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$new_version" ] || die "no project version in CMakeLists.txt"
progress "building the $new_version package of the working tree (log: $logs/build-current.log)"
if ! run_logged build-current build_deb "$src" "$out/current"; then
  fail "build the $new_version package" "cmake or cpack failed"
  summary_and_exit
fi
new_deb=$(ls "$out/current/skyhop_${new_version}"_*.deb 2>/dev/null | head -n 1)
[ -n "$new_deb" ] || {
  fail "build the $new_version package" "cpack made no skyhop_${new_version}_*.deb"
  summary_and_exit
}

old_commit=$(git -C "$src" rev-parse -q --verify "$old_tag^{commit}" || git -C "$src" rev-parse -q --verify "$old_fallback^{commit}") ||
  die "neither $old_tag nor $old_fallback is in the repository"
old_dir=$cache/old-$old_commit
old_deb=$(ls "$old_dir"/skyhop_*.deb 2>/dev/null | head -n 1 || true)
if [ -n "$old_deb" ]; then
  progress "the 1.0.0 package of ${old_commit:0:7} is cached: $(basename "$old_deb")"
else
  progress "building the 1.0.0 package from ${old_commit:0:7} (once; log: $logs/build-old.log)"
  export_dir=$out/old-export
  rm -rf "$export_dir"
  mkdir -p "$export_dir/src"
  git -C "$src" archive "$old_commit" | tar -x -C "$export_dir/src"
  if ! run_logged build-old build_deb "$export_dir/src" "$export_dir/build"; then
    fail "build the 1.0.0 package" "cmake or cpack failed on ${old_commit:0:7}"
    summary_and_exit
  fi
  mkdir -p "$old_dir.tmp"
  cp "$export_dir"/build/skyhop_*.deb "$old_dir.tmp/"
  mv "$old_dir.tmp" "$old_dir"
  rm -rf "$export_dir"
  old_deb=$(ls "$old_dir"/skyhop_*.deb | head -n 1)
fi

# --- The roots -------------------------------------------------------------------------------

roots=()
# Nothing is deleted while anything is mounted below a root: a bound /dev removed with the root
# would take the host's device nodes with it.
unmount_below() {
  local dir=$1 target
  # An empty folder here would match every mount of the host.
  case $dir in "$out"/root-?*) ;; *) return 1 ;; esac
  for target in $(findmnt -rn -o TARGET | awk -v d="$dir/" 'index($0, d) == 1' | sort -r); do
    umount "$target" 2>/dev/null || umount -l "$target"
  done
  ! findmnt -rn -o TARGET | awk -v d="$dir/" 'index($0, d) == 1 { found = 1 } END { exit !found }'
}
remove_root() {
  if unmount_below "$1"; then
    rm -rf --one-file-system "$1"
  else
    echo "release-check: $1 still has mounts; left in place" >&2
  fi
}
cleanup() {
  local root
  for root in "${roots[@]}"; do
    if [ "$keep_roots" = 1 ]; then
      unmount_below "$root" || echo "release-check: $root still has mounts" >&2
      echo "release-check: kept $root" >&2
    else
      remove_root "$root"
    fi
  done
  [ -d "$out/old-export" ] && rm -rf "$out/old-export"
  return 0
}
trap cleanup EXIT
trap 'echo "release-check: interrupted" >&2; exit 130' INT TERM

mount_root() {
  mount -t proc proc "$1/proc"
  mount --rbind /dev "$1/dev"
  # Unmounting the root's /dev must never reach the host's.
  mount --make-rslave "$1/dev"
  mkdir -p "$cache/apt-archives/partial"
  mount --bind "$cache/apt-archives" "$1/var/cache/apt/archives"
}

# Runs a command in a root as root, with a clean environment.
in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# Runs a command in a root as USER, from that user's home.
as_user() {
  local root=$1 user=$2
  shift 2
  chroot --userspec="$user:$user" "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin \
    HOME="/home/$user" USER="$user" LOGNAME="$user" LANG=C.UTF-8 sh -c 'cd "$HOME" && exec "$@"' sh "$@"
}

# python3 is for the module's check; passwd gives useradd.
base_packages=python3,passwd
base_tar=$cache/root-$codename-$arch-minbase-$(echo "$base_packages" | sha256sum | cut -c1-8).tar.zst

set_root_sources() {
  printf '%s\n' "$root_sources" >"$1/etc/apt/sources.list"
  rm -f "$1"/etc/apt/sources.list.d/*
  cp -L /etc/resolv.conf "$1/etc/resolv.conf" 2>/dev/null || true
  # No service of a package is started inside the root.
  printf '#!/bin/sh\nexit 101\n' >"$1/usr/sbin/policy-rc.d"
  chmod 755 "$1/usr/sbin/policy-rc.d"
}

make_base_tar() {
  local root
  root=$(mktemp -d "$out/root-base.XXXXXX")
  roots+=("$root")
  # mktemp's 0700 would be the root's "/", which its users could not pass through.
  chmod 755 "$root"
  progress "debootstrap $codename ($arch, minbase) from the host's mirror (once; log: $logs/debootstrap.log)"
  run_logged debootstrap debootstrap --variant=minbase --arch="$arch" --include="$base_packages" \
    "$codename" "$root" "$mirror" || die "debootstrap failed"
  set_root_sources "$root"
  mount_root "$root"
  run_logged base-update in_root "$root" apt-get update || die "apt-get update in the new root failed"
  unmount_below "$root" || die "cannot unmount below $root"
  progress "keeping the root as $(basename "$base_tar")"
  tar -C "$root" --numeric-owner --one-file-system -cpf - . | zstd -q -T0 -3 -o "$base_tar.tmp"
  mv "$base_tar.tmp" "$base_tar"
  remove_root "$root"
}

# Sets made_root to a fresh root unpacked from the cached tarball, mounted, with fresh package
# lists and the two packages in its /tmp/release-check; else root_fault says what failed.
made_root=
root_fault=
new_root() {
  local root
  root=$(mktemp -d "$out/root-$1.XXXXXX")
  roots+=("$root")
  made_root=$root
  zstd -q -d -c "$base_tar" | tar -C "$root" --numeric-owner -xpf - || {
    root_fault="cannot unpack $base_tar"
    return 1
  }
  chmod 755 "$root"
  set_root_sources "$root" && mount_root "$root" || {
    root_fault="cannot set up or mount $root"
    return 1
  }
  run_logged "update-$1" in_root "$root" apt-get update || {
    root_fault="apt-get update failed (log: $logs/update-$1.log)"
    return 1
  }
  mkdir -p "$root/tmp/release-check"
  cp "$new_deb" "$old_deb" "$root/tmp/release-check/"
  chmod -R a+rX "$root/tmp/release-check"
}

[ -f "$base_tar" ] || make_base_tar

# --- Checks ----------------------------------------------------------------------------------

new_name=$(basename "$new_deb")
old_name=$(basename "$old_deb")
# A session: the credits, the option screen accepted, one F3 report at a fixed moment, Quit.
session_keys='xx{F3}51.5\n0\n{SNAP report}{F9}'
clock='06-15-2024 14:00:00'

install_deb() { # ROOT LOGNAME DEB
  run_logged "$2" in_root "$1" sh -c "cd /tmp/release-check && apt-get install -y ./$3"
}
installed_version() { in_root "$1" dpkg-query -W -f '${Version}' skyhop 2>/dev/null; }

# Writes a key script into the root; prints its path inside the root.
key_file() { # ROOT NAME KEYS
  printf '%b' "$3" >"$1/tmp/release-check/$2.keys"
  chmod 644 "$1/tmp/release-check/$2.keys"
  echo "/tmp/release-check/$2.keys"
}

# Runs a headless session as USER; its status, stdout and stderr are kept in the root's
# /tmp/release-check/NAME.{status,out,err}.
session() { # ROOT USER NAME KEYS
  local keys status=0
  keys=$(key_file "$1" "$3" "$4")
  as_user "$1" "$2" skyhop --headless --clock "$clock" --keys "$keys" \
    >"$1/tmp/release-check/$3.out" 2>"$1/tmp/release-check/$3.err" </dev/null || status=$?
  echo "$status" >"$1/tmp/release-check/$3.status"
  return "$status"
}
first_line() { head -n 1 "$1" | cut -c1-160; }
# The data files a working folder is seeded and refreshed from: the package's share/skyhop, its
# subfolders (licenses/) and the MANIFEST of released sums aside, which stay beside the program.
shipped_data_files() {
  (cd "$1/usr/share/skyhop" && find . -maxdepth 1 -type f ! -name MANIFEST -printf '%f\n' | sort)
}

check_fresh_install() {
  local root=$1 r status out
  progress "installing $new_name into a fresh root (dependencies from the mirror)"
  if install_deb "$root" install-new "$new_name" && [ "$(installed_version "$root")" = "$new_version" ]; then
    pass "install $new_name"
  else
    fail "install $new_name" "apt-get install failed (log: $logs/install-new.log)"
    return
  fi

  for prog in skyhop-predict skyhop; do
    if out=$(in_root "$root" "$prog" --version 2>&1) && grep -qw -- "$new_version" <<<"$out"; then
      pass "$prog --version says $new_version"
    else
      fail "$prog --version says $new_version" "it said: $(head -n 1 <<<"$out")"
    fi
  done

  # The predictions run from /, as root, with no data folder of their own: the data files must be
  # found in the package's /usr/share/skyhop.
  r=/tmp/release-check
  status=0
  in_root "$root" skyhop-predict --home 40,-75 --dx 51.5,0 --date 06-15 --utc 14:00 --ssn 100 --format csv \
    >"$root$r/moment.csv" 2>"$root$r/moment.err" || status=$?
  if [ "$status" = 0 ] && [ "$(wc -l <"$root$r/moment.csv")" = 2 ] &&
    awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "muf") c = i } NR == 2 { exit !(c && $c > 1 && $c < 100) }' "$root$r/moment.csv"; then
    pass "skyhop-predict one moment (MUF $(awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "muf") c = i } NR == 2 { print $c }' "$root$r/moment.csv") MHz)"
  else
    fail "skyhop-predict one moment" "status $status, $(wc -l <"$root$r/moment.csv") lines; $(first_line "$root$r/moment.err")"
  fi

  status=0
  in_root "$root" skyhop-predict --home 40,-75 --date 06-15 --utc 18:00 --area --png "$r/area.png" \
    >"$root$r/area.out" 2>"$root$r/area.err" || status=$?
  if [ "$status" = 0 ] && [ -s "$root$r/area.png" ] && [ "$(head -c 4 "$root$r/area.png" | od -An -c | tr -d ' ')" = '211PNG' ]; then
    pass "skyhop-predict --area --png ($(stat -c %s "$root$r/area.png") bytes)"
  else
    fail "skyhop-predict --area --png" "status $status, $(stat -c %s "$root$r/area.png" 2>/dev/null || echo no) file; $(first_line "$root$r/area.err")"
  fi

  {
    echo "id,dx,utc"
    local i
    for i in 1 2 3 4 5 6 7 8 9 10; do echo "p$i,\"$((i * 7 - 30)),$((i * 31 - 170))\",$((i * 2)):00"; done
  } >"$root$r/batch.csv"
  status=0
  in_root "$root" skyhop-predict --batch "$r/batch.csv" --home 40,-75 --date 06-15 --ssn 100 \
    >"$root$r/batch.out" 2>"$root$r/batch.err" || status=$?
  local rows ids
  rows=$(tail -n +2 "$root$r/batch.out" | grep -vc ',error,' || true)
  ids=$(tail -n +2 "$root$r/batch.out" | cut -d, -f1 | tr '\n' ' ')
  if [ "$status" = 0 ] && [ "$(wc -l <"$root$r/batch.out")" = 11 ] && [ "$rows" = 10 ] &&
    [ "$ids" = "p1 p2 p3 p4 p5 p6 p7 p8 p9 p10 " ]; then
    pass "skyhop-predict --batch of 10 lines (10 result lines, in order)"
  else
    fail "skyhop-predict --batch of 10 lines" "status $status, $rows result lines (ids: $ids); $(first_line "$root$r/batch.err")"
  fi

  # The download helper is installed and its libcurl loads: a loopback port nobody listens on
  # gives the helper's own reason, not a missing helper (nothing leaves the root's loopback).
  status=0
  out=$(in_root "$root" env XDG_DATA_HOME=/tmp/release-check/xdg skyhop-predict --get-ccir-from http://127.0.0.1:1/ 2>&1) ||
    status=$?
  if [ "$status" = 3 ] && grep -q "fof2CCIR.asc: connection refused" <<<"$out"; then
    pass "skyhop-predict --get-ccir runs its installed helper"
  else
    fail "skyhop-predict --get-ccir runs its installed helper" "status $status; $(tail -n 1 <<<"$out")"
  fi

  status=0
  out=$(in_root "$root" python3 -c 'import skyhop; print(skyhop.__version__)' 2>&1) || status=$?
  if [ "$status" = 0 ] && [ "$out" = "$new_version" ]; then
    pass "python3 imports skyhop $new_version"
  else
    fail "python3 imports skyhop $new_version" "status $status: $(tail -n 1 <<<"$out")"
  fi

  progress "a headless session of a new user"
  in_root "$root" useradd -m ham1
  status=0
  session "$root" ham1 fresh "$session_keys" || status=$?
  local work=$root/home/ham1/.local/share/skyhop
  if [ "$status" = 0 ] && grep -q '^Predicting Short Path' "$work/report.txt" 2>/dev/null; then
    pass "skyhop headless session of a new user (the F3 report: $(grep -o 'Fmuf=[0-9.]*' "$work/report.txt"))"
  else
    fail "skyhop headless session of a new user" "status $status, no F3 report on the screen; $(first_line "$root$r/fresh.err")"
  fi
  local f missing=""
  for f in $(shipped_data_files "$root"); do
    cmp -s "$root/usr/share/skyhop/$f" "$work/$f" || missing+=" $f"
  done
  [ -f "$work/SKYHOP.DEF" ] || missing+=" SKYHOP.DEF"
  [ -s "$work/SKYHOP1.SCR" ] || missing+=" SKYHOP1.SCR (the map cache)"
  if [ -z "$missing" ]; then
    pass "the user's ~/.local/share/skyhop seeded with the shipped files, the map cache written"
  else
    fail "the user's ~/.local/share/skyhop seeded" "missing or not the shipped copy:$missing"
  fi

  # The server as the user would start it: its one line names the port, the band matrix comes
  # back whole, and SIGTERM ends it with status 0.
  status=0
  out=$(as_user "$root" ham1 python3 -c '
import signal, subprocess, sys, urllib.request
server = subprocess.Popen(["skyhop", "serve", "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE, text=True)
line = server.stdout.readline().strip()
port = line.rsplit(":", 1)[-1].strip("/")
url = ("http://127.0.0.1:" + port + "/ham/HamClock/fetchBandConditions.pl?YEAR=2026&MONTH=12"
       "&RXLAT=51.5&RXLNG=-0.1&TXLAT=40&TXLNG=-75&UTC=14&PATH=0&POW=100&MODE=13&TOA=3")
rows = urllib.request.urlopen(url, timeout=10).read().decode().splitlines()
server.send_signal(signal.SIGTERM)
print(len(rows), rows[1] if len(rows) > 1 else "", server.wait(timeout=10))
' 2>&1) || status=$?
  if [ "$status" = 0 ] && [[ $out == "26 "*" 0" ]]; then
    pass "skyhop serve answers a HamClock band matrix and ends on SIGTERM (${out#26 })"
  else
    fail "skyhop serve answers a HamClock band matrix" "status $status: $(tail -n 1 <<<"$out")"
  fi
  local unit=$root/usr/lib/systemd/user/skyhop-serve.service
  if grep -qx 'ExecStart=/usr/bin/skyhop serve' "$unit" 2>/dev/null; then
    pass "the systemd user unit is installed and starts /usr/bin/skyhop serve"
  else
    fail "the systemd user unit" "$unit missing or its ExecStart is not /usr/bin/skyhop serve"
  fi
}

check_upgrade() {
  local root=$1 status r=/tmp/release-check
  local old_version=${old_name#skyhop_}
  old_version=${old_version%%_*}
  progress "installing $old_name into a second fresh root"
  if install_deb "$root" install-old "$old_name" && [ "$(installed_version "$root")" = "$old_version" ]; then
    pass "install $old_name"
  else
    fail "install $old_name" "apt-get install failed (log: $logs/install-old.log)"
    return
  fi
  in_root "$root" useradd -m ham2
  local work=$root/home/ham2/.local/share/skyhop
  status=0
  session "$root" ham2 old "$session_keys" || status=$?
  if [ "$status" != 0 ] || [ ! -f "$work/SKYHOP.ATL" ] || [ ! -f "$work/SKYHOP.DEF" ]; then
    fail "$old_version seeds the user's folder" "status $status; $(first_line "$root$r/old.err")"
    return
  fi
  pass "$old_version seeds the user's folder"

  # The operator's hand edits: one more atlas record (CR LF, as the file's own), and the sunspot
  # number (line 2, third item) from 100 to 137, the item's width kept.
  printf 'ZZ9,10.00,-20.00,Release Check Island\r\n' >>"$work/SKYHOP.ATL"
  sed -i '2s/ 100 / 137 /' "$work/SKYHOP.DEF"
  local atl_sum def_sum
  atl_sum=$(sha256sum <"$work/SKYHOP.ATL")
  def_sum=$(sha256sum <"$work/SKYHOP.DEF")
  if ! grep -q ' 137 ' "$work/SKYHOP.DEF"; then
    fail "hand-edit SKYHOP.DEF" "no sunspot number 100 on line 2 of the seeded file"
  fi

  progress "upgrading to $new_name"
  if install_deb "$root" upgrade "$new_name" && [ "$(installed_version "$root")" = "$new_version" ]; then
    pass "upgrade $old_version to $new_version"
  else
    fail "upgrade $old_version to $new_version" "apt-get install failed (log: $logs/upgrade.log)"
    return
  fi

  # The first start after the upgrade stops at the option screen: nothing is saved yet, so what is
  # in the folder is what the start made of it. The screen must show the operator's own number.
  status=0
  session "$root" ham2 upgraded 'x{SNAP options}' || status=$?
  if [ "$status" = 0 ] && grep -q 'Sunspot Number = 137$' "$work/options.txt" 2>/dev/null; then
    pass "$new_version starts in the upgraded folder (the option screen shows sunspot number 137)"
  else
    fail "$new_version starts in the upgraded folder" "status $status, $(grep -s 'Sunspot' "$work/options.txt" || echo no option screen); $(first_line "$root$r/upgraded.err")"
  fi
  if [ "$(sha256sum <"$work/SKYHOP.ATL")" = "$atl_sum" ]; then
    pass "the user's SKYHOP.ATL kept byte for byte"
  else
    fail "the user's SKYHOP.ATL kept byte for byte" "it changed"
  fi
  if [ "$(sha256sum <"$work/SKYHOP.DEF")" = "$def_sum" ]; then
    pass "the user's SKYHOP.DEF kept byte for byte"
  else
    fail "the user's SKYHOP.DEF kept byte for byte" "it changed"
  fi

  local shipped=$root/usr/share/skyhop f stale="" arrived="" absent=""
  for f in $(shipped_data_files "$root"); do
    case $f in SKYHOP.ATL | SKYHOP.DEF) continue ;; esac
    cmp -s "$shipped/$f" "$work/$f" || stale+=" $f"
  done
  if [ -z "$stale" ]; then
    pass "the other shipped data files in the user's folder are the $new_version copies"
  else
    fail "the other shipped data files in the user's folder are the $new_version copies" "not so:$stale"
  fi
  # The data files new in this version, by the two packages' lists: the MANIFEST arrives beside
  # the program, every other one in the user's folder as well.
  local new_files
  new_files=$(comm -13 <(dpkg-deb -c "$old_deb" | awk '{ print $NF }' | sed -n 's|^\./usr/share/skyhop/\([^/]*\)$|\1|p' | sort) \
    <(dpkg-deb -c "$new_deb" | awk '{ print $NF }' | sed -n 's|^\./usr/share/skyhop/\([^/]*\)$|\1|p' | sort))
  for f in ALIAS.ATL NOTICE.font NOTICE.sunspot SUNSPOT.TBL MANIFEST; do
    grep -qx "$f" <<<"$new_files" || absent+=" $f (not new in the package)"
  done
  for f in $new_files; do
    if [ "$f" = MANIFEST ]; then
      [ -f "$shipped/$f" ] && arrived+=" $f (in /usr/share/skyhop)"
    elif [ -f "$work/$f" ]; then
      arrived+=" $f"
    else
      absent+=" $f (not in the user's folder)"
    fi
  done
  if [ -z "$absent" ]; then
    pass "the files new in $new_version arrived:$arrived"
  else
    fail "the files new in $new_version arrived" "missing:$absent${arrived:+; arrived:$arrived}"
  fi
  # The edited atlas is named once, with the shipped copy it differs from; the settings file is
  # the operator's and is kept without a word.
  local err=$root$r/upgraded.err atl_lines
  atl_lines=$(grep -c 'SKYHOP\.ATL' "$err" || true)
  if [ "$atl_lines" = 1 ] && grep 'SKYHOP\.ATL' "$err" | grep -q "newer.* /usr/share/skyhop/SKYHOP\.ATL" &&
    ! grep -q 'SKYHOP\.DEF' "$err"; then
    pass "the program said the shipped SKYHOP.ATL is newer: $(grep 'SKYHOP\.ATL' "$err")"
  else
    fail "the program said the shipped SKYHOP.ATL is newer" "$atl_lines stderr lines name SKYHOP.ATL, $(grep -c 'SKYHOP\.DEF' "$err" || true) SKYHOP.DEF; first line: $(first_line "$err")"
  fi
}

if new_root fresh; then
  check_fresh_install "$made_root"
else
  fail "a fresh root" "$root_fault"
fi
if new_root upgrade; then
  check_upgrade "$made_root"
else
  fail "a second fresh root" "$root_fault"
fi
summary_and_exit
