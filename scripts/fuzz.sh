#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer) and runs each fuzz target for a
# short while, starting from the seeds in tools/fuzz/seeds. FUZZ_SECONDS sets
# the time per target (default 20); FUZZ_BUILD_DIR the build folder (default
# the preset's build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
build=${FUZZ_BUILD_DIR:-build-fuzz}
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_hid_descriptor fuzz_ini_round_trip

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
echo "=== fuzz_hid_descriptor for ${seconds}s"
# New inputs go to the scratch corpus; the seed folder is only read.
mkdir "$corpus/hid_descriptor" "$corpus/ini_round_trip"
"$build/bin/fuzz_hid_descriptor" -max_total_time="$seconds" -max_len=4200 -print_final_stats=1 \
  "$corpus/hid_descriptor" tools/fuzz/seeds
echo "=== fuzz_ini_round_trip for ${seconds}s"
"$build/bin/fuzz_ini_round_trip" -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 \
  "$corpus/ini_round_trip" tools/fuzz/seeds/ini_round_trip
echo "fuzzing found nothing"
