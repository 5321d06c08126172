#!/bin/bash
# Runs one Qt Test program on a private X server of its own, so test programs can run in
# parallel.
#   run_under_xvfb.sh [--dpi N] [--locale NAME] -- PROGRAM [ARGS...]
# --dpi sets the server's Xft.dpi (the logical density Qt reports on xcb).
# --locale sets LC_ALL (default C.UTF-8). A glibc locale that is not installed is built
# into a private directory with localedef when its source is there; Qt reads the locale
# name from the environment either way.
set -euo pipefail

dpi=""
locale_name="C.UTF-8"
while [[ $# -gt 0 ]]; do
    case "$1" in
        --dpi) dpi="$2"; shift 2 ;;
        --locale) locale_name="$2"; shift 2 ;;
        --) shift; break ;;
        *) echo "run_under_xvfb.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[[ $# -gt 0 ]] || { echo "run_under_xvfb.sh: no program given" >&2; exit 2; }

for tool in xvfb-run xrdb; do
    command -v "$tool" >/dev/null || { echo "run_under_xvfb.sh: $tool is missing (install xvfb, xauth, x11-xserver-utils)" >&2; exit 2; }
done

work_dir="$(mktemp -d)"
trap 'rm -rf "$work_dir"' EXIT

normalized="$(echo "$locale_name" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')"
if ! locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$normalized"; then
    base="${locale_name%%.*}"
    if command -v localedef >/dev/null && [[ -e "/usr/share/i18n/locales/$base" ]]; then
        if localedef -i "$base" -f UTF-8 "$work_dir/$locale_name" 2>/dev/null; then
            export LOCPATH="$work_dir"
        fi
    fi
fi

unset LANGUAGE LC_NUMERIC LC_CTYPE LANG
export LC_ALL="$locale_name"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work_dir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export GEARSPAN_TEST_DPI="$dpi"

# The inner script sets the density before the program connects, then runs it.
inner='if [[ -n "$GEARSPAN_TEST_DPI" ]]; then echo "Xft.dpi: $GEARSPAN_TEST_DPI" | xrdb -merge; fi; exec "$@"'
# A random starting display number keeps parallel servers from racing for the same one.
exec xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1280x1024x24 -noreset" bash -c "$inner" run_under_xvfb "$@"
