#!/usr/bin/env bash
# Sets up, checks the formatting and that the code's Chinese texts are
# translatable, builds and runs every test: the CI build (warnings are errors)
# with the unit, shell and end-to-end tests, then the core again under
# AddressSanitizer+UBSan and ThreadSanitizer, then a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/check-format.sh
bash scripts/check-texts.sh

jobs=$(nproc)
run_preset() {
  local preset=$1
  echo "=== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [ "$preset" != fuzz ]; then
    echo "=== $preset tests"
    ctest --preset "$preset" -j "$jobs" --timeout 300
  fi
}

run_preset ci
echo "=== package checks"
bash scripts/check-package.sh build-ci
run_preset asan
run_preset tsan
if [ -x scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh
fi
echo "all test builds passed"
