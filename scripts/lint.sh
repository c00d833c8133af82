#!/bin/bash
# clang-tidy over src/ as the Linux build compiles it (.clang-tidy holds the checks). Prints the
# findings, or one line when there are none; exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/linux
[ -f "$build/compile_commands.json" ] || { echo "lint: configure the linux preset first"; exit 1; }
files='.*/src/(settings|window|cleaning|startup|ui|app|platform|platform/linux)/[^/]*\.cpp$'
count=$(grep -cE "\"file\": \"$PWD/src/(settings|window|cleaning|startup|ui|app|platform|platform/linux)/[^/\"]*\.cpp\"" \
    "$build/compile_commands.json" || true)
if ! output=$(run-clang-tidy-14 -p "$build" -quiet -j 2 "$files" 2>&1); then
    printf '%s\n' "$output" | sed 's/\x1b\[[0-9;]*m//g' | grep -E '(warning|error):' -A3 | head -200
    echo "clang-tidy: findings in src/"
    exit 1
fi
echo "clang-tidy: $count files of src/, no finding"
