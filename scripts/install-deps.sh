#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running SKYHOP need, when missing.
# As root it runs apt-get; otherwise it prints the sudo line and stops.
set -euo pipefail
packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev zlib1g-dev libcurl4-openssl-dev libmicrohttpd-dev libgtest-dev
          libbenchmark-dev console-setup-linux xvfb xauth python3-dev python3-pybind11 python3-numpy
          chromium chromium-driver python3-selenium clang-format-14 clang-tidy-14)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing the Debian packages SKYHOP needs: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "SKYHOP needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
