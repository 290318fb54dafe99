#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer+UBSan) and runs
# every fuzz target of the build (bin/fuzz_*) in turn for a while, each
# starting from its seeds in tools/fuzz/seeds/<name>/ (fuzz_<name>).
#
#   scripts/fuzz.sh                 # 14 s per target, as the test command runs it
#   scripts/fuzz.sh --seconds 600   # a longer run: 10 minutes per target
#   scripts/fuzz.sh --seconds 60 skin listener   # only these targets
#
# FUZZ_SECONDS sets the default time per target; FUZZ_BUILD_DIR the build
# folder (default the preset's build-fuzz). New inputs go to a scratch corpus
# that is removed at the end; the seed folders are only read. A target that
# fails leaves its input as build-fuzz/fuzz-findings/<name>/crash-* and the
# script ends with exit code 1 after running the others.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-14}
build=${FUZZ_BUILD_DIR:-build-fuzz}
only=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --seconds=*) seconds=${1#--seconds=}; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) only+=("$1"); shift ;;
  esac
done
case $seconds in
  ''|*[!0-9]*) echo "fuzz.sh: --seconds takes a whole number of seconds, not '$seconds'" >&2; exit 2 ;;
esac

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=()
if [ ${#only[@]} -gt 0 ]; then
  for name in "${only[@]}"; do
    [ -x "$build/bin/fuzz_$name" ] || { echo "fuzz.sh: no fuzz target fuzz_$name in $build/bin" >&2; exit 2; }
    targets+=("$build/bin/fuzz_$name")
  done
else
  for target in "$build"/bin/fuzz_*; do
    [ -x "$target" ] && targets+=("$target")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: the fuzz build made no fuzz_* target" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
for target in "${targets[@]}"; do
  name=${target##*/fuzz_}
  seeds=tools/fuzz/seeds/$name
  findings=$build/fuzz-findings/$name
  mkdir -p "$scratch/$name" "$findings"
  echo "=== fuzz_$name for ${seconds}s"
  args=("$scratch/$name")
  [ -d "$seeds" ] && args+=("$seeds")
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${args[@]}"; then
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/fuzz-findings/)" >&2
  exit 1
fi
echo "fuzzing found nothing (${#targets[@]} targets, ${seconds}s each)"
