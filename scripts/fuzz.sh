#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in their own build folder) and runs each for the
# given seconds over its committed seed corpus, keeping what it learns in the build folder.
#   scripts/fuzz.sh BUILD_DIR SECONDS [JOBS]
# Exits non-zero when a target finds a crash (its reproducer is left in BUILD_DIR/findings).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${3:-2}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed; nothing to run"
  exit 0
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
targets=()
for f in fuzz/*_fuzz.cpp; do
  name=$(basename "$f" _fuzz.cpp)
  targets+=("$name")
done
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"
mkdir -p "$build/findings"
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=0
for name in "${targets[@]}"; do
  learned="$build/corpus/$name"
  mkdir -p "$learned"
  echo "== fuzz_$name for ${seconds}s"
  log="$build/findings/$name.log"
  if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -max_len=65536 \
      -artifact_prefix="$build/findings/$name-" "$learned" "fuzz/corpus/$name" >"$log" 2>&1; then
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz_$name: $execs executions, no crash"
  else
    echo "fuzz_$name: FOUND A CRASH (see $log)"
    tail -40 "$log"
    failed=1
  fi
done
exit $failed
