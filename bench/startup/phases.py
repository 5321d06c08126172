#!/usr/bin/python3
"""Runs startup_phases in each mode alternately and prints each phase's medians.

    phases.py --runs N PROGRAM MODE...

One unrecorded round first. Prints, for each mode, a table: phase, median CPU ms, median
wall ms, median VmHWM MiB at the phase's end, and the median total CPU up to the window
mapped (the phases before "mapped to first paint flushed").
"""
import argparse
import statistics
import subprocess
import sys

LAST_BEFORE_MAP = "show to mapped (MapNotify)"


def run(program, mode):
    done = subprocess.run([program, mode], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=30, check=True, text=True)
    phases = []
    for line in done.stdout.splitlines():
        name, cpu, wall, kib = line.split("\t")
        phases.append((name, float(cpu), float(wall), int(kib)))
    return phases


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("program")
    parser.add_argument("modes", nargs="+")
    args = parser.parse_args()
    results = {mode: [] for mode in args.modes}
    for round_number in range(args.runs + 1):
        for mode in args.modes:
            phases = run(args.program, mode)
            if round_number > 0:
                results[mode].append(phases)
    for mode in args.modes:
        runs = results[mode]
        print("%s (%d runs; medians)" % (mode, len(runs)))
        print("  %-36s %8s %8s %10s" % ("phase", "CPU ms", "wall ms", "VmHWM MiB"))
        names = [phase[0] for phase in runs[0]]
        for index, name in enumerate(names):
            cpu = statistics.median(run_[index][1] for run_ in runs)
            wall = statistics.median(run_[index][2] for run_ in runs)
            kib = statistics.median(run_[index][3] for run_ in runs)
            print("  %-36s %8.2f %8.2f %10.2f" % (name, cpu, wall, kib / 1024))
        if LAST_BEFORE_MAP in names:
            last = names.index(LAST_BEFORE_MAP)
            total = statistics.median(sum(p[1] for p in run_[:last + 1]) for run_ in runs)
            print("  %-36s %8.2f" % ("CPU to mapped, total", total))
        print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
