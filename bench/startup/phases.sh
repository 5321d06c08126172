#!/usr/bin/env bash
# Where gearspan's start-up goes, phase by phase, against the yardstick windows: runs
# startup_phases (see there for the phases) in each mode alternately on one Xvfb server
# under one session bus, as measure.sh does, and prints the median of each phase.
#   bench/startup/phases.sh
#   RUNS=31 BUILD_DIR=/tmp/b bench/startup/phases.sh
# RUNS: recorded rounds (default 21). BUILD_DIR: the Release build to configure and use
# (default build-startup/ at the top of the sources); JOBS parallel build jobs (default 6).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${RUNS:-21}
build_dir=${BUILD_DIR:-$root/build-startup}

fail() { echo "phases.sh: $*" >&2; exit 1; }
[[ "$runs" =~ ^[0-9]+$ ]] && (( runs >= 1 )) || fail "RUNS must be a positive number"
for tool in cmake xvfb-run python3 timeout dbus-run-session; do
    command -v "$tool" >/dev/null ||
        fail "$tool is missing (Debian packages: cmake, xvfb, xauth, python3, coreutils, dbus-daemon)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$here/common.sh"
build_release_targets startup_phases

unset LANGUAGE LANG LC_NUMERIC LC_CTYPE WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
export LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

timeout --kill-after=10 $(( (runs + 1) * 4 * 30 + 60 )) \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    python3 "$here/phases.py" --runs "$runs" "$build_dir/bench/startup/startup_phases" \
    gearspan steps label minimal 2>"$work/session.log" || { cat "$work/session.log" >&2; fail "a run failed"; }
