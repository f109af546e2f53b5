#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for SECONDS (default 60) on its seeds and saved reproducers, one after
# another. Every target when none is named. New inputs go to build/fuzz/corpus/<Name>; a finding
# is written to build/fuzz/findings/<Name>/ and the exit status is 1.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 Kim Save
# FUZZ_JOBS (default 3) limits the build; FUZZ_NO_BUILD=1 runs what is built (runs side by side);
# FUZZ_FLAGS adds libFuzzer flags. A unit's time-out is a minute: on a loaded machine the
# sanitizer's allocator alone can stall a unit for seconds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
seconds=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^caldrevin_fuzz_target(\([A-Za-z0-9]*\).*/\1/p' "$root/fuzz/CMakeLists.txt")
fi

if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCALDREVIN_FUZZ=ON -DCALDREVIN_TESTS=ON >/dev/null
  ninja -C "$build" -j "${FUZZ_JOBS:-3}" "${targets[@]/#/fuzz_}"
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy CALDREVIN_D3D8_UNPACED=1
# The GL driver and the harness's process-wide engine leave allocations at exit.
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
status=0
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  inputs=("$corpus" "$build/fuzz/seeds/$name")
  if [ -d "$root/fuzz/corpus/$name" ]; then
    inputs+=("$root/fuzz/corpus/$name")
  fi
  echo "== fuzz_$name for ${seconds}s"
  # shellcheck disable=SC2086
  if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" ${FUZZ_FLAGS:-} \
      "${inputs[@]}" 2>"$build/fuzz_$name.log"; then
    echo "fuzz_$name found a fault: see $build/fuzz_$name.log and $findings/" >&2
    status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz_$name.log" || true
done
exit $status
