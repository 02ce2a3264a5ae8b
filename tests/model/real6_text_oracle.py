#!/usr/bin/env python3
"""Checks FormatReal and ParseReal against exact rational arithmetic.

Writes random values and texts for the test binary's Real6TextOracle.DISABLED_Answer test, runs it, and
compares every answer with what exact arithmetic says. Usage: real6_text_oracle.py TEST_BINARY
"""

import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction

FRACTION_BITS = 39
HIDDEN = 1 << FRACTION_BITS
MIN_VALUE = Fraction(1, 2**128)


def value_of(bits):
    exponent = bits & 0xFF
    if exponent == 0:
        return Fraction(0)
    mantissa = ((bits >> 8) & (HIDDEN - 1)) | HIDDEN
    v = Fraction(mantissa) * Fraction(2) ** (exponent - 168)
    return -v if bits >> 47 & 1 else v


def make_bits(negative, exponent, mantissa):
    return exponent | ((mantissa - HIDDEN) << 8) | (int(negative) << 47)


def nearest(v):
    """The Real6 bits nearest to v (halves away from zero), or None past the top."""
    negative = v < 0
    a = abs(v)
    if a < MIN_VALUE:
        return 0
    e = a.numerator.bit_length() - a.denominator.bit_length() - FRACTION_BITS
    while a / Fraction(2) ** e >= 2 * HIDDEN:
        e += 1
    while a / Fraction(2) ** e < HIDDEN:
        e -= 1
    scaled = a / Fraction(2) ** e
    m = scaled.numerator // scaled.denominator
    if scaled - m >= Fraction(1, 2):
        m += 1
    if m == 2 * HIDDEN:
        m //= 2
        e += 1
    exponent = e + 168
    if exponent > 255:
        return None
    return make_bits(negative, exponent, m)


def leading_digits(a):
    """Twelve significant digits of a > 0, cut, and the exponent of the first."""
    e = len(str(a.numerator)) - len(str(a.denominator))
    while a >= Fraction(10) ** (e + 1):
        e += 1
    while a < Fraction(10) ** e:
        e -= 1
    scaled = a * Fraction(10) ** (11 - e)
    return str(scaled.numerator // scaled.denominator), e


def format_real(bits, w, d):
    v = value_of(bits)
    if v == 0:
        digits, e = "0" * 12, 0
    else:
        digits, e = leading_digits(abs(v))
    k = d + e + 1
    kept = ""
    if k >= 0:
        k = min(k, 11)
        kept_value = int(digits[:k]) if k > 0 else 0
        if int(digits[k]) >= 5:
            kept_value += 1
        if k == 0:
            kept = "1" if kept_value else ""
            if kept:
                e += 1
        elif len(str(kept_value)) > k:
            kept = "1"
            e += 1
        else:
            kept = str(kept_value).rjust(k, "0")
    # The printed positions, most significant first, as a stream of kept digits then zeros.
    stream = iter(kept)
    text = "-" if v < 0 else ""
    text += "0" if e < 0 else "".join(next(stream, "0") for _ in range(e + 1))
    if d > 0:
        zeros = min(d, -e - 1) if e < -1 else 0
        text += "." + "0" * zeros + "".join(next(stream, "0") for _ in range(d - zeros))
    return text.rjust(w)


def exact_decimal(v):
    """v (a dyadic fraction) written out exactly in plain decimal."""
    sign = "-" if v < 0 else ""
    a = abs(v)
    places = 0
    while (a * 10**places).denominator != 1:
        places += 1
    n = str(int(a * 10**places)).rjust(places + 1, "0")
    if places == 0:
        return sign + n
    return sign + n[:-places] + "." + n[-places:]


def with_exponent(text, rng):
    """The same number with its point moved and an E part making up for it."""
    sign = ""
    if text[0] in "+- ":
        sign, text = text[0], text[1:]
    whole, _, frac = text.partition(".")
    digits = (whole + frac).lstrip("0") or "0"
    power = -len(frac)  # the value is digits * 10^power
    # Put the point after `lead` digits and compensate with the exponent.
    lead = rng.randint(0, len(digits))
    exponent = power + (len(digits) - lead)
    if abs(exponent) >= 64:
        return None
    mantissa = digits[:lead] + "." + digits[lead:] if lead < len(digits) else digits
    marker = rng.choice("Ee")
    exp_text = str(exponent) if exponent < 0 else rng.choice(["", "+"]) + str(exponent)
    return sign + mantissa + marker + exp_text


def random_bits(rng, low=1, high=255):
    return make_bits(rng.random() < 0.5, rng.randint(low, high),
                     HIDDEN | rng.getrandbits(FRACTION_BITS))


def format_cases(rng, count):
    cases = []
    for i in range(count):
        if i % 4 == 0:
            bits = random_bits(rng, 100, 180)  # game-sized values
        elif i % 4 == 1:
            # Values near decimal rounding points: n / 10^p, n / 10^p + half a unit.
            p = rng.randint(0, 6)
            n = rng.randint(0, 10**rng.randint(1, 12))
            v = Fraction(2 * n + rng.randint(0, 1), 2 * 10**p)
            bits = nearest(v) or 0
        else:
            bits = random_bits(rng)
        v = value_of(bits)
        e = leading_digits(abs(v))[1] if v else 0
        for d in {0, 2, max(0, 10 - e), max(0, 11 - e), rng.randint(0, 45)}:
            cases.append((bits, rng.choice([0, 0, 5, 12, 60]), d))
    return cases


def parse_cases(rng, count):
    """(text, expected bits or None for an overflow error at position pos)."""
    # A hair below the smallest value is zero, even where rounding would reach it.
    cases = [(exact_decimal(MIN_VALUE - Fraction(1, 2**k)), 0, 0) for k in (169, 170, 200)]
    cases.append((exact_decimal(MIN_VALUE), make_bits(False, 1, HIDDEN), 0))
    while len(cases) < count:
        kind = rng.randint(0, 4)
        if kind <= 1:
            # A value exactly halfway between two neighbours, or a hair either side of it.
            bits = random_bits(rng, 1, 254)
            x = value_of(bits)
            half_step = Fraction(2) ** ((bits & 0xFF) - 169)
            # Halfway up to the next magnitude, or down to the previous one (a quarter step
            # down where the significand starts a binade).
            if rng.random() < 0.5 or abs(x) == HIDDEN * 2 * half_step:
                mid = abs(x) + half_step
            else:
                mid = abs(x) - half_step
            mid = mid if x > 0 else -mid
            text = exact_decimal(mid)
            nudge = rng.randint(-1, 2)
            if nudge > 0:
                # A hair over in magnitude, the far digit beyond 200 digits or not.
                text += ("" if "." in text else ".") + "0" * rng.choice([5, 120]) + "1"
            elif nudge < 0:
                # A hair under in magnitude.
                places = len(text.partition(".")[2]) + 6
                step = Fraction(1, 10**places)
                text = exact_decimal(mid - step if mid > 0 else mid + step)
            v = Fraction(text)
        elif kind == 2:
            digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 25)))
            point = rng.randint(0, len(digits))
            text = digits[:point] + "." + digits[point:]
            if rng.random() < 0.5:
                text = rng.choice("-+ ") + text
            body = text.lstrip("+- ")
            v = Fraction(body) if body != "." else Fraction(0)
            if text.startswith("-"):
                v = -v
        elif kind == 3:
            # Past the top, around the top, and at the bottom of the range.
            v = Fraction(rng.randint(1, 10**12), 10**11) * Fraction(10) ** rng.choice(
                [38, 38, 39, -39, -40, -38])
            v *= rng.choice([1, -1])
            text = exact_decimal(v)
        else:
            v = value_of(random_bits(rng))
            text = exact_decimal(v)
        if rng.random() < 0.5:
            alt = with_exponent(text, rng)
            if alt is not None:
                text = alt
        if rng.random() < 0.2:
            text = " " * rng.randint(1, 3) + text
        expected = nearest(v)
        if expected is None:
            body = text
            pos = (body.upper().index("E") + 1) if "E" in body.upper() else len(text) + 1
            cases.append((text, None, pos))
        else:
            cases.append((text, expected, 0))
    return cases


def main():
    binary = sys.argv[1]
    rng = random.Random(20240611)
    fcases = format_cases(rng, 12000)
    pcases = parse_cases(rng, 30000)
    with tempfile.TemporaryDirectory() as tmp:
        in_path = os.path.join(tmp, "in.txt")
        out_path = os.path.join(tmp, "out.txt")
        with open(in_path, "w") as f:
            for bits, w, d in fcases:
                f.write(f"F {bits} {w} {d}\n")
            for text, _, _ in pcases:
                f.write(f"R {text}\n")
        env = dict(os.environ, VELORAN_REAL6_TEXT_IN=in_path, VELORAN_REAL6_TEXT_OUT=out_path)
        run = subprocess.run([binary, "--gtest_filter=Real6TextOracle.DISABLED_Answer", "--gtest_also_run_disabled_tests"], env=env,
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        with open(out_path) as f:
            answers = f.read().split("\n")
    failures = 0
    for (bits, w, d), got in zip(fcases, answers):
        want = "[" + format_real(bits, w, d) + "]"
        if got != want:
            failures += 1
            if failures <= 10:
                print(f"FormatReal({float(value_of(bits))!r} bits={bits}, {w}, {d}): "
                      f"got {got} want {want}")
    for (text, expected, pos), got in zip(pcases, answers[len(fcases):]):
        got_bits, got_pos = (int(x) for x in got.split())
        want = (expected, 0) if expected is not None else (0, pos)
        if (got_bits, got_pos) != want:
            failures += 1
            if failures <= 20:
                print(f"ParseReal({text!r}): got {got_bits} at {got_pos}, want {want}")
    checked = len(fcases) + len(pcases)
    if len(answers) < checked:
        print(f"only {len(answers)} answers for {checked} cases")
        return 1
    print(f"{len(fcases)} FormatReal and {len(pcases)} ParseReal cases, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
