#!/bin/bash
# gearspan-cli --batch against the same requests run in process: ROWS gears (default
# 1,000,000) through the whole program, file in, file out, and through
# cli_batch_baseline's bare loop of RunCalculationRequest. Prints both wall times, their
# ratio (the best of three runs each, measured in this one run) and the program's peak
# resident set size.
#
# Usage: bench/cli_batch.sh [BUILD_DIR]    (default: build; needs gearspan-cli and
#                                           bench/cli_batch_baseline built there)
# Environment: ROWS (default 1000000).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
rows=${ROWS:-1000000}
cli=$build/cli/gearspan-cli
baseline=$build/bench/cli_batch_baseline
for program in "$cli" "$baseline"; do
    [ -x "$program" ] || { echo "cli_batch.sh: $program is not built" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "cli_batch.sh: needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d /tmp/gearspan-cli-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# Seeded gears over the practical range, written as a user would type them.
/usr/bin/python3 - "$rows" >"$work/gears.csv" <<'PY'
import random, sys
rng = random.Random(9)
out = sys.stdout
out.write("z,m,alpha,beta,x\n")
modules = ["0.5", "1", "1.25", "1.5", "2", "2.5", "3", "4", "5", "6", "8", "10"]
for _ in range(int(sys.argv[1])):
    out.write("%d,%s,%s,%s,%s\n" % (
        rng.randint(6, 400), rng.choice(modules),
        rng.choice(["20", "20", "14.5", "25", "%.2f" % rng.uniform(15, 30)]),
        rng.choice(["0", "0", "%.3f" % rng.uniform(0, 40)]),
        rng.choice(["0", "0", "%.2f" % rng.uniform(-0.5, 1)])))
PY
echo "rows: $rows ($(stat -c %s "$work/gears.csv") bytes of CSV)"

best() { sort -n | head -n 1; }
bare=$(for _ in 1 2 3; do "$baseline" "$work/gears.csv" 2>/dev/null; done | best)
whole=$(for _ in 1 2 3; do
    start=$(date +%s%N)
    "$cli" --batch "$work/gears.csv" >"$work/spans.csv" || [ $? = 1 ]
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
done | best)
rss_kib=$( { /usr/bin/time -f %M "$cli" --batch "$work/gears.csv" 2>&1 >/dev/null || true; } | tail -n 1)
lines=$(wc -l <"$work/spans.csv")

echo "in-process requests (cli_batch_baseline): ${bare} s"
echo "gearspan-cli --batch FILE > FILE:         ${whole} s ($lines lines written)"
echo "ratio: $(awk -v a="$whole" -v b="$bare" 'BEGIN { printf "%.2f", a / b }') (limit 2)"
echo "peak RSS of gearspan-cli: ${rss_kib} KiB (limit 16384)"
