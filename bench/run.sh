#!/bin/bash
# Deletion benchmark: smetko-bench against `rm -rf` on identical trees, in the same run, in a
# fresh sandbox in the build tree. Each tree is a copy (cp -a) of one template made before any
# timing. For empty files (which measure the program) and for files of BYTES bytes, and for each
# of Smetko's three ways of deleting (empty: the temporary and chosen folder steps; sweep: the
# cache step; bins: the trash step), prints the median ratio of wall and processor time (user +
# system, all threads) to rm -rf's: on a quiet machine, and for empty files again while another
# process keeps one core busy. Each quiet round deletes a third copy with the floor (one thread,
# one fstatat and one unlinkat per item, no rule: what the exact count alone costs over rm -rf;
# bench/floor.cpp), the three going in every order in turn, and the line gives Smetko's
# processor time against the floor's of the same rounds and the floor's ratios to rm -rf's; with
# a core busy, the two sides go first in turn. Then the system calls per deleted entry (strace -f,
# a tree of 100 folders of 100 empty files: all threads, and the same without the look-ups of an
# item's facts that the count of space freed reads), and peak memory against the number of
# files. Then measuring (what the windows' sizes and --dry-run do) against `du -s` on the same
# tree of FOLDERS x FILES files of BYTES bytes: the median ratio of wall time, with a warm cache
# and, where the machine lets the benchmark drop the caches, a cold one; the space each counts;
# peak memory against files.
#   bench/run.sh [ROUNDS] [FOLDERS] [FILES] [BYTES]      (default 6 1000 100 4096)
# In ROUNDS a multiple of six, every side of a round goes in every place equally often.
# The ratios are measured on trees of every shape bench/make_tree.cpp makes (grouped, flat, wide,
# deep, mixed: FOLDERS x FILES files each); files of BYTES bytes on the grouped shape only.
# SMETKO_BENCH_MODES names fewer deleting modes (say "empty sweep"), or "floor" for the floor's
# own pairs against rm -rf, quiet and with a core busy; SMETKO_BENCH_SHAPES fewer shapes (say
# "wide"); SMETKO_BENCH_RATIOS_ONLY=1 stops after the ratios to rm -rf: all for comparing one
# change quickly.
# SMETKO_BENCH_BUILD names another folder holding smetko-bench and smetko-make-tree, to measure
# an earlier build the same way.
# On a machine with more than two processors everything runs on the first two it may use (the
# machine Smetko is measured for; "one core busy" is one of them), unless SMETKO_BENCH_CPUS names
# others (a list for taskset -c, or "all").
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${SMETKO_BENCH_PINNED:-}" ] && [ "${SMETKO_BENCH_CPUS:-}" != all ]; then
    cpus="${SMETKO_BENCH_CPUS:-}"
    if [ -z "$cpus" ] && [ "$(nproc)" -gt 2 ]; then
        # The first two of the allowed list ("0-3,8" and the like).
        cpus="$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status |
            tr ',' '\n' | awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c }' |
            head -n 2 | paste -sd,)"
    fi
    if [ -n "$cpus" ]; then
        echo "on processors $cpus of $(grep -c '^processor' /proc/cpuinfo)"
        SMETKO_BENCH_PINNED=1 exec taskset -c "$cpus" "$0" "$@"
    fi
fi
build="${SMETKO_BENCH_BUILD:-$here/../build/linux/bench}"
rounds="${1:-6}" folders="${2:-1000}" files="${3:-100}" bytes="${4:-4096}"
[ -x "$build/smetko-bench" ] || { echo "build first: make build-linux" >&2; exit 1; }

# shellcheck source=scripts/sandbox.sh
. "$here/../scripts/sandbox.sh"
# What keeps one core busy for the second series: a process of its own, spinning.
busy_pid=
busy_start() { bash -c 'while :; do :; done' & busy_pid=$!; }
busy_stop() { [ -z "$busy_pid" ] || { kill "$busy_pid"; wait "$busy_pid" 2>/dev/null || true; busy_pid=; }; }
sandbox="$(mktemp -d "$here/../build/linux/bench-sandbox.XXXXXX")"
trap 'busy_stop; rm -rf "$sandbox"' EXIT
sandbox_enter "$sandbox"
mkdir -p "$sandbox/trees"
export SMETKO_BENCH_SANDBOX="$sandbox"
trees="$sandbox/trees"
trash="$XDG_DATA_HOME/Trash"

# wall seconds, peak kilobytes and processor seconds (user + system) of one command
measure() { /usr/bin/time -f "%e %M %U %S" "$@" 2>&1 >/dev/null | tail -n 1 | awk '{ print $1, $2, $3 + $4 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 1) }'; }

# make_tree FOLDER FOLDERS FILES BYTES [SHAPE]: the tree, or for a trash (FOLDER ending in /Trash)
# the tree as its files/ with a record in info/ for each trashed item.
make_tree() {
    local folder="$1" item
    sync
    if [[ "$folder" == */Trash ]]; then
        mkdir -p "$folder/info"
        "$build/smetko-make-tree" "$folder/files" "$2" "$3" "$4" "${5:-grouped}"
        for item in "$folder/files"/*; do
            printf '[Trash Info]\nPath=/home/u/%s\nDeletionDate=2026-12-01T10:00:00\n' \
                "${item##*/}" >"$folder/info/${item##*/}.trashinfo"
        done
    else
        "$build/smetko-make-tree" "$folder" "$2" "$3" "$4" "${5:-grouped}"
    fi
    sync
}

# peak_memory MODE: smetko-bench MODE's peak memory on 10,000 and on 400,000 files.
peak_memory() {
    for count in 100 4000; do
        "$build/smetko-make-tree" "$trees/m$count" "$count" 100 16
        read -r _ kb _ < <(measure "$build/smetko-bench" "$1" "$trees/m$count")
        echo "  $((count * 100)) files: ${kb} KB"
        rm -rf "$trees/m$count"
    done
}

# Where each command's tree lies: bins works on the home trash only.
target() { if [ "$1" = bins ]; then echo "$trash"; else echo "$trees/smetko"; fi; }
# deleter COMMAND: sets `side` to the deleting side of a pair: smetko-bench COMMAND, or for floor
# the one-thread walk that only counts (bench/floor.cpp).
deleter() { if [ "$1" = floor ]; then side=("$build/smetko-floor"); else side=("$build/smetko-bench" "$1"); fi; }


# pairs COMMAND SIZE SHAPE [floor]: ROUNDS rounds on copies of one template, made on the first
# call for the shape and size and kept for the other commands. With "floor", each round deletes a
# third copy with the floor too, so that Smetko's processor time is set against the floor's of the
# same rounds, and the three go in every order in turn; without, the two sides of each pair go
# first in turn. Prints the medians of the wall and processor ratios to rm -rf's, the last
# peak memory of both sides, and with "floor" the median of the rounds' ratios of Smetko's
# processor time to the floor's and the medians of the floor's wall and processor ratios to
# rm -rf's (else "- - -").
template="$trees/template"
pairs() {
    local command="$1" size="$2" shape="$3" with_floor="${4:-}"
    local ratios=() cpu_ratios=() against_floor=() fl_ratios=() fl_cpu_ratios=()
    local rm_kb=0 sm_kb=0 copy order=() place copying left at args
    deleter "$command"
    copy=tree
    [ "$command" != bins ] || copy=Trash
    mkdir -p "$template"
    [ -d "$template/$copy" ] || make_tree "$template/$copy" "$folders" "$files" "$size" "$shape"
    for round in $(seq "$rounds"); do
        if [ -n "$with_floor" ]; then
            # Every order once in six rounds: a later place in a round costs more processor time
            # (on flat, rm -rf took about a tenth more last than first), so each side takes each
            # place equally often.
            case $(((round - 1) % 6)) in
                0) order=(rm sm fl) ;;
                1) order=(sm fl rm) ;;
                2) order=(fl rm sm) ;;
                3) order=(fl sm rm) ;;
                4) order=(sm rm fl) ;;
                *) order=(rm fl sm) ;;
            esac
        elif [ $((round % 2)) -eq 1 ]; then
            order=(rm sm)
        else
            order=(sm rm)
        fi
        # The side going K-th deletes the copy made K-th, in places/K (from 0): where a copy lies and when
        # it was made count too (on wide, the floor took 1.05 of its own processor time in the
        # folder Smetko's copy had), and go with the place in the round. Every copy at once,
        # before any timing (waiting for the copies alone: the process keeping a core busy runs
        # on).
        copying=()
        for place in "${!order[@]}"; do
            mkdir -p "$trees/places/$place"
            cp -a "$template/$copy" "$trees/places/$place/$copy" &
            copying+=($!)
        done
        wait "${copying[@]}"
        sync
        left=()
        for place in "${!order[@]}"; do
            at="$trees/places/$place/$copy" args=("$at")
            [ "$command" != bins ] || args=("$at/files" "$at/info")
            case ${order[place]} in
                rm) read -r rm_s rm_m rm_c < <(measure rm -rf "${args[@]}") ;;
                sm)
                    if [ "$command" = bins ]; then
                        # The trash step empties the home trash: this copy, for the round.
                        read -r sm_s sm_m sm_c < <(XDG_DATA_HOME="$trees/places/$place" \
                            measure "${side[@]}" "$at")
                    else
                        read -r sm_s sm_m sm_c < <(measure "${side[@]}" "$at")
                    fi
                    left+=("${args[@]}")
                    ;;
                fl)
                    read -r fl_s _ fl_c < <(measure "$build/smetko-floor" "${args[@]}")
                    left+=("${args[@]}")
                    ;;
            esac
        done
        [ -z "$(find "${left[@]}" -mindepth 1 | head -n 1)" ] ||
            { echo "smetko-bench $command or the floor left items" >&2; exit 1; }
        rm -rf "$trees/places"
        ratios+=("$(ratio "$sm_s" "$rm_s")")
        cpu_ratios+=("$(ratio "$sm_c" "$rm_c")")
        if [ -n "$with_floor" ]; then
            against_floor+=("$(ratio "$sm_c" "$fl_c")")
            fl_ratios+=("$(ratio "$fl_s" "$rm_s")")
            fl_cpu_ratios+=("$(ratio "$fl_c" "$rm_c")")
        fi
        rm_kb=$rm_m sm_kb=$sm_m
    done
    local floor_figures="- - -"
    [ -z "$with_floor" ] || floor_figures="$(printf '%s\n' "${against_floor[@]}" | median) $(printf '%s\n' "${fl_ratios[@]}" | median) $(printf '%s\n' "${fl_cpu_ratios[@]}" | median)"
    echo "$(printf '%s\n' "${ratios[@]}" | median) $(printf '%s\n' "${cpu_ratios[@]}" | median) $sm_kb $rm_kb $floor_figures"
}

echo "trees: $((folders * files)) files of each shape, $rounds rounds each"
echo "ratio to rm -rf (median of rounds): wall, processor time; quiet, also processor time against"
echo "the floor's of the same rounds, and the floor's own ratios"
for shape in ${SMETKO_BENCH_SHAPES:-grouped flat wide deep mixed}; do
    sizes=0
    [ "$shape" != grouped ] || sizes="$(printf "%s\n" 0 "$bytes" | sort -un)"
    for size in $sizes; do
        for command in ${SMETKO_BENCH_MODES:-empty sweep bins}; do
            with_floor=floor
            [ "$command" != floor ] || with_floor=
            read -r wall cpu sm_kb rm_kb against fl_wall fl_cpu < \
                <(pairs "$command" "$size" "$shape" "$with_floor")
            line="$(printf '%-7s %-6s %5s-byte files: quiet %s wall, %s processor' "$shape" \
                "$command" "$size" "$wall" "$cpu")"
            [ -z "$with_floor" ] ||
                line="$line ($against of the floor's; the floor $fl_wall wall, $fl_cpu processor)"
            if [ "$size" = 0 ]; then
                busy_start
                read -r busy_wall busy_cpu _ _ < <(pairs "$command" "$size" "$shape")
                busy_stop
                line="$line; one core busy $busy_wall wall, $busy_cpu processor"
            fi
            echo "$line (peak memory: smetko $sm_kb KB, rm -rf $rm_kb KB)"
        done
        rm -rf "$template"
    done
done

[ -z "${SMETKO_BENCH_RATIOS_ONLY:-}" ] || exit 0

echo "system calls per deleted entry (strace -f, 100 folders x 100 empty files; all threads, and"
echo "without the fstatat of each item that the count of space freed reads):"
syscalls() {  # calls of all threads of a command, and those but fstatat, from strace's traces
    rm -f "$sandbox"/trace.*
    strace -f -ff -o "$sandbox/trace" "$@" >/dev/null 2>&1
    local calls
    calls="$(cat "$sandbox"/trace.* | grep -v '^+++\|^---')"
    echo "$(grep -c '' <<<"$calls") $(grep -cv '^newfstatat(' <<<"$calls")"
}
for command in empty sweep bins floor rm; do
    if [ "$command" = rm ]; then
        make_tree "$trees/rm" 100 100 0
        entries=$(find "$trees/rm" -mindepth 1 | wc -l)
        read -r calls unstated < <(syscalls rm -rf "$trees/rm")
    else
        make_tree "$(target "$command")" 100 100 0
        entries=$(find "$(target "$command")" -mindepth 1 | wc -l)
        [ "$command" = bins ] && entries=$((entries - 2))  # files/ and info/ stay
        deleter "$command"
        read -r calls unstated < <(syscalls "${side[@]}" "$(target "$command")")
        rm -rf "$(target "$command")"
    fi
    printf '  %-6s %s calls for %s entries: %s per entry; %s without fstatat\n' "$command" \
        "$calls" "$entries" "$(ratio "$calls" "$entries")" "$(ratio "$unstated" "$entries")"
done

echo "peak memory against files deleted (empty):"
peak_memory empty

echo "measuring against du -s ($folders folders x $files files of $bytes bytes):"
make_tree "$trees/measured" "$folders" "$files" "$bytes"
# The folders' own blocks and the files' blocks, as du counts them, less the measured folder's
# own, which emptying it keeps.
read -r items bytes_counted < <("$build/smetko-bench" measure "$trees/measured")
du_bytes=$(( $(du -sB1 "$trees/measured" | cut -f1) - $(stat -c %b "$trees/measured") * 512 ))
echo "  counted: smetko $items items, $bytes_counted bytes; du -s $du_bytes bytes"
can_drop=no
if [ -w /proc/sys/vm/drop_caches ] && (sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
    can_drop=yes
fi
for cache in warm cold; do
    if [ "$cache" = cold ] && [ "$can_drop" = no ]; then
        echo "  cold: not measured (the caches cannot be dropped here)"
        continue
    fi
    ratios=() sm_kb=0 du_kb=0
    cold() { [ "$cache" = warm ] || { sync; echo 3 >/proc/sys/vm/drop_caches; }; }
    run_smetko() { cold; read -r sm_s sm_m _ < <(measure "$build/smetko-bench" measure "$trees/measured"); }
    run_du() { cold; read -r du_s du_m _ < <(measure du -s "$trees/measured"); }
    for round in $(seq "$rounds"); do
        # Alternate which goes first, as above.
        if [ $((round % 2)) -eq 1 ]; then run_smetko; run_du; else run_du; run_smetko; fi
        ratios+=("$(ratio "$sm_s" "$du_s")")
        sm_kb=$sm_m du_kb=$du_m
    done
    printf '  %s cache: median ratio to du -s %s wall (peak memory: smetko %s KB, du %s KB)\n' \
        "$cache" "$(printf '%s\n' "${ratios[@]}" | median)" "$sm_kb" "$du_kb"
done
rm -rf "$trees/measured"
echo "peak memory against files measured:"
peak_memory measure
