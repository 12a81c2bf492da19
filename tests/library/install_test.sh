#!/usr/bin/env bash
# The installed package: `cmake --install` into a scratch prefix, then the example program built
# against it twice, with pkg-config and with CMake's find_package(skyhop), and run from the
# prefix's bin folder so it reads the installed data files. Status 77 (skipped) only when
# pkg-config is missing.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR CXX
set -euo pipefail
build=$1 src=$2 cxx=$3
command -v pkg-config >/dev/null || { echo "pkg-config is not installed"; exit 77; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/skyhop_install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

pc=$(find "$prefix" -name skyhop.pc)
lib=$(find "$prefix" -name 'libskyhop.so.1')
[ -n "$pc" ] && [ -n "$lib" ] || { echo "skyhop.pc or libskyhop.so.1 not installed"; exit 1; }
[ -f "$prefix/include/skyhop/skyhop.h" ] || { echo "skyhop.h not installed"; exit 1; }
# The server's user unit goes under the prefix given, not the one configured.
[ -f "$prefix/lib/systemd/user/skyhop-serve.service" ] || { echo "skyhop-serve.service not under the prefix"; exit 1; }
# The library links no window, image or X libraries.
if readelf -d "$lib" | grep -Ei 'NEEDED.*(SDL|X11|png|libz)'; then echo "libskyhop links them"; exit 1; fi
mkdir -p "$prefix/bin"

# The example is run as an installed program would be: from bin/, data from share/skyhop beside it.
run_example() {
  (cd / && env HOME="$scratch" XDG_DATA_HOME="$scratch/no-data" "$1" VP8LP)
}
check() {
  local out
  out=$(run_example "$1")
  [ "$(head -1 <<<"$out")" = "VP8 Falkland Islands  10299 km" ] || { echo "$2: $out"; exit 1; }
  [ "$(wc -l <<<"$out")" -eq 26 ] || { echo "$2: not 26 lines"; exit 1; }
}

libdir=$(dirname "$lib")
PKG_CONFIG_PATH=$(dirname "$pc") "$cxx" -std=c++20 -o "$prefix/bin/by_pkg_config" "$src/examples/predict_path.cpp" \
  $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs skyhop) -Wl,-rpath,"$libdir"
check "$prefix/bin/by_pkg_config" pkg-config

mkdir -p "$scratch/consumer"
cp "$src/examples/predict_path.cpp" "$scratch/consumer/"
cat >"$scratch/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(consumer CXX)
find_package(skyhop 1 REQUIRED CONFIG)
add_executable(by_find_package predict_path.cpp)
target_compile_features(by_find_package PRIVATE cxx_std_17)
target_link_libraries(by_find_package PRIVATE skyhop::skyhop)
CMAKE
cmake -S "$scratch/consumer" -B "$scratch/consumer/build" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$scratch/consumer/build" >/dev/null
cp "$scratch/consumer/build/by_find_package" "$prefix/bin/"
check "$prefix/bin/by_find_package" find_package

# An example built and kept outside the prefix, run with no HOME at all, finds the data files
# beside the library it loads ("PREFIX.ATL not found" before).
mkdir -p "$scratch/elsewhere"
PKG_CONFIG_PATH=$(dirname "$pc") "$cxx" -std=c++20 -o "$scratch/elsewhere/predict_path" "$src/examples/predict_path.cpp" \
  $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs skyhop) -Wl,-rpath,"$libdir"
out=$(cd / && env -u HOME XDG_DATA_HOME="$scratch/no-data" "$scratch/elsewhere/predict_path" VP8LP)
[ "$(head -1 <<<"$out")" = "VP8 Falkland Islands  10299 km" ] || { echo "example outside the prefix: $out"; exit 1; }

# The Python module, where the build made one, loads the installed library from beside it.
module=$(find "$prefix" -name 'skyhop.cpython-*.so' | head -1)
if [ -n "$module" ]; then
  (cd "$prefix/share/skyhop" && PYTHONPATH=$(dirname "$module") /usr/bin/python3 -c \
    "import skyhop; assert skyhop.locate('VP8LP')['prefix'] == 'VP8'") || { echo "installed module"; exit 1; }
fi
echo "installed package builds and runs the example"
