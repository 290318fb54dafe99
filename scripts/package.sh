#!/usr/bin/env bash
# Sets up, builds the release program with everything it installs (skin,
# factory files, icons, man page) and makes the Debian package:
# build-release/kvo-tarvo_<version>_amd64.deb. Install it with
#   sudo apt install ./build-release/kvo-tarvo_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd build-release && cpack -G DEB)
ls build-release/kvo-tarvo_*_amd64.deb
