"""flexfit.smooth from 8 Python threads at once gives the serial bits, and other Python threads
run while a fit computes (the call releases the interpreter's lock)."""
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import flexfit


def series(k):
    rng = np.random.default_rng(100 + k)
    x = rng.uniform(0, 20, 150 + 10 * k)
    y = np.sin(x / (1 + k % 3)) + rng.normal(0, 0.3, x.size)
    return x, y, {"derivative": k % 3, "method": ["gcv", "cv", "df", "spar"][k % 4],
                  "df": 8.0 if k % 4 == 2 else None, "spar": 1.0 if k % 4 == 3 else None,
                  "t": 2.0 if k % 5 == 0 else None}


def values(fit):
    arrays = [fit.x, fit.fitted, fit.leverages, fit.estimate]
    if fit.lower is not None:
        arrays += [fit.lower, fit.upper]
    return np.concatenate(arrays + [np.array([fit.df, fit.spar, fit.gcv, fit.cv])])


def fit_of(k):
    x, y, options = series(k)
    return values(flexfit.smooth(x, y, **options))


def test_eight_threads_give_the_serial_bits():
    serial = [fit_of(k) for k in range(16)]
    with ThreadPoolExecutor(max_workers=8) as pool:
        parallel = list(pool.map(fit_of, range(16)))
    for k, (a, b) in enumerate(zip(serial, parallel)):
        assert a.tobytes() == b.tobytes(), k


def test_other_threads_run_during_a_fit():
    # While the fit runs in its thread, this one counts, giving the lock up at each step. With
    # the interpreter's forced switches put off for longer than the test, a fit that held the
    # lock through the call would let this thread take no step until the fit had ended: the
    # count would stay at 0.
    x = np.linspace(0, 100, 20000)
    y = np.sin(x) + 0.1 * np.cos(37 * x)
    started, done = threading.Event(), threading.Event()

    def fit():
        started.set()
        flexfit.smooth(x, y)
        done.set()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(60)
    try:
        worker = threading.Thread(target=fit)
        worker.start()
        started.wait()
        count = 0
        while not done.is_set():
            count += 1
            time.sleep(0)  # lets the fit's thread take the lock back when it returns
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert count > 100
