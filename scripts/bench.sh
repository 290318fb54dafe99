#!/usr/bin/env bash
# Builds and runs every benchmark (release build) and prints the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "=== $(basename "$b")"
  (cd build/bin && "$OLDPWD/$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@")
done
