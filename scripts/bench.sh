#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, then prints one table:
# figure, target, measured, the baseline measured in the same run, the ratio
# of the two, and for a target that is a ratio whether it is met.
#
#   scripts/bench.sh [--idle-seconds=N] [--runs=N] [--presses=N] [--only=NAME]
#
# --idle-seconds: length of each idle window (default 30; 5 gives a quick run)
# --runs: start-ups, page-switch cycles and picker openings (default 10)
# --presses: timed presses of the program and of the polling baseline (default 500 each)
# --only: run one benchmark program alone, named as in bench/ without its
#   prefix (memory, window, press, channel, dpi_flood, qt_repaint, ...), or
#   start-up: the window benchmark's start-up figure alone
set -euo pipefail
cd "$(dirname "$0")/.."

idle=30
runs=10
presses=500
only=
for arg in "$@"; do
  case "$arg" in
    --idle-seconds=*) idle=${arg#*=} ;;
    --runs=*) runs=${arg#*=} ;;
    --presses=*) presses=${arg#*=} ;;
    --only=*) only=${arg#*=} ;;
    *) echo "bench.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake --preset release "${launcher[@]}" >/dev/null
cmake --build --preset release -j "$(nproc)"

build=build-release
export KVO_PROGRAM_DIR=$PWD/$build/bin
results=$(mktemp)
trap 'rm -f "$results"' EXIT
# Whether the benchmark program of that name runs (all of them without --only).
wanted() { [ -z "$only" ] || [ "$1" = "$only" ] || [ "$1" = "real_$only" ]; }

# Google Benchmark programs: their medians become rows of the table. The
# in-process repaint runs on a private Xvfb of its own (xcb), so that the
# flush to the X server is part of what it times.
gbench_target() {
  case "$1" in
    "BM_FullRepaint "*) echo "< 2 ms" ;;
    BM_WindowShapeSmoothMask) echo "< 5 ms" ;;
    BM_MacroDrift*) echo "< 2 ms" ;;
    *) echo "-" ;;
  esac
}
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  name=$(basename "$b")
  case "$name" in bench_real_*|bench_baseline_*) continue ;; esac
  wanted "${name#bench_}" || continue
  echo "=== $name"
  json=$(mktemp)
  (cd "$build/bin" && "$OLDPWD/$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
      --benchmark_out="$json" --benchmark_out_format=json)
  baseline=$(jq -r '[.benchmarks[] | select(.aggregate_name=="median" and (.run_name|startswith("BM_PlainWidgetRepaint")))][0].real_time // empty' "$json")
  jq -r '.benchmarks[] | select(.aggregate_name=="median") | select(.run_name|startswith("BM_PlainWidgetRepaint")|not)
         | (.run_name | sub("/min_time:[0-9.]+"; "") | sub("/iterations:[0-9]+"; "") | sub("/(real|manual)_time"; "")
                      | sub("Page/0$"; "Page main") | sub("Page/1$"; "Page advanced") | sub("Page/2$"; "Page colour")
                      | sub("Repaint/0$"; "Repaint main") | sub("Repaint/1$"; "Repaint advanced") | sub("Repaint/2$"; "Repaint colour")) as $name
         | if .drift_ms != null then "\($name) drift|\(.drift_ms)|ms" else "\($name)|\(.real_time)|\(.time_unit)" end' "$json" |
    while IFS='|' read -r run value unit; do
      base="-"; ratio="n/a"
      if [ -n "$baseline" ] && [[ "$run" == "BM_FullRepaint "* ]]; then
        base=$(printf '%.3f %s' "$baseline" "$unit")
        ratio=$(awk -v a="$value" -v b="$baseline" 'BEGIN { printf "%.2f", a / b }')
      fi
      printf 'RESULT|%s: %s, median|%s|%.3f %s|%s|%s\n' "${name#bench_}" "$run" "$(gbench_target "$run")" \
        "$value" "$unit" "$base" "$ratio" >>"$results"
    done
  rm -f "$json"
done

# The real program driven from outside.
if wanted real_press; then
  echo "=== bench_real_press"
  "$build/bench/bench_real_press" --presses="$presses" | tee -a "$results"
fi
if wanted real_channel; then
  echo "=== bench_real_channel"
  "$build/bench/bench_real_channel" --flood-seconds="$((idle < 10 ? idle : 10))" | tee -a "$results"
fi
if wanted real_window; then
  echo "=== bench_real_window"
  "$build/bench/bench_real_window" --idle-seconds="$idle" --runs="$runs" | tee -a "$results"
elif [ "$only" = start-up ]; then
  echo "=== bench_real_window --start-up-only"
  "$build/bench/bench_real_window" --start-up-only --runs="$runs" | tee -a "$results"
fi
if wanted real_memory; then
  echo "=== bench_real_memory"
  "$build/bench/bench_real_memory" --runs="$(((runs + 1) / 2))" | tee -a "$results"
fi
if wanted real_dpi_flood; then
  echo "=== bench_real_dpi_flood"
  "$build/bench/bench_real_dpi_flood" | tee -a "$results"
fi

echo
echo "=== Figures (baseline measured in the same run; ratio = measured / baseline)"
grep '^RESULT|' "$results" | cut -d'|' -f2- |
  awk -F'|' 'BEGIN { printf "%-62s %-18s %-14s %-14s %-6s %s\n", "figure", "target", "measured", "baseline", "ratio", "met" }
             { printf "%-62s %-18s %-14s %-14s %-6s %s\n", $1, $2, $3, $4, $5, $6 }'
