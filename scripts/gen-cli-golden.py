#!/usr/bin/env python3
"""Writes the problems of simps-cli's golden test and their x86-64 texts.

  scripts/gen-cli-golden.sh [path/to/simps-cli]

Problems are drawn from a fixed seed: small rational functions on short
intervals with precisions from 1e-2 to 1e-14, plus texts that the conversion
refuses and inputs that fault (division by zero, 0/0, overflow). A drawn
problem is kept only when the x87 build answers it quickly with at most 2^16
subintervals, so the whole file runs in seconds even under emulation.
Writes tests/cli/golden/problems.tsv (c d e f p q r t a b eps per line) and
tests/cli/golden/expected.txt (the first three columns of simps-cli --batch
--verbose under LC_ALL=C).
"""

import os
import random
import subprocess
import sys

COUNT = 240
MAX_SUBINTERVALS = 1 << 16


def number(rng):
    kind = rng.randrange(10)
    if kind < 4:
        return str(rng.randint(-9, 9))
    if kind < 7:
        return f"{rng.randint(-999, 999) / 100:g}"
    if kind == 7:
        return ""
    if kind == 8:
        return f"{rng.randint(1, 9)}e{rng.randint(-3, 3)}"
    return f"{rng.uniform(-5, 5):.6f}"


def problem(rng):
    c, d, e, f = (number(rng) if rng.random() < 0.6 else "" for _ in range(4))
    # A denominator without a zero near the interval: a positive constant term
    # dominating the other terms on [-1, 3].
    p, q, r = (str(rng.randint(-1, 1)) if rng.random() < 0.5 else "" for _ in range(3))
    t = str(rng.randint(30, 90))
    a = str(rng.randint(-1, 1))
    b = f"{rng.randint(1, 3) + rng.randint(0, 9) / 10:g}"
    eps = rng.choice(["", "1e-2", "1e-4", "1e-6", "1e-8", "1e-10", "1e-12", "1e-14", "0.5", "1e-20"])
    return [c, d, e, f, p, q, r, t, a, b, eps]


FAULTS = [
    ["", "", "", "1", "", "", "1", "", "0", "1", ""],          # 1/x at x = 0: division by zero
    ["", "", "1", "", "", "", "1", "", "0", "1", ""],          # x/x at 0: invalid operation
    ["", "", "", "", "", "", "", "", "", "", ""],              # 0/0 everywhere
    ["", "", "", "1e4000", "", "", "", "1e-4000", "1", "2", ""],  # overflow
    ["", "", "", "1e-4000", "", "", "", "1e1000", "1", "2", ""],  # 0 without an error
    ["", "", "", "1", "", "", "-1", "2", "1", "3", ""],        # 1/(2 - x): pole at x = 2
    ["x", "", "", "", "", "", "", "", "", "", ""],
    ["", "", "", "1,5", "", "", "", "1", "", "", ""],
    ["", "", "", " 1 ", "", "", "", "1", "", "", ""],
    ["", "", "", "1e5000", "", "", "", "1", "", "", ""],
    ["", "", "", "1", "", "", "", "1", "", "", "1e-4999"],
    ["", "", "", "-", "", "", "", "1", "", "", ""],
    ["", "", "", "1", "", "", "", "1", "2", "1", "1e-14"],
    ["", "", "", "1", "", "", "", "3", "", "", "abc"],
]


def run(cli, lines, timeout=600):
    text = "".join("\t".join(fields) + "\n" for fields in lines)
    env = dict(os.environ, LC_ALL="C")
    out = subprocess.run([cli, "--batch", "--verbose"], input=text.encode(), capture_output=True,
                         env=env, timeout=timeout)
    # The result, the count and the difference; the work counts after them
    # follow the machine (tests/cli/RunGolden.cmake leaves them out too).
    lines = ["\t".join(line.split("\t")[:3]).rstrip("\n") + "\n"
             for line in out.stdout.decode().splitlines(keepends=True)]
    # Exit status 1 says that some line was answered with an error.
    if out.returncode != int(any(line.startswith("error: ") for line in lines)):
        raise subprocess.CalledProcessError(out.returncode, cli, out.stdout, out.stderr)
    return lines


def subintervals(line):
    columns = line.rstrip("\n").split("\t")  # result, n, last difference
    return int(columns[1]) if len(columns) == 3 else 0


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    cli = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/release/cli/simps-cli")
    rng = random.Random(20261215)
    problems = list(FAULTS)
    while len(problems) < COUNT:
        candidate = problem(rng)
        try:
            [line] = run(cli, [candidate], timeout=2)
        except subprocess.TimeoutExpired:
            continue
        if subintervals(line) <= MAX_SUBINTERVALS:
            problems.append(candidate)
    expected = run(cli, problems)
    assert len(expected) == len(problems)
    golden = os.path.join(root, "tests/cli/golden")
    with open(os.path.join(golden, "problems.tsv"), "w") as f:
        f.writelines("\t".join(fields) + "\n" for fields in problems)
    with open(os.path.join(golden, "expected.txt"), "w") as f:
        f.writelines(expected)
    print(f"{len(problems)} problems, {sum(l.startswith('error') for l in expected)} errors")


if __name__ == "__main__":
    main()
