#!/usr/bin/python3
"""ratios.py - each benchmark against its double baseline, from one run's JSON output.

Usage: bench/ratios.py RUN.json   (RUN.json from --benchmark_out=RUN.json, any repetitions)
Pairs BM_X/args with BM_XDouble/args (BM_Fit with BM_FitDouble, BM_ConfLimits with
BM_ConfLimitsDouble) and prints the median CPU times over the repetitions, the ratio of the
medians, and the smallest and largest ratio of repetitions with the same index. DF: the
counter df of a fit, or step_df (the DF the interval step's own fits reached). A side whose call
failed (label "failed ...", "rejected ...") has no time worth comparing: the row says so instead.
Then the families timed in each floating type (BM_XDouble, BM_XDD, BM_XWide and BM_XDeep with the
same args, such as BM_Rows and BM_Form) as double : dd : wide : deep, the medians relative to
double's (a type not timed shows as nan), and BM_XDeep against BM_XWide where there is no double
(BM_FinalFit).
"""
import json
import statistics
import sys

SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load(path):
    """{name: {"ms": {repetition: cpu ms}, "label": str, "df": float or None}} of the runs."""
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue  # the aggregates; they are formed here from the repetitions
        entry = runs.setdefault(b["run_name"] if "run_name" in b else b["name"],
                                {"ms": {}, "label": "", "df": None})
        if b.get("error_occurred"):
            entry["label"] = "skipped: " + b.get("error_message", "")
            continue
        entry["ms"][b.get("repetition_index", 0)] = b["cpu_time"] * SCALE[b["time_unit"]]
        entry["label"] = entry["label"] or b.get("label", "")
        entry["df"] = b.get("df", b.get("step_df"))
    return runs


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: ratios.py RUN.json")
    runs = load(sys.argv[1])
    print(f"{'benchmark':26} {'ms':>10} {'double ms':>10} {'DF':>9} {'DF double':>9}"
          f" {'ratio':>7} {'(min..max)':>14}")
    for name, ours in runs.items():
        family, _, args = name.partition("/")
        if family.endswith("Double") or (family + "Double/" + args) not in runs:
            continue
        base = runs[family + "Double/" + args]
        row = f"{name:26}"
        for r in (ours, base):
            row += f" {statistics.median(r['ms'].values()) if r['ms'] else float('nan'):10.3f}"
        for r in (ours, base):
            row += f" {r['df'] if r['df'] is not None else float('nan'):9.4f}"
        bad = [f"{side} {r['label']}" for side, r in (("ours", ours), ("double", base))
               if r["label"]]
        if bad:
            row += "  no ratio: " + "; ".join(bad)
        else:
            per_rep = [ours["ms"][i] / base["ms"][i] for i in ours["ms"] if i in base["ms"]]
            ratio = statistics.median(ours["ms"].values()) / statistics.median(base["ms"].values())
            row += f" {ratio:7.2f} {min(per_rep):6.2f}..{max(per_rep):<6.2f}"
        print(row)
    precisions(runs)


def median(r):
    return statistics.median(r["ms"].values()) if r and r["ms"] and not r["label"] else float("nan")


def precisions(runs):
    """The families in double, double-double, wide and deep: median ms and their ratios."""
    header = False
    for name, base in runs.items():
        family, _, args = name.partition("/")
        if not family.endswith("Double"):
            continue
        stem = family[:-len("Double")]
        sides = [runs.get(f"{stem}{p}/{args}") for p in ("DD", "Wide", "Deep")]
        if sides[0] is None or sides[1] is None:
            continue
        if not header:
            print(f"\n{'family/args':26} {'double ms':>10} {'dd ms':>10} {'wide ms':>10}"
                  f" {'deep ms':>10} {'double : dd : wide : deep':>30}")
            header = True
        m = [median(r) for r in [base] + sides]
        print(f"{stem + '/' + args:26} {m[0]:10.3f} {m[1]:10.3f} {m[2]:10.3f} {m[3]:10.3f}"
              f"      1 : {m[1] / m[0]:5.2f} : {m[2] / m[0]:6.2f} : {m[3] / m[0]:7.2f}")
    for name, wide in runs.items():
        family, _, args = name.partition("/")
        if family.endswith("Wide") and f"{family[:-4]}Double/{args}" not in runs:
            deep = runs.get(f"{family[:-4]}Deep/{args}")
            if deep is not None:
                print(f"{family[:-4] + '/' + args:26} wide {median(wide):10.3f} ms, deep"
                      f" {median(deep):10.3f} ms, deep : wide {median(deep) / median(wide):5.2f}")


if __name__ == "__main__":
    main()
