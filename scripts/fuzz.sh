#!/bin/bash
# Runs every fuzz target for the given seconds each (default 25) on a working corpus in the
# build tree, seeded from tests/fuzz/<target>/. A crash, a leak or a broken rule fails the run and
# leaves its input in build/linux-fuzz/artifacts/.
set -euo pipefail
seconds="${1:-25}"
cd "$(dirname "$0")/.."
build="$PWD/build/linux-fuzz"
sandbox="$build/sandbox"
rm -rf "$sandbox"
mkdir -p "$sandbox" "$build/artifacts"
for target in settings_file mount_table trash_records program_entry folder_check; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    if ! output=$(SMETKO_TEST_ROOT="$sandbox" "$build/tests/fuzz/fuzz_$target" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$build/artifacts/$target-" "$corpus" "$PWD/tests/fuzz/$target" 2>&1); then
        printf '%s\n' "$output" | tail -40
        echo "fuzz_$target: FAILED"
        exit 1
    fi
    runs=$(printf '%s\n' "$output" | grep -oE 'Done [0-9]+ runs' | grep -oE '[0-9]+' || echo 0)
    echo "fuzz_$target: $runs runs in ${seconds} s, nothing found"
done
rm -rf "$sandbox"
