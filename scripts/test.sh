#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs every test headless. CALDREVIN_WERROR=ON (the CI run) turns warnings into errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCALDREVIN_SANITIZE=ON -DCALDREVIN_TESTS=ON \
  -DCALDREVIN_WERROR="${CALDREVIN_WERROR:-OFF}"
cmake --build "$root/build/test"
cd "$root/build/test"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy CALDREVIN_D3D8_UNPACED=1
ctest --output-on-failure -j "$(nproc)"
