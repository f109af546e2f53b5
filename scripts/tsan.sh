#!/usr/bin/env bash
# Builds the tests that run threads (audio, movie, game, the puzzles that play movies, and the
# end-to-end plays) with ThreadSanitizer in build/tsan and runs them headless. Reports of the
# software GL driver's own threads are suppressed (scripts/tsan.supp); any other report fails the
# run. The exit status is 1 when a test fails or a race is reported.
#   scripts/tsan.sh [TARGET...]     e.g. scripts/tsan.sh test_movie
# TSAN_JOBS (default 3) limits the build; TSAN_NO_BUILD=1 runs what is built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/tsan"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(test_audio_device test_audio_manager test_audio_pipe test_audio_sound test_movie test_movie_gl
           test_game test_puzzles test_app_gl)
fi

if [ "${TSAN_NO_BUILD:-0}" != 1 ]; then
  # The memory pool stays behind its own interface: the global new is the sanitizer's.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCALDREVIN_TESTS=ON \
    -DCALDREVIN_POOL_NEW=OFF -DCMAKE_C_FLAGS="-fsanitize=thread -O1 -g" \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1 -g" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
  # The plays run on the sample adventure beside the executable.
  ninja -C "$build" -j "${TSAN_JOBS:-3}" sample_data "${targets[@]/#/tests/}"
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy CALDREVIN_D3D8_UNPACED=1
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=0 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
status=0
cd "$build"
for name in "${targets[@]}"; do
  log="$build/$name.log"
  echo "== $name"
  if ! "$build/tests/$name" >"$log" 2>&1; then
    echo "$name failed or reported a race: see $log" >&2
    status=1
  fi
  grep -c "WARNING: ThreadSanitizer" "$log" | sed 's/^/   ThreadSanitizer reports: /' || true
  grep -E "^\[  (PASSED|FAILED)  \]" "$log" | sed 's/^/   /' || true
done
exit $status
