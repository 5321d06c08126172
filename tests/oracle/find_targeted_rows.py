#!/usr/bin/python3
"""Searches for requests whose displayed texts depend on a fine point of the rounding.

Random gears almost never land where a one-ulp difference shows in four decimals, so a
library that rounded in a slightly different place would pass them all. This script finds
rows that tell the readings apart, using the model itself:

  * span-length: P, Q and S each rounded to double when formed (the model), against W
    formed wholly in extended precision from m, cos α, z, inv α_t and n with a single
    rounding. For a fixed gear, W is proportional to m; the module is scanned, one double
    at a time, around the values that put a length on a half of the fourth decimal.
  * parse-real: the decimal text accumulated and scaled in extended precision and then
    rounded to double (two roundings), against the exact decimal value rounded straight
    to double. A module is found where the display changes between two neighbouring
    doubles, and a text is written just beside their midpoint.

Prints the rows as Python tuples, for the table of targeted rows in compare.py.
"""

import math
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402

# The texts of z, β, x, α of each gear (the module is scanned); rows print as z, m, β, x, α.
GEARS = [("30", "0", "0", "20"), ("25", "15", "0.3", "20"), ("40", "12", "-0.2", "20"),
         ("57", "8.5", "0.45", "22.5"), ("101", "30", "-0.1", "17")]


def rounded_in_steps(span, n):
    return oracle.span_length(span, n)


def rounded_once(span, n):
    p = oracle.mul(span.Module, span.CosAlpha)
    q = oracle.mul(Fraction(span.ToothCount), span.InvAlphaT)
    s = oracle.mul(Fraction(n) - oracle.HALF, oracle.PI)
    shift_term = oracle.mul(oracle.mul(oracle.mul(2, span.Module), span.ProfileShift),
                            span.SinAlpha)
    return oracle.dbl(oracle.add(oracle.mul(p, oracle.add(q, s)), shift_term))


def lengths(gear, module, length_function):
    z, beta, x, alpha = gear
    span = oracle.calculate_span(oracle.parse_tooth_count(z), module,
                                 oracle.parse_real(beta, "."), oracle.parse_real(x, "."),
                                 oracle.parse_real(alpha, "."))
    return [oracle.format_length(length_function(span, n), ".")
            for n in (span.K, span.K - 1, span.K + 1)]


def text_for(value):
    """A module text that the request reads as exactly this double."""
    for digits in (17, 18, 19, 20, 25):
        text = "%.*g" % (digits, float(value))
        if oracle.parse_real(text, ".") == value:
            return text
    raise ValueError(value)


def boundary_modules(gear, count):
    """Modules near which W(k) sits on a half of the fourth decimal."""
    z, beta, x, alpha = gear
    span = oracle.calculate_span(oracle.parse_tooth_count(z), Fraction(1),
                                 oracle.parse_real(beta, "."), oracle.parse_real(x, "."),
                                 oracle.parse_real(alpha, "."))
    per_module = float(oracle.span_length(span, span.K))
    for step in range(count):
        target = 1.50005 + 7.3 * step  # a length on a half of the fourth decimal
        yield target / per_module


def neighbours(value, radius):
    current = value
    for _ in range(radius):
        current = math.nextafter(current, -math.inf)
    for _ in range(2 * radius + 1):
        yield current
        current = math.nextafter(current, math.inf)


def find_span_length_rows(wanted):
    rows = []
    for gear in GEARS:
        for module in boundary_modules(gear, 40):
            for candidate in neighbours(module, 60):
                value = Fraction(candidate)
                if lengths(gear, value, rounded_once) != lengths(gear, value, rounded_in_steps):
                    z, beta, x, alpha = gear
                    rows.append((".", (z, text_for(value), beta, x, alpha)))
                    break
            if len([r for r in rows if r[1][0] == gear[0]]) >= wanted:
                break
    return rows


def direct_double(text):
    return oracle.dbl(Fraction(text))


def find_parse_rows(wanted):
    rows = []
    for gear in GEARS:
        found = 0
        for module in boundary_modules(gear, 40):
            previous = None
            for candidate in neighbours(module, 60):
                shown = lengths(gear, Fraction(candidate), rounded_in_steps)
                if previous is not None and shown != previous[1]:
                    low, high = Fraction(previous[0]), Fraction(candidate)
                    text = text_beside_midpoint(low, high)
                    if text:
                        z, beta, x, alpha = gear
                        rows.append((".", (z, text, beta, x, alpha)))
                        found += 1
                    break
                previous = (candidate, shown)
            if found >= wanted:
                break
    return rows


def text_beside_midpoint(low, high):
    """A decimal text between the two doubles that the two readings round apart."""
    midpoint = (low + high) / 2
    for digits in range(19, 31):
        exponent = math.floor(math.log10(midpoint)) - digits + 1
        units = midpoint / Fraction(10) ** exponent
        for offset in (-2, -1, 0, 1, 2):
            mantissa = math.floor(units) + offset
            text = "%de%d" % (mantissa, exponent)
            if {oracle.parse_real(text, "."), direct_double(text)} == {low, high}:
                return text
    return None


def main():
    for row in find_span_length_rows(2) + find_parse_rows(2):
        print("    %r," % (row,))


if __name__ == "__main__":
    main()
