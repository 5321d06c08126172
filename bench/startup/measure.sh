#!/usr/bin/env bash
# Start-up time, CPU time, peak memory and click-to-paint time of gearspan, against an empty
# Qt window of the same size built the same way (minimal_window), and the same window with
# one line of Chinese text in the same face (label_window), all on one Xvfb server and under
# one D-Bus session bus, as on a desktop.
#   bench/startup/measure.sh
#   RUNS=21 CLICKS=500 BUILD_DIR=/tmp/b bench/startup/measure.sh
#   EXTRA="before=/tmp/old/gearspan" RUNS=21 bench/startup/measure.sh
# RUNS: recorded runs of each program, alternating, after one unrecorded round (default 15,
# at least 10). CLICKS: clicks timed by click_latency (default 200). BUILD_DIR: the Release
# build to configure and use (default build-startup/ at the top of the sources), built
# with JOBS parallel jobs (default 6). EXTRA:
# more programs to run in the same rounds, as NAME=PROGRAM separated by spaces (an older
# build of gearspan, say; keep its file name gearspan, which gives the window its title).
# Start-up is the time from spawning the program to the MapNotify of its window; its CPU
# time is the program's CPU time (every thread, user and system) at that moment; peak
# memory is VmHWM after the window has mapped and the program has idled for half a second.
# Without a session bus, libdbus would try to autolaunch one and the accessibility bridge
# would wait for it; the one bus here is shared by every run, as a desktop session's is.
# It prints each target with PASS or MISS and exits 0 either way; it exits 1 only when
# something could not be built or run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${RUNS:-15}
clicks=${CLICKS:-200}
build_dir=${BUILD_DIR:-$root/build-startup}

fail() { echo "measure.sh: $*" >&2; exit 1; }

[[ "$runs" =~ ^[0-9]+$ ]] && (( runs >= 10 )) || fail "RUNS must be a number of at least 10"
[[ "$clicks" =~ ^[0-9]+$ ]] && (( clicks >= 1 )) || fail "CLICKS must be a positive number"
for tool in cmake xvfb-run python3 timeout dbus-run-session; do
    command -v "$tool" >/dev/null ||
        fail "$tool is missing (Debian packages: cmake, xvfb, xauth, python3, coreutils, dbus-daemon)"
done
extra=()
for item in ${EXTRA:-}; do
    [[ "$item" =~ ^[A-Za-z0-9_]+=.+$ && -x "${item#*=}" ]] ||
        fail "EXTRA: $item is not NAME=PROGRAM with an executable PROGRAM"
    extra+=("$item")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$here/common.sh"
build_release_targets gearspan minimal_window label_window click_latency
gearspan=$build_dir/ui/gearspan
minimal=$build_dir/bench/startup/minimal_window
label=$build_dir/bench/startup/label_window
click_latency=$build_dir/bench/startup/click_latency

# Neither the developer's regional settings nor their display or desktop reach the programs.
unset LANGUAGE LANG LC_NUMERIC LC_CTYPE WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
export LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# One session bus and one X server for everything; every step inside has its own time
# limit, and the outer one takes the whole process group (bus and server included) down if
# a step hangs regardless.
inner='set -e
[[ -n "$DBUS_SESSION_BUS_ADDRESS" ]] || { echo "no session bus" >&2; exit 1; }
timeout --kill-after=5 "$1" python3 "$2" --runs "$3" --log "$4/programs.log" \
    gearspan="$5" minimal="$6" label="$9" "${@:10}" >"$4/runs.txt"
timeout --kill-after=5 120 "$7" "$8" >"$4/click.txt" 2>>"$4/programs.log"'
map_limit=$(( (runs + 1) * (3 + ${#extra[@]}) * 30 + 30 ))
if ! timeout --kill-after=10 $(( map_limit + 200 )) \
        dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        bash -c "$inner" measure "$map_limit" "$here/map_time.py" "$runs" "$work" \
        "$gearspan" "$minimal" "$click_latency" "$clicks" "$label" "${extra[@]}" \
        2>"$work/session.log"; then
    cat "$work/session.log" >&2
    [[ -s "$work/programs.log" ]] && cat "$work/programs.log" >&2
    fail "a measurement did not complete"
fi

# Median, minimum and maximum of one column for one program.
stats() {  # name column
    awk -v name="$1" -v column="$2" '$1 == name { print $column }' "$work/runs.txt" | sort -g |
        awk '{ v[NR] = $1 } END {
                 if (NR == 0) exit 1
                 median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                 printf "%s %s %s\n", median, v[1], v[NR] }'
}
# PASS when VALUE is at most (le) or below (lt) LIMIT.
verdict() {  # value le|lt limit
    if awk -v v="$1" -v op="$2" -v limit="$3" \
           'BEGIN { exit !(op == "le" ? v + 0 <= limit + 0 : v + 0 < limit + 0) }'; then
        echo PASS
    else
        echo MISS
    fi
}

# Median, minimum and maximum of each program's wall time (ms), CPU time (ms) and peak
# RSS (KiB); and, for each program but the yardsticks, the median over rounds of its CPU
# time divided by the label window's in the same round.
names=(gearspan minimal label)
for item in "${extra[@]}"; do names+=("${item%%=*}"); done
declare -A median minimum maximum
for name in "${names[@]}"; do
    for column in 3 8 4; do
        read -r median[$name.$column] minimum[$name.$column] maximum[$name.$column] \
            < <(stats "$name" "$column") || fail "no $name runs recorded"
    done
done
paired_ratio() {  # name [against]: median over rounds of name's CPU / against's (label's)
    awk -v name="$1" -v against="${2:-label}" '$1 == name { cpu[$2] = $8 } $1 == against { base[$2] = $8 }
        END { for (r in cpu) if (r in base) print cpu[r] / base[r] }' "$work/runs.txt" |
        sort -g | awk '{ v[NR] = $1 } END {
            printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
read -r _ click_n _ click_first _ click_median _ click_p95 _ click_min _ click_max <"$work/click.txt" ||
    fail "click_latency printed nothing"
mib() { awk -v k="$1" 'BEGIN { printf "%.2f", k / 1024 }'; }
mib_more() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (a - b) / 1024 }'; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

echo "Release build: $build_dir; $runs runs of each program, alternating, on one Xvfb (1280x1024x24), one session bus"
echo
printf '%-16s %23s %23s %26s %22s\n' "" "wall to mapped, ms" "CPU to mapped, ms" "peak RSS (VmHWM), MiB" "against label_window"
printf '%-16s %7s %7s %7s %7s %7s %7s %8s %8s %8s %8s %6s %6s\n' "" median min max median min max \
    median min max "CPU" "paired" "+MiB"
for name in "${names[@]}"; do
    label_vs="$(div "${median[$name.8]}" "${median[label.8]}") $(paired_ratio "$name") $(mib_more "${median[$name.4]}" "${median[label.4]}")"
    read -r cpu_ratio pair_ratio extra_rss <<<"$label_vs"
    printf '%-16s %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %8s %8s %8s %8s %6s %6s\n' "$name" \
        "${median[$name.3]}" "${minimum[$name.3]}" "${maximum[$name.3]}" \
        "${median[$name.8]}" "${minimum[$name.8]}" "${maximum[$name.8]}" \
        "$(mib "${median[$name.4]}")" "$(mib "${minimum[$name.4]}")" "$(mib "${maximum[$name.4]}")" \
        "$cpu_ratio" "$pair_ratio" "$extra_rss"
done
echo "(CPU: ratio of the medians; paired: median of the ratios within each round)"
for item in "${extra[@]}"; do
    printf 'gearspan against %s, CPU to mapped: ratio of the medians %s, paired %s; peak RSS difference %s MiB\n' \
        "${item%%=*}" "$(div "${median[gearspan.8]}" "${median[${item%%=*}.8]}")" \
        "$(paired_ratio gearspan "${item%%=*}")" \
        "$(mib_more "${median[gearspan.4]}" "${median[${item%%=*}.4]}")"
done
echo
echo "click on OK to the six result fields painted, $click_n clicks (after 10 unrecorded):"
echo "  median $click_median ms, p95 $click_p95 ms, min $click_min ms, max $click_max ms; the very first click $click_first ms"
echo

cpu_ratio=$(div "${median[gearspan.8]}" "${median[label.8]}")
label_extra_mib=$(mib_more "${median[gearspan.4]}" "${median[label.4]}")
ratio=$(div "${median[gearspan.3]}" "${median[minimal.3]}")
extra_mib=$(mib_more "${median[gearspan.4]}" "${median[minimal.4]}")
printf '%-4s start-up CPU: gearspan / label_window = %s (target at most 1.15)\n' \
    "$(verdict "$cpu_ratio" le 1.15)" "$cpu_ratio"
printf '%-4s peak RSS: gearspan - label_window = %s MiB (target at most 2.5 MiB more)\n' \
    "$(verdict "$label_extra_mib" le 2.5)" "$label_extra_mib"
click_verdict=$(verdict "$click_median" lt 2)
[[ $(verdict "$click_p95" lt 16) == PASS ]] || click_verdict=MISS
printf '%-4s click to painted: median %s ms, p95 %s ms (target: median under 2 ms, p95 under 16 ms)\n' \
    "$click_verdict" "$click_median" "$click_p95"
printf '%-4s start-up wall: gearspan / minimal_window = %s (target at most 1.5)\n' \
    "$(verdict "$ratio" le 1.5)" "$ratio"
printf '%-4s peak RSS: gearspan - minimal_window = %s MiB (target at most 8 MiB more)\n' \
    "$(verdict "$extra_mib" le 8)" "$extra_mib"
