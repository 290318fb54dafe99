#!/usr/bin/env bash
# Fails when a C++ file differs from .clang-format, and names the files.
# Run `git ls-files '*.cpp' '*.h' | xargs clang-format -i` to fix them.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-format: not a git checkout, skipped"
  exit 0
fi
bad=()
while IFS= read -r -d '' f; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(git ls-files -z '*.cpp' '*.h')
if [ "${#bad[@]}" -gt 0 ]; then
  echo "check-format: these files are not formatted with .clang-format:"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check-format: all C++ files follow .clang-format"
