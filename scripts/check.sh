#!/bin/sh
# Style and QML checks: clang-format on every C++ file, plain text in QML, qmllint on every QML module.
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
# Text from the server, its customers and agents is plain text (the style's Label does so): a
# bare Text or TextEdit states its textFormat, and no QML asks for rich text or markdown.
qml=$(git ls-files 'app/*.qml')
if ! awk '
    FNR == 1 { depth = 0; open = 0 }
    /^[[:space:]]*\/\// { next }
    /(Text|TextEdit)\.(RichText|StyledText|AutoText|MarkdownText)/ {
        print FILENAME ":" FNR ": markup text format"; bad = 1
    }
    {
        line = $0
        if (!open && line ~ /(^|[^.A-Za-z0-9_])(Text|TextEdit)[[:space:]]*\{/) {
            open = 1; depth = 0; start = FNR; stated = 0
        }
        if (open) {
            if (line ~ /textFormat[[:space:]]*:/) stated = 1
            depth += gsub(/\{/, "{", line) - gsub(/\}/, "}", line)
            if (depth <= 0) {
                if (!stated) { print FILENAME ":" start ": Text without textFormat: Text.PlainText"; bad = 1 }
                open = 0
            }
        }
    }
    END { exit bad }' $qml; then
    echo "check: QML text items must draw plain text (use Label, or state textFormat: Text.PlainText)" >&2
    exit 1
fi
cmake --build "$BUILD" --target all_qmllint
echo "check: clang-format, plain text and qmllint clean"
