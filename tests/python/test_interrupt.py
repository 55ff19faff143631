"""Ctrl-C during a long flexfit.smooth: KeyboardInterrupt long before the call would have ended,
and the module as good as before afterwards."""
import os
import signal
import subprocess
import sys
import textwrap

CHILD = textwrap.dedent("""
    import sys
    import numpy as np
    import flexfit
    rng = np.random.default_rng(0)
    x = np.sort(rng.uniform(0, 10, 20000))
    y = np.sin(x) + rng.normal(0, 0.2, x.size)
    small = flexfit.smooth(x[:50], y[:50], derivative=1, t=2.0)
    print("started", flush=True)
    try:
        flexfit.smooth(x, y, derivative=1, t=2.0)  # limits quadratic in n: over a minute
        print("ran to its end", flush=True)
    except KeyboardInterrupt:
        again = flexfit.smooth(x[:50], y[:50], derivative=1, t=2.0)
        same = np.array_equal(again.lower, small.lower) and again.df == small.df
        print("interrupted", "same" if same else "different", flush=True)
""")


def test_sigint_stops_a_long_call_with_keyboard_interrupt():
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdout=subprocess.PIPE, text=True,
                             env=os.environ)
    try:
        assert child.stdout.readline().strip() == "started"
        # Inside the long call by now: its fit alone takes a while before the limits begin.
        try:
            child.wait(timeout=1.0)
        except subprocess.TimeoutExpired:
            pass
        child.send_signal(signal.SIGINT)
        # The whole call takes over a minute; stopping takes well under a second.
        out, _ = child.communicate(timeout=20)
    finally:
        child.kill()
    assert out.strip() == "interrupted same"
    assert child.returncode == 0
