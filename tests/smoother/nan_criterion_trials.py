"""Where SPARSEARCH ends when every criterion is NaN: its minimiser's steps written out again
from their description, apart from src/, on double arithmetic (Python floats).

A NaN criterion takes the step of a criterion no larger than the best: the trial becomes the
new best point and the interval still shrinks. Prints the search variable t of the last trial
and the number of trials. Usage: python3 nan_criterion_trials.py
"""
import math

LOW = 1.0000000133514321e-10  # 1e-10 in single precision
HIGH = 3.0
GOLDEN = 0.38199999928474432  # 0.382 in single precision
TOL = 0.0010000000474974513  # 0.001 in single precision


def last_trial(start=0.75):
    eps = 1.0
    while 1.0 + eps > 1.0:
        eps /= 2
    sqrt_eps = math.sqrt(eps)
    a, b = LOW, HIGH
    x = w = v = start
    d = e = 0.0
    fx = fw = fv = math.nan
    trials = 1
    while True:
        xm = 0.5 * (a + b)
        tol1 = sqrt_eps * abs(x) + TOL / 3
        tol2 = 2 * tol1
        if abs(x - xm) <= tol2 - 0.5 * (b - a):
            return x, trials
        golden = True
        if abs(e) > tol1:
            r = (x - w) * (fx - fv)
            q = (x - v) * (fx - fw)
            p = (x - v) * q - (x - w) * r
            q = 2 * (q - r)
            if q > 0:
                p = -p
            q = abs(q)
            r, e = e, d
            # Every comparison with NaN is false: the parabolic step is not refused.
            if not (abs(p) >= abs(0.5 * q * r) or p <= q * (a - x) or p >= q * (b - x)):
                d = p / q
                u = x + d
                if u - a < tol2 or b - u < tol2:
                    d = tol1 if xm - x >= 0 else -tol1
                golden = False
        if golden:
            e = a - x if x >= xm else b - x
            d = GOLDEN * e
        if abs(d) >= tol1:
            u = x + d
        else:
            u = x + tol1 if d >= 0 else x - tol1
        trials += 1
        fu = math.nan
        # The step of fu <= fx, taken by NaN too.
        if u >= x:
            a = x
        else:
            b = x
        v, fv, w, fw, x, fx = w, fw, x, fx, u, fu


if __name__ == "__main__":
    t, trials = last_trial()
    print(f"t = {t!r} after {trials} trials")
