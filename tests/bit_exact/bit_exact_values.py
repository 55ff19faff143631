"""The expected values of the bit-exact tests, from the transcription in transcription.py.

Reads the case tables of tests/smoother/smooth_bit_exact_test.cpp and
tests/derivatives/estimates/fitderiv_bit_exact_test.cpp (their inputs and their pinned outputs),
runs every case through the transcription and compares every output to the last bit.

Run from the top of the repository (Debian's python3 with python3-gmpy2):
    /usr/bin/python3 tests/bit_exact/bit_exact_values.py           # compare; exit 1 on a mismatch
    /usr/bin/python3 tests/bit_exact/bit_exact_values.py --print   # the tables, to paste after a
                                                                   # deliberate change
"""
import pathlib
import re
import sys

try:
    import transcription as tr
except ImportError as missing:  # gmpy2
    print(f"skipped: {missing} (Debian's python3-gmpy2 brings it)")
    sys.exit(77)

ROOT = pathlib.Path(__file__).resolve().parents[2]
SMOOTH_TEST = ROOT / "tests/smoother/smooth_bit_exact_test.cpp"
FITDERIV_TEST = ROOT / "tests/derivatives/estimates/fitderiv_bit_exact_test.cpp"


def case_table(path):
    """The cases of `kCases[] = {...};` in a C++ test: for each, its numbers (flattened) and the
    comment lines in front of it."""
    text = path.read_text()
    start = text.index("kCases[] = {") + len("kCases[] = {")
    body = text[start:text.index("};", start)]
    cases, depth, current, comments = [], 0, "", []
    for line in body.splitlines():
        code, _, comment = line.partition("//")
        if comment.strip() and depth == 0:
            comments.append(comment.strip())
        for ch in code:
            if ch == "{":
                depth += 1
                if depth == 1:
                    current = ""
                    continue
            elif ch == "}":
                depth -= 1
                if depth == 0:
                    cases.append(([number(v) for v in re.split(r"[\s,{}]+", current) if v],
                                  comments))
                    comments = []
                    continue
            if depth >= 1:
                current += ch
    return cases


def number(token):
    if token in ("true", "false"):
        return token == "true"
    if re.fullmatch(r"-?\d+", token):
        return int(token)
    if "0x" in token:
        return float.fromhex(token)
    return float(token)


def one_based(values):
    return [0.0] + list(values)


def smooth_case(norder, n, method, spar, df, equal_gaps):
    """The data of the smoother's cases and the transcription's outputs: fitted(1), fitted(n/2),
    leverage(1), leverage(n/2), DF, SPAR, GCV, CV."""
    x, w, y = tr.vector(n), tr.vector(n), tr.vector(n)
    for i in range(1, n + 1):
        x[i] = 0.5 * i if equal_gaps else i + 0.125 * ((3 * i) % 7)
        w[i] = 1.0 + (i % 3)
    for i in range(1, n + 1):
        u = x[i] - 0.5 * x[n]
        y[i] = 4.0 / (1.0 + 0.25 * u * u) + 0.03125 * ((5 * i) % 9 - 4)
    fit, spar_out, ier = tr.SMOOTH(n, norder, x, w, y, df, spar, method)
    if ier != 0:
        raise RuntimeError(f"SMOOTH failed with {ier}")
    return [fit.fitted[1], fit.fitted[n // 2], fit.leverages[1], fit.leverages[n // 2], fit.df,
            spar_out, fit.gcv, fit.cv]


def fitderiv_case(norder, n, nderiv, x0, h):
    x = [x0 + h * (i + ((i * i) % 5) / 8.0) for i in range(n)]
    y = [1.0 / (1.0 + v * v) + ((5 * i) % 7) / 8.0 for i, v in enumerate(x)]
    xarg = [x[0], x[n // 2], (x[1] + x[2]) / 2.0, x[n - 2] + (x[n - 1] - x[n - 2]) / 3.0, x[n - 1]]
    ier, dy = tr.FITDERIV(n, norder, nderiv, one_based(x), one_based(y), one_based(xarg),
                          tr.IntervalSearch())
    if ier != 0:
        raise RuntimeError(f"FITDERIV failed with {ier}")
    return dy[1:]


SMOOTH_NAMES = ["fitted(1)", "fitted(n/2)", "leverage(1)", "leverage(n/2)", "DF", "SPAR", "GCV",
                "CV"]


def compare(label, names, got, want):
    bad = [f"  {k}: transcription {g.hex()}, test {v.hex()}"
           for k, g, v in zip(names, got, want) if g.hex() != v.hex()]
    print(f"{label}: {len(got) - len(bad)} of {len(got)} values to the last bit")
    for line in bad:
        print(line)
    return not bad


def main():
    printing = "--print" in sys.argv[1:]
    failed = 0
    checked = 0
    for values, comments in case_table(SMOOTH_TEST):
        norder, n, method, spar, df, equal_gaps = values[:6]
        want = values[6:]
        got = smooth_case(norder, n, method, spar, df, equal_gaps)
        label = f"SMOOTH NORDER {norder}, n {n}, method {method}"
        if printing:
            print(label + ": " + ", ".join(v.hex() for v in got))
        elif not compare(label, SMOOTH_NAMES, got, want):
            failed += 1
        checked += 1
        # A case that stands for the search it came from: that search, with the criteria as
        # the transcription forms them, returns exactly this SPAR.
        for comment in comments:
            origin = re.fullmatch(r"Was method (\d) from SPAR ([0-9.]+)\.", comment)
            if origin:
                searched = smooth_case(norder, n, int(origin[1]), float(origin[2]), 0.0,
                                       equal_gaps)
                label = f"  its search, method {origin[1]} from SPAR {origin[2]}"
                if printing:
                    print(label + ": SPAR " + searched[5].hex())
                elif not compare(label, ["SPAR"], searched[5:6], [spar]):
                    failed += 1
                checked += 1
    for values, _ in case_table(FITDERIV_TEST):
        norder, n, nderiv, x0, h = values[:5]
        want = values[5:]
        got = fitderiv_case(norder, n, nderiv, float(x0), float(h))
        label = f"FITDERIV K {norder}, n {n}, nderiv {nderiv}"
        if printing:
            print(label + ": " + ", ".join(v.hex() for v in got))
        elif not compare(label, [f"dy({i + 1})" for i in range(len(got))], got, want):
            failed += 1
        checked += 1
    if printing:
        return 0
    if checked == 0:
        print("no case found in the test sources")
        return 1
    print(f"{checked - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
