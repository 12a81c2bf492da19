#!/usr/bin/env bash
# Makes data/WORLD.ALL from GSHHG (Debian's gmt-gshhg-low) with Debian's gmt, and the 1-degree
# reference mask tools/map/sea_mask_1deg.txt that check_sea_mask.py compares SEA-MAP.DAT with.
# Installs gmt, gmt-gshhg-low and python3 when they are missing (as root). A rerun gives the same
# files.
#
# Usage: tools/map/make_world_all.sh
#
# GSHHG's low resolution (5 km tolerance) is taken: its coastlines stay within a tenth of a VGA map
# pixel of the full data, while crude (25 km) strays up to half a pixel in latitude. The strait
# table in world_all.py is made for these islands, so the resolution is fixed here.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
res=l

missing=()
for p in gmt gmt-gshhg-low python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "make_world_all: needs the Debian packages ${missing[*]}: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; }
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# GMT keeps its defaults and history in the current directory or in ~/.gmt; run it in a scratch
# directory with a fresh home so no local gmt.conf changes the output.
export HOME="$work" GMT_USERDIR="$work"
cd "$work"

# -Rd: the whole globe, -180..180. -M: dump the lines instead of plotting them. The Antarctic
# coastline is GSHHG's default, the ice front, which is the coast a map reader expects.
gmt coast -Rd -D"$res" -W1 -M > shore.txt     # all shoreline levels: land, lake, island, pond
gmt coast -Rd -D"$res" -N1 -M > borders.txt   # national borders
gmt coast -Rd -D"$res" -N2 -M > states.txt    # state and province borders
gmt coast -Rd -D"$res" -I1 -M > rivers.txt    # permanent major rivers

python3 "$here/world_all.py" "$work" "$root/data/WORLD.ALL"

# Reference sea mask, one degree, from the same data: grdlandmask gives each node its level
# (0 ocean, 1 land, 2 lake, 3 island in a lake, 4 pond). A second pass that keeps only polygons
# of at least 300,000 km^2 leaves the Caspian Sea as the one lake, which the map fills as a sea.
gmt grdlandmask -Rd -I1 -D"$res" -N0/1/2/3/4 -Gall.nc
gmt grdlandmask -Rd -I1 -D"$res" -N0/1/2/3/4 -A300000 -Gbig.nc
gmt grd2xyz all.nc > all.xyz
gmt grd2xyz big.nc > big.xyz
python3 "$here/sea_mask_reference.py" all.xyz big.xyz "$here/sea_mask_1deg.txt"
