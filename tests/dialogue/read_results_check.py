"""Reads a results file the way the README shows for Python, on a file the program wrote.

The data set makes the file hold a D exponent (X above 10^7), values that fill their whole
24-column field (mean Y below -10^6) and nan (five points are too few for a fit). The
README's Python lines are taken from README.md itself and run as they stand.
Usage: read_results_check.py <path of flexfit> <path of README.md>
"""
import math
import os
import re
import subprocess
import sys
import tempfile

X = [1.25e7, 1.5e7, 1.75e7, 2.0e7, 2.25e7]
Y = [-1234567.5, -2345678.25, -3456789.125, -4567890.0, -5678901.75]
# Answers: the pause, data file, one Y, missing code, confirmation, Y, order 0, method 1,
# SPAR, the pause after the fit, no intervals, the output name, no second analysis.
ANSWERS = ["", "data.txt", "1", "-1e300", "yes", "1", "0", "1", "0.5", "", "no",
           "results.txt", "no"]


def readme_python(readme):
    """The indented Python block of the README's section on reading a results file."""
    text = open(readme, encoding="utf-8").read()
    lines = text.split("### Reading a results file from Python or R", 1)[1].splitlines()
    block = []
    for line in lines[lines.index("    import numpy as np"):]:
        if not line.startswith("    "):
            break
        block.append(line[4:])
    return "\n".join(block)


def main():
    flexfit, readme = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="flexfit-readme-") as folder:
        with open(os.path.join(folder, "data.txt"), "w") as f:
            for x, y in zip(X, Y):
                f.write(f"{x!r} {y!r}\n")
        run = subprocess.run([flexfit], cwd=folder, input="\n".join(ANSWERS) + "\n",
                             capture_output=True, text=True, timeout=60)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        lines = open(os.path.join(folder, "results.txt")).read().splitlines()
        checks = {
            "a D exponent": any("D+007" in line for line in lines),
            "a field filled to its first column": any(
                line[24] == "-" and line[23] != " " for line in lines[1:]),
            "nan": any("nan" in line for line in lines),
        }
        for what, present in checks.items():
            if not present:
                print("the results file holds no", what, "\n" + "\n".join(lines))
                return 1

        import numpy as np
        try:
            np.loadtxt(os.path.join(folder, "results.txt"), skiprows=1)
            print("numpy.loadtxt read the D exponents: the README's warning is out of date")
            return 1
        except ValueError as refused:
            print("numpy.loadtxt refuses the file:", refused)

        code = readme_python(readme)
        print(code)
        scope = {}
        cwd = os.getcwd()
        os.chdir(folder)
        try:
            exec(code, scope)
        finally:
            os.chdir(cwd)
        data = scope["data"]
        if data.shape != (len(X), 5):
            print("shape", data.shape)
            return 1
        for row, (x, y) in zip(data, zip(X, Y)):
            if row[0] != x or row[1] != y or not all(math.isnan(v) for v in row[2:]):
                print("row read as", row.tolist(), "for", x, y)
                return 1
    print(f"{len(X)} rows read as written: X, the mean Y, and nan for PRED, LOWER and UPPER")
    return 0


if __name__ == "__main__":
    sys.exit(main())
