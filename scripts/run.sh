#!/usr/bin/env bash
# Builds the optimised program with the sample adventure beside it, then starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/run" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCALDREVIN_TESTS=OFF -DCALDREVIN_BENCH=OFF
cmake --build "$root/build/run"
exec "$root/build/run/caldrevin"
