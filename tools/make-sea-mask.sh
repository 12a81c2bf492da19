#!/usr/bin/env bash
# Makes data/SEA-MAP.DAT with the program itself: a headless run whose option screen puts the home
# station on the equator at 180 degrees west in VGA, which makes the map build read the filled seas
# back into the one-degree mask. Then checks the mask against the independent reference.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/release" -j "$(nproc)" --target skyhop >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for f in SKYHOP.DEF SKYHOP.ATL PREFIX.ATL WORLD.ALL; do cp "$root/data/$f" "$work/"; done
# Credits key; option 2 with latitude 0 and longitude 180 (west); option 6 with type 4 (VGA);
# accept. The build then writes SEA-MAP.DAT; the script ends at the menu bar.
printf 'x20\n180\n64\nx' > "$work/keys.txt"
(cd "$work" && "$root/build/release/skyhop" --headless --keys keys.txt --clock "03-21-2026 12:00:00" >/dev/null)
[ -s "$work/SEA-MAP.DAT" ] || { echo "the map build wrote no SEA-MAP.DAT" >&2; exit 1; }
cp "$work/SEA-MAP.DAT" "$root/data/SEA-MAP.DAT"
echo "wrote data/SEA-MAP.DAT ($(stat -c %s "$root/data/SEA-MAP.DAT") bytes)"
python3 "$root/tools/map/check_sea_mask.py" "$root/data/SEA-MAP.DAT"
