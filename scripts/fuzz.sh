#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Debian's clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them side by side for SECONDS each (default 600).
# Not part of ./test or CI: only this script needs clang.
#
#   scripts/fuzz.sh [--build-only] [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 60 fuzz_picture
#
# The targets are built by the project's own CMakeLists.txt in build/fuzz with clang, the fuzzer
# instrumentation and libFuzzer (every other build compiles them with a plain file-reading main).
# Each run keeps its grown corpus in build/fuzz/run/<target>/corpus (the committed seeds in
# fuzz/corpus/<target>/ are only read), its log in build/fuzz/run/<target>/log and any crashing
# input in build/fuzz/run/<target>/artifacts/. A table of executions and findings ends the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=600
build_only=0
targets=()
for arg in "$@"; do
  case "$arg" in
    --build-only) build_only=1 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *[!0-9]*) targets+=("$arg") ;;
    *) seconds=$arg ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

# ---- clang and its runtime (libFuzzer and the sanitizers) -----------------------------------------
runtime_present() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local res
  res=$(clang++ -print-resource-dir 2>/dev/null) || return 1
  [ -f "$res/lib/linux/libclang_rt.fuzzer-$(uname -m).a" ]
}
if ! runtime_present; then
  packages=(clang)
  if command -v clang++ >/dev/null 2>&1; then
    major=$(clang++ -dumpversion | cut -d. -f1)
  else
    major=$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9]*\)$/\1/p' | head -1)
  fi
  [ -n "${major:-}" ] && packages+=("libclang-rt-$major-dev")
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null 2>&1 ||
      { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${packages[@]}"; }
    if [ -z "${major:-}" ]; then
      major=$(clang++ -dumpversion | cut -d. -f1)
      apt-get install -y -qq --no-install-recommends "libclang-rt-$major-dev"
    fi
  else
    echo "Fuzzing needs clang and its runtime: sudo apt-get install ${packages[*]}" >&2
    exit 1
  fi
  runtime_present || { echo "fuzz.sh: clang's libFuzzer runtime is still missing" >&2; exit 1; }
fi
scripts/install-deps.sh

# ---- the instrumented build ------------------------------------------------------------------------
build=build/fuzz
mkdir -p "$build"
# Coverage instrumentation for every library; the sanitizers come from the project's own switch,
# so the flags match the sanitizer build that ./test runs. The fuzz targets link libFuzzer.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKYHOP_SANITIZE=ON -DSKYHOP_LIBFUZZER=ON -DBUILD_TESTING=OFF -DSKYHOP_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
for t in "${targets[@]}"; do
  [ -f "fuzz/$t.cpp" ] || { echo "fuzz.sh: no target $t" >&2; exit 2; }
done
# The build runs a generator of its own (the glyph tables), built with the sanitizers too.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j8 --target "${targets[@]}" >"$build/build.log" 2>&1 ||
  { tail -40 "$build/build.log" >&2; exit 1; }
mkdir -p "$build/bin"
built=()
declare -A skipped=()
for t in "${targets[@]}"; do
  cp "$build/fuzz/$t" "$build/bin/$t"
  built+=("$t")
done
[ "$build_only" -eq 1 ] && { echo "built: ${built[*]}"; exit 0; }
[ ${#built[@]} -eq 0 ] && { echo "fuzz.sh: nothing to run" >&2; exit 1; }

# ---- the runs, side by side -------------------------------------------------------------------------
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for t in "${built[@]}"; do
  run=$build/run/$t
  mkdir -p "$run/corpus" "$run/artifacts" "fuzz/corpus/$t"
  max_len=$(sed -n 's|^// max_len: ||p' "fuzz/$t.cpp")
  timeout=$(sed -n 's|^// timeout: ||p' "fuzz/$t.cpp")
  (
    cd "$run"
    # -close_fd_mask=3: the targets' own screen, printer and stderr chatter stays out of the log; the
    # sanitizers' reports still reach it. Whole paths: a target may change its working folder.
    exec ../../bin/"$t" -max_total_time="$seconds" -timeout="${timeout:-25}" -rss_limit_mb=2048 \
      ${max_len:+-max_len=$max_len} -print_final_stats=1 -close_fd_mask=3 \
      -artifact_prefix="$PWD/artifacts/" "$PWD/corpus" "$root/fuzz/corpus/$t" >log 2>&1
  ) &
  pids+=($!)
  echo "running $t for $seconds s (log: $run/log)"
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || true
done

printf '\n%-18s %8s %12s %10s %8s  %s\n' target seconds executions exec/s corpus finding
for t in "${built[@]}"; do
  log=$build/run/$t/log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  units=$(find "$build/run/$t/corpus" -type f | wc -l)
  finding=none
  if grep -qE '^==[0-9]+==ERROR|runtime error:|^SUMMARY: |deadly signal|fuzz target exited|out-of-memory|timeout after' "$log"; then
    finding=$(grep -m1 -E '^==[0-9]+==ERROR|runtime error:|deadly signal|fuzz target exited|out-of-memory|timeout after' "$log" | cut -c1-100)
    finding="$finding; input: $(ls -t "$build/run/$t/artifacts" 2>/dev/null | head -1)"
    status=1
  fi
  printf '%-18s %8s %12s %10s %8s  %s\n' "$t" "${took:-?}" "${execs:-?}" "${rate:-?}" "$units" "$finding"
done
for t in "${!skipped[@]}"; do printf '%-18s skipped: %s\n' "$t" "${skipped[$t]}"; done
exit $status
