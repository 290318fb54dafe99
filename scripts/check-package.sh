#!/usr/bin/env bash
# Checks what the distribution checks: the menu entry (desktop-file-validate),
# the AppStream metainfo (appstreamcli) and the Debian package built from a
# build folder (lintian, no error or warning). The package must carry the
# factory config.ini and Macro.dat, never the copies that running the build
# folder's program edits: the check edits those copies first and puts them
# back afterwards.
# Usage: scripts/check-package.sh [BUILD_DIR]   (default build-ci)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-ci}

desktop-file-validate data/linux/kvo-tarvo.desktop
appstreamcli validate --no-net --pedantic data/linux/io.github.kvotarvo.KvoTarvo.metainfo.xml

work=$(mktemp -d)
saved=()
restore() {
  for f in "${saved[@]}"; do mv -f "$work/saved-$(basename "$f")" "$f"; done
  rm -rf "$work"
}
trap restore EXIT
for f in "$build/bin/config.ini" "$build/bin/Macro.dat"; do
  cp -p "$f" "$work/saved-$(basename "$f")"
  saved+=("$f")
  printf '\n; edited in the build folder\n' >>"$f"
done

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/package/kvo-tarvo_*.deb)
dpkg-deb -x "$deb" "$work/root"
for f in config.ini Macro.dat; do
  if ! cmp -s "$work/root/usr/share/kvo-tarvo/$f" "$build/factory/$f"; then
    echo "check-package: the package's $f is not the factory file" >&2
    exit 1
  fi
done
# Root gets a notice from lintian, nothing else; the tags it reports as
# information (hardening hints) are not errors or warnings.
status=0
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || { echo "check-package: lintian found errors or warnings" >&2; exit 1; }
echo "check-package: desktop entry, metainfo and $(basename "$deb") pass"
