#!/usr/bin/env bash
# Copies the screenshots of the three pages in both languages, which the
# end-to-end tests keep, into docs/screenshots/ for the README. Run the tests
# first, for example:
#   cmake --preset ci && cmake --build --preset ci && ctest --preset ci -R 'ProgramE2E|LanguagesE2E'
# BUILD_DIR names another build folder (default build-ci).
set -euo pipefail
cd "$(dirname "$0")/.."

artefacts=${BUILD_DIR:-build-ci}/tests/e2e-artefacts
target=docs/screenshots
# Each pair: the test's screenshot, the name in docs/screenshots/.
shots=(
  main_page.png buttons-zh.png
  advanced_page.png macros-zh.png
  colour_page.png lighting-zh.png
  english_main.png buttons-en.png
  english_advanced.png macros-en.png
  english_colour.png lighting-en.png
)
missing=0
for ((i = 0; i < ${#shots[@]}; i += 2)); do
  if [ ! -f "$artefacts/${shots[i]}" ]; then
    echo "update-screenshots.sh: $artefacts/${shots[i]} is missing; run the end-to-end tests first." >&2
    missing=1
  fi
done
[ "$missing" = 0 ] || exit 1
mkdir -p "$target"
for ((i = 0; i < ${#shots[@]}; i += 2)); do
  cp "$artefacts/${shots[i]}" "$target/${shots[i + 1]}"
  echo "$target/${shots[i + 1]}"
done
