#!/usr/bin/env bash
# Sets up, builds and starts the program against the virtual mouse, so it can
# be tried without the hardware. Pass --real to use the real mouse instead.
# Further arguments go to the program.
# With no display the program runs inside a private Xvfb: a screenshot of the
# window after start-up is saved to kvo-tarvo-screenshot.png (or $KVO_SCREENSHOT)
# and the program keeps running until interrupted (Ctrl+C).
# When the program ends before its window shows (another copy already runs
# for this user, no mouse, a bad option), the script says so and exits with
# the program's exit code.
# KVO_RUN_PROGRAM_DIR names a program folder built already (the tests use a
# copy of one); the script then neither sets up nor builds.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${KVO_RUN_PROGRAM_DIR:-}
if [ -z "$folder" ]; then
  bash scripts/setup.sh
  cmake --preset default >/dev/null
  # Only the program and what its folder needs at run time (the painted skin,
  # the shipped config.ini and macro files), not the tests.
  cmake --build build --target kvo-tarvo kvo_skins kvo_config_data kvo_macro_data -j "$(nproc)"
  folder=build/bin
fi

program=$folder/kvo-tarvo
for part in "$program" "$folder"/skins/skin_main.ini "$folder"/skins/defMacro.dat "$folder"/config.ini \
            "$folder"/Macro.dat; do
  if [ ! -e "$part" ]; then
    echo "run.sh: the build did not produce $part; the program folder is incomplete." >&2
    exit 1
  fi
done

args=(--virtual-mouse)
if [ "${1:-}" = "--real" ]; then
  shift
  args=()
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "${args[@]}" "$@"
fi

shot=${KVO_SCREENSHOT:-$PWD/kvo-tarvo-screenshot.png}
echo "No display: starting the program inside Xvfb."
# Xvfb runs in a session of its own, so Ctrl+C in the terminal reaches the
# program (which then shuts down in order) but not the X server it still needs.
displayfile="${TMPDIR:-/tmp}/kvo-xvfb.$$"
setsid Xvfb -displayfd 4 -nolisten tcp -screen 0 1024x768x24 4>"$displayfile" &
xvfb=$!
app=
cleanup() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  kill "$xvfb" 2>/dev/null || true
  rm -f "$displayfile"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
if [ ! -s "$displayfile" ]; then
  echo "run.sh: Xvfb did not start." >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$displayfile")"

"$program" "${args[@]}" "$@" &
app=$!
# Ctrl+C, or the script being ended, closes the program through its own
# shutdown; the loop at the end waits for it.
interrupted=
trap 'interrupted=1; kill -TERM "$app" 2>/dev/null || true' INT TERM HUP

# True once the program has ended; its exit code is then in $code.
ended() {
  if kill -0 "$app" 2>/dev/null; then
    return 1
  fi
  code=0
  wait "$app" || code=$?
  app=
}

report_early_end() {
  if [ -n "$interrupted" ]; then
    exit "$code"
  fi
  echo "run.sh: the program ended before its window showed, with exit code $code; no screenshot was taken." >&2
  if [ "$code" = 0 ]; then
    echo "run.sh: (exit code 0 at once: another copy of it already runs for this user and was brought to the front)" >&2
  fi
  exit "$code"
}

shown=
for _ in $(seq 100); do
  if ended; then report_early_end; fi
  # By the process, not by the title: the title follows the language.
  if xdotool search --onlyvisible --pid "$app" >/dev/null 2>&1; then
    shown=1
    break
  fi
  sleep 0.1
done
sleep 0.5
if ended; then report_early_end; fi
if [ -z "$shown" ]; then
  echo "run.sh: the window has not shown after 10 s; the screenshot may be empty." >&2
fi
import -window root -crop 800x600+0+0 "$shot"
echo "Screenshot of the window: $shot"
echo "The program runs on display $DISPLAY; press Ctrl+C to end it."

code=0
while :; do
  status=0
  wait "$app" || status=$?
  if ! kill -0 "$app" 2>/dev/null; then
    code=$status
    break
  fi
done
app=
exit "$code"
