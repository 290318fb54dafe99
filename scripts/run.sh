#!/usr/bin/env bash
# Sets up, builds and starts the program. Without the mouse it runs against
# the virtual mouse; pass --real to use the real mouse instead. Further
# arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

exec build/bin/kvo-tarvo "$@"
