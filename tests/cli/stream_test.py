#!/usr/bin/python3
"""Feeds gearspan-cli --batch CSV and TSV inputs of several hundred kilobytes whose quoted
fields, doubled quotes, commas, line breaks and CR LF line ends fall on every side of the
reader's block boundaries, and checks every row against Python's own csv module: the input
columns come back unchanged and each row holds the results of its gear.

With --max-rss-kib it also runs a batch of some 40 MB from a file and checks that the
program's peak resident set stays under the limit: the batch streams.

Usage: stream_test.py --program PATH [--max-rss-kib N]
"""

import argparse
import csv
import io
import os
import random
import subprocess
import sys
import tempfile
import time

GEARS = {  # z, m → k, W_k, k_minus_1, W_k_minus_1, k_plus_1, W_k_plus_1, error
    ("30", "1"): ["4", "10.7526", "3", "7.8005", "5", "13.7048", ""],
    ("18", "1"): ["2", "4.6803", "1", "1.7282", "3", "7.6324", ""],
    ("30 ", "1"): ["", "", "", "", "", "", "'30 ' 不是一个有效的整形值."],
}


def random_note(rng, tsv):
    alphabet = "ab ,\"\r\n齿" if not tsv else "ab ,\"\r齿"
    text = "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 40)))
    if tsv:
        # A TSV field holds no tab and no line end; a CR before the LF would end the line.
        text = text.replace("\r", "")
    return text


def check(program, rng, tsv):
    rows = []
    for _ in range(12000):
        gear = rng.choice(list(GEARS))
        rows.append([random_note(rng, tsv), gear[0], gear[1]])
    data = io.StringIO(newline="")
    if tsv:
        data.write("note\tz\tm\n")
        for row in rows:
            data.write("\t".join(row) + rng.choice(["\n", "\r\n"]))
    else:
        writer = csv.writer(data, lineterminator="\r\n")
        writer.writerow(["note", "z", "m"])
        writer.writerows(rows)
    completed = subprocess.run([program, "--batch", "-", "--input-format", "tsv" if tsv else "csv",
                                "--format", "csv"],
                               input=data.getvalue().encode("utf-8"), capture_output=True, timeout=120)
    if completed.returncode != 1 or completed.stderr:
        return ["exit status %d, stderr %r" % (completed.returncode, completed.stderr[:300])]
    output = list(csv.reader(io.StringIO(completed.stdout.decode("utf-8"), newline="")))
    problems = []
    if len(output) != len(rows) + 1:
        problems.append("%d output rows for %d" % (len(output) - 1, len(rows)))
    for number, (row, got) in enumerate(zip(rows, output[1:]), 2):
        expected = row + GEARS[(row[1], row[2])]
        if got != expected:
            problems.append("row %d: %r, expected %r" % (number, got, expected))
            if len(problems) > 5:
                break
    return problems


def peak_rss_kib(process):
    """The highest VmHWM seen in /proc while the process runs (its own image only; the
    children's rusage would count the forking interpreter's pages too)."""
    peak = 0
    while process.poll() is None:
        try:
            with open("/proc/%d/status" % process.pid) as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]))
        except (OSError, ValueError):
            pass
        time.sleep(0.01)
    return peak


def check_memory(program, limit_kib):
    """Peak RSS of one batch much larger than the limit, input from a file, output discarded."""
    with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as batch:
        batch.write("note,z,m,alpha,beta,x\n")
        line = "%s,25,2,20,15,0.3\n" % ("n" * 60)
        for _ in range(600000):
            batch.write(line)
        path = batch.name
    try:
        size = os.path.getsize(path)
        process = subprocess.Popen([program, "--batch", path], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        peak = peak_rss_kib(process)
    finally:
        os.unlink(path)
    if process.returncode != 0:
        return ["large batch: exit status %d" % process.returncode]
    print("large batch: %d bytes, peak RSS %d KiB" % (size, peak))
    if peak == 0 or peak >= limit_kib:
        return ["large batch: peak RSS %d KiB, limit %d KiB" % (peak, limit_kib)]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--max-rss-kib", type=int)
    arguments = parser.parse_args()
    failed = 0
    total = 8
    if arguments.max_rss_kib:
        total += 1
        problems = check_memory(arguments.program, arguments.max_rss_kib)
        for problem in problems:
            print("FAIL " + problem)
        failed += 1 if problems else 0
    for seed in range(4):
        for tsv in (False, True):
            problems = check(arguments.program, random.Random(seed), tsv)
            if problems:
                failed += 1
                print("FAIL seed %d %s:" % (seed, "tsv" if tsv else "csv"))
                for problem in problems:
                    print("    " + problem)
    print("%d passed, %d failed" % (total - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
