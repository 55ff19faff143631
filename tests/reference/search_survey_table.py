#!/usr/bin/env python3
"""How often a change of the search changed its result: the lines of search_step_survey's
"search" mode from two builds (before and after), compared set by set.

Usage: search_survey_table.py BEFORE_FILES... -- AFTER_FILES...

For each NORDER and method it counts the searches whose t is unchanged to the bit, those moved
within the search's tolerance (GCV, CV: criterion within 1e-6 relative; a DF target: |DF - target|
within 0.02 of before), those moved to a lower criterion (a DF target: nearer by more than 0.02)
and those moved to a higher one.
"""
import collections
import sys


def load(paths):
    runs = {}
    for path in paths:
        with open(path) as f:
            for line in f:
                if "|" not in line:
                    continue
                head, tail = line.split("|")
                head, tail = head.split(), tail.split()
                if len(tail) < 4:
                    continue
                key = (int(head[0]), int(head[1]), int(head[2]), int(head[3]), head[4])
                runs[key] = (int(tail[0]), float(tail[1]), float(tail[2]), float(tail[3]))
    return runs


def main(argv):
    split = argv.index("--")
    before, after = load(argv[:split]), load(argv[split + 1:])
    counts = collections.defaultdict(collections.Counter)
    for key, new in after.items():
        if key not in before:
            continue
        old = before[key]
        norder, method = key[2], key[3]
        if method == 2:
            name = "DF NORDER+0.5" if float(key[4]) < norder + 1 else "DF n-0.5"
        else:
            name = {3: "GCV", 4: "CV"}[method]
        c = counts[(norder, name)]
        c["sets"] += 1
        if new[0] != 0 or old[0] != 0:
            c["failed"] += 1
            continue
        if method == 2:
            target = float(key[4])
            lower = abs(new[2] - target) < abs(old[2] - target) - 0.02
            higher = abs(new[2] - target) > abs(old[2] - target) + 0.02
        else:
            change = (new[3] - old[3]) / abs(old[3])
            lower, higher = change < -1e-6, change > 1e-6
        if new[1] == old[1]:
            c["same"] += 1
        elif lower:
            c["lower"] += 1
        elif higher:
            c["higher"] += 1
        else:
            c["within"] += 1
    print("NORDER | method | searches | unchanged | moved within tolerance | lower | higher | failed")
    for (norder, name), c in sorted(counts.items()):
        print(f"{norder} | {name} | {c['sets']} | {c['same']} | {c['within']} | {c['lower']} | "
              f"{c['higher']} | {c['failed']}")


if __name__ == "__main__":
    main(sys.argv[1:])
