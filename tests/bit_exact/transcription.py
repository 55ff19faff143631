"""A literal transcription of the smoother and derivative procedures in Python, apart from src/.

Written from the procedures themselves (1-based arrays, every sum in the order the procedures
give it), not from the C++ code nor from its output. Python floats are IEEE doubles, each
+, -, *, / rounded on its own (no fused operations); exp, log and cos are the correctly rounded
doubles from MPFR through gmpy2 (53 bits, round to nearest, the double exponent range with
subnormals), which every machine agrees on. It is the generator of the expected values of
tests/smoother/smooth_bit_exact_test.cpp and
tests/derivatives/estimates/fitderiv_bit_exact_test.cpp: see bit_exact_values.py.
"""
import gmpy2

# The correctly rounded double functions.
_DOUBLE = gmpy2.context(precision=53, emin=-1073, emax=1024, subnormalize=True,
                        round=gmpy2.RoundToNearest)
EXP_LIMIT = 709.7827128933839


def exp(x):
    if x > EXP_LIMIT:
        raise ArithmeticError("KO-02: exponential of " + repr(x))
    if not x > -EXP_LIMIT:
        return 0.0
    with gmpy2.local_context(_DOUBLE):
        return float(gmpy2.exp(gmpy2.mpfr(x)))


def log(x):
    if x < 0:
        raise ArithmeticError("LI-01: logarithm of " + repr(x))
    if not x > 0:
        raise ArithmeticError("LI-04: logarithm of " + repr(x))
    with gmpy2.local_context(_DOUBLE):
        return float(gmpy2.log(gmpy2.mpfr(x)))


def cos(x):
    with gmpy2.local_context(_DOUBLE):
        return float(gmpy2.cos(gmpy2.mpfr(x)))


def sqrt(x):
    if not x >= 0:
        raise ArithmeticError("LI-03: square root of " + repr(x))
    with gmpy2.local_context(_DOUBLE):
        return float(gmpy2.sqrt(gmpy2.mpfr(x)))


def vector(n):
    """A 1-based array of n doubles, all 0 (index 0 unused)."""
    return [0.0] * (n + 1)


def table(rows, cols):
    """A 1-based table, t[i][c]."""
    return [vector(cols) for _ in range(rows + 1)]


# ---------------------------------------------------------------- spline band matrices


def DIVDIFF(k, x):
    """d(1..k), the coefficients of (x(k) - x(1)) f[x(1..k)]; x is 1-based with k values."""
    c = table(k - 1, k)
    for i in range(1, k):
        h = x[i + 1] - x[i]
        c[i][i] = -1 / h
        c[i][i + 1] = +1 / h
    for lev in range(1, k - 1):
        for i in range(1, k - lev):
            dx = x[i + lev + 1] - x[i]
            for r in range(i, i + lev + 2):
                c[i][r] = (c[i + 1][r] - c[i][r]) / dx
    d = vector(k)
    for r in range(1, k + 1):
        d[r] = (x[k] - x[1]) * c[1][r]
    return d


def GAUSSNODES(m, a, b):
    nodes, weights = vector(m), vector(m)
    xm = (a + b) * 0.5
    xl = (b - a) * 0.5
    for i in range(1, (m + 1) // 2 + 1):
        z = cos(3.1415926540000001 * (i - 0.25) / (m + 0.5))
        while True:
            p1, p2 = 1.0, 0.0
            for j in range(1, m + 1):
                p3 = p2
                p2 = p1
                p1 = ((2 * j - 1) * z * p2 - (j - 1) * p3) / j
            pp = m * (z * p1 - p2) / (z * z - 1)
            z_old = z
            z = z_old - p1 / pp
            if abs(z - z_old) <= 3e-14:
                break
        nodes[i] = xm - xl * z
        nodes[m + 1 - i] = xm + xl * z
        weights[i] = 2 * xl / ((1 - z * z) * (pp * pp))
        weights[m + 1 - i] = weights[i]
    return nodes, weights


def LOCALBASIS(t, m, xi):
    """The m B-splines of order m nonzero on [t(m), t(m + 1)], at xi (Cox-de Boor)."""
    b = vector(m)
    dr, dl = vector(m), vector(m)
    b[1] = 1.0
    for j in range(1, m):
        dr[j] = t[m + j] - xi
        dl[j] = xi - t[m + 1 - j]
        saved = 0.0
        for r in range(1, j + 1):
            term = b[r] / (dr[r] + dl[j + 1 - r])
            b[r] = saved + dr[r] * term
            saved = dl[j + 1 - r] * term
        b[j + 1] = saved
    return b


def INTERVALGRAM(n, x, i, m):
    nodes, weights = GAUSSNODES(m, x[i], x[i + 1])
    block = vector(m * (m + 1) // 2)
    t = vector(2 * m)
    for lv in range(m):
        t[m - lv] = x[max(i - lv, 1)]
        t[m + 1 + lv] = x[min(i + 1 + lv, n)]
    for q in range(1, m + 1):
        b = LOCALBASIS(t, m, nodes[q])
        idx = 0
        for r in range(1, m + 1):
            for s in range(m - r, -1, -1):
                idx += 1
                block[idx] = block[idx] + weights[q] * b[m - r + 1] * b[s + 1]
    return block


def ROUGHBAND(n, p, m, x, equal):
    R = table(p, m)
    if m == 2:
        for i in range(1, n - 1):
            R[i][1] = (x[3] - x[1]) / 3 if equal else (x[i + 2] - x[i]) / 3
            if i >= 2:
                R[i][2] = (x[2] - x[1]) / 6 if equal else (x[i + 1] - x[i]) / 6
        return R
    block = INTERVALGRAM(n, x, m + 1, m) if equal else None
    for i in range(1, n):
        if not equal:
            block = INTERVALGRAM(n, x, i, m)
        idx = 0
        for r in range(1, m + 1):
            k = i - r + 1
            for s in range(m - r, -1, -1):
                idx += 1
                e = m - r - s
                if k - e >= 1 and k <= p:
                    R[k][e + 1] = R[k][e + 1] + block[idx]
    return R


def PENALBAND(n, m, x, w, equal):
    """The penalty band P (p x (m + 1)) and the difference table (p x (m + 1))."""
    p = n - m
    P = table(p, m + 1)
    diff = table(p, m + 1)
    if equal:
        d = DIVDIFF(m + 1, x[0:m + 2])
        for j in range(1, p + 1):
            diff[j] = d[:]
            for lv in range(1, min(j, m + 1) + 1):
                s = 0.0
                for c in range(1, m + 3 - lv):
                    s = s + d[c] * d[c + lv - 1] * w[j + c - 1]
                P[j][lv] = s
        return P, diff
    for j in range(1, p + 1):
        # The columns of the history are those of the table, rows j - m .. j - 1.
        diff[j] = DIVDIFF(m + 1, [0.0] + x[j:j + m + 1])
        for lv in range(1, min(j, m + 1) + 1):
            s = 0.0
            for c in range(1, m + 3 - lv):
                s = s + diff[j][c] * diff[j - lv + 1][c + lv - 1] * w[j + c - 1]
            P[j][lv] = s
    return P, diff


# ---------------------------------------------------------------- banded LDL'


def LDLFACTOR(p, nb, A):
    """A[i][c] = M(i, i - c + 1); on return d and L. Returns 0 or -i. Every "a - sum" of the
    three routines forms the sum first, then subtracts it."""
    b = nb - 1
    t = vector(b)  # the scratch rows of the last band column
    for i in range(1, p + 1):
        jmin = max(1, i + 1 - nb)
        for j in range(jmin, i):
            t[i - j] = A[i][i - j + 1] * A[j][1]
        s = 0.0
        for j in range(jmin, i):
            s = s + A[i][i - j + 1] * t[i - j]
        d = A[i][1] - s
        if not d > 0:
            return -i
        A[i][1] = d
        for lrow in range(i + 1, min(p, i + b) + 1):
            kmin = max(1, lrow + 1 - nb)
            s = 0.0
            for k in range(kmin, i):
                s = s + A[lrow][lrow - k + 1] * t[i - k]
            A[lrow][lrow - i + 1] = (A[lrow][lrow - i + 1] - s) / d
    return 0


def LDLSOLVE(p, nb, A, B):
    b = nb - 1
    for i in range(1, p + 1):
        s = 0.0
        for k in range(max(1, i - b), i):
            s = s + A[i][i - k + 1] * B[k]
        B[i] = B[i] - s
    for i in range(1, p + 1):
        B[i] = B[i] / A[i][1]
    for i in range(p, 0, -1):
        s = 0.0
        for k in range(i + 1, min(p, i + b) + 1):
            s = s + A[k][k - i + 1] * B[k]
        B[i] = B[i] - s


def LDLINVERSE(p, b, A):
    def S(r, c):
        return A[r][r - c + 1] if r >= c else A[c][c - r + 1]

    A[p][1] = 1 / A[p][1]
    for i in range(p - 1, 0, -1):
        q = min(b, p - i)
        u = vector(q)
        for lv in range(1, q + 1):
            s = 0.0
            for k in range(1, q + 1):
                s = s + A[i + k][k + 1] * S(i + k, i + lv)
            u[lv] = -s
        s = 0.0
        for k in range(1, q + 1):
            s = s + A[i + k][k + 1] * u[k]
        A[i][1] = 1 / A[i][1] - s
        for lv in range(1, q + 1):
            A[i + lv][lv + 1] = u[lv]


# ---------------------------------------------------------------- fit and search


def QTY(n, m, x, v):
    for j in range(1, n - m + 1):
        d = DIVDIFF(m + 1, [0.0] + x[j:j + m + 1])
        s = 0.0
        for c in range(1, m + 2):
            s = s + d[c] * v[j + c - 1]
        v[j] = s


def UNFOLD(n, m, x, w, gamma, f, spar):
    for j in range(1, n - m + 1):
        t = spar * gamma[j]
        d = DIVDIFF(m + 1, [0.0] + x[j:j + m + 1])
        for c in range(1, m + 2):
            f[j + c - 1] = f[j + c - 1] - t * d[c] * w[j + c - 1]


class Fit:
    """The outputs of one fit: fitted values, leverages, GCV, CV, DF (NVAR = 1)."""

    def __init__(self, n):
        self.fitted, self.leverages = vector(n), vector(n)
        self.gcv = self.cv = self.df = 0.0


def SMOOTHFIT(n, m, x, w, y, spar, R, P, diff, out):
    """One fit at spar, into out (a Fit). Returns 0 or the -i of a failed factorization."""
    p = n - m
    C = table(p, m + 1)
    for i in range(1, p + 1):
        for c in range(1, m + 1):
            C[i][c] = R[i][c] + spar * P[i][c]
        C[i][m + 1] = spar * P[i][m + 1]
    ier = LDLFACTOR(p, m + 1, C)
    if ier != 0:
        return ier
    buf = y[:]
    QTY(n, m, x, buf)
    LDLSOLVE(p, m + 1, C, buf)
    out.fitted = y[:]
    UNFOLD(n, m, x, w, buf, out.fitted, spar)
    LDLINVERSE(p, m, C)

    def S(r, c):
        return C[r][r - c + 1] if r >= c else C[c][c - r + 1]

    cv = t_sum = g = 0.0
    for i in range(1, n + 1):
        jlo, jhi = max(0, i - p), min(m, i - 1)
        q = {j: diff[i - j][j + 1] for j in range(jlo, jhi + 1)}
        s = 0.0
        for j in range(jlo, jhi + 1):
            s = s + q[j] * q[j] * S(i - j, i - j)
        for j in range(jlo, jhi):
            for k in range(j + 1, jhi + 1):
                s = s + (2 * q[j]) * q[k] * S(i - j, i - k)
        s = s * spar * w[i]
        out.leverages[i] = 1 - s
        t_sum = t_sum + s
        r = (y[i] - out.fitted[i]) / w[i]
        g = g + r * r
        cv = cv + (r / s) * (r / s)
    out.gcv = (g / n) / ((1 * t_sum / n) * (1 * t_sum / n))
    out.cv = cv / n
    out.df = n - t_sum
    return 0


SEARCH_LOW = 1.0000000133514321e-10
SEARCH_HIGH = 3.0
SPAR_RATE = 2.772588968276978
GOLDEN = 0.38199999928474432
SEARCH_TOLERANCE = 0.0010000000474974513


def MINIMISE(t0, trial, tol):
    """The search's minimiser on t in [SEARCH_LOW, SEARCH_HIGH] from t0. trial(t) fits at t and
    returns (criterion, stop): the search ends at once when stop is true. Returns (t of the last
    trial, stopped)."""
    eps = 1.0
    while True:
        eps = eps / 2
        if not 1.0 + eps > 1.0:
            break
    sqrt_eps = sqrt(eps)
    a, b = SEARCH_LOW, SEARCH_HIGH
    xb = wb = vb = t0
    e = d = 0.0
    last = xb
    fx, stop = trial(xb)
    if stop:
        return xb, True
    fv = fw = fx
    while True:
        xm = 0.5 * (a + b)
        tol1 = sqrt_eps * abs(xb) + tol / 3
        tol2 = 2 * tol1
        if abs(xb - xm) <= tol2 - 0.5 * (b - a):
            return last, False
        golden = True
        if abs(e) > tol1:
            r1 = (xb - wb) * (fx - fv)
            q = (xb - vb) * (fx - fw)
            pn = (xb - vb) * q - (xb - wb) * r1
            q = 2 * (q - r1)
            if q > 0:
                pn = -pn
            q = abs(q)
            r1 = e
            e = d
            if not (abs(pn) >= abs(0.5 * q * r1) or pn <= q * (a - xb) or pn >= q * (b - xb)):
                golden = False
                d = pn / q
                u = xb + d
                if u - a < tol2 or b - u < tol2:
                    d = tol1 if xm - xb >= 0 else -tol1
        if golden:
            e = a - xb if xb >= xm else b - xb
            d = GOLDEN * e
        if abs(d) >= tol1:
            u = xb + d
        else:
            u = xb + tol1 if d >= 0 else xb - tol1
        last = u
        fu, stop = trial(u)
        if stop:
            return u, True
        if not fu > fx:
            if u >= xb:
                a = xb
            else:
                b = xb
            vb, fv = wb, fw
            wb, fw = xb, fx
            xb, fx = u, fu
        else:
            if u < xb:
                a = u
            else:
                b = u
            if fu <= fw or wb == xb:
                vb, fv = wb, fw
                wb, fw = u, fu
            elif fu <= fv or vb == xb or vb == wb:
                vb, fv = u, fu


def SPARSEARCH(n, m, x, w, y, df, spar, method, R, P, diff, out, tol):
    """Returns (spar, ier) of the last trial; out holds the last fit that succeeded."""
    p = n - m
    target = df
    rs = ps = 0.0
    for i in range(1, p + 1):
        rs = rs + R[i][1]
    for i in range(1, p + 1):
        ps = ps + P[i][1]
    scale = rs / ps
    last = {}

    def trial(t):
        s = scale * exp(SPAR_RATE * (6 * t - 2))
        ier = SMOOTHFIT(n, m, x, w, y, s, R, P, diff, out)
        last["spar"], last["ier"] = s, ier
        if ier != 0:
            return None, True
        if method == 2:
            return (target - out.df) * (target - out.df), False
        return (out.gcv if method == 3 else out.cv), False

    t0 = 0.75 if spar <= 0 else (log(spar / scale) / SPAR_RATE + 2.0) / 6.0
    MINIMISE(t0, trial, tol)
    return last["spar"], last["ier"]


def SMOOTH(n, m, x, w, y, df, spar, method):
    """NVAR = 1, largest DF allowed n, the matrices built afresh. x, w, y 1-based.
    Returns (fit, spar, ier)."""
    if n <= 2 * m + 1 or m < 2 or m > 10 or spar < 0:
        raise ValueError("a request SMOOTH refuses")
    span = x[n] - x[1]
    h = span / (n - 1)
    tol = span * 1.0000000116860974e-7
    equal = True
    for i in range(1, n + 1):
        if w[i] <= 0 or (i >= m and x[i] <= x[i - m + 1]):
            raise ValueError("abscissae or weights SMOOTH refuses")
        if i >= 2 and equal and abs(x[i] - x[i - 1] - h) > tol:
            equal = False
    R = ROUGHBAND(n, n - m, m, x, equal)
    P, diff = PENALBAND(n, m, x, w, equal)
    out = Fit(n)
    out.df = df
    if method == 1:
        return out, spar, SMOOTHFIT(n, m, x, w, y, spar, R, P, diff, out)
    spar, ier = SPARSEARCH(n, m, x, w, y, df, spar, method, R, P, diff, out, SEARCH_TOLERANCE)
    if ier == 0 and method in (3, 4) and out.df > n:
        spar, ier = SPARSEARCH(n, m, x, w, y, float(n), spar, 2, R, P, diff, out,
                               SEARCH_TOLERANCE)
    return out, spar, ier


# ---------------------------------------------------------------- derivatives


class IntervalSearch:
    """FINDINTERVAL with its remembered index (it only shortens the search)."""

    def __init__(self):
        self.ilo = 1

    def find(self, t, lxt, x):
        ilo = self.ilo
        ihi = ilo + 1
        state = None
        if ihi >= lxt:
            if x >= t[lxt]:
                state = "end"
            elif lxt <= 1:
                self.ilo = ilo
                return 1, -1
            else:
                ilo, ihi = lxt - 1, lxt
        if state is None:
            if x >= t[ihi]:
                s = 1
                while True:
                    ilo = ihi
                    ihi = ilo + s
                    if ihi >= lxt:
                        if x >= t[lxt]:
                            state = "end"
                        else:
                            ihi = lxt
                            state = "bisect"
                        break
                    if x < t[ihi]:
                        state = "bisect"
                        break
                    s = 2 * s
            elif x >= t[ilo]:
                self.ilo = ilo
                return ilo, 0
            else:
                s = 1
                while True:
                    ihi = ilo
                    ilo = ihi - s
                    if ilo <= 1:
                        ilo = 1
                        if x < t[1]:
                            self.ilo = ilo
                            return 1, -1
                        state = "bisect"
                        break
                    if x >= t[ilo]:
                        state = "bisect"
                        break
                    s = 2 * s
        if state == "bisect":
            while True:
                middle = (ilo + ihi) // 2
                if middle == ilo:
                    self.ilo = ilo
                    return ilo, 0
                if x < t[middle]:
                    ihi = middle
                else:
                    ilo = middle
        mflag = 0 if x == t[lxt] else 1
        left = lxt
        while left > 1:
            left -= 1
            if t[left] < t[lxt]:
                break
        self.ilo = ilo
        return left, mflag


def BSPLVALUES(t, K, x, left):
    """The same recurrence as LOCALBASIS, on the knots around [t(left), t(left + 1)]."""
    return LOCALBASIS([0.0] + t[left - K + 1:left + K + 1], K, x)


def BANDFACTOR(W, nrow, nbandl, nbandu):
    middle = nbandu + 1
    if nrow < 1:
        return 2
    if nrow > 1:
        for i in range(1, nrow):
            pivot = W[middle][i]
            if pivot == 0:
                return 2
            jmax = min(nbandl, nrow - i)
            for j in range(1, jmax + 1):
                W[middle + j][i] = W[middle + j][i] / pivot
            kmax = min(nbandu, nrow - i)
            for k in range(1, kmax + 1):
                factor = W[middle - k][i + k]
                for j in range(1, jmax + 1):
                    W[middle - k + j][i + k] = W[middle - k + j][i + k] - W[middle + j][i] * factor
    return 2 if W[middle][nrow] == 0 else 1


def BANDSOLVE(W, nrow, nbandl, nbandu, b):
    middle = nbandu + 1
    if nrow > 1:
        for i in range(1, nrow):
            jmax = min(nbandl, nrow - i)
            for j in range(1, jmax + 1):
                b[i + j] = b[i + j] - b[i] * W[middle + j][i]
        for i in range(nrow, 1, -1):
            b[i] = b[i] / W[middle][i]
            jmax = min(nbandu, i - 1)
            for j in range(1, jmax + 1):
                b[i - j] = b[i - j] - b[i] * W[middle - j][i]
    b[1] = b[1] / W[middle][1]


def INTERPCOEF(tau, g, t, n, K):
    """Returns (flag, bcoef); W is the band table W[row][column]."""
    W = table(2 * K - 1, n)
    left = K
    for i in range(1, n + 1):
        x = tau[i]
        lim = min(i + K, n + 1)
        left = max(left, i)
        if x < t[left]:
            return 2, None
        while x >= t[left + 1]:
            left += 1
            if left >= lim:
                left = lim - 1
                if x > t[left + 1]:
                    return 2, None
                break
        b = BSPLVALUES(t, K, x, left)
        for j in range(1, K + 1):
            col = left - K + j
            W[i - col + K][col] = b[j]
    if BANDFACTOR(W, n, K - 1, K - 1) != 1:
        return 3, None
    bcoef = g[:]
    BANDSOLVE(W, n, K - 1, K - 1, bcoef)
    return 1, bcoef


def SPLVALUE(t, bcoef, n, K, x, jderiv, search):
    i, _ = search.find(t, n + K, x)
    a, dm, dp = vector(K), vector(K), vector(K)
    for j in range(1, K + 1):
        a[j] = bcoef[i - K + j]
    for j in range(1, K):
        dm[j] = x - t[i + 1 - j]
        dp[j] = t[i + j] - x
    for j in range(1, jderiv + 1):
        r = K - j
        for q in range(1, r + 1):
            lv = r + 1 - q
            a[q] = ((a[q + 1] - a[q]) / (dm[lv] + dp[q])) * float(r)
    for j in range(jderiv + 1, K):
        r = K - j
        for q in range(1, r + 1):
            lv = r + 1 - q
            a[q] = (a[q + 1] * dm[lv] + a[q] * dp[q]) / (dm[lv] + dp[q])
    return a[1]


def FITDERIV(n, K, nderiv, x, y, xarg, search):
    """One curve; x, y, xarg 1-based. Returns (ier, dy)."""
    if n <= K:
        return 1, None
    if nderiv < 0 or nderiv >= K:
        return 4, None
    for i in range(2, n + 1):
        if not x[i] > x[i - 1]:
            return 6, None
    half = K // 2
    t = vector(n + K)
    for i in range(1, K + 1):
        t[i] = x[1]
    for i in range(K + 1, n + 1):
        t[i] = x[i - half]
    for i in range(n + 1, n + K + 1):
        t[i] = x[n]
    flag, bcoef = INTERPCOEF(x, y, t, n, K)
    if flag != 1:
        return flag - 1, None
    narg = len(xarg) - 1
    dy = vector(narg)
    for i in range(1, narg + 1):
        dy[i] = SPLVALUE(t, bcoef, n, K, xarg[i], nderiv, search)
    return 0, dy
