"""Running the flexfit program on a data file, and writing arrays as it writes results lines.

The paths come from CTest's environment: FLEXFIT_BINARY (the program), FLEXFIT_FIELDS_PRINT
(fields_print.cpp: the program's own writer of 24-column fields) and FLEXFIT_SOURCE_DIR.
"""
import os
import subprocess

import numpy as np

FLEXFIT = os.environ["FLEXFIT_BINARY"]
FIELDS_PRINT = os.environ["FLEXFIT_FIELDS_PRINT"]
SOURCE_DIR = os.environ["FLEXFIT_SOURCE_DIR"]
MISSING = -999.0


def write_data(path, x, ys):
    """A data file: x and the y columns, one record a line, with at most 10 significant digits
    (the program reads 15 at most, numpy all of them: with fewer both read the same double)."""
    with open(path, "w") as f:
        for row in zip(x, *ys):
            f.write(" ".join(f"{float(v):.10g}" for v in row) + "\n")


def read_data(path, y_count):
    """x and the y columns of a data file, the missing-value code turned into NaN."""
    table = np.loadtxt(path, ndmin=2)
    x, ys = table[:, 0], [table[:, 1 + j].copy() for j in range(y_count)]
    for y in ys:
        y[y <= MISSING + 1] = np.nan  # the program keeps a value above the code plus 1
    return x, ys


def answers_for(analyses, data_name, y_count):
    """The keyboard of one run: the data file, then each analysis (a dict of y, order, method,
    spar or df, t and output), answering no to the last repeat question."""
    keys = ["", data_name, str(y_count), repr(MISSING), "yes"]
    for i, a in enumerate(analyses):
        if i:
            keys.append("yes")
        method = {"spar": 1, "df": 2, "gcv": 3, "cv": 4}[a["method"]]
        keys += [str(a.get("y", 1)), str(a["order"]), str(method)]
        if method == 1:
            keys.append(repr(a["spar"]))
        if method == 2:
            keys.append(repr(a["df"]))
        keys.append("")  # the pause after the fit
        if a.get("t") is None:
            keys.append("no")
        else:
            keys += ["yes", repr(a["t"])]
        keys.append(a["output"])
    keys.append("no")
    return "\n".join(keys) + "\n"


def run_program(folder, data_name, y_count, analyses, arguments=()):
    """Runs the program in folder, with the command-line arguments given; returns its screen.
    Fails unless it ends normally."""
    run = subprocess.run([FLEXFIT, *arguments],
                         input=answers_for(analyses, data_name, y_count).encode(), cwd=folder,
                         capture_output=True, check=False)
    assert run.returncode == 0 and not run.stderr, run.stdout.decode(errors="replace")[-800:]
    return run.stdout


def result_lines(path):
    """The data lines of a results file, as bytes (the header dropped)."""
    with open(path, "rb") as f:
        return f.read().split(b"\r\n", 1)[1]


def fields(*columns):
    """The columns written by the program's writer: one line of 24-column fields a row."""
    data = np.stack([np.asarray(c, dtype=np.float64) for c in columns])
    head = np.array(data.shape, dtype=np.int64).tobytes()
    run = subprocess.run([FIELDS_PRINT], input=head + data.tobytes(), capture_output=True,
                         check=True)
    return run.stdout
