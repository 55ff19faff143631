"""The checked functions (exp, log, cos, and x^0.5 with the square root) against the correctly
rounded doubles from gmpy2 (MPFR at 53 bits, round to nearest, double's exponent range with
subnormals), at hard cases.

Hard cases are: arguments whose exact result lies within 1e-5 of an ulp or much less of a
rounding midpoint (from the known near-ties 1 + 2^-53 and 1 - 2^-54, and the nearest to a
midpoint among 300 000 random arguments each, measured with gmpy2 at 200 bits); arguments at
which glibc 2.36's own function, in its FMA variant, its plain variant or both, was off by one
ulp on an x86-64 (found among 10^6 random arguments each); exp results below 2^-1022, where
rounding first to 53 bits and then to the subnormal grid gives the wrong neighbour; and the edges
of the range (the largest and smallest doubles, huge cosine arguments).
Usage: math_functions_check.py <path of math_functions_print>
"""
import math
import subprocess
import sys

try:
    import gmpy2
except ImportError as missing:
    print(f"skipped: {missing} (Debian's python3-gmpy2 brings it)")
    sys.exit(77)

DOUBLE = gmpy2.context(precision=53, emin=-1073, emax=1024, subnormalize=True,
                       round=gmpy2.RoundToNearest)
H = float.fromhex

CASES = [
    # exp: near-ties, then glibc's misses (FMA variant, plain variant, both), subnormal results.
    ("exp", [H("0x1p-53")], "1 + 2^-53 + 2^-107: just above the tie"),
    ("exp", [-H("0x1p-54")], "1 - 2^-54 + 2^-109: just above the tie"),
    ("exp", [H("0x1.ac17e70d34064p+8")], "7e-7 ulp from a tie"),
    ("exp", [-H("0x1.b9952959ddd5p+6")], "2e-6 ulp from a tie; glibc FMA variant one ulp off"),
    ("exp", [-H("0x1.36ba0df9d778p+5")], "glibc FMA variant one ulp off"),
    ("exp", [H("0x1.31bfd64ba0b74p+8")], "glibc FMA variant one ulp off"),
    ("exp", [-H("0x1.a5fe2117d8fep+6")], "glibc plain variant one ulp off"),
    ("exp", [-H("0x1.13cc8f9c46078p+8")], "glibc plain variant one ulp off"),
    ("exp", [-H("0x1.0b776b7258dc8p+7")], "glibc both variants one ulp off"),
    ("exp", [H("0x1.2dd2241a1892p+9")], "glibc both variants one ulp off"),
    ("exp", [-H("0x1.62af98ad88e74p+9")], "subnormal result; rounding twice is wrong"),
    ("exp", [-H("0x1.62c75e351a1a3p+9")], "subnormal result; rounding twice is wrong"),
    ("exp", [-H("0x1.62823ff201c42p+9")], "subnormal result; rounding twice is wrong"),
    ("exp", [math.nextafter(-709.7827128933839, 0.0)], "smallest argument above the edge"),
    ("exp", [709.7827128933839], "largest argument: the largest results"),
    ("exp", [-0.0], "exactly 1"),
    # log
    ("log", [H("0x1.a28a3b5899fdcp-289")], "2e-6 ulp from a tie"),
    ("log", [H("0x1.7a9bec28000cap+154")], "3e-6 ulp from a tie"),
    ("log", [H("0x1.ae260f2b76875p-1")], "glibc both variants one ulp off"),
    ("log", [H("0x1.1a1add95bce73p+0")], "glibc both variants one ulp off"),
    ("log", [H("0x1.d8e543a9ba8c6p-1")], "glibc FMA variant one ulp off"),
    ("log", [H("0x1.c3f80f1afbf8ep-1")], "glibc plain variant one ulp off"),
    ("log", [H("0x1.0000000000001p+0")], "1 + 2^-52: 2^-52 - 2^-105 and a little more"),
    ("log", [H("0x1.fffffffffffffp-1")], "1 - 2^-53"),
    ("log", [H("0x0.0000000000001p-1022")], "the smallest subnormal"),
    ("log", [sys.float_info.max], "the largest double"),
    ("log", [1.0], "exactly 0"),
    # cos
    ("cos", [H("0x1.6a09e667f3bcdp-27")], "about 2^-26.5: 6e-17 ulp from the tie 1 - 2^-54"),
    ("cos", [H("0x1.1e2a31edb7cfep+3")], "2e-6 ulp from a tie; glibc both variants one ulp off"),
    ("cos", [-H("0x1.bd51194de1aep+0")], "glibc both variants one ulp off"),
    ("cos", [H("0x1.c4fc2f9a349d8p+2")], "glibc both variants one ulp off"),
    ("cos", [-H("0x1.5ed238a1bb61p+41")], "glibc both variants one ulp off"),
    ("cos", [-H("0x1.0137e4c8e01d7p+3")], "glibc FMA variant one ulp off"),
    ("cos", [-H("0x1.e0dd65b02cdp+0")], "glibc plain variant one ulp off"),
    ("cos", [H("0x1.b6ac954524b2p+7")], "glibc plain variant one ulp off"),
    ("cos", [H("0x1.921fb54442d18p+0")], "pi/2 rounded: the result is the rounding error"),
    ("cos", [1e22], "argument reduction far out"),
    ("cos", [sys.float_info.max], "the largest double"),
    ("cos", [H("0x0.0000000000001p-1022")], "the smallest subnormal: 1"),
    # the square root, and x^0.5 through the power function
    ("sqrt", [H("0x1.0000000000001p+0")], "1 + 2^-53 - 2^-107: just below the tie"),
    ("sqrt", [H("0x1.fffffffffffffp-1")], "1 - 2^-54 - 2^-109: just below the tie"),
    ("sqrt", [sys.float_info.max], "just below a tie"),
    ("sqrt", [H("0x0.0000000000001p-1022")], "2^-537"),
    ("pow", [H("0x1.0000000000001p+0"), 0.5], "1 + 2^-53 - 2^-107: just below the tie"),
    ("pow", [H("0x1.fffffffffffffp-1"), 0.5], "1 - 2^-54 - 2^-109: just below the tie"),
    ("pow", [sys.float_info.max, 0.5], "just below a tie"),
    ("pow", [H("0x0.0000000000001p-1022"), 0.5], "2^-537"),
    ("pow", [H("0x1.1b6459339277ap+1"), 0.5], "2e-6 ulp from a tie"),
    ("pow", [H("0x1.0ed419a950cf6p+2"), 0.5], "glibc pow both variants one ulp off"),
    ("pow", [H("0x1.13f6c2097d66dp+3"), 0.5], "glibc pow FMA variant one ulp off"),
    ("pow", [H("0x1.2ebdb71d9c59dp-1"), 0.5], "glibc pow plain variant one ulp off"),
    ("pow", [2.0, 0.5], "irrational"),
    ("pow", [6.25, 0.5], "exactly 2.5"),
    # other exponents (the program raises only to 0.5)
    ("pow", [10.0, -320.0], "a subnormal result"),
    ("pow", [-3.0, 5.0], "a negative base, odd exponent"),
    ("pow", [2.0, 1023.5], "rounded near the top of the range"),
]


def correctly_rounded(name, args):
    with gmpy2.local_context(DOUBLE):
        x = gmpy2.mpfr(args[0])
        if name == "pow":
            value = x ** gmpy2.mpfr(args[1])
        else:
            value = getattr(gmpy2, name)(x)
        return float(value)


def main():
    lines = "".join(f"{name} {' '.join(a.hex() for a in args)}\n" for name, args, _ in CASES)
    out = subprocess.run([sys.argv[1]], input=lines, check=True, capture_output=True,
                         text=True).stdout.split()
    if len(out) != len(CASES):
        print(f"{len(out)} results for {len(CASES)} cases")
        return 1
    failed = 0
    for (name, args, why), got in zip(CASES, out):
        want = correctly_rounded(name, args)
        ok = float.fromhex(got).hex() == want.hex()
        failed += not ok
        call = f"{name}({', '.join(a.hex() for a in args)})"
        print(f"{'ok  ' if ok else 'FAIL'} {call} = {float.fromhex(got).hex()}"
              + ("" if ok else f", correctly rounded {want.hex()}") + f"  [{why}]")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
