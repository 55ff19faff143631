"""Where SPARSEARCH ends when every criterion is NaN: the minimiser of the bit-exact values'
transcription (tests/bit_exact/transcription.py, written apart from src/ on Python floats) fed
NaN at every trial.

A NaN criterion takes the step of a criterion no larger than the best: the trial becomes the
new best point and the interval still shrinks. Prints the search variable t of the last trial
and the number of trials. Usage: /usr/bin/python3 tests/smoother/search/nan_criterion_trials.py
(Debian's python3 with python3-gmpy2, which the transcription imports)
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bit_exact"))
import transcription  # noqa: E402


def last_trial(start=0.75):
    trials = []

    def trial(t):
        trials.append(t)
        return math.nan, False

    t, _ = transcription.MINIMISE(start, trial, transcription.SEARCH_TOLERANCE)
    return t, len(trials)


if __name__ == "__main__":
    t, trials = last_trial()
    print(f"t = {t!r} after {trials} trials")
