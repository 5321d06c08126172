#!/bin/bash
# The program's command line and its start without a usable display, run as a user would
# run it, without an X server (but for a private Xvfb on which the window must appear):
#   command_line_test.sh PROGRAM VERSION
# Every way of failing to open a window ends in one line on stderr that names the display
# tried, and exit status 2 (never Qt's abort); --help and --version answer without a
# display; -platform and QT_QPA_PLATFORM are honoured: the window shows where they say.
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

# -platform and QT_QPA_PLATFORM that can open a window: the window is shown there and the
# program runs until stopped. On X (a private Xvfb server) the window must be mapped; on the
# offscreen platform, which nothing outside the process can see, the program must have
# loaded that platform and no other, and be still running. Every wait is bounded only to
# stop a program that never gets there: the cases hold nothing about speed.
patience=120  # seconds
caption="公法线长度计算"
xvfb_pid=""
stop_xvfb() { [[ -z $xvfb_pid ]] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }; }
trap 'stop_xvfb; rm -rf "$work"' EXIT
# -noreset: the server must not reset (and refuse connections meanwhile) each time its last
# client, a window or a probe, goes away.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; i < patience * 10; i++)); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
live=":$(head -n 1 "$work/display" 2>/dev/null)"
if [[ $live == ":" ]]; then
    echo "FAIL: the private X server did not start: $(cat "$work/xvfb.log")"
    exit 1
fi

# shown_on KIND: waits until the running program ($pid) shows its window: "x" mapped on the
# live display, "offscreen" on the offscreen platform. Fails when the program exits first.
shown_on() {
    local kind=$1 id=""
    for ((i = 0; i < patience * 10; i++)); do
        kill -0 "$pid" 2>/dev/null || { echo "the program exited"; return 1; }
        if [[ $kind == x ]]; then
            id=$(DISPLAY=$live xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n 1)
            if [[ -n $id ]] && DISPLAY=$live xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
                return 0
            fi
        elif grep -q '/libqoffscreen\.so' "/proc/$pid/maps" 2>/dev/null; then
            if grep -q '/libqxcb\.so' "/proc/$pid/maps"; then
                echo "the xcb platform was loaded too"
                return 1
            fi
            # The main loop has started once the process waits with its window created.
            [[ $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) == S ]] && return 0
        fi
        sleep 0.1
    done
    echo "no window after $patience s"
    return 1
}

# name | environment (space-separated; LIVE is the private X display) | arguments | where
for row in 'offscreen by -platform|DISPLAY=LIVE|-platform offscreen|offscreen' \
           'offscreen by QT_QPA_PLATFORM|QT_QPA_PLATFORM=offscreen DISPLAY=LIVE||offscreen' \
           '-platform offscreen wins over a bad DISPLAY|DISPLAY=:999|-platform offscreen|offscreen' \
           'xcb by QT_QPA_PLATFORM|QT_QPA_PLATFORM=xcb DISPLAY=LIVE||x' \
           '-platform xcb wins over QT_QPA_PLATFORM|QT_QPA_PLATFORM=offscreen DISPLAY=LIVE|-platform xcb|x'; do
    IFS='|' read -r case_name environment arguments where <<<"$row"
    environment=${environment//LIVE/$live}
    # shellcheck disable=SC2086
    env -i PATH=/usr/bin:/bin HOME="$work" LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work" $environment \
        "$program" $arguments >"$work/out" 2>"$work/err" &
    pid=$!
    problem=$(shown_on "$where") && shown=1 || shown=0
    kill "$pid" 2>/dev/null
    wait "$pid"
    status=$? out=$(cat "$work/out") err=$(cat "$work/err")
    if ((!shown)); then
        bad "$problem"
    elif [[ $err == *"cannot open"* ]]; then
        bad "said it cannot open a window"
    fi
done

if ((failures)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all command-line cases passed"
