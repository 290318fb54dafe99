#!/usr/bin/env bash
# Sets up, builds and starts the program against the virtual mouse, so it can
# be tried without the hardware. Pass --real to use the real mouse instead.
# Further arguments go to the program.
# With no display the program runs inside a private Xvfb: a screenshot of the
# window after start-up is saved to kvo-tarvo-screenshot.png (or $KVO_SCREENSHOT)
# and the program keeps running until interrupted (Ctrl+C).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

args=(--virtual-mouse)
if [ "${1:-}" = "--real" ]; then
  shift
  args=()
fi
program=build/bin/kvo-tarvo

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "${args[@]}" "$@"
fi

shot=${KVO_SCREENSHOT:-$PWD/kvo-tarvo-screenshot.png}
echo "No display: starting the program inside Xvfb."
Xvfb -displayfd 4 -nolisten tcp -screen 0 1024x768x24 4>"${TMPDIR:-/tmp}/kvo-xvfb.$$" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "${TMPDIR:-/tmp}/kvo-xvfb.$$" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "${TMPDIR:-/tmp}/kvo-xvfb.$$")"
rm -f "${TMPDIR:-/tmp}/kvo-xvfb.$$"
"$program" "${args[@]}" "$@" &
app=$!
cleanup() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT INT TERM
for _ in $(seq 100); do
  xdotool search --onlyvisible --name "岚枢6键宏编程游戏鼠" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 0.5
import -window root -crop 800x600+0+0 "$shot"
echo "Screenshot of the window: $shot"
echo "The program runs on display $DISPLAY; press Ctrl+C to end it."
wait "$app"
