#!/usr/bin/python3
"""Edge-case calculation requests: where the last bit of a cosine, sine or arc tangent shows.

The rows (separator, texts of z, m, β, x, α), all deterministic for a seed:
  * angles of every size up to 1e15 degrees, for the pressure angle, the helix angle or both;
  * angles a hair from the multiples of 15° up to 3600° and from a few far ones (1e6·90,
    2^50 and so on): steps of 10^-d for d = 1…17 and the neighbouring doubles, written
    with 17 digits;
  * huge tooth counts up to 2^31 − 1 either way, and small and negative ones;
  * extreme modules and profile shifts, from denormals to near the double limit, negative
    too;
  * rows that fail: in conversion, with each of the calculation's failures, at the limits.

As a script it writes the rows in the request driver's input format (--out, or standard
output), or with --check runs them through request_driver (under --wrapper, e.g. "wine",
for a Windows build) and holds every answer against the exact model in oracle.py:

  edge_rows.py --out rows.txt
  edge_rows.py --check --driver build/tests/oracle/request_driver [--wrapper wine] [--jobs J]

As a module: build_rows(seed, count) gives the rows in compare.py's form; row_line(row)
gives the driver's input line of one.
"""

import argparse
import decimal
import math
import multiprocessing
import os
import random
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

DEFAULT_SEED = 1412
DEFAULT_COUNT = 20000

INT32_MAX = 2**31 - 1

# Angles a row lies a hair from.
NEAR_ANGLES = ([15 * k for k in range(0, 241)] +
               [90 * 10**6, 90 * 10**9 + 45, 2**50, 2**52 + 90, 10**15, 123456789 * 90])


def text17(value):
    """A double as a text that reads back as the same double."""
    return repr(float(value))


def next_double(value, steps):
    for _ in range(abs(steps)):
        value = math.nextafter(value, math.inf if steps > 0 else -math.inf)
    return value


def random_angle(rng):
    """Degrees of any size up to 1e15, with up to 17 significant digits."""
    form = rng.random()
    if form < 0.5:
        exponent = rng.uniform(-3, 15)
        value = 10**exponent
        digits = rng.randint(1, 17)
        text = "%.*g" % (digits, value)
    elif form < 0.8:
        text = str(rng.randint(0, 10**rng.randint(1, 15)))
    else:
        text = "%de%d" % (rng.randint(1, 999), rng.randint(0, 12))
    return ("-" + text) if rng.random() < 0.15 else text


def near_angle(rng):
    base = rng.choice(NEAR_ANGLES)
    if rng.random() < 0.5:
        # Written exactly in decimal: the angle plus or minus a few units of the d-th decimal.
        digits = rng.randint(1, 17)
        units = rng.choice((-1, 1)) * rng.randint(1, 9)
        return format(decimal.Decimal(base) + decimal.Decimal(units).scaleb(-digits), "f")
    return text17(next_double(float(base), rng.randint(-8, 8)))


def random_tooth_count(rng):
    form = rng.random()
    if form < 0.35:
        z = rng.randint(1, INT32_MAX) if rng.random() < 0.5 else rng.randint(2**24, INT32_MAX)
    elif form < 0.5:
        z = INT32_MAX - rng.randint(0, 1000)
    elif form < 0.85:
        z = rng.randint(1, 500)
    else:
        z = rng.randint(2, 10**rng.randint(1, 9))
    if rng.random() < 0.2:
        z = -z
    return str(z)


def random_module(rng):
    form = rng.random()
    if form < 0.6:
        return "%.*g" % (rng.randint(1, 17), 10 ** rng.uniform(-2, 2))
    if form < 0.8:
        return "%de%d" % (rng.randint(1, 99), rng.randint(-320, 300))
    if form < 0.9:
        return "-" + "%.*g" % (rng.randint(1, 8), 10 ** rng.uniform(-2, 2))
    return rng.choice(["0", "1e-310", "4.9e-324", "1.7e308", "1e300", "1e150", "1e-160"])


def random_shift(rng):
    form = rng.random()
    if form < 0.4:
        return "0"
    if form < 0.8:
        return "%.*g" % (rng.randint(1, 10), rng.uniform(-1.5, 2.5))
    return "%s%de%d" % (rng.choice(["", "-"]), rng.randint(1, 99), rng.randint(-320, 300))


def random_row(rng):
    kind = rng.random()
    z = random_tooth_count(rng)
    m = random_module(rng) if rng.random() < 0.5 else "%.*g" % (rng.randint(1, 6), 10 ** rng.uniform(-1, 1.5))
    x = random_shift(rng) if rng.random() < 0.5 else "0"
    if kind < 0.3:                          # pressure angle of any size
        beta, alpha = ("0" if rng.random() < 0.5 else near_angle(rng)), random_angle(rng)
    elif kind < 0.5:                        # helix angle of any size
        beta, alpha = random_angle(rng), ("20" if rng.random() < 0.5 else "%.6g" % rng.uniform(5, 40))
    elif kind < 0.65:                       # both
        beta, alpha = random_angle(rng), random_angle(rng)
    elif kind < 0.85:                       # pressure angle a hair from a special angle
        beta, alpha = ("0" if rng.random() < 0.6 else near_angle(rng)), near_angle(rng)
    else:                                   # helix angle a hair from a special angle
        beta, alpha = near_angle(rng), ("20" if rng.random() < 0.5 else near_angle(rng))
    separator = "." if rng.random() < 0.9 else ","
    texts = (z, m, beta, x, alpha)
    if separator == ",":
        texts = tuple(t.replace(".", ",") for t in texts)
    return (separator, texts)


def fixed_rows():
    """Rows every table holds: the hairs from 90° one by one, the limits, the failures."""
    rows = []
    for digits in range(1, 18):
        for sign in (-1, 1):
            hair = format(decimal.Decimal(90) + sign * decimal.Decimal(1).scaleb(-digits), "f")
            rows.append((".", ("30", "1", "0", "0", hair)))
            rows.append((".", ("30", "1", hair, "0", "20")))
    for steps in range(-20, 21):
        angle = text17(next_double(90.0, steps))
        rows.append((".", ("30", "1", "0", "0", angle)))
        rows.append((".", ("25", "2", angle, "0.3", "20")))
        rows.append((".", ("2147483647", "1", "0", "0", angle)))
    # The largest angles whose radians stay below 2^63, and the first ones that do not.
    for angle in ("5.284602905907602e+20", "5.2846029059076024e+20", "1e21", "-1e21", "1e300"):
        rows.append((".", ("30", "1", "0", "0", angle)))
        rows.append((".", ("30", "1", angle, "0", "20")))
    for z in ("2147483647", "-2147483648", "2147483646", "-2147483647", "$7FFFFFFF", "$80000000",
              "1", "-1", "0", "2", "3"):
        for texts in ((z, "1", "0", "0", "20"), (z, "1", "0", "0.5", "20"), (z, "1e-300", "30", "-0.5", "14.5"),
                      (z, "1e300", "0", "0", "20"), (z, "1", "89.99999999", "0", "89.99999999")):
            rows.append((".", texts))
    for texts in (("30", "1", "0", "-5", "20"), ("10", "1", "0", "-0.35", "20"), ("30", "1.6e8", "0", "0", "20"),
                  ("30", "1", "0", "1e308", "20"), ("30", "1", "0", "-1e308", "20"), ("30", "x", "0", "0", "20"),
                  ("30", "1", "0", "0", "1e400"), ("30", "1", "1e400", "0", "20"), ("", "1", "0", "0", "20"),
                  ("30", "4.9e-324", "0", "0", "20"), ("30", "1", "0", "4.9e-324", "20"),
                  ("30", "1", "4.9e-324", "0", "4.9e-324"), ("30", "1", "-0", "-0", "-0")):
        rows.append((".", texts))
    return rows


def build_rows(seed=DEFAULT_SEED, count=DEFAULT_COUNT):
    """At least count rows (separator, texts of z, m, β, x, α): the fixed ones, then random."""
    rows = fixed_rows()
    rng = random.Random(seed)
    while len(rows) < count:
        rows.append(random_row(rng))
    return rows


def row_line(row):
    separator, texts = row
    return separator + "\t" + "\t".join(texts) + "\n"


# ---------------------------------------------------------------------------------------
# Checking the library's answers against the model

def evaluate_row(row):
    import oracle
    separator, texts = row
    return oracle.result_fields(oracle.evaluate_request(separator, texts))


def run_driver(command, rows):
    lines = "".join(row_line(row) for row in rows)
    completed = subprocess.run(command, input=lines.encode("utf-8"), capture_output=True)
    if completed.returncode != 0:
        sys.exit("edge_rows.py: driver exited with %d: %s"
                 % (completed.returncode, completed.stderr.decode("utf-8", "replace")[:2000]))
    output = completed.stdout.decode("utf-8", "replace").replace("\r", "").split("\n")
    if output and output[-1] == "":
        output.pop()
    if len(output) != len(rows):
        sys.exit("edge_rows.py: driver answered %d lines for %d rows" % (len(output), len(rows)))
    return [line.split("\t") for line in output]


def counts_of(fields):
    """The k of an answer (None for a failure) and its length texts."""
    if fields[0] != "OK":
        return None, None
    return fields[2], (fields[1], fields[3], fields[5])


def check(arguments):
    rows = build_rows(arguments.seed, arguments.count)
    library = run_driver(shlex.split(arguments.wrapper) + [arguments.driver], rows)
    with multiprocessing.Pool(arguments.jobs) as pool:
        model = pool.map(evaluate_row, rows, chunksize=50)
    wrong = k_wrong = w_wrong = outcome_wrong = 0
    for number, (row, got, want) in enumerate(zip(rows, library, model)):
        if got == want:
            continue
        wrong += 1
        got_k, got_w = counts_of(got)
        want_k, want_w = counts_of(want)
        if (got_k is None) != (want_k is None):
            outcome_wrong += 1
        else:
            k_wrong += got_k != want_k
            w_wrong += got_w != want_w
        if wrong <= arguments.show:
            print("row %d: separator %r, texts (z, m, β, x, α) %s" % (number, row[0], " | ".join(row[1])))
            print("    library: " + " | ".join(got))
            print("    model:   " + " | ".join(want))
    if wrong > arguments.show:
        print("... %d more mismatches not shown" % (wrong - arguments.show))
    print("%d rows: %d agree with the model, %d do not (k differs in %d, a length in %d, "
          "failure against result in %d)" % (len(rows), len(rows) - wrong, wrong, k_wrong, w_wrong,
                                             outcome_wrong))
    return 1 if wrong else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", help="file the rows are written to (default: standard output)")
    parser.add_argument("--count", type=int, default=DEFAULT_COUNT, help="rows (default %d)" % DEFAULT_COUNT)
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED, help="random seed")
    parser.add_argument("--check", action="store_true", help="hold the driver's answers against the model")
    parser.add_argument("--driver", help="path of request_driver (with --check)")
    parser.add_argument("--wrapper", default="", help='command that runs the driver, e.g. "wine"')
    parser.add_argument("--jobs", type=int, default=2, help="model processes (default 2)")
    parser.add_argument("--show", type=int, default=20, help="mismatches printed at most")
    arguments = parser.parse_args()
    if arguments.check:
        if not arguments.driver:
            parser.error("--check needs --driver")
        return check(arguments)
    text = "".join(row_line(row) for row in build_rows(arguments.seed, arguments.count))
    if arguments.out:
        with open(arguments.out, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
