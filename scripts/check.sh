#!/bin/sh
# Style and QML checks: clang-format on every C++ file, qmllint on every QML module.
#   scripts/check.sh [build-dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/ci}
cd "$ROOT"
FORMAT=$(command -v clang-format-14 || command -v clang-format)
files=$(git ls-files '*.cpp' '*.h')
if ! "$FORMAT" --dry-run --Werror $files; then
    echo "check: clang-format differences (fix with: $FORMAT -i \$(git ls-files '*.cpp' '*.h'))" >&2
    exit 1
fi
cmake --build "$BUILD" --target all_qmllint
echo "check: clang-format and qmllint clean"
