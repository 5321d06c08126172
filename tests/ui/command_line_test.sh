#!/bin/bash
# The program's command line and its start without a usable display, run as a user would
# run it, without any X server:
#   command_line_test.sh PROGRAM VERSION
# Every way of failing to open a window ends in one line on stderr that names the display
# tried, and exit status 2 (never Qt's abort); --help and --version answer without a
# display; -platform and QT_QPA_PLATFORM are honoured.
set -uo pipefail

program=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run ENV... -- ARGS...: runs the program in a clean environment; sets status, out, err.
run() {
    local -a environment=()
    while [[ $1 != -- ]]; do environment+=("$1"); shift; done
    shift
    env -i PATH=/usr/bin:/bin HOME="$work" LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" \
        "${environment[@]}" timeout 20 "$program" "$@" >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out") err=$(cat "$work/err")
}

bad() {
    echo "FAIL: $case_name: $*"
    echo "  status $status; stdout: ${out:0:300}"
    echo "  stderr: ${err:0:600}"
    failures=$((failures + 1))
}

# name | environment (space-separated) | arguments | the display the line must name
no_display_cases=(
    'DISPLAY on a server that is not there|DISPLAY=:999||the X display ":999" (DISPLAY)'
    'DISPLAY empty|DISPLAY=||an X display (DISPLAY is empty)'
    'DISPLAY not set|||an X display (DISPLAY is not set)'
    'WAYLAND_DISPLAY with no compositor|WAYLAND_DISPLAY=gearspan-test-none||the Wayland display "gearspan-test-none" (WAYLAND_DISPLAY) or an X display (DISPLAY is not set)'
    'both displays unusable|WAYLAND_DISPLAY=gearspan-test-none DISPLAY=:999||the Wayland display "gearspan-test-none" (WAYLAND_DISPLAY) or the X display ":999" (DISPLAY)'
    'Wayland session without WAYLAND_DISPLAY|XDG_SESSION_TYPE=wayland||the Wayland display "wayland-0" (WAYLAND_DISPLAY is not set) or an X display (DISPLAY is not set)'
    '-display wins over DISPLAY|DISPLAY=:999|-display :998|the X display ":998" (-display)'
    'the value of -display is not an option|DISPLAY=:999|-display --help|the X display "--help" (-display)'
    'QT_QPA_PLATFORM=xcb|QT_QPA_PLATFORM=xcb DISPLAY=:999||the X display ":999" (DISPLAY)'
    'QT_QPA_PLATFORM=wayland|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=gearspan-test-none||the Wayland display "gearspan-test-none" (WAYLAND_DISPLAY)'
    '-platform wins over QT_QPA_PLATFORM|QT_QPA_PLATFORM=offscreen DISPLAY=:999|-platform xcb|the X display ":999" (DISPLAY)'
    'control characters are escaped|DISPLAY=:9'$'\e''[2J||the X display ":9\x1B[2J" (DISPLAY)'
)
for row in "${no_display_cases[@]}"; do
    IFS='|' read -r case_name environment arguments display <<<"$row"
    # shellcheck disable=SC2086  # both fields are word lists
    run $environment -- $arguments
    expected="gearspan: cannot open a window on $display; to run without a screen, use: xvfb-run -a $program"
    if [[ $status != 2 ]]; then
        bad "exit status $status, expected 2"
    elif [[ $err != "$expected" ]]; then
        bad "stderr is not the one line: $expected"
    elif [[ -n $out ]]; then
        bad "something on stdout"
    fi
done

# --help and --version: on stdout, status 0, no display needed, Qt's options around them.
case_name='--help'
run -- --help
{ [[ $status == 0 && -z $err && $out == "Usage: gearspan [OPTION]..."* &&
    $out == *"--version"* && $out == *"-platform NAME"* ]]; } || bad "not the help text"
case_name='--version after a Qt option'
run -- -platform offscreen --version
{ [[ $status == 0 && -z $err && $(head -n 1 "$work/out") == "gearspan $version" ]]; } ||
    bad "not the version text"
case_name='--version on a full stdout'
env -i PATH=/usr/bin:/bin "$program" --version >/dev/full 2>/dev/null
status=$? out='' err=''
[[ $status == 1 ]] || bad "a failed write must give status 1"

# An argument that neither the program nor Qt takes.
case_name='unknown argument'
run QT_QPA_PLATFORM=offscreen -- --frobnicate
{ [[ $status == 2 && $err == *'gearspan: unrecognized argument "--frobnicate"'* &&
    $err == *"Try 'gearspan --help'"* ]]; } || bad "not refused as usage"

# -platform and QT_QPA_PLATFORM that can open a window: the program runs until stopped.
for row in 'offscreen by -platform||-platform offscreen' \
           'offscreen by QT_QPA_PLATFORM|QT_QPA_PLATFORM=offscreen|' \
           '-platform wins over a bad DISPLAY|DISPLAY=:999|-platform offscreen'; do
    IFS='|' read -r case_name environment arguments <<<"$row"
    # shellcheck disable=SC2086
    env -i PATH=/usr/bin:/bin HOME="$work" LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" $environment \
        timeout 3 "$program" $arguments >"$work/out" 2>"$work/err"
    status=$? out=$(cat "$work/out") err=$(cat "$work/err")
    # 124: still running when timeout stopped it, the window open on the offscreen platform.
    { [[ $status == 124 && $err != *"cannot open"* ]]; } || bad "did not keep running"
done

if ((failures)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all command-line cases passed"
