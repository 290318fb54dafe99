#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6dbus6 libgl-dev
  qt6-l10n-tools qt6-translations-l10n
  libudev-dev libx11-dev libxcb1-dev libxtst-dev libxi-dev libxdamage-dev libxfixes-dev
  libfuse3-dev fuse3 libglib2.0-bin gsettings-desktop-schemas
  xvfb xauth x11-utils xdotool trayer openbox imagemagick appstream jq desktop-file-utils lintian
  fonts-wqy-zenhei libfontconfig-dev
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
  weston qt6-wayland
  clang clang-format libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
