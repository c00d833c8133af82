#!/bin/bash
# Deletion benchmark: smetko-bench against `rm -rf` on identical trees, in the same run, side by
# side, in a fresh sandbox in the build tree. Prints the median ratio of each command to rm -rf
# and the peak memory of both, then peak memory against the number of files.
#   bench/run.sh [ROUNDS] [FOLDERS] [FILES] [BYTES]      (default 5 1000 100 4096)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/linux/bench"
rounds="${1:-5}" folders="${2:-1000}" files="${3:-100}" bytes="${4:-4096}"
[ -x "$build/smetko-bench" ] || { echo "build first: make build-linux" >&2; exit 1; }

sandbox="$(mktemp -d "$here/../build/linux/bench-sandbox.XXXXXX")"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox"/{home/.config,home/.local/share,home/.cache,run,tmp,trees}
chmod 700 "$sandbox/run"
export SMETKO_BENCH_SANDBOX="$sandbox" HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/home/.config"
export XDG_DATA_HOME="$sandbox/home/.local/share" XDG_CACHE_HOME="$sandbox/home/.cache"
export XDG_RUNTIME_DIR="$sandbox/run" TMPDIR="$sandbox/tmp"
trees="$sandbox/trees"

# wall seconds, peak kilobytes and processor seconds (user + system) of one command
measure() { /usr/bin/time -f "%e %M %U %S" "$@" 2>&1 >/dev/null | tail -n 1 | awk '{ print $1, $2, $3 + $4 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

make_tree() { sync; "$build/smetko-make-tree" "$1" "$folders" "$files" "$bytes"; sync; }

echo "tree: $folders folders x $files files x $bytes bytes = $((folders * files)) files"
for command in empty sweep; do
    ratios=() cpu_ratios=() rm_kb=0 smetko_kb=0
    for round in $(seq "$rounds"); do
        make_tree "$trees/rm"
        make_tree "$trees/smetko"
        # Alternate which goes first, so that neither always meets a colder cache.
        if [ $((round % 2)) -eq 1 ]; then
            read -r rm_s rm_m rm_c < <(measure rm -rf "$trees/rm")
            read -r sm_s sm_m sm_c < <(measure "$build/smetko-bench" "$command" "$trees/smetko")
        else
            read -r sm_s sm_m sm_c < <(measure "$build/smetko-bench" "$command" "$trees/smetko")
            read -r rm_s rm_m rm_c < <(measure rm -rf "$trees/rm")
        fi
        [ -z "$(ls -A "$trees/smetko")" ] || { echo "smetko-bench $command left items" >&2; exit 1; }
        rm -rf "$trees/smetko"
        ratios+=("$(awk -v a="$sm_s" -v b="$rm_s" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 1) }')")
        cpu_ratios+=("$(awk -v a="$sm_c" -v b="$rm_c" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 1) }')")
        rm_kb=$rm_m smetko_kb=$sm_m
        echo "  $command round $round: smetko ${sm_s}s (cpu ${sm_c}s), rm -rf ${rm_s}s (cpu ${rm_c}s)"
    done
    echo "$command: median ratio smetko/rm -rf = $(printf '%s\n' "${ratios[@]}" | median)" \
         "wall, $(printf '%s\n' "${cpu_ratios[@]}" | median) processor time" \
         "(peak memory: smetko ${smetko_kb} KB, rm -rf ${rm_kb} KB)"
done

echo "peak memory against files deleted (empty):"
for count in 100 4000; do
    "$build/smetko-make-tree" "$trees/m$count" "$count" 100 16
    read -r _ kb _ < <(measure "$build/smetko-bench" empty "$trees/m$count")
    echo "  $((count * 100)) files: ${kb} KB"
    rm -rf "$trees/m$count"
done
