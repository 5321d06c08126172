#!/usr/bin/env bash
# Start-up time, peak memory and click-to-paint time of gearspan, against an empty Qt window
# of the same size built the same way (minimal_window), and the same window with one line of
# Chinese text (label_window), all on one Xvfb server.
#   bench/startup/measure.sh
#   RUNS=30 CLICKS=500 BUILD_DIR=/tmp/b bench/startup/measure.sh
# RUNS: recorded runs of each program, alternating, after one unrecorded round (default 15,
# at least 10). CLICKS: clicks timed by click_latency (default 200). BUILD_DIR: the Release
# build to configure and use (default build-startup/ at the top of the sources).
# Start-up is the time from spawning the program to the MapNotify of its window; peak
# memory is VmHWM after the window has mapped and the program has idled for half a second.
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
for tool in cmake xvfb-run python3 timeout; do
    command -v "$tool" >/dev/null || fail "$tool is missing (Debian packages: cmake, xvfb, xauth, python3, coreutils)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The optimized build, as users get it. The build's output is shown only when it fails.
configure=(-DCMAKE_BUILD_TYPE=Release -DGEARSPAN_BUILD_UI=ON -DGEARSPAN_BENCH=ON)
[[ -e "$build_dir/CMakeCache.txt" ]] || configure+=(-DBUILD_TESTING=OFF)
if ! { timeout 900 cmake -S "$root" -B "$build_dir" "${configure[@]}" &&
       timeout 900 cmake --build "$build_dir" -j "$(nproc)" \
           --target gearspan minimal_window label_window click_latency; } >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    fail "the Release build failed (is add_subdirectory(startup) in bench/CMakeLists.txt?)"
fi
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

# One server for everything; every step inside has its own time limit, and the outer one
# takes the whole process group (server included) down if a step hangs regardless.
inner='set -e
timeout --kill-after=5 "$1" python3 "$2" --runs "$3" --log "$4/programs.log" \
    gearspan="$5" minimal="$6" label="$9" >"$4/runs.txt"
timeout --kill-after=5 120 "$7" "$8" >"$4/click.txt" 2>>"$4/programs.log"'
map_limit=$(( (runs + 1) * 3 * 30 + 30 ))
if ! timeout --kill-after=10 $(( map_limit + 200 )) \
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        bash -c "$inner" measure "$map_limit" "$here/map_time.py" "$runs" "$work" \
        "$gearspan" "$minimal" "$click_latency" "$clicks" "$label"; then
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

read -r g_ms g_ms_min g_ms_max < <(stats gearspan 3) || fail "no gearspan runs recorded"
read -r m_ms m_ms_min m_ms_max < <(stats minimal 3) || fail "no minimal_window runs recorded"
read -r g_kib g_kib_min g_kib_max < <(stats gearspan 4)
read -r m_kib m_kib_min m_kib_max < <(stats minimal 4)
read -r l_ms l_ms_min l_ms_max < <(stats label 3) || fail "no label_window runs recorded"
read -r l_kib l_kib_min l_kib_max < <(stats label 4)
read -r _ click_n _ click_first _ click_median _ click_p95 _ click_min _ click_max <"$work/click.txt" ||
    fail "click_latency printed nothing"

ratio=$(awk -v g="$g_ms" -v m="$m_ms" 'BEGIN { printf "%.2f", g / m }')
extra_mib=$(awk -v g="$g_kib" -v m="$m_kib" 'BEGIN { printf "%.1f", (g - m) / 1024 }')
rss_ratio=$(awk -v g="$g_kib" -v m="$m_kib" 'BEGIN { printf "%.2f", g / m }')
label_ratio=$(awk -v g="$g_ms" -v m="$l_ms" 'BEGIN { printf "%.2f", g / m }')
label_extra_mib=$(awk -v g="$g_kib" -v m="$l_kib" 'BEGIN { printf "%.1f", (g - m) / 1024 }')
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo "Release build: $build_dir; $runs runs of each program, alternating, on one Xvfb (1280x1024x24)"
echo
printf '%-16s %30s %34s\n' "" "start-up to mapped, ms" "peak RSS (VmHWM), MiB"
printf '%-16s %10s %9s %9s %12s %10s %10s\n' "" median min max median min max
printf '%-16s %10.1f %9.1f %9.1f %12s %10s %10s\n' gearspan "$g_ms" "$g_ms_min" "$g_ms_max" \
    "$(mib "$g_kib")" "$(mib "$g_kib_min")" "$(mib "$g_kib_max")"
printf '%-16s %10.1f %9.1f %9.1f %12s %10s %10s\n' minimal_window "$m_ms" "$m_ms_min" "$m_ms_max" \
    "$(mib "$m_kib")" "$(mib "$m_kib_min")" "$(mib "$m_kib_max")"
printf '%-16s %10.1f %9.1f %9.1f %12s %10s %10s\n' label_window "$l_ms" "$l_ms_min" "$l_ms_max" \
    "$(mib "$l_kib")" "$(mib "$l_kib_min")" "$(mib "$l_kib_max")"
echo
echo "click on OK to the six result fields painted, $click_n clicks (after 10 unrecorded):"
echo "  median $click_median ms, p95 $click_p95 ms, min $click_min ms, max $click_max ms; the very first click $click_first ms"
echo
printf '%-4s start-up: gearspan / minimal_window = %s (target at most 1.5)\n' \
    "$(verdict "$ratio" le 1.5)" "$ratio"
printf '%-4s peak RSS: gearspan - minimal_window = %s MiB, ratio %s (target at most 8 MiB more)\n' \
    "$(verdict "$extra_mib" le 8)" "$extra_mib" "$rss_ratio"
printf '%-4s click to painted: p95 %s ms, median %s ms (target under 16 ms)\n' \
    "$(verdict "$click_p95" lt 16)" "$click_p95" "$click_median"
echo "     (against the window with one Chinese label: start-up ratio $label_ratio, peak RSS $label_extra_mib MiB more)"
