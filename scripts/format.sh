#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Formats the C++ sources of the checkout with clang-format and the style in
# .clang-format. With --check it changes nothing and fails when a file would
# change (CI runs it so).
#
#   scripts/format.sh            # format every tracked .cpp and .h
#   scripts/format.sh --check    # list the files that are not formatted; exit 1 if any
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || { echo "clang-format is not installed (apt-get install clang-format)" >&2; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')

if [ "${1:-}" = --check ]; then
    bad=0
    for f in "${files[@]}"; do
        if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
            echo "not formatted: $f"
            bad=1
        fi
    done
    [ "$bad" = 0 ] && echo "formatting: ${#files[@]} files as .clang-format says"
    exit "$bad"
fi
clang-format -i "${files[@]}"
