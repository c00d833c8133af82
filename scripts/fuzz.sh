#!/bin/bash
# Runs every fuzz target for the given seconds each (default 25) on a working corpus in the
# build tree, seeded from tests/fuzz/<target>/, two targets at a time (one a processor of the
# machine the project is built on). A crash, a leak or a broken rule fails the run and leaves its
# input in build/linux-fuzz/artifacts/.
set -euo pipefail
seconds="${1:-25}"
cd "$(dirname "$0")/.."
build="$PWD/build/linux-fuzz"
sandbox="$build/sandbox"
rm -rf "$sandbox"
mkdir -p "$sandbox" "$build/artifacts" "$build/logs"

# fuzz TARGET: one target's run, its output in build/linux-fuzz/logs/TARGET.
fuzz() {
    local target="$1" corpus="$build/corpus/$1"
    mkdir -p "$corpus" "$sandbox/$target"
    SMETKO_TEST_ROOT="$sandbox/$target" "$build/tests/fuzz/fuzz_$target" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$build/artifacts/$target-" "$corpus" "$PWD/tests/fuzz/$target" \
        >"$build/logs/$target" 2>&1
}

targets=(settings_file mount_table trash_records program_entry folder_check)
failed=()
for ((first = 0; first < ${#targets[@]}; first += 2)); do
    pids=() names=()
    for target in "${targets[@]:first:2}"; do
        fuzz "$target" &
        pids+=($!) names+=("$target")
    done
    for i in "${!pids[@]}"; do
        wait "${pids[i]}" || failed+=("${names[i]}")
    done
done
for target in "${targets[@]}"; do
    log="$build/logs/$target"
    if [[ " ${failed[*]} " == *" $target "* ]]; then
        tail -40 "$log"
        echo "fuzz_$target: FAILED"
        continue
    fi
    runs=$(grep -oE 'Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' || echo 0)
    echo "fuzz_$target: $runs runs in ${seconds} s, nothing found"
done
[ ${#failed[@]} -eq 0 ] || exit 1
rm -rf "$sandbox"
